// rpn-calculator: reverse-Polish calculator, one token per line on standard
// input, the whole stack written after every token.

// The stack's checks catch mistakes in the loop below, not bad input, and a
// Release build (-DNDEBUG) must not turn them off: a broken push or pop would
// then silently write past the array or read garbage.
#undef NDEBUG
#include <bit>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

constexpr int STACK_SIZE = 20;

struct stack {
	float values[STACK_SIZE];
	int size;
};

void push_stack(stack* stack, float value)
{
	assert(stack->size < STACK_SIZE);
	stack->values[stack->size] = value;
	stack->size++;
}

float pop_stack(stack* stack)
{
	assert(stack->size > 0);
	stack->size--;
	return stack->values[stack->size];
}

// A NaN is written from the float's own sign bit: widening it to double may
// drop the sign, as RISC-V does, which gives the one positive NaN for any NaN
// it converts. printf writes a NaN as "nan" or "-nan" whatever the precision.
void print_stack(const stack* stack)
{
	for (int i = 0; i < stack->size; i++) {
		const float value = stack->values[i];
		if (std::isnan(value))
			std::printf("%s ", std::signbit(value) ? "-nan" : "nan");
		else
			std::printf("%.2f ", static_cast<double>(value));
	}
}

// A line is a token of at most 18 characters. Each read takes up to 18, and
// one character more, read after them, tells a line of 18 from a longer one.
constexpr int LINE_SIZE = 20;
constexpr int READ_LIMIT = LINE_SIZE - 1;

// The NaN that 0 * inf, inf - inf and inf / inf give: negative, as x86's is.
constexpr float MADE_NAN = std::bit_cast<float>(0xffc00000U);

// Which NaN an operation returns is the processor's choice, and with it the
// sign that print_stack shows: the compiler may swap the operands of + and
// *, x86 keeps its first operand's NaN, x87 the one with the larger
// payload, RISC-V none. So a NaN result is replaced by b's NaN, else a's,
// else the made NaN, and every build writes the same bytes.
static float choose_nan(float result, float b, float a)
{
	if (!std::isnan(result))
		return result;
	if (std::isnan(b))
		return b;
	if (std::isnan(a))
		return a;
	return MADE_NAN;
}

// Pops the operands of an operator, a from the top and b from under it,
// and sets *value to the result. Returns the message that ends the run
// instead when the operands are missing or the divisor is zero.
static const char* apply_operator(stack* stack, char op, float* value)
{
	if (stack->size < 1)
		return "stack underflow";
	const float a = pop_stack(stack);
	// The divisor is tested before the second operand is needed.
	if (op == '/' && a == 0.0f)
		return "division by zero";
	if (stack->size < 1)
		return "stack underflow";
	const float b = pop_stack(stack);

	switch (op) {
	case '+':
		*value = b + a;
		break;
	case '-':
		*value = b - a;
		break;
	case '*':
		*value = b * a;
		break;
	default:
		*value = b / a;
		break;
	}
	*value = choose_nan(*value, b, a);
	return nullptr;
}

// Whether text up to end is white space alone. A NUL is not white space, so
// a line that holds one, before its end, never passes for blank.
static bool blank_to(const char* text, const char* end)
{
	for (; text < end; text++)
		if (std::isspace(static_cast<unsigned char>(*text)) == 0)
			return false;
	return true;
}

// Reads a number that starts at text and takes the rest of the line, up to
// end, but for white space; returns false when there is none. A NaN keeps
// the sign written before it, which glibc's strtof keeps and musl's drops.
static bool read_number(const char* text, const char* end, float* value)
{
	char* after = nullptr;
	*value = std::strtof(text, &after);
	if (after == text || !blank_to(after, end))
		return false;
	if (std::isnan(*value))
		*value = std::copysign(*value, *text == '-' ? -1.0f : 1.0f);
	return true;
}

// Reads the line of length characters as one whole token, and sets *value
// to what it pushes: white space, then an operator or a number, then white
// space alone. Returns the message that ends the run instead.
static const char* evaluate_line(stack* stack, const char* line, int length, float* value)
{
	if (line[0] == '\n')
		return "no input";
	const char* end = line + length;
	const char* text = line;
	while (text < end && std::isspace(static_cast<unsigned char>(*text)) != 0)
		text++;
	if (text < end && std::strchr("+-*/", *text) != nullptr && *text != '\0' &&
	    blank_to(text + 1, end))
		return apply_operator(stack, *text, value);
	return read_number(text, end, value) ? nullptr : "bad input";
}

// Reads the next line into line and sets *length to the characters read,
// its newline among them when it has one. Returns the message that ends the
// run instead of a token: at the end of the input, and for a line too long.
// That one is read to its end, so that the input is left after it.
static const char* read_line(FILE* input, char* line, int* length, int* read_error)
{
	// A NUL byte of the line would hide from strlen where the line ends.
	// Over a buffer of newlines, the last NUL is the one fgets writes.
	std::memset(line, '\n', LINE_SIZE);
	const char* message = nullptr;
	if (std::fgets(line, READ_LIMIT, input) == nullptr) {
		message = "no input";
	} else {
		const void* end = memrchr(line, '\0', READ_LIMIT);
		*length = static_cast<int>(static_cast<const char*>(end) - line);
		if (*length == READ_LIMIT - 1 && line[READ_LIMIT - 2] != '\n') {
			int next = std::getc(input);
			if (next != '\n' && next != EOF) {
				message = "bad input";
				while (next != '\n' && next != EOF)
					next = std::getc(input);
			}
		}
	}
	if (message != nullptr && std::ferror(input) != 0)
		*read_error = errno;
	return message;
}

