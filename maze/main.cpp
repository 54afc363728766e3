// maze-solver: finds a path through the maze drawn below and prints it.

#include "maze.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

constexpr int SIZE = 10;

void print_solution(const char* matrix, int sz)
{
	for (int i = 0; i < sz * sz; i++) {
		std::printf("%c ", matrix[i]);
		if (i % sz == sz - 1)
			std::putchar('\n');
	}
}

// Output that could not be written must not end with status 0. On a
// terminal every line is written at its newline, and a write that failed
// there leaves only the error flag and its errno behind; output that waited
// in the buffer fails in the flush instead.
static int report_write_error()
{
	if (std::ferror(stdout) == 0) {
		errno = 0;
		if (std::fflush(stdout) == 0)
			return 0;
	}
	const int write_error = errno != 0 ? errno : EIO;
	std::fprintf(stderr, "maze-solver: write error: %s\n", std::strerror(write_error));
	return 1;
}

int main()
{
	// 'x' is a wall. The '*' only marks the start; it is not copied.
	// clang-format off
	const char tmaze[SIZE + 1][SIZE + 1] = {
		"*         ",
		"x   x  xx ",
		"    xxx   ",
		"      x x ",
		"      x  x",
		"xxxxxxx   ",
		"          ",
		"x xxxxxxxx",
		"    xx    ",
		"   xx     ",
	};
	// clang-format on

	char maze[SIZE * SIZE];
	std::memset(maze, ' ', sizeof maze);
	for (int i = 0; i < SIZE; i++)
		for (int j = 0; j < SIZE; j++)
			if (tmaze[i][j] == 'x')
				maze[i * SIZE + j] = 'x';

	const int r = solve_maze(maze, SIZE);
	if (r == 0)
		std::puts("Nenasiel som riesenie");
	print_solution(maze, SIZE);
	return report_write_error();
}
