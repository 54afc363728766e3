#include "run_program.hpp"

#include "emulator.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// A child still running after this long is killed, and the test fails. The
// longest run takes a fraction of a second natively; under an emulator, on
// armel, whose floating point is done in software, it takes some seconds on
// two cores that other builds share.
static constexpr int TIME_LIMIT_SECONDS = EMULATOR[0] == nullptr ? 60 : 120;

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

// Standard input fed through a pipe: the rest of data, then chunk forever;
// or, in lock-step, the rest of data, then each of steps once the child
// waits for it, watched through the pipe's reading end.
struct feed {
	int fd;
	std::string data;
	std::size_t done;
	std::string chunk;
	std::vector<std::string> steps{};
	std::size_t step = 0;
	int watch_fd = -1;
};

// Whether the child has read all that is in the pipe and sleeps, which
// after that is a read that waits.
static bool waits_for_input(pid_t pid, int watch_fd)
{
	int unread = 0;
	if (ioctl(watch_fd, FIONREAD, &unread) != 0 || unread != 0)
		return false;
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	std::getline(stat, line);
	const std::size_t name_end = line.rfind(") ");
	return name_end != std::string::npos && line.compare(name_end + 2, 1, "S") == 0;
}

// In lock-step, gives the next step once the child waits, and closes the
// pipe after the last.
static void step_feed(pid_t pid, feed* in)
{
	if (in->fd < 0 || in->done < in->data.size() || !waits_for_input(pid, in->watch_fd))
		return;
	if (in->step == in->steps.size()) {
		close(in->fd);
		in->fd = -1;
		return;
	}
	in->data = in->steps[in->step++];
	in->done = 0;
}

// Writes what the pipe takes now; closes it once the child stops reading.
static void write_feed(feed* in)
{
	if (in->done == in->data.size() && !in->steps.empty())
		return;
	if (in->done == in->data.size()) {
		in->data = in->chunk;
		in->done = 0;
	}
	const ssize_t n = write(in->fd, in->data.data() + in->done, in->data.size() - in->done);
	if (n > 0)
		in->done += static_cast<std::size_t>(n);
	else if (n < 0 && errno != EAGAIN && errno != EINTR) {
		close(in->fd);
		in->fd = -1;
	}
}

static timespec deadline_in(int milliseconds)
{
	timespec deadline{};
	clock_gettime(CLOCK_MONOTONIC, &deadline);
	deadline.tv_sec += milliseconds / 1000;
	deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
	if (deadline.tv_nsec >= 1000000000) {
		deadline.tv_sec++;
		deadline.tv_nsec -= 1000000000;
	}
	return deadline;
}

