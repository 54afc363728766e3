// Path search through a square grid maze, from the top-left cell to the
// bottom-right one, moving down, right or up.
//
// The grid is size * size characters, row by row: ' ' is open, 'x' a wall,
// '*' a cell on the path. A found path is marked with '*'.
#pragma once

// Returns 1 and marks the path when one exists; returns 0 and leaves the grid
// as it was when none does.
[[nodiscard]] int solve_maze(char* maze, int size);

// Searches on from cell journey, which may lie off the grid; the same
// results as solve_maze, for the path from journey to the goal.
[[nodiscard]] int paths(char* maze, int journey, int size);
