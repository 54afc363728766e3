// The calculator: its stack, compiled from the program's own source, and the
// built program run on the input files in calculator/cases.

#include "run_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The stack's checks must hold in a Release build, so they are tested with
// NDEBUG defined, as a Release build defines it.
#ifndef NDEBUG
#error "build this test with NDEBUG defined"
#endif

// The program's own main would clash with GoogleTest's.
#define main rpn_calculator_main
#include "program.cpp" // NOLINT(bugprone-suspicious-include): the program's own source
#undef main

namespace {

std::string printed(const stack* s)
{
	testing::internal::CaptureStdout();
	print_stack(s);
	std::fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

TEST(Stack, PrintsEachValueWithTwoDecimalsAndASpace)
{
	stack s = {};
	EXPECT_EQ(printed(&s), "");

	push_stack(&s, 3.0f);
	push_stack(&s, 4.5f);
	EXPECT_EQ(printed(&s), "3.00 4.50 ");

	push_stack(&s, -0.0f);
	push_stack(&s, 1.115f);
	EXPECT_EQ(printed(&s), "3.00 4.50 -0.00 1.12 ");
}

// Each NaN is written with the sign bit it holds, payload or none.
TEST(Stack, PrintsANaNWithItsOwnSign)
{
	stack s = {};
	for (const std::uint32_t bits : {0x7fc00000U, 0xffc00000U, 0x7fc01234U, 0xffc01234U})
		push_stack(&s, std::bit_cast<float>(bits));
	EXPECT_EQ(printed(&s), "nan -nan nan -nan ");
}

TEST(Stack, PopsInReverseOrderUpToAFullStack)
{
	stack s = {};
	for (int i = 1; i <= STACK_SIZE; i++)
		push_stack(&s, static_cast<float>(i));
	EXPECT_EQ(s.size, STACK_SIZE);

	for (int i = STACK_SIZE; i >= 1; i--)
		EXPECT_EQ(pop_stack(&s), static_cast<float>(i));
	EXPECT_EQ(s.size, 0);

	// A pop leaves the slot as it was; the next push overwrites it.
	push_stack(&s, 7.0f);
	EXPECT_EQ(s.size, 1);
	EXPECT_EQ(s.values[0], 7.0f);
	EXPECT_EQ(s.values[1], 2.0f);
}

using StackDeathTest = testing::Test;

TEST_F(StackDeathTest, PushOnAFullStackFailsItsCheck)
{
	stack s = {};
	for (int i = 0; i < STACK_SIZE; i++)
		push_stack(&s, 1.0f);
	EXPECT_DEATH(push_stack(&s, 1.0f),
		     "push_stack.*Assertion `stack->size < STACK_SIZE' failed");
}

TEST_F(StackDeathTest, PopOnAnEmptyStackFailsItsCheck)
{
	stack s = {};
	EXPECT_DEATH(pop_stack(&s), "pop_stack.*Assertion `stack->size > 0' failed");
}

// Each case is NAME.in, fed to the program as standard input, and NAME.out,
// its whole expected standard output. Whole outputs are compared expected
// first, so that a failure's diff reads as diff expected actual does.
std::vector<std::string> case_names()
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(CALCULATOR_CASES))
		if (entry.path().extension() == ".in")
			names.push_back(entry.path().stem().string());
	std::sort(names.begin(), names.end());
	return names;
}

class Calculator : public testing::TestWithParam<std::string> {};

TEST_P(Calculator, WritesExactlyTheExpectedOutput)
{
	const std::string base = std::string(CALCULATOR_CASES) + "/" + GetParam();
	const run_result r = run_program(RPN_CALCULATOR, base + ".in");
	EXPECT_EQ(read_file(base + ".out"), r.out);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Calculator, testing::ValuesIn(case_names()),
			 [](const auto& info) { return info.param; });

// The last n lines of text, or all of it when it has fewer.
std::string last_lines(const std::string& text, int n)
{
	std::size_t newline = text.size();
	for (int i = 0; i <= n; i++) {
		if (newline == 0 || newline == std::string::npos)
			return text;
		newline = text.rfind('\n', newline - 1);
	}
	return newline == std::string::npos ? text : text.substr(newline + 1);
}