static int milliseconds_left(const timespec& deadline)
{
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	const long left =
		(deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
	return left > 0 ? static_cast<int>(left) : 0;
}

// Reads both pipes together until both are closed, so that a child that
// fills one of them never blocks while we wait on the other, and feeds its
// standard input meanwhile. A child past the time limit is killed.
static void drain(pid_t pid, int out_fd, int err_fd, feed* in, run_result* result)
{
	std::array<pollfd, 3> fds = {
		{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in->fd, POLLOUT, 0}}};
	std::array<std::string*, 2> sinks = {&result->out, &result->err};
	std::array<char, 65536> buffer{};
	const timespec deadline = deadline_in(TIME_LIMIT_SECONDS * 1000);
	bool killed = false;
	int open_fds = (out_fd >= 0) + (err_fd >= 0);
	const bool lock_step = !in->steps.empty();
	while (open_fds > 0) {
		// In lock-step a step written whole waits for the child to read it.
		fds[2].fd = lock_step && in->done == in->data.size() ? -1 : in->fd;
		// In lock-step the child's state is looked at again every 10 ms.
		int wait_ms = killed ? -1 : milliseconds_left(deadline);
		if (lock_step && !killed && wait_ms > 10)
			wait_ms = 10;
		const int ready = poll(fds.data(), fds.size(), wait_ms);
		if (ready < 0) {
			if (errno == EINTR)
				continue;
			ADD_FAILURE() << "poll: " << std::strerror(errno);
			break;
		}
		if (lock_step)
			step_feed(pid, in);
		if (ready == 0 && lock_step && milliseconds_left(deadline) > 0)
			continue;
		if (ready == 0) {
			ADD_FAILURE()
				<< "still running after " << TIME_LIMIT_SECONDS << " s: killed";
			kill(pid, SIGKILL);
			killed = true;
			continue;
		}
		for (std::size_t i = 0; i < sinks.size(); i++) {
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
		if (in->fd >= 0 && fds[2].revents != 0)
			write_feed(in);
	}
	for (int* fd : {&in->fd, &in->watch_fd}) {
		if (*fd >= 0)
			close(*fd);
		*fd = -1;
	}
}

// Opens the child's standard input: the file itself, opened here in *file so
// that its offset can be read once the child has ended, or a pipe that feeds
// its text and then options.repeat over and over, or options.steps in turn.
static bool open_input(const std::string& stdin_path, const run_options& options,
		       posix_spawn_file_actions_t* actions, feed* in, int* child_end, int* file)
{
	if (options.hung_up_terminal) {
		*file = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (*file < 0 || grantpt(*file) != 0 || unlockpt(*file) != 0)
			return false;
		const int other_side = open(ptsname(*file), O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (other_side < 0)
			return false;
		close(other_side);
		posix_spawn_file_actions_adddup2(actions, *file, 0);
		return true;
	}
	if (options.repeat.empty() && options.steps.empty()) {
		*file = open(stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
		if (*file < 0)
			return false;
		posix_spawn_file_actions_adddup2(actions, *file, 0);
		return true;
	}
	int in_pipe[2] = {-1, -1};
	if (pipe2(in_pipe, O_CLOEXEC) != 0)
		return false;
	fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
	posix_spawn_file_actions_adddup2(actions, in_pipe[0], 0);
	*child_end = in_pipe[0];
	in->fd = in_pipe[1];
	in->data = read_file(stdin_path);
	in->steps = options.steps;
	if (!in->steps.empty())
		in->watch_fd = fcntl(in_pipe[0], F_DUPFD_CLOEXEC, 0);
	while (in->chunk.size() < 65536 && !options.repeat.empty())
		in->chunk += options.repeat;
	return true;
}

// Signals that a test runner may ignore or block, and a child would inherit
// so, but that a shell leaves at their defaults for a command it starts.
static sigset_t shell_default_signals()
{
	sigset_t signals;
	sigemptyset(&signals);
	for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
		sigaddset(&signals, signal);
	return signals;
}

// Starts program, with argument if that is given, through the emulator of a
// cross build if there is one, as a shell would start it: those signals at
// their defaults and none blocked. This process blocks them while it
// starts the child, so that every run checks that the child's mask is its
// own. LD_PRELOAD is passed on only with keep_preload. The child stays in
// this process group, or leads a group or a session of its own; the first
// terminal that a session leader's file actions open becomes its
// controlling terminal. Sets *pid; returns 0 or the error.
enum class child_group { same, own_group, own_session };

static int spawn(const std::string& program, const char* argument,
		 const posix_spawn_file_actions_t* actions, bool keep_preload, pid_t* pid,
		 child_group group = child_group::same,
		 std::initializer_list<const char*> before = {})
{
	const sigset_t defaults = shell_default_signals();
	sigset_t old_mask;
	pthread_sigmask(SIG_BLOCK, &defaults, &old_mask);

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t no_signals;
	sigemptyset(&no_signals);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setsigmask(&attributes, &no_signals);
	int flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
	if (group == child_group::own_group)
		flags |= POSIX_SPAWN_SETPGROUP; // its group number is its pid
	else if (group == child_group::own_session)
		flags |= POSIX_SPAWN_SETSID;
	posix_spawnattr_setflags(&attributes, static_cast<short>(flags));

	// posix_spawn takes char* arguments but does not change them.
	std::vector<char*> argv;
	for (const char* word : before)
		argv.push_back(const_cast<char*>(word));
	for (const char* word : EMULATOR)
		if (word != nullptr)
			argv.push_back(const_cast<char*>(word));
	argv.push_back(const_cast<char*>(program.c_str()));
	if (argument != nullptr)
		argv.push_back(const_cast<char*>(argument));
	argv.push_back(nullptr);
	std::vector<char*> env;
	for (char** variable = environ; *variable != nullptr; variable++)
		if (keep_preload || !std::string_view(*variable).starts_with("LD_PRELOAD="))
			env.push_back(*variable);
	env.push_back(nullptr);
	const int error = posix_spawnp(pid, argv[0], actions, &attributes, argv.data(), env.data());
	// A blocked signal is kept pending even when ignored, so the mask is
	// restored before anything is written to the child.
	pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
	posix_spawnattr_destroy(&attributes);
	return error;
}

// Ignores SIGPIPE; returns the action to restore.
static struct sigaction ignore_sigpipe()
{
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	struct sigaction old_action = {};
	sigaction(SIGPIPE, &ignore, &old_action);
	return old_action;
}

// Waits for the child; returns its exit status, or 128 + the signal that
// ended it, and sets *max_rss_kib to its peak resident memory.
static int wait_child(pid_t pid, long* max_rss_kib)
{
	int status = 0;
	rusage usage{};
	while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
	}
	*max_rss_kib = usage.ru_maxrss;
	if (WIFEXITED(status))
		return WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return -1;
}

run_result run_program(const std::string& program, const std::string& stdin_path,
		       const run_options& options)
{
	run_result result{"", "", -1, 0, -1};
	int out_pipe[2] = {-1, -1};
	int err_pipe[2] = {-1, -1};
	int in_child_end = -1;
	int in_file = -1;
	feed in{-1, "", 0, ""};
	const output_to stdout_mode = options.out;
	const bool out_is_pipe = stdout_mode == output_to::pipe || stdout_mode == output_to::broken;

	// The pipes are close-on-exec; dup2 gives the child its own copies.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if ((out_is_pipe && pipe2(out_pipe, O_CLOEXEC) != 0) || pipe2(err_pipe, O_CLOEXEC) != 0 ||
	    !open_input(stdin_path, options, &actions, &in, &in_child_end, &in_file)) {
		ADD_FAILURE() << "pipe or " << stdin_path << ": " << std::strerror(errno);
		posix_spawn_file_actions_destroy(&actions);
		return result;
	}
	if (stdout_mode == output_to::broken) {
		close(out_pipe[0]);
		out_pipe[0] = -1;
	}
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

	// A preloaded library that opens a file as the child starts, as
	// libfaketime does, would take a closed fd 1 and turn the writes that
	// must fail into writes that succeed: that child goes without it.
	// SIGPIPE is ignored here until the child has ended, so that feeding a
	// child that has stopped reading gives EPIPE.
	const struct sigaction old_action = ignore_sigpipe();
	pid_t pid = 0;
	const int spawn_error =
		spawn(program, options.argument, &actions, stdout_mode != output_to::closed, &pid);
	posix_spawn_file_actions_destroy(&actions);
	for (const int fd : {out_pipe[1], err_pipe[1], in_child_end})
		if (fd >= 0)
			close(fd);
	if (spawn_error != 0) {
		ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawn_error);
		for (const int fd : {out_pipe[0], err_pipe[0], in.fd})
			if (fd >= 0)
				close(fd);
	} else {
		drain(pid, out_pipe[0], err_pipe[0], &in, &result);
		result.status = wait_child(pid, &result.max_rss_kib);
	}
	// The child shared the open file, and with it the offset.
	if (in_file >= 0) {
		result.input_offset = lseek(in_file, 0, SEEK_CUR);
		close(in_file);
	}

	sigaction(SIGPIPE, &old_action, nullptr);
	return result;
}

