// The maze: the search on small grids, a property check against an
// independent reachability test, the grid printer and the built program.

#include "maze.hpp"
#include "page_messages.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The program's own main would clash with GoogleTest's.
#define main maze_solver_main
#include "main.cpp" // NOLINT(bugprone-suspicious-include): the program's own source
#undef main

namespace {

// A grid is held in a vector that ends where it does, so that a sanitizer
// build catches any read or write outside it.
std::vector<char> grid_of(const std::string& cells)
{
	return {cells.begin(), cells.end()};
}

std::string text_of(const std::vector<char>& grid)
{
	return {grid.begin(), grid.end()};
}

struct search_case {
	const char* name;
	int size;
	int journey;        // where paths starts; 0 is what solve_maze does
	std::string before; // rows top to bottom, run together
	int result;
	std::string after;
};

// Grids are laid out a row per line.
// clang-format off
const search_case SEARCH_CASES[] = {
	{"one_open_cell", 1, 0, " ", 1, "*"},
	{"one_walled_cell_is_the_goal", 1, 0, "x", 1, "*"},
	{"walled_start", 2, 0, "x   ", 0, "x   "},
	{"walled_goal_is_entered", 2, 0, "   x", 1, "* **"},
	{"open_3x3_goes_down_then_right", 3, 0,
	 "   "
	 "   "
	 "   ", 1,
	 "*  "
	 "*  "
	 "***"},
	{"backtracks_out_of_a_dead_end", 3, 0,
	 "   "
	 "   "
	 " x ", 1,
	 "*  "
	 "***"
	 " x*"},
	{"a_marked_cell_blocks_like_a_wall", 3, 0,
	 "   "
	 "*  "
	 "   ", 1,
	 "** "
	 "** "
	 " **"},
	{"climbs_up_a_column", 5, 0,
	 " x   "
	 " x x "
	 " x x "
	 " x x "
	 "   x ", 1,
	 "*x***"
	 "*x*x*"
	 "*x*x*"
	 "*x*x*"
	 "***x*"},
	{"never_moves_left", 5, 0,
	 "     "
	 "xxxx "
	 "     "
	 " xxxx"
	 "     ", 0,
	 "     "
	 "xxxx "
	 "     "
	 " xxxx"
	 "     "},
	{"journey_above_the_top_row", 3, -3, "         ", 0, "         "},
	{"journey_just_past_the_grid", 3, 9, "         ", 0, "         "},
	{"journey_far_beyond_the_grid", 3, 1000, "         ", 0, "         "},
	{"journey_from_the_middle", 3, 4, "         ", 1, "    *  **"},
};
// clang-format on

void PrintTo(const search_case& c, std::ostream* os)
{
	*os << c.name;
}

class Search : public testing::TestWithParam<search_case> {};

TEST_P(Search, GivesTheResultAndLeavesTheGrid)
{
	const search_case& c = GetParam();
	// Open cells on either side of the grid, more than a row of it: a search
	// that steps off the grid finds them open and goes on, which shows in the
	// result or the cells. A sanitizer build catches anything further out.
	const std::string guard(8, ' ');
	std::vector<char> cells = grid_of(guard + c.before + guard);
	char* grid = cells.data() + guard.size();
	const int result =
		c.journey == 0 ? solve_maze(grid, c.size) : paths(grid, c.journey, c.size);
	EXPECT_EQ(result, c.result);
	EXPECT_EQ(guard + c.after + guard, text_of(cells));
}

INSTANTIATE_TEST_SUITE_P(Grids, Search, testing::ValuesIn(SEARCH_CASES),
			 [](const auto& info) { return std::string(info.param.name); });

// The moves the search may make from cell i, as neighbour indices: down,
// right, and up unless without_up.
std::vector<int> moves_from(int i, int size, bool without_up = false)
{
	std::vector<int> next;
	if (i + size < size * size)
		next.push_back(i + size);
	if ((i + 1) % size != 0)
		next.push_back(i + 1);
	if (i - size >= 0 && !without_up)
		next.push_back(i - size);
	return next;
}

// A cell index as the vectors take it.
std::size_t at(int i)
{
	return static_cast<std::size_t>(i);
}

// Breadth-first: can the goal be reached from cell 0 by steps down, right
// and up (unless without_up) through open cells? The goal itself may hold
// anything.
bool goal_reachable(const std::vector<char>& grid, int size, bool without_up = false)
{
	const int goal = size * size - 1;
	if (goal == 0)
		return true;
	if (grid[0] != ' ')
		return false;
	std::vector<bool> seen(grid.size(), false);
	std::deque<int> queue = {0};
	seen[0] = true;
	while (!queue.empty()) {
		const int i = queue.front();
		queue.pop_front();
		for (const int n : moves_from(i, size, without_up)) {
			if (n == goal)
				return true;
			if (!seen[at(n)] && grid[at(n)] == ' ') {
				seen[at(n)] = true;
				queue.push_back(n);
			}
		}
	}
	return false;
}

// Can the '*' cells be walked, each exactly once, from cell i to the goal?
bool walks_every_star(const std::vector<char>& grid, int size, int i, std::vector<bool>* used,
		      int left)
{
	if (i == size * size - 1)
		return left == 0;
	// NOLINTNEXTLINE(readability-use-anyofallof): it marks cells as it goes
	for (const int n : moves_from(i, size)) {
		if (grid[at(n)] != '*' || (*used)[at(n)])
			continue;
		(*used)[at(n)] = true;
		if (walks_every_star(grid, size, n, used, left - 1))
			return true;
		(*used)[at(n)] = false;
	}
	return false;
}

// Walls at random, each cell a wall with the chance given.
std::vector<char> random_grid(int size, double wall_chance, std::mt19937* random)
{
	std::bernoulli_distribution wall(wall_chance);
	std::vector<char> grid(at(size * size));
	for (char& cell : grid)
		cell = wall(*random) ? 'x' : ' ';
	return grid;
}

// Open columns between walled ones, each walled column with one gap at a
// random row: where a gap lies above the one before it, the way through
// climbs up to it, and about one grid in seven can be solved only so.
std::vector<char> gapped_columns_grid(int size, std::mt19937* random)
{
	std::vector<char> grid(at(size * size), ' ');
	std::uniform_int_distribution<int> any_row(0, size - 1);
	for (int column = 1; column < size; column += 2) {
		const int gap = any_row(*random);
		for (int row = 0; row < size; row++)
			grid[at(row * size + column)] = row == gap ? ' ' : 'x';
	}
	return grid;
}

TEST(SearchProperty, AgreesWithReachabilityAndMarksOneSimplePath)
{
	// A fixed seed, so that a failing grid can be found again.
	std::mt19937 random(20261222); // NOLINT(cert-msc32-c,cert-msc51-cpp)
	int solved_only_by_moving_up = 0;
	for (int round = 0; round < 4000; round++) {
		const int size = 1 + round % 6;
		const double wall_chance = 0.1 + 0.1 * (round / 6 % 5);
		const std::vector<char> before = round / 30 % 2 == 0
							 ? random_grid(size, wall_chance, &random)
							 : gapped_columns_grid(size, &random);
		SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(size) +
			     ", grid \"" + text_of(before) + "\"");

		std::vector<char> grid = before;
		const int result = solve_maze(grid.data(), size);
		ASSERT_EQ(result, goal_reachable(before, size) ? 1 : 0);
		if (result == 0) {
			ASSERT_EQ(text_of(grid), text_of(before));
			continue;
		}
		if (!goal_reachable(before, size, true))
			solved_only_by_moving_up++;

		int stars = 0;
		for (std::size_t i = 0; i < grid.size(); i++) {
			if (grid[i] == '*')
				stars++;
			else
				ASSERT_EQ(grid[i], before[i]) << "cell " << i << " changed";
		}
		ASSERT_EQ(grid[0], '*');
		ASSERT_EQ(grid.back(), '*');
		std::vector<bool> used(grid.size(), false);
		used[0] = true;
		ASSERT_TRUE(walks_every_star(grid, size, 0, &used, stars - 1))
			<< "marked: \"" << text_of(grid) << "\"";
	}
	// Without such grids a search that never moves up would pass.
	EXPECT_GE(solved_only_by_moving_up, 100);
}

