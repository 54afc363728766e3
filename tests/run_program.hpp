// Runs a built program as a child process, the way a shell would.
#pragma once

#include <string>
#include <vector>

enum class output_to {
	pipe,     // captured into run_result::out
	dev_full, // every write fails with ENOSPC
	closed,   // fd 1 is not open at all
	broken,   // a pipe whose reading end is already closed
};

struct run_options {
	output_to out = output_to::pipe;
	const char* argument = nullptr; // the child's one argument, if any
	// When set, standard input is a pipe that gets the text of the input
	// file and then this, over and over, until the child stops reading.
	std::string repeat{};
	// When set, standard input is a pipe that gets the text of the input
	// file, then each of these in turn once the child has read all before
	// it and waits for more, and is then closed: lock-step, as a person or
	// a coprocess's peer types.
	std::vector<std::string> steps{};
	// When set, standard input is a terminal's master side whose other side
	// has closed, so that every read fails with EIO; the input file is not
	// read.
	bool hung_up_terminal = false;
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

struct terminal_result {
	std::string screen; // all that the terminal showed: its echo, and the output
	std::string out;    // standard output, when it is a pipe
	std::string unread; // what the terminal held for a reader once the run ended
	int status;         // as run_result's
};

// How a shell runs a job at a terminal. In the foreground it leads a session
// of its own whose controlling terminal is the pseudo-terminal, its standard
// input and error, and its standard output is that terminal or a pipe. In
// the background it has a group of its own in a session whose foreground
// group is another, with SIGTTIN and SIGTTOU ignored, so that a read from
// the terminal fails rather than stopping it. In another session it leads a
// session of its own, with no controlling terminal, while another session
// owns the terminal it reads. In the background of a PID namespace, its
// group and the foreground group both lead from outside the namespace, as
// under unshare --pid --fork, so both read as group 0 there. In the
// foreground of a PID namespace, it is the namespace's first process and
// leads a session there whose controlling terminal is the pseudo-terminal,
// as after exec from a shell that is the first process of a namespace, so
// its group reads as 1.
enum class terminal_job {
	foreground,
	foreground_output_to_pipe,
	foreground_in_pid_namespace,
	background,
	background_in_pid_namespace,
	another_session,
};

// The status of a job that could not be started in a PID namespace, as in a
// chroot or where user namespaces are not allowed.
constexpr int NO_PID_NAMESPACE = 125;

// Runs program at a new pseudo-terminal as job says. The typed text is all
// in the terminal's queue before the program starts, as a paste would be.
terminal_result run_at_terminal(const std::string& program, const std::string& typed,
				terminal_job job);
