// rpn-calculator with standard output line buffered or unbuffered.

#include "set_buffering.hpp"

#define main rpn_calculator_main
#include "program.cpp" // NOLINT(bugprone-suspicious-include): the program's own source
#undef main

int main(int argc, char** argv)
{
	set_stdout_buffering(argc, argv);
	return rpn_calculator_main();
}