std::string printed(const std::string& cells, int size)
{
	testing::internal::CaptureStdout();
	print_solution(cells.data(), size);
	std::fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

TEST(PrintSolution, WritesEachCellAndASpaceARowPerLine)
{
	EXPECT_EQ(printed("x", 1), "x \n");
	EXPECT_EQ(printed("* x"
			  "** "
			  " **",
			  3),
		  "*   x \n"
		  "* *   \n"
		  "  * * \n");
}

// The drawn maze has no path; a search linked in its place finds one, so
// that main's other branch is run too.
TEST(MazeSolver, WritesTheGridAndAMessageOnlyWhenThereIsNoPath)
{
	const std::pair<const char*, const char*> runs[] = {
		{MAZE_SOLVER, MAZE_SOLVER_OUT},
		{MAZE_SOLVER_FOUND_PATH, FOUND_PATH_OUT},
	};
	for (const auto& [program, expected_out] : runs) {
		SCOPED_TRACE(program);
		const run_result r = run_program(program, "/dev/null");
		EXPECT_EQ(read_file(expected_out), r.out);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
	}
}

// The manual page lists the line that comes before the grid, and the error
// line, as the program writes them.
TEST(MazeSolverPage, ListsEachMessageOfTheProgram)
{
	const std::string out = run_program(MAZE_SOLVER, "/dev/null").out;
	std::size_t grid = out.size();
	for (int row = 0; row <= 10 && grid != std::string::npos && grid > 0; row++)
		grid = out.rfind('\n', grid - 1);
	std::vector<std::string> messages;
	if (grid != std::string::npos)
		messages.push_back(out.substr(0, grid));
	messages.push_back(before_cause(
		run_program(MAZE_SOLVER, "/dev/null", {.out = output_to::dev_full}).err));
	const std::string wrong = misquoted_messages("maze-solver(1)", MAZE_SOLVER_PAGE, messages);
	EXPECT_TRUE(wrong.empty()) << wrong;
}

struct stream_case {
	const char* name;
	const char* buffering; // "line" or "none"; fully buffered when null
	output_to out;
	std::string expected_err;
	int status;
};

// A cause is named as the C library words it.
const std::string FULL = std::string("maze-solver: write error: ") + std::strerror(ENOSPC) + "\n";
const std::string CLOSED = std::string("maze-solver: write error: ") + std::strerror(EBADF) + "\n";

const stream_case STREAM_CASES[] = {
	{"full_output", nullptr, output_to::dev_full, FULL, 1},
	{"full_output_line_buffered", "line", output_to::dev_full, FULL, 1},
	{"full_output_unbuffered", "none", output_to::dev_full, FULL, 1},
	{"closed_output", nullptr, output_to::closed, CLOSED, 1},
	{"closed_output_unbuffered", "none", output_to::closed, CLOSED, 1},
	{"broken_pipe_ends_on_sigpipe", nullptr, output_to::broken, "", 128 + SIGPIPE},
};

void PrintTo(const stream_case& c, std::ostream* os)
{
	*os << c.name;
}

class MazeSolverStreams : public testing::TestWithParam<stream_case> {};

TEST_P(MazeSolverStreams, ReportsAFailedWrite)
{
	const stream_case& c = GetParam();
	const char* program = c.buffering == nullptr ? MAZE_SOLVER : MAZE_SOLVER_BUFFERING;
	const run_result r =
		run_program(program, "/dev/null", {.out = c.out, .argument = c.buffering});
	EXPECT_EQ(r.err, c.expected_err);
	EXPECT_EQ(r.status, c.status);
}

// An installed program runs the fully buffered cases; a test build of it,
// the others.
std::vector<stream_case> run_by_test_build(bool test_build)
{
	std::vector<stream_case> chosen;
	for (const stream_case& c : STREAM_CASES)
		if ((c.buffering != nullptr) == test_build)
			chosen.push_back(c);
	return chosen;
}

INSTANTIATE_TEST_SUITE_P(Streams, MazeSolverStreams, testing::ValuesIn(run_by_test_build(false)),
			 [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(TestBuild, MazeSolverStreams, testing::ValuesIn(run_by_test_build(true)),
			 [](const auto& info) { return std::string(info.param.name); });

} // namespace
