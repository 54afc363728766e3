// maze-solver: finds a path through the maze drawn below and prints it.

#include "maze.hpp"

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

int main()
{
	// 'x' is a wall. The '*' only marks the start; it is not copied.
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
	return 0;
}
