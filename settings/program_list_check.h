// What the preferences tell about the "Never retype in these programs" list as it is typed: the
// entries that can match no program, and which program a console window is counted as.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The entries (as written, blanks trimmed) that no running program can be: a program's file name
// ends in ".exe" ("notepad" never matches), and a name holding ".exe " followed by more is two
// names joined by a blank instead of ";" or ",".
std::vector<std::string> UnmatchableProgramEntries(std::string_view text);

// The status box's warning for them: the message's text, then the entries, "" when there are none.
std::string UnmatchableProgramsWarning(std::string_view text);

// Whether the program in front (its executable's path) is one the parsed list names. A console
// window belongs to its console host, not to the shell inside it: under Wine and (by some
// versions' report) Windows' classic console that is conhost.exe, in Windows Terminal
// WindowsTerminal.exe (OpenConsole.exe for its own console). Listing one of these hosts counts
// for every console window, whichever host shows it.
bool ProgramNeverRetyped(const std::vector<std::string>& list, std::string_view program);

// The pick-list of programs with windows open now: the file names of `paths` (the executables of
// the windows shown), each once whatever its case, sorted, leaving out this program (`self`) and
// those the list names already.
std::vector<std::string> PickablePrograms(const std::vector<std::string>& paths,
                                          std::string_view listText, std::string_view self);

// The list with `name` added at its end, after "; " unless the list ends with a separator.
std::string WithProgramAdded(std::string_view listText, std::string_view name);

}  // namespace vx
