// Runs a built program as a child process, the way a shell would.
#pragma once

#include <string>

enum class output_to {
	pipe,     // captured into run_result::out
	dev_full, // every write fails with ENOSPC
	closed,   // fd 1 is not open at all
	broken,   // a pipe whose reading end is already closed
};

struct run_result {
	std::string out;
	std::string err;
	int status;       // exit status, or 128 + the signal that ended it
	long max_rss_kib; // peak resident memory of the child
};

// Writes data to a new file under the test's temporary folder; returns its path.
std::string write_temp_file(const std::string& data);

// Starts program with no arguments and the file at stdin_path as standard
// input, standard output as asked and standard error captured, and waits for it.
run_result run_program(const std::string& program, const std::string& stdin_path,
		       output_to stdout_mode = output_to::pipe);

// Reads a whole file; fails the current test when it cannot.
std::string read_file(const std::string& path);
