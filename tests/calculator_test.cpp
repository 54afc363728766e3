// The calculator: its stack, compiled from the program's own source, and the
// built program run on the input files in calculator/cases.

#include "calculator_cases.hpp"
#include "page_messages.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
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

// The cases that the program under test runs, or those that a test build
// of it with other buffering runs: an installed program runs only the first.
template <typename test_case, std::size_t count>
std::vector<test_case> run_by_test_build(const test_case (&cases)[count], bool test_build)
{
	std::vector<test_case> chosen;
	for (const test_case& c : cases)
		if ((c.buffering != nullptr) == test_build)
			chosen.push_back(c);
	return chosen;
}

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

// choose_nan on fixed bit patterns, so that every processor catches a fault
// in it, not only those whose own NaN differs from the rule's. The NaN that
// stands for the processor's own result is one that no rule gives.
TEST(ChooseNan, TakesBsNanThenAsThenTheMadeOne)
{
	const float b_nan = std::bit_cast<float>(0x7fc00001U);
	const float a_nan = std::bit_cast<float>(0xffc00002U);
	const float own_nan = std::bit_cast<float>(0x7fc00003U);
	const float inf = std::bit_cast<float>(0x7f800000U);
	struct {
		float result;
		float b;
		float a;
		std::uint32_t expected;
	} const cases[] = {
		{own_nan, b_nan, a_nan, 0x7fc00001U},
		{own_nan, b_nan, 1.0f, 0x7fc00001U},
		{own_nan, 1.0f, a_nan, 0xffc00002U},
		{own_nan, inf, inf, 0xffc00000U},
		// A result that is not a NaN is kept, bit for bit.
		{-0.0f, 1.0f, -0.0f, 0x80000000U},
		{inf, b_nan, a_nan, 0x7f800000U},
		{2.5f, 1.0f, 1.5f, 0x40200000U},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message()
			     << std::hex << std::bit_cast<std::uint32_t>(c.result) << " "
			     << std::bit_cast<std::uint32_t>(c.b) << " "
			     << std::bit_cast<std::uint32_t>(c.a));
		EXPECT_EQ(std::bit_cast<std::uint32_t>(choose_nan(c.result, c.b, c.a)), c.expected);
	}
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

// A failed assertion names its operation and its condition, in whichever
// order and words the C library chooses.
std::string assertion_naming(const std::string& operation, const std::string& condition)
{
	return operation + ".*" + condition + "|" + condition + ".*" + operation;
}

TEST_F(StackDeathTest, PushOnAFullStackFailsItsCheck)
{
	stack s = {};
	for (int i = 0; i < STACK_SIZE; i++)
		push_stack(&s, 1.0f);
	EXPECT_DEATH(push_stack(&s, 1.0f),
		     assertion_naming("push_stack", "stack->size < STACK_SIZE"));
}

TEST_F(StackDeathTest, PopOnAnEmptyStackFailsItsCheck)
{
	stack s = {};
	EXPECT_DEATH(pop_stack(&s), assertion_naming("pop_stack", "stack->size > 0"));
}

// Each case is NAME.in, fed to the program as standard input, and NAME.out,
// its whole expected standard output; the build finds the names. Whole
// outputs are compared expected first, so that a failure's diff reads as
// diff expected actual does.
class Calculator : public testing::TestWithParam<const char*> {};

TEST_P(Calculator, WritesTheOutFile)
{
	const std::string base = std::string(CALCULATOR_CASES) + "/" + GetParam();
	SCOPED_TRACE("the case " + base + ".in, whose output is " + base + ".out");
	const run_result r = run_program(RPN_CALCULATOR, base + ".in");
	EXPECT_EQ(read_file(base + ".out"), r.out);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Calculator, testing::ValuesIn(CALCULATOR_CASE_NAMES),
			 [](const auto& info) { return std::string(info.param); });

// A full stack, of whatever size: each case pushes 1 until the stack is
// full, then gives its own lines. A zero too must find the stack full,
// while a line that is no number is bad input first.
struct full_stack_case {
	const char* name;
	const char* then;
	const char* tops[2]; // the stack lines those write, above STACK_SIZE - 2 ones
	const char* message;
};

const full_stack_case FULL_STACK_CASES[] = {
	{"number", "2\n", {}, "stack overflow"},
	{"bad_input_first", "x\n", {}, "bad input"},
	{"zero_after_operator", "+\n3\n0\n", {"2.00 ", "2.00 3.00 "}, "stack overflow"},
};

void PrintTo(const full_stack_case& c, std::ostream* os)
{
	*os << c.name;
}

