// The programs where Vexaglyph never retypes: a list of executable file names as the user writes
// it ("game.exe; cmd.exe"), and whether a running program is among them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The entries of the list as written, separated by ";" or ",", without blanks around them;
// empty entries are dropped.
std::vector<std::string_view> ProgramListEntries(std::string_view text);

// The file names of the list, lower case (ASCII), without blanks around them. Names are
// separated by ";" or ","; empty entries are dropped; a path keeps only its file name.
std::vector<std::string> ParseProgramList(std::string_view text);

// Whether the program whose executable is `path` (a full path or a file name) is in `list`.
bool IsListedProgram(const std::vector<std::string>& list, std::string_view path);

}  // namespace vx
