// maze-solver with standard output line buffered or unbuffered.

#include "set_buffering.hpp"

#define main maze_solver_main
#include "main.cpp" // NOLINT(bugprone-suspicious-include): the program's own source
#undef main

int main(int argc, char** argv)
{
	set_stdout_buffering(argc, argv);
	return maze_solver_main();
}
