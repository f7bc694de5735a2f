#include "program_list_check.h"

#include <algorithm>
#include <array>

#include "program_list.h"
#include "string_catalog.h"

namespace vx {
namespace {

constexpr int kUnmatchableMessage = 166;
constexpr std::array<std::string_view, 3> kConsoleHosts{"conhost.exe", "openconsole.exe",
                                                        "windowsterminal.exe"};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::string> UnmatchableProgramEntries(std::string_view text) {
    std::vector<std::string> bad;
    for (const std::string_view entry : ProgramListEntries(text)) {
        const std::string lower = Lower(entry);
        const std::size_t slash = lower.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? lower : lower.substr(slash + 1);
        const bool exe = name.size() > 4 && name.ends_with(".exe");
        const bool joined =
            name.find(".exe ") != std::string::npos || name.find(".exe\t") != std::string::npos;
        if (!exe || joined) bad.emplace_back(entry);
    }
    return bad;
}

std::string UnmatchableProgramsWarning(std::string_view text) {
    const std::vector<std::string> bad = UnmatchableProgramEntries(text);
    if (bad.empty()) return {};
    std::string out = StringCatalog::LoadMessage(kUnmatchableMessage);
    for (std::size_t i = 0; i < bad.size(); ++i) out += (i == 0 ? " " : ", ") + bad[i];
    return out;
}

bool ProgramNeverRetyped(const std::vector<std::string>& list, std::string_view program) {
    if (IsListedProgram(list, program)) return true;
    bool consoleHost = false;
    for (std::string_view host : kConsoleHosts)
        if (IsListedProgram({std::string(host)}, program)) consoleHost = true;
    if (!consoleHost) return false;
    for (std::string_view host : kConsoleHosts)
        if (IsListedProgram(list, host)) return true;
    return false;
}

std::vector<std::string> PickablePrograms(const std::vector<std::string>& paths,
                                          std::string_view listText, std::string_view self) {
    const std::vector<std::string> listed = ParseProgramList(listText);
    const auto fileName = [](std::string_view path) {
        const std::size_t slash = path.find_last_of("\\/");
        return std::string(
            Trimmed(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    };
    const std::string own = Lower(fileName(self));
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        std::string name = fileName(path);
        const std::string lower = Lower(name);
        if (name.empty() || lower == own || IsListedProgram(listed, lower)) continue;
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& n) { return Lower(n) == lower; }))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

std::string WithProgramAdded(std::string_view listText, std::string_view name) {
    const std::string_view kept = Trimmed(listText);
    if (kept.empty()) return std::string(name);
    const char last = kept.back();
    return std::string(kept) + (last == ';' || last == ',' ? " " : "; ") + std::string(name);
}

}  // namespace vx
