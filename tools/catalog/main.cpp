// vexaglyph-catalog: prints the message table (--dump) or checks its rules (--check).
#include <cstdio>
#include <string_view>

#include "catalog_check.h"
#include "string_catalog.h"

namespace {

constexpr const char* kUsage = "usage: vexaglyph-catalog --dump | --check\n";

int Dump() {
    for (const auto& [id, text] : vx::StringCatalog::Entries())
        std::printf("%d\t%d\t%.*s\n", id / 1000, id % 1000, static_cast<int>(text.size()),
                    text.data());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int Check() {
    const auto problems = vx::catalog::CheckCatalog();
    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view arg = argv[1];
    if (arg == "--dump") return Dump();
    if (arg == "--check") return Check();
    std::fputs(kUsage, stderr);
    return 2;
}