// An operator's NaN is chosen by one rule, whatever the processor or the
// compiler: b's (the lower operand, pushed first) when b is a NaN, else a's,
// else the negative NaN, for one made from numbers. Each case is the input,
// a token per line, and the stack line its last token leaves.
struct nan_case {
	const char* input;
	const char* stack_line;
};

// clang-format off
const nan_case NAN_CASES[] = {
	// A NaN in b, in a, or in both, with each pair of signs.
	{"nan\n1\n+\n", "nan "},       {" -nan\n1\n+\n", "-nan "},
	{"1\nnan\n+\n", "nan "},       {"1\n -nan\n+\n", "-nan "},
	{"nan\nnan\n+\n", "nan "},     {"nan\n -nan\n+\n", "nan "},
	{" -nan\nnan\n+\n", "-nan "},  {" -nan\n -nan\n+\n", "-nan "},
	{"nan\n1\n-\n", "nan "},       {" -nan\n1\n-\n", "-nan "},
	{"1\nnan\n-\n", "nan "},       {"1\n -nan\n-\n", "-nan "},
	{"nan\nnan\n-\n", "nan "},     {"nan\n -nan\n-\n", "nan "},
	{" -nan\nnan\n-\n", "-nan "},  {" -nan\n -nan\n-\n", "-nan "},
	{"nan\n1\n*\n", "nan "},       {" -nan\n1\n*\n", "-nan "},
	{"1\nnan\n*\n", "nan "},       {"1\n -nan\n*\n", "-nan "},
	{"nan\nnan\n*\n", "nan "},     {"nan\n -nan\n*\n", "nan "},
	{" -nan\nnan\n*\n", "-nan "},  {" -nan\n -nan\n*\n", "-nan "},
	{"nan\n1\n/\n", "nan "},       {" -nan\n1\n/\n", "-nan "},
	{"1\nnan\n/\n", "nan "},       {"1\n -nan\n/\n", "-nan "},
	{"nan\nnan\n/\n", "nan "},     {"nan\n -nan\n/\n", "nan "},
	{" -nan\nnan\n/\n", "-nan "},  {" -nan\n -nan\n/\n", "-nan "},
	// Payloads do not choose: x87 would take the larger one.
	{"nan\n -nan(7)\n+\n", "nan "}, {" -nan(7)\nnan\n*\n", "-nan "},
	// An operation that is invalid anyway keeps its NaN operand's.
	{"inf\nnan\n-\n", "nan "},     {" -nan\ninf\n*\n", "-nan "},
	// NaNs made from numbers, signed forms too.
	{"inf\ninf\n-\n", "-nan "},    {" -inf\n -inf\n-\n", "-nan "},
	{" -inf\ninf\n+\n", "-nan "},  {"inf\n -inf\n+\n", "-nan "},
	{"0\ninf\n*\n", "-nan "},      {"inf\n0\n*\n", "-nan "},
	{"0\n -inf\n*\n", "-nan "},    {"0\n -1\n*\ninf\n*\n", "-nan "},
	{"inf\ninf\n/\n", "-nan "},    {" -inf\ninf\n/\n", "-nan "},
	{"inf\n -inf\n/\n", "-nan "},
	// A made NaN carried on, as b, as a, and beside another NaN.
	{"inf\ninf\n-\n1\n+\n", "-nan "},
	{"1\ninf\ninf\n-\n-\n", "-nan "},
	{"inf\ninf\n-\nnan\n+\n", "-nan "},
	{"nan\ninf\ninf\n-\n+\n", "nan "},
	{"2\ninf\ninf\n/\n3\n*\n/\n", "-nan "},
	{"inf\ninf\n-\n5\n", "-nan 5.00 "},
};
// clang-format on

TEST(CalculatorNan, EveryOperatorChoosesItsNanByTheRule)
{
	for (const nan_case& c : NAN_CASES) {
		SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
		const std::string input = write_temp_file(c.input);
		const run_result r = run_program(RPN_CALCULATOR, input);
		std::filesystem::remove(input);
		EXPECT_EQ(std::string(c.stack_line) + "\nno input\n", last_lines(r.out, 2));
		EXPECT_EQ(r.status, 0);
	}
}

