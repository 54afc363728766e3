// Test builds of the programs take one argument that sets how standard
// output is buffered before anything is written: "line", as on a terminal,
// or "none", as stdbuf -o0 would.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline void set_stdout_buffering(int argc, char** argv)
{
	if (argc == 2 && std::strcmp(argv[1], "line") == 0) {
		std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
	} else if (argc == 2 && std::strcmp(argv[1], "none") == 0) {
		std::setvbuf(stdout, nullptr, _IONBF, 0);
	} else {
		std::fputs("usage: PROGRAM line|none\n", stderr);
		std::exit(2);
	}
}
