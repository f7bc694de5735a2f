#include "program_list.h"

namespace vx {
namespace {

std::string FileNameLower(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
    std::string out(path);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::vector<std::string_view> ProgramListEntries(std::string_view text) {
    std::vector<std::string_view> entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";,", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = text.substr(start, end - start);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        if (!entry.empty()) entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}

std::vector<std::string> ParseProgramList(std::string_view text) {
    std::vector<std::string> list;
    for (const std::string_view entry : ProgramListEntries(text)) {
        std::string name = FileNameLower(entry);
        if (!name.empty()) list.push_back(std::move(name));
    }
    return list;
}

bool IsListedProgram(const std::vector<std::string>& list, std::string_view path) {
    const std::string name = FileNameLower(path);
    if (name.empty()) return false;
    for (const std::string& listed : list)
        if (listed == name) return true;
    return false;
}

}  // namespace vx
