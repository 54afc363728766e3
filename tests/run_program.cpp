#include "run_program.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string write_temp_file(const std::string& data)
{
	std::string path = testing::TempDir() + "input-XXXXXX";
	const int fd = mkstemp(path.data());
	EXPECT_GE(fd, 0) << std::strerror(errno);
	std::size_t done = 0;
	while (fd >= 0 && done < data.size()) {
		const ssize_t n = write(fd, data.data() + done, data.size() - done);
		EXPECT_GT(n, 0) << std::strerror(errno);
		if (n <= 0)
			break;
		done += static_cast<std::size_t>(n);
	}
	if (fd >= 0)
		close(fd);
	return path;
}

std::string read_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	EXPECT_TRUE(in.good()) << "cannot read " << path;
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Reads both pipes together until both are closed, so that a child that
// fills one of them never blocks while we wait on the other.
static void drain(int out_fd, int err_fd, run_result* result)
{
	std::array<pollfd, 2> fds = {{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
	std::array<std::string*, 2> sinks = {&result->out, &result->err};
	std::array<char, 65536> buffer{};
	int open_fds = (out_fd >= 0) + (err_fd >= 0);
	while (open_fds > 0) {
		if (poll(fds.data(), fds.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			ADD_FAILURE() << "poll: " << std::strerror(errno);
			return;
		}
		for (std::size_t i = 0; i < fds.size(); i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
			if (n > 0) {
				sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
			} else if (n == 0 || errno != EINTR) {
				close(fds[i].fd);
				fds[i].fd = -1;
				open_fds--;
			}
		}
	}
}

run_result run_program(const std::string& program, const std::string& stdin_path,
		       output_to stdout_mode)
{
	run_result result{"", "", -1, 0};
	int out_pipe[2] = {-1, -1};
	int err_pipe[2] = {-1, -1};
	const bool out_is_pipe = stdout_mode == output_to::pipe || stdout_mode == output_to::broken;
	if ((out_is_pipe && pipe2(out_pipe, O_CLOEXEC) != 0) || pipe2(err_pipe, O_CLOEXEC) != 0) {
		ADD_FAILURE() << "pipe: " << std::strerror(errno);
		return result;
	}
	if (stdout_mode == output_to::broken) {
		close(out_pipe[0]);
		out_pipe[0] = -1;
	}

	// The pipes are close-on-exec; dup2 gives the child its own copies.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
	switch (stdout_mode) {
	case output_to::pipe:
	case output_to::broken:
		posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
		break;
	case output_to::dev_full:
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
		break;
	case output_to::closed:
		posix_spawn_file_actions_addclose(&actions, 1);
		break;
	}
	posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

	// An ignored SIGPIPE would be inherited; the child gets the default,
	// as it would from a shell.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t default_signals;
	sigemptyset(&default_signals);
	sigaddset(&default_signals, SIGPIPE);
	posix_spawnattr_setsigdefault(&attributes, &default_signals);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

	std::string name = program;
	char* argv[] = {name.data(), nullptr};
	pid_t pid = 0;
	const int spawn_error =
		posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	for (const int fd : {out_pipe[1], err_pipe[1]})
		if (fd >= 0)
			close(fd);
	if (spawn_error != 0) {
		ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawn_error);
		for (const int fd : {out_pipe[0], err_pipe[0]})
			if (fd >= 0)
				close(fd);
		return result;
	}

	drain(out_pipe[0], err_pipe[0], &result);

	int status = 0;
	rusage usage{};
	while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
	}
	if (WIFEXITED(status))
		result.status = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		result.status = 128 + WTERMSIG(status);
	result.max_rss_kib = usage.ru_maxrss;
	return result;
}
