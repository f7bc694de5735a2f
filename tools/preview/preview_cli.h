// vexaglyph-preview: what the program would type. Parses the command line, simulates a person
// typing TEXT into a plain text box with Vexaglyph active, and prints what the box then holds.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vx {

// Runs the tool; returns the exit status (0 ok, 2 bad usage or input). Reads only the files
// named by --personal. With no TEXT argument and `interactive`, it reads lines from `in` and
// previews each.
int RunPreview(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, bool interactive = false);

}  // namespace vx
