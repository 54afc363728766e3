#include "maze.hpp"

int paths(char* maze, int journey, int size)
{
	const int cells = size * size;

	// The goal is taken whatever it holds, so this test comes first.
	if (journey == cells - 1) {
		maze[journey] = '*';
		return 1;
	}
	if (journey < 0 || journey >= cells)
		return 0;
	// Walls block, and so do cells already on the path.
	if (maze[journey] != ' ')
		return 0;

	maze[journey] = '*';
	if (journey < cells - size && paths(maze, journey + size, size) == 1)
		return 1;
	if ((journey + 1) % size != 0 && paths(maze, journey + 1, size) == 1)
		return 1;
	// From the top row this is negative, which the call rejects.
	if (paths(maze, journey - size, size) == 1)
		return 1;

	// No way on from here: give the cell back to other paths.
	maze[journey] = ' ';
	return 0;
}

int solve_maze(char* maze, int size)
{
	return paths(maze, 0, size);
}
