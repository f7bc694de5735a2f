// The message files' parser, apart from the rules that check them: the program reads its texts
// with it, while the checks (catalog_check.cpp) serve only the catalog tool and the tests, and
// stay out of the program.
#include <array>
#include <charconv>
#include <string>

#include "catalog_check.h"

namespace vx::catalog {

ParsedFile ParseMessageFile(std::string_view text) {
    ParsedFile parsed;
    std::array<bool, kMessageCount> seen{};
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        const auto tab = line.find('\t');
        int number = -1;
        const char* end = line.data() + (tab == std::string_view::npos ? 0 : tab);
        const auto [ptr, ec] = std::from_chars(line.data(), end, number);
        if (tab == std::string_view::npos || tab == 0 || ec != std::errc() || ptr != end) {
            parsed.problems.push_back(where + "not of the form NUMBER<TAB>text");
        } else if (number < 0 || number >= kMessageCount) {
            parsed.problems.push_back(where + "message number " + std::to_string(number) +
                                      " outside 0.." + std::to_string(kMessageCount - 1));
        } else if (seen[number]) {
            parsed.problems.push_back(where + "message " + std::to_string(number) +
                                      " given a second time");
        } else {
            seen[number] = true;
            parsed.messages.push_back({number, line.substr(tab + 1)});
        }
    }
    return parsed;
}

}  // namespace vx::catalog