// Many tokens make sure that output waiting in the buffer when the stream
// broke is reported too, not only a failure at the last flush.
const std::string MANY_TOKENS = "1\n" + [] {
	std::string text;
	for (int i = 0; i < 2000; i++)
		text += "3\n+\n3\n-\n";
	return text;
}();

struct stream_case {
	const char* name;
	std::string input;
	std::string repeat; // then this, over and over, through a pipe
	bool input_is_directory;
	const char* buffering; // "line" or "none"; fully buffered when null
	output_to out;
	std::string expected_out;
	std::string expected_err;
	int status;
};

const std::string FULL = "rpn-calculator: write error: No space left on device\n";
const std::string CLOSED = "rpn-calculator: write error: Bad file descriptor\n";
const std::string SEALED = "rpn-calculator: write error: Operation not permitted\n";

// The endless cases end only if the program stops at the first failed write.
const stream_case STREAM_CASES[] = {
	{"full_output", "3\n", "", false, nullptr, output_to::dev_full, "", FULL, 1},
	{"full_output_line_buffered", "3\n", "", false, "line", output_to::dev_full, "", FULL, 1},
	{"full_output_unbuffered", "3\n", "", false, "none", output_to::dev_full, "", FULL, 1},
	{"full_output_of_the_message_alone_line_buffered", "", "", false, "line",
	 output_to::dev_full, "", FULL, 1},
	{"full_output_after_many_lines", MANY_TOKENS, "", false, nullptr, output_to::dev_full, "",
	 FULL, 1},
	{"full_output_endless_input", "1\n", "3\n+\n", false, nullptr, output_to::dev_full, "",
	 FULL, 1},
	{"full_output_endless_input_line_buffered", "1\n", "3\n+\n", false, "line",
	 output_to::dev_full, "", FULL, 1},
	{"closed_output", "3\n", "", false, nullptr, output_to::closed, "", CLOSED, 1},
	{"closed_output_unbuffered", "3\n", "", false, "none", output_to::closed, "", CLOSED, 1},
	{"sealed_output", "3\n", "", false, nullptr, output_to::sealed, "", SEALED, 1},
	{"broken_pipe_ends_on_sigpipe", MANY_TOKENS, "", false, nullptr, output_to::broken, "", "",
	 128 + SIGPIPE},
	{"directory_input", "", "", true, nullptr, output_to::pipe, "no input\n",
	 "rpn-calculator: read error: Is a directory\n", 1},
	{"directory_input_and_full_output", "", "", true, nullptr, output_to::dev_full, "",
	 "rpn-calculator: read error: Is a directory\n" + FULL, 1},
};

void PrintTo(const stream_case& c, std::ostream* os)
{
	*os << c.name;
}

class CalculatorStreams : public testing::TestWithParam<stream_case> {};