// Appends to *text whatever fd has ready now, without waiting.
static void read_ready(int fd, std::string* text)
{
	std::array<char, 4096> buffer{};
	for (;;) {
		pollfd ready = {fd, POLLIN, 0};
		if (poll(&ready, 1, 0) != 1 || (ready.revents & POLLIN) == 0)
			return;
		const ssize_t n = read(fd, buffer.data(), buffer.size());
		if (n <= 0)
			return;
		text->append(buffer.data(), static_cast<std::size_t>(n));
	}
}

// Whether util-linux's unshare can make a user and a PID namespace here:
// not in a chroot, nor where user namespaces are not allowed.
static bool can_make_pid_namespace()
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	const char* const argv[] = {"unshare", "--user", "--pid", "--fork", "true", nullptr};
	pid_t pid = 0;
	int status = 0;
	// posix_spawnp takes char* arguments but does not change them.
	const bool made = posix_spawnp(&pid, argv[0], &actions, nullptr,
				       const_cast<char* const*>(argv), environ) == 0 &&
			  waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
			  WEXITSTATUS(status) == 0;
	posix_spawn_file_actions_destroy(&actions);
	return made;
}

// Runs in a child of the test: the shell of a session whose controlling
// terminal is the one named, its own group in the foreground, which starts
// program on that terminal, in a group of its own in the background or in a
// session of its own, and ends as it ends. For a job in the foreground of a
// PID namespace, the terminal is no session's until the program's own.
[[noreturn]] static void run_job_beside_shell(const std::string& program, const std::string& name,
					      terminal_job job)
{
	const bool own_terminal = job == terminal_job::foreground_in_pid_namespace;
	setsid();
	const int terminal = open(name.c_str(), O_RDWR | O_CLOEXEC | (own_terminal ? O_NOCTTY : 0));
	if (terminal < 0)
		_exit(126);
	// Inherited as ignored, so the program's read fails with EIO.
	signal(SIGTTIN, SIG_IGN);
	signal(SIGTTOU, SIG_IGN);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	for (int fd = 0; fd <= 2; fd++)
		posix_spawn_file_actions_adddup2(&actions, terminal, fd);
	long max_rss_kib = 0;
	pid_t pid = 0;
	if (job == terminal_job::background_in_pid_namespace || own_terminal) {
		// The job's leader starts util-linux's unshare, which makes the
		// namespace, and the program is its first process, in the
		// leader's group or, through util-linux's setsid, leading a session
		// of its own. The machine's own tools make them, since a process
		// that an emulator runs has threads, and no such process may make a
		// user namespace.
		if (!can_make_pid_namespace())
			_exit(NO_PID_NAMESPACE);
		pid = fork();
		if (pid == 0) {
			setpgid(0, 0);
			const std::initializer_list<const char*> in_group = {
				"unshare", "--user", "--pid", "--fork", "--"};
			const std::initializer_list<const char*> in_session = {
				"unshare", "--user", "--pid",  "--fork",
				"--",      "setsid", "--ctty", "--"};
			if (spawn(program, nullptr, &actions, true, &pid, child_group::same,
				  own_terminal ? in_session : in_group) != 0)
				_exit(127);
			_exit(wait_child(pid, &max_rss_kib));
		}
		_exit(pid < 0 ? 127 : wait_child(pid, &max_rss_kib));
	}
	const child_group group =
		job == terminal_job::background ? child_group::own_group : child_group::own_session;
	if (spawn(program, nullptr, &actions, true, &pid, group) != 0)
		_exit(127);
	_exit(wait_child(pid, &max_rss_kib));
}