std::string ones(int count)
{
	std::string line;
	for (int i = 0; i < count; i++)
		line += "1.00 ";
	return line;
}

class CalculatorOnAFullStack : public testing::TestWithParam<full_stack_case> {};

TEST_P(CalculatorOnAFullStack, EndsWithItsMessage)
{
	const full_stack_case& c = GetParam();
	std::string input;
	std::string expected;
	for (int i = 1; i <= STACK_SIZE; i++) {
		input += "1\n";
		expected += ones(i) + "\n";
	}
	input += c.then;
	for (const char* top : c.tops)
		if (top != nullptr)
			expected += ones(STACK_SIZE - 2) + top + "\n";
	expected += std::string(c.message) + "\n";
	const std::string path = write_temp_file(input);
	const run_result r = run_program(RPN_CALCULATOR, path);
	std::filesystem::remove(path);
	EXPECT_EQ(expected, r.out);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(FullStack, CalculatorOnAFullStack, testing::ValuesIn(FULL_STACK_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// A line is one whole token or bad input: each of these, after a number,
// ends the run there, and the line after it is never read.
// clang-format off
const std::string REFUSED_LINES[] = {
	// Text after a number.
	"12abc", " 2.5e1x", "1,5", "3 4 +", "1.5.3", "0b101", "0x", "nano", "0abc",
	// Text after an operator, or a sign apart from its number.
	"- 5", "+ 5", "--5", "*5", "+x", "/ 2",
	// White space alone, and a NUL byte after a number or an operator.
	" \t\r", std::string("5\0", 2), std::string("+\0", 2),
};
// clang-format on

TEST(CalculatorRefuses, EachLineThatIsNotOneWholeToken)
{
	for (const std::string& line : REFUSED_LINES) {
		SCOPED_TRACE(testing::PrintToString(line));
		const std::string input = write_temp_file("1\n" + line + "\n2\n");
		const run_result r = run_program(RPN_CALCULATOR, input);
		std::filesystem::remove(input);
		EXPECT_EQ("1.00 \nbad input\n", r.out);
		EXPECT_EQ(r.status, 0);
	}
}

// The README gives the stack's size, which only the code sets.
TEST(Readme, GivesTheStackSizeOfTheCode)
{
	const std::string readme = read_file(README_MD);
	const std::string says = "on a stack of up to " + std::to_string(STACK_SIZE) + " numbers";
	EXPECT_NE(readme.find(says), std::string::npos)
		<< README_MD << " does not say: " << says << "; STACK_SIZE is " << STACK_SIZE;
}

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

// Single precision keeps about seven digits, so a long sum drifts: 0.1
// added 2327 times shows a hundredth more than its exact sum.
TEST(CalculatorPrecision, ALongSumDrifts)
{
	std::string sum = "0.1\n";
	for (int i = 1; i < 2327; i++)
		sum += "0.1\n+\n";
	const std::string input = write_temp_file(sum);
	const run_result r = run_program(RPN_CALCULATOR, input);
	std::filesystem::remove(input);
	EXPECT_EQ("232.71 \nno input\n", last_lines(r.out, 2));
}

// The manual page lists each message that a run can end with, and each
// error line, as the program writes them: one run for each.
TEST(CalculatorPage, ListsEachMessageOfTheProgram)
{
	std::string full_stack;
	for (int i = 0; i <= STACK_SIZE; i++)
		full_stack += "1\n";
	std::vector<std::string> messages;
	for (const std::string& input :
	     {std::string("\n"), std::string("x\n"), std::string("1\n0\n/\n"), std::string("+\n"),
	      full_stack}) {
		const std::string path = write_temp_file(input);
		const std::string last = last_lines(run_program(RPN_CALCULATOR, path).out, 1);
		std::filesystem::remove(path);
		messages.push_back(last.substr(0, last.find('\n')));
	}
	const std::string one = write_temp_file("1\n");
	messages.push_back(
		before_cause(run_program(RPN_CALCULATOR, "", {.hung_up_terminal = true}).err));
	messages.push_back(
		before_cause(run_program(RPN_CALCULATOR, one, {.out = output_to::dev_full}).err));
	std::filesystem::remove(one);
	const std::string wrong =
		misquoted_messages("rpn-calculator(1)", RPN_CALCULATOR_PAGE, messages);
	EXPECT_TRUE(wrong.empty()) << wrong;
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
	std::vector<std::string> steps{}; // then these in lock-step, through a pipe
};

// A cause is named as the C library words it.
std::string failed(const char* what, int error)
{
	return std::string("rpn-calculator: ") + what + " error: " + std::strerror(error) + "\n";
}

const std::string FULL = failed("write", ENOSPC);
const std::string CLOSED = failed("write", EBADF);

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
	// The flush before the wait for the second line fails; the number on
	// that line then sets errno to ERANGE, which must not name the failure.
	{"full_output_before_a_wait_then_a_number_out_of_range",
	 "1\n",
	 "",
	 false,
	 nullptr,
	 output_to::dev_full,
	 "",
	 FULL,
	 1,
	 {"1e39\n"}},
	// The flush before the wait for the first line succeeds, with nothing
	// to write: it must leave no cause for the write that fails later.
	{"full_output_after_a_wait_for_the_first_line",
	 "",
	 "",
	 false,
	 nullptr,
	 output_to::dev_full,
	 "",
	 FULL,
	 1,
	 {"3\n4\n+\n"}},
	{"closed_output", "3\n", "", false, nullptr, output_to::closed, "", CLOSED, 1},
	{"closed_output_unbuffered", "3\n", "", false, "none", output_to::closed, "", CLOSED, 1},
	{"broken_pipe_ends_on_sigpipe", MANY_TOKENS, "", false, nullptr, output_to::broken, "", "",
	 128 + SIGPIPE},
	{"directory_input", "", "", true, nullptr, output_to::pipe, "no input\n",
	 failed("read", EISDIR), 1},
	{"directory_input_and_full_output", "", "", true, nullptr, output_to::dev_full, "",
	 failed("read", EISDIR) + FULL, 1},
};

void PrintTo(const stream_case& c, std::ostream* os)
{
	*os << c.name;
}

class Errors : public testing::TestWithParam<stream_case> {};

TEST_P(Errors, Reported)
{
	const stream_case& c = GetParam();
	const std::string input =
		c.input_is_directory ? testing::TempDir() : write_temp_file(c.input);
	const char* program = c.buffering == nullptr ? RPN_CALCULATOR : RPN_CALCULATOR_BUFFERING;
	const run_result r = run_program(
		program, input,
		{.out = c.out, .argument = c.buffering, .repeat = c.repeat, .steps = c.steps});
	if (!c.input_is_directory)
		std::filesystem::remove(input);
	EXPECT_EQ(c.expected_out, r.out);
	EXPECT_EQ(r.err, c.expected_err);
	EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Streams, Errors, testing::ValuesIn(run_by_test_build(STREAM_CASES, false)),
			 [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(TestBuild, Errors,
			 testing::ValuesIn(run_by_test_build(STREAM_CASES, true)),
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
	{"line_too_long", "1\n1234567890123456789012\n2\n", nullptr, output_to::pipe, 25},
	// Line buffered or unbuffered, the first stack line is written at once
	// and fails.
	{"full_output_line_buffered", ENDLESS_SUMS, "line", output_to::dev_full, 2},
	{"full_output_unbuffered", ENDLESS_SUMS, "none", output_to::dev_full, 2},
};

void PrintTo(const input_left_case& c, std::ostream* os)
{
	*os << c.name;
}

class InputLeft : public testing::TestWithParam<input_left_case> {};

TEST_P(InputLeft, IsJustAfterTheEndingLine)
{
	const input_left_case& c = GetParam();
	const std::string input = write_temp_file(c.input);
	const char* program = c.buffering == nullptr ? RPN_CALCULATOR : RPN_CALCULATOR_BUFFERING;
	const run_result r = run_program(program, input, {.out = c.out, .argument = c.buffering});
	std::filesystem::remove(input);
	EXPECT_EQ(r.input_offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Files, InputLeft,
			 testing::ValuesIn(run_by_test_build(INPUT_LEFT_CASES, false)),
			 [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(TestBuildFiles, InputLeft,
			 testing::ValuesIn(run_by_test_build(INPUT_LEFT_CASES, true)),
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

// At a terminal each read takes one line. Whatever a paste holds after the
// line that ends the run must be discarded, or the shell would read it next
// and run it as commands; but only from the calculator's own terminal. Each
// case is what is pasted, how the job runs, the output's last line, and
// what the terminal must still hold.
struct terminal_case {
	const char* name;
	const char* typed;
	terminal_job job;
	const char* message;
	const char* unread = "";
};

const terminal_case TERMINAL_CASES[] = {
	{"empty_line", "6\n7\n\necho LEAKED-$((6*7))\n", terminal_job::foreground, "no input"},
	{"empty_line_output_to_pipe", "6\n7\n\necho LEAKED-$((6*7))\n",
	 terminal_job::foreground_output_to_pipe, "no input"},
	{"bad_input", "2\nabc\n+\necho LEAKED\n", terminal_job::foreground, "bad input"},
	{"stack_underflow", "5\n+\n3\necho LEAKED\n", terminal_job::foreground, "stack underflow"},
	{"line_too_long", "5\n1234567890123456789012\n3\necho LEAKED\n", terminal_job::foreground,
	 "bad input"},
	// The terminal turns each carriage return into a newline, so a CRLF
	// paste reads as a line, then an empty one.
	{"crlf_paste", "2\r\n3\r\n+\r\n", terminal_job::foreground, "no input"},
	// The queue is that of the session that owns the terminal.
	{"another_sessions_terminal", "6\n\necho KEPT\n", terminal_job::another_session, "no input",
	 "echo KEPT\n"},
	// Its group is 1 there, a group like any other.
	{"first_process_of_a_pid_namespace", "6\n7\n\necho LEAKED\n",
	 terminal_job::foreground_in_pid_namespace, "no input"},
};

void PrintTo(const terminal_case& c, std::ostream* os)
{
	*os << c.name;
}

class AtATerminal : public testing::TestWithParam<terminal_case> {};

TEST_P(AtATerminal, LeavesNoPasteForTheShell)
{
	const terminal_case& c = GetParam();
	const terminal_result r = run_at_terminal(RPN_CALCULATOR, c.typed, c.job);
	if (r.status == NO_PID_NAMESPACE)
		GTEST_SKIP() << "no PID namespace can be made here";
	EXPECT_EQ(r.unread, c.unread);
	EXPECT_EQ(r.status, 0);
	// A terminal writes each newline as a carriage return and a newline.
	const bool to_pipe = c.job == terminal_job::foreground_output_to_pipe;
	const std::string last_line = std::string(c.message) + (to_pipe ? "\n" : "\r\n");
	const std::string& output = to_pipe ? r.out : r.screen;
	EXPECT_TRUE(output.ends_with(last_line))
		<< "expected the last line " << testing::PrintToString(last_line)
		<< ", but the screen ends " << testing::PrintToString(last_lines(output, 2));
}

INSTANTIATE_TEST_SUITE_P(Pastes, AtATerminal, testing::ValuesIn(TERMINAL_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// A job in the background cannot read the terminal, and the paste in its
// queue is the foreground job's: the run must leave it whole, also where
// neither group has a number that the job can see.
struct background_case {
	const char* name;
	terminal_job job;
};

const background_case BACKGROUND_CASES[] = {
	{"own_group", terminal_job::background},
	{"groups_outside_its_pid_namespace", terminal_job::background_in_pid_namespace},
};

void PrintTo(const background_case& c, std::ostream* os)
{
	*os << c.name;
}

class InTheBackground : public testing::TestWithParam<background_case> {};

TEST_P(InTheBackground, LeavesThePasteAlone)
{
	const std::string typed = "6\n7\n\necho LEAKED\n";
	const terminal_result r = run_at_terminal(RPN_CALCULATOR, typed, GetParam().job);
	if (r.status == NO_PID_NAMESPACE)
		GTEST_SKIP() << "no PID namespace can be made here";
	EXPECT_EQ(r.unread, typed);
	EXPECT_EQ(r.status, 1);
	// The read fails with EIO, named in the words of the program's own C
	// library, which may not be this test's: a read of a terminal whose
	// other side has closed fails so too.
	const run_result hung_up = run_program(RPN_CALCULATOR, "", {.hung_up_terminal = true});
	EXPECT_EQ(hung_up.out, "no input\n");
	EXPECT_TRUE(hung_up.err.starts_with("rpn-calculator: read error: ")) << hung_up.err;
	if (PROGRAMS_BUILT_HERE) {
		EXPECT_EQ(hung_up.err, failed("read", EIO));
	}
	const std::string message = hung_up.err.substr(0, hung_up.err.size() - 1) + "\r\n";
	EXPECT_TRUE(r.screen.ends_with("no input\r\n" + message))
		<< "expected the last lines " << testing::PrintToString("no input\r\n" + message)
		<< ", but the screen ends " << testing::PrintToString(last_lines(r.screen, 3));
}

INSTANTIATE_TEST_SUITE_P(Jobs, InTheBackground, testing::ValuesIn(BACKGROUND_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// The stack going up and down between one and two values: the run must end
// normally, in no more memory than a short one. A token that kept even the
// smallest heap block, 32 bytes, would take 3 MiB over these 100,001 tokens,
// three times the margin allowed.
TEST(CalculatorLongRun, EndsNormallyInConstantMemory)
{
	const int rounds = 25000;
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