TEST_P(CalculatorStreams, ReportsAFailedReadOrWrite)
{
	const stream_case& c = GetParam();
	const std::string input =
		c.input_is_directory ? testing::TempDir() : write_temp_file(c.input);
	const char* program = c.buffering == nullptr ? RPN_CALCULATOR : RPN_CALCULATOR_BUFFERING;
	const run_result r = run_program(
		program, input, {.out = c.out, .argument = c.buffering, .repeat = c.repeat});
	if (!c.input_is_directory)
		std::filesystem::remove(input);
	EXPECT_EQ(c.expected_out, r.out);
	EXPECT_EQ(r.err, c.expected_err);
	EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Streams, CalculatorStreams, testing::ValuesIn(STREAM_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// A file on standard input is left just after the line that ended the run,
// so that whatever follows can still be read from it.
struct input_left_case {
	const char* name;
	std::string input;
	const char* buffering; // "line" or "none"; fully buffered when null
	output_to out;
	long offset;
};

const std::string ENDLESS_SUMS = "1\n" + [] {
	std::string text;
	for (int i = 0; i < 5000; i++)
		text += "3\n+\n";
	return text;
}();

const input_left_case INPUT_LEFT_CASES[] = {
	{"end_of_input", "1\n2\n", nullptr, output_to::pipe, 4},
	{"empty_line", "1\n\n2\n", nullptr, output_to::pipe, 3},
	{"bad_input", "1\nabc\n2\n", nullptr, output_to::pipe, 6},
	{"division_by_zero", "1\n0\n/\n5\n", nullptr, output_to::pipe, 6},
	{"stack_underflow", "1\n+\n5\n", nullptr, output_to::pipe, 4},
	// Line buffered or unbuffered, the first stack line is written at once
	// and fails.
	{"full_output_line_buffered", ENDLESS_SUMS, "line", output_to::dev_full, 2},
	{"full_output_unbuffered", ENDLESS_SUMS, "none", output_to::dev_full, 2},
};

void PrintTo(const input_left_case& c, std::ostream* os)
{
	*os << c.name;
}

class CalculatorInputLeft : public testing::TestWithParam<input_left_case> {};

TEST_P(CalculatorInputLeft, IsJustAfterTheLineThatEndedTheRun)
{
	const input_left_case& c = GetParam();
	const std::string input = write_temp_file(c.input);
	const char* program = c.buffering == nullptr ? RPN_CALCULATOR : RPN_CALCULATOR_BUFFERING;
	const run_result r = run_program(program, input, {.out = c.out, .argument = c.buffering});
	std::filesystem::remove(input);
	EXPECT_EQ(r.input_offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Files, CalculatorInputLeft, testing::ValuesIn(INPUT_LEFT_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// Fully buffered, the first write comes only when the buffer is full, some
// hundred lines in; the run must stop at the line whose output then failed
// and read no further.
TEST(CalculatorInputLeft, FullyBufferedStopsAtTheLineWhoseOutputFailed)
{
	const std::string input = write_temp_file(ENDLESS_SUMS);
	const run_result r = run_program(RPN_CALCULATOR, input, {.out = output_to::dev_full});
	std::filesystem::remove(input);
	EXPECT_EQ(r.status, 1);
	ASSERT_GT(r.input_offset, 0);
	ASSERT_LT(r.input_offset, static_cast<long>(ENDLESS_SUMS.size()) / 4);
	EXPECT_EQ(ENDLESS_SUMS[static_cast<std::size_t>(r.input_offset) - 1], '\n');
}

// A line must come within a second of its token, under an emulator too,
// where a round trip takes a millisecond once the program has started. The
// first line waits for the program to start as well.
const int LINE_DEADLINE_MS = 1000;
const int START_DEADLINE_MS = 60000;

// What a script that talks to the calculator through a pair of pipes sends,
// and the lines it must get back before it sends more.
struct dialogue_step {
	const char* send;
	const char* lines;
};

// clang-format off
const dialogue_step DIALOGUE[] = {
	{"3\n", "3.00 \n"},
	{"4\n", "3.00 4.00 \n"},
	{"+\n1", "7.00 \n"}, // the next token in part
	{"0\n", "7.00 10.00 \n"},
	{"2\n*\n", "7.00 10.00 2.00 \n7.00 20.00 \n"},
};
// clang-format on

// Output to a pipe is block buffered, so the test holds the line only if
// the calculator writes out what it has before it waits for more input.
TEST(CalculatorDialogue, GetsEachLineBeforeItSendsTheNextToken)
{
	dialogue d = start_dialogue(RPN_CALCULATOR);
	ASSERT_GT(d.pid, 0);
	int deadline = START_DEADLINE_MS;
	for (const dialogue_step& step : DIALOGUE) {
		SCOPED_TRACE(testing::PrintToString(std::string(step.send)));
		send_text(&d, step.send);
		const std::string expected = step.lines;
		std::string got;
		for (const char c : expected)
			if (c == '\n')
				got += read_line(&d, deadline);
		deadline = LINE_DEADLINE_MS;
		EXPECT_EQ(expected, got);
	}
	std::string rest;
	EXPECT_EQ(end_dialogue(&d, &rest), 0);
	EXPECT_EQ("no input\n", rest);
}

// Killed while it waits, as by a script's timeout, the calculator has
// already written the lines of every token it has read.
class CalculatorKilledWhileWaiting : public testing::TestWithParam<int> {};

TEST_P(CalculatorKilledWhileWaiting, HasWrittenEveryLine)
{
	const int signal = GetParam();
	const std::string out = write_temp_file("");
	const std::string expected = "3.00 \n3.00 4.00 \n7.00 \n";
	dialogue d = start_dialogue(RPN_CALCULATOR, out.c_str());
	ASSERT_GT(d.pid, 0);
	send_text(&d, "3\n4\n+\n");
	// The lines come as the calculator starts to wait; if they never do,
	// it is killed at the deadline all the same.
	for (int waited = 0; waited < START_DEADLINE_MS && read_file(out) != expected; waited += 10)
		usleep(10000);
	kill(d.pid, signal);
	EXPECT_EQ(end_dialogue(&d), 128 + signal);
	EXPECT_EQ(expected, read_file(out));
	std::filesystem::remove(out);
}

INSTANTIATE_TEST_SUITE_P(Signals, CalculatorKilledWhileWaiting,
			 testing::Values(SIGTERM, SIGINT, SIGHUP),
			 [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// At a terminal each read takes one line. Whatever a paste holds after the
// line that ends the run must be discarded, or the shell would read it next
// and run it as commands. Each case is what is pasted, where the output
// goes, and the output's last line.
struct terminal_case {
	const char* name;
	const char* typed;
	bool output_to_pipe;
	const char* message;
};

const terminal_case TERMINAL_CASES[] = {
	{"empty_line", "6\n7\n\necho LEAKED-$((6*7))\n", false, "no input"},
	{"empty_line_output_to_pipe", "6\n7\n\necho LEAKED-$((6*7))\n", true, "no input"},
	{"bad_input", "2\nabc\n+\necho LEAKED\n", false, "bad input"},
	{"stack_underflow", "5\n+\n3\necho LEAKED\n", false, "stack underflow"},
	// The terminal turns each carriage return into a newline, so a CRLF
	// paste reads as a line, then an empty one.
	{"crlf_paste", "2\r\n3\r\n+\r\n", false, "no input"},
};

void PrintTo(const terminal_case& c, std::ostream* os)
{
	*os << c.name;
}

class CalculatorAtATerminal : public testing::TestWithParam<terminal_case> {};

TEST_P(CalculatorAtATerminal, LeavesNothingOfAPasteForTheShell)
{
	const terminal_case& c = GetParam();
	const terminal_result r = run_at_terminal(RPN_CALCULATOR, c.typed, c.output_to_pipe);
	EXPECT_EQ(r.unread, "");
	EXPECT_EQ(r.status, 0);
	// A terminal writes each newline as a carriage return and a newline.
	const std::string last_line = std::string(c.message) + (c.output_to_pipe ? "\n" : "\r\n");
	const std::string& output = c.output_to_pipe ? r.out : r.screen;
	EXPECT_TRUE(output.ends_with(last_line)) << output;
}

INSTANTIATE_TEST_SUITE_P(Pastes, CalculatorAtATerminal, testing::ValuesIn(TERMINAL_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// Millions of tokens, the stack going up and down between one and two
// values: the run must finish normally, in no more memory than a short one.
TEST(CalculatorLongRun, EndsNormallyInConstantMemory)
{
	const int rounds = 1000000;
	const std::string round_output = "1.00 3.00 \n4.00 \n4.00 3.00 \n1.00 \n";
	std::string input = "1\n";
	input.reserve(8 * rounds + 2);
	for (int i = 0; i < rounds; i++)
		input += "3\n+\n3\n-\n";

	const std::string short_input = write_temp_file("1\n3\n+\n");
	const std::string long_input = write_temp_file(input);
	const run_result short_run = run_program(RPN_CALCULATOR, short_input);
	const run_result long_run = run_program(RPN_CALCULATOR, long_input);
	std::filesystem::remove(short_input);
	std::filesystem::remove(long_input);

	EXPECT_EQ(round_output + "no input\n", last_lines(long_run.out, 5));
	EXPECT_EQ(long_run.out.size(), 6 + rounds * round_output.size() + 9);
	EXPECT_EQ(long_run.err, "");
	EXPECT_EQ(long_run.status, 0);
	// Leave room for page-sized noise, not for anything that grows with input.
	EXPECT_LE(long_run.max_rss_kib, short_run.max_rss_kib + 1024);
}

} // namespace