terminal_result run_at_terminal(const std::string& program, const std::string& typed,
				terminal_job job)
{
	terminal_result result{"", "", "", -1};
	const bool output_to_pipe = job == terminal_job::foreground_output_to_pipe;
	const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
		ADD_FAILURE() << "pseudo-terminal: " << std::strerror(errno);
		if (master >= 0)
			close(master);
		return result;
	}
	const std::string name = ptsname(master);
	// This end of the terminal is the test's own, to see what is left
	// unread; O_NOCTTY, so that it never becomes the test's terminal.
	const int terminal = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	int out_pipe[2] = {-1, -1};
	if (terminal < 0 || (output_to_pipe && pipe2(out_pipe, O_CLOEXEC) != 0)) {
		ADD_FAILURE() << name << " or pipe: " << std::strerror(errno);
		close(master);
		if (terminal >= 0)
			close(terminal);
		return result;
	}
	// All of it is in the terminal's queue before the program reads, as a
	// paste is.
	if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
		ADD_FAILURE() << "typing: " << std::strerror(errno);

	pid_t pid = 0;
	int error = 0;
	if (job == terminal_job::background || job == terminal_job::background_in_pid_namespace ||
	    job == terminal_job::foreground_in_pid_namespace ||
	    job == terminal_job::another_session) {
		pid = fork();
		if (pid == 0)
			run_job_beside_shell(program, name, job);
		error = pid < 0 ? errno : 0;
	} else {
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, name.c_str(), O_RDWR, 0);
		posix_spawn_file_actions_adddup2(&actions, output_to_pipe ? out_pipe[1] : 0, 1);
		posix_spawn_file_actions_adddup2(&actions, 0, 2);
		error = spawn(program, nullptr, &actions, true, &pid, child_group::own_session);
		posix_spawn_file_actions_destroy(&actions);
	}
	if (out_pipe[1] >= 0)
		close(out_pipe[1]);
	if (error != 0) {
		ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(error);
	} else {
		// The screen and the pipe are read as the program runs, so that it
		// never waits to write.
		const timespec deadline = deadline_in(TIME_LIMIT_SECONDS * 1000);
		int status = 0;
		pid_t ended = 0;
		bool killed = false;
		while ((ended = waitpid(pid, &status, WNOHANG)) == 0 ||
		       (ended < 0 && errno == EINTR)) {
			if (!killed && milliseconds_left(deadline) == 0) {
				killed = true;
				ADD_FAILURE() << "still running after " << TIME_LIMIT_SECONDS
					      << " s: killed";
				kill(pid, SIGKILL);
			}
			pollfd fds[2] = {{master, POLLIN, 0}, {out_pipe[0], POLLIN, 0}};
			poll(fds, out_pipe[0] >= 0 ? 2 : 1, 10);
			read_ready(master, &result.screen);
			if (out_pipe[0] >= 0)
				read_ready(out_pipe[0], &result.out);
		}
		read_ready(master, &result.screen);
		if (out_pipe[0] >= 0)
			read_ready(out_pipe[0], &result.out);
		if (ended == pid && WIFEXITED(status))
			result.status = WEXITSTATUS(status);
		else if (ended == pid && WIFSIGNALED(status))
			result.status = 128 + WTERMSIG(status);
		// What the terminal still holds is what a shell would read next.
		read_ready(terminal, &result.unread);
	}
	for (const int fd : {master, terminal, out_pipe[0]})
		if (fd >= 0)
			close(fd);
	return result;
}
