// Runs a built program as a child process, the way a shell would.
#pragma once

#include <string>

enum class output_to {
	pipe,     // captured into run_result::out
	dev_full, // every write fails with ENOSPC
	closed,   // fd 1 is not open at all
	broken,   // a pipe whose reading end is already closed
	sealed,   // a file sealed against writes: every write fails with EPERM
};

struct run_options {
	output_to out = output_to::pipe;
	const char* argument = nullptr; // the child's one argument, if any
	// When set, standard input is a pipe that gets the text of the input
	// file and then this, over and over, until the child stops reading.
	std::string repeat{};
};

struct run_result {
	std::string out;
	std::string err;
	int status;        // exit status, or 128 + the signal that ended it
	long max_rss_kib;  // peak resident memory of the child
	long input_offset; // where a file on standard input was left; -1 for a pipe
};

// Writes data to a new file under the test's temporary folder; returns its path.
std::string write_temp_file(const std::string& data);

// Starts program with the file at stdin_path as standard input, standard
// output as asked and standard error captured, and waits for it.
run_result run_program(const std::string& program, const std::string& stdin_path,
		       const run_options& options = {});

// Reads a whole file; fails the current test when it cannot.
std::string read_file(const std::string& path);
