// The calculator: its stack, compiled from the program's own source, and the
// built program run on the input files in calculator/cases.

#include "run_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "program.cpp"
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
	EXPECT_DEATH(push_stack(&s, 1.0f), "push_stack.*Assertion `stack->size < STACK_SIZE' failed");
}

TEST_F(StackDeathTest, PopOnAnEmptyStackFailsItsCheck)
{
	stack s = {};
	EXPECT_DEATH(pop_stack(&s), "pop_stack.*Assertion `stack->size > 0' failed");
}

// Each case is NAME.in, fed to the program as standard input, and NAME.out,
// its whole expected standard output.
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
	EXPECT_EQ(r.out, read_file(base + ".out"));
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Calculator, testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

} // namespace
