// A manual page's messages, read from its roff source, against the program's.

#include "page_messages.hpp"

#include "run_program.hpp"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A source line as the page shows it: roff's minus sign, quotes and
// backslash undone.
std::string shown(std::string line)
{
	// The order matters: \e comes last, so that the backslash it yields is not taken for the start
	// of another escape. The source \e- is shown as \-, where undoing \e first would leave a bare
	// minus.
	const std::pair<const char*, const char*> escapes[] = {
		{"\\-", "-"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\e", "\\"}};
	for (const auto& [escape, text] : escapes)
		for (std::size_t at = line.find(escape); at != std::string::npos;
		     at = line.find(escape, at + 1))
			line.replace(at, std::string(escape).size(), text);
	return line;
}

// The bold text of a .B or .BI line: the line's rest, or its first quoted
// word; empty for any other line.
std::string bold_text(const std::string& line)
{
	std::string rest;
	if (line.starts_with(".B "))
		rest = line.substr(3);
	else if (line.starts_with(".BI "))
		rest = line.substr(4);
	else
		return "";
	// For "ab" cd the closing quote is at 3, so two characters are taken; spaces inside the quotes
	// are kept.
	if (rest.starts_with('"'))
		return rest.substr(1, rest.find('"', 1) - 1);
	// .BI alternates bold and italic by word, so only its first word is bold.
	return line.starts_with(".BI ") ? rest.substr(0, rest.find(' ')) : rest;
}

} // namespace

std::string misquoted_messages(const std::string& page_name, const std::string& page_path,
			       const std::vector<std::string>& messages)
{
	std::vector<std::string> lines;
	std::istringstream page(read_file(page_path));
	// Every source line is kept, even a blank one, so index + 1 is its line number in the page.
	for (std::string line; std::getline(page, line);)
		lines.push_back(shown(line));

	std::vector<std::string> listed;
	bool in_diagnostics = false;
	for (std::size_t i = 0; i < lines.size(); i++) {
		const std::string& line = lines[i];
		const bool tag = i > 0 && lines[i - 1] == ".TP";
		// Any other section heading ends the DIAGNOSTICS section.
		if (line.starts_with(".SH "))
			in_diagnostics = line == ".SH DIAGNOSTICS";
		else if (const std::string text = bold_text(line);
			 in_diagnostics && (tag || line.starts_with(".BI ")) && !text.empty() &&
			 std::find(listed.begin(), listed.end(), text) == listed.end())
			listed.push_back(text);
	}

	std::ostringstream wrong;
	const std::string where = page_name + ", " + page_path + ": ";
	// The match is exact, down to a trailing space.
	for (const std::string& message : messages)
		if (std::find(listed.begin(), listed.end(), message) == listed.end())
			wrong << where << "DIAGNOSTICS does not list \"" << message
			      << "\", which the program writes.\n";
	for (const std::string& text : listed) {
		if (std::find(messages.begin(), messages.end(), text) != messages.end())
			continue;
		wrong << where << "DIAGNOSTICS lists \"" << text
		      << "\", which the program does not write. The page has it on lines";
		// This searches the whole page for the text within a line, so mentions outside DIAGNOSTICS
		// are named too.
		for (std::size_t i = 0; i < lines.size(); i++)
			if (lines[i].find(text) != std::string::npos)
				wrong << " " << i + 1;
		wrong << ".\n";
	}
	return wrong.str();
}

std::string before_cause(const std::string& line)
{
	const std::size_t colon = line.rfind(": ");
	// The colon and space stay: "maze-solver: write error: " is left of a failed write's line. A
	// line without them comes back whole.
	return colon == std::string::npos ? line : line.substr(0, colon + 2);
}
