#pragma once

#include <string>
#include <vector>

// What a manual page's DIAGNOSTICS section gets wrong about the messages
// that its program writes: each a whole line, or the start of one before
// its cause. The section lists a message as the bold tag of a .TP, or as a
// .BI line. Names the page and, for a message that it lists but the program
// no longer writes, every line of the page that still quotes it. Empty when
// the section lists just the messages given.
std::string misquoted_messages(const std::string& page_name, const std::string& page_path,
			       const std::vector<std::string>& messages);

// The start of a line that standard error holds, before its last ": ", the
// cause that the C library words.
std::string before_cause(const std::string& line);