// The cause of a failed write: the one kept when a flush before a read
// failed, since strtof may have set errno since then; else errno, unless a
// later call cleared it; then there is nothing better to say than EIO.
static int write_cause(const int* kept)
{
	if (*kept != 0)
		return *kept;
	return errno != 0 ? errno : EIO;
}

// At a terminal each read takes one line, so when the run ends the rest of
// a paste is still in the terminal's queue, and the shell would read it next
// and run it as commands. It is discarded, but only from the process's own
// controlling terminal and in the foreground job: tcgetpgrp fails for any
// other terminal, whose queue belongs to another session, and a job in the
// background would take the foreground job's input and stop on SIGTTOU. In a
// PID namespace a group that leads from outside it reads as 0, so 0 is no
// group known: two such groups would compare equal whichever they are.
static void discard_unread_terminal_input()
{
	if (isatty(STDIN_FILENO) == 0)
		return;
	const pid_t foreground = tcgetpgrp(STDIN_FILENO);
	if (foreground <= 0 || foreground != getpgrp())
		return;
	tcflush(STDIN_FILENO, TCIFLUSH);
}

// Every run ends here. One whose input or output failed must not end with
// status 0, or a script would take what it got for the whole result.
static int finish_run(int read_error, int write_error)
{
	discard_unread_terminal_input();
	if (read_error != 0)
		std::fprintf(stderr, "rpn-calculator: read error: %s\n", std::strerror(read_error));
	if (write_error != 0)
		std::fprintf(stderr, "rpn-calculator: write error: %s\n",
			     std::strerror(write_error));
	return read_error != 0 || write_error != 0 ? 1 : 0;
}

// Writes the message that ends the run. The flush shows whether output
// that waited in the buffer could be written; a failure before it has
// already ended the run after its stack line.
static int end_run(const char* message, int read_error, const int* kept)
{
	int write_error = 0;
	errno = 0;
	if (std::puts(message) == EOF || std::fflush(stdout) != 0)
		write_error = write_cause(kept);
	return finish_run(read_error, write_error);
}

// Output to a file or a pipe is written in blocks, but a reader that waits
// for a line, such as a script that talks to the calculator through a pair
// of pipes, must get it before the calculator in turn waits for the next
// token. stdio cannot tell whether a read would wait, so standard input is
// read through a glibc cookie stream: its read function runs only when the
// stream's buffer is empty and more is needed, and writes out stdout first
// when no input is ready. poll says a regular file is always ready, so bulk
// input from a file, or from a pipe that keeps up, adds no write. The
// cookie is where the cause of a failed flush is kept.
static ssize_t read_input(void* cookie, char* buffer, std::size_t size)
{
	pollfd input = {STDIN_FILENO, POLLIN, 0};
	int* kept = static_cast<int*>(cookie);
	if (poll(&input, 1, 0) != 1 && std::fflush(stdout) != 0 && *kept == 0)
		*kept = errno != 0 ? errno : EIO;
	return read(STDIN_FILENO, buffer, size);
}

// The offset type of the cookie's seek function, as the C library declares
// it: off64_t in glibc, off_t in musl, whose off_t always has 64 bits.
template <typename>
struct seek_function;
template <typename offset>
struct seek_function<int(void*, offset*, int)> {
	using offset_type = offset;
};
using input_offset = seek_function<cookie_seek_function_t>::offset_type;

// lseek where off_t is as wide as the offset; else lseek64, which the C
// library then has, as 32-bit glibc does.
template <typename offset>
static offset seek_descriptor(int fd, offset position, int whence)
{
	if constexpr (sizeof(offset) == sizeof(off_t))
		return lseek(fd, position, whence);
	else
		return lseek64(fd, position, whence);
}

// Seeking, which stdio does at exit, puts a file on standard input back to
// just after what was read, as it does for stdin itself.
static int seek_input(void* /* cookie */, input_offset* offset, int whence)
{
	const input_offset position = seek_descriptor(STDIN_FILENO, *offset, whence);
	if (position < 0)
		return -1;
	*offset = position;
	return 0;
}

// Standard input as a stream that writes out stdout before it waits; stdin
// itself, should the stream not be made.
static FILE* open_input(int* kept)
{
	const cookie_io_functions_t functions = {read_input, nullptr, seek_input, nullptr};
	FILE* input = fopencookie(kept, "r", functions);
	return input != nullptr ? input : stdin;
}

int main()
{
	char line[LINE_SIZE] = {};
	stack stack = {};
	int kept_write_error = 0;
	FILE* input = open_input(&kept_write_error);

	for (;;) {
		int read_error = 0;
		int length = 0;
		float value = 0.0f;
		const char* message = read_line(input, line, &length, &read_error);
		if (message == nullptr)
			message = evaluate_line(&stack, line, length, &value);
		// An operator has just freed two slots, so only a number can
		// find the stack full.
		if (message == nullptr && stack.size == STACK_SIZE)
			message = "stack overflow";
		if (message != nullptr)
			return end_run(message, read_error, &kept_write_error);

		push_stack(&stack, value);
		print_stack(&stack);
		// Once a write has failed, nothing more reaches the reader: stop
		// now rather than read the rest of the input. On a terminal the
		// newline is what writes the line.
		if (std::putchar('\n') == EOF || std::ferror(stdout) != 0)
			return finish_run(0, write_cause(&kept_write_error));
	}
}
