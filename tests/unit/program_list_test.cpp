// The list of programs where nothing is retyped: as the user writes it, and matched against the
// focused window's program.
#include <gtest/gtest.h>

#include "program_list.h"

namespace vx {
namespace {

TEST(ProgramList, ReadsNamesAsTheUserWritesThem) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"game.exe; cmd.exe", {"game.exe", "cmd.exe"}},
        {"  Notepad.EXE ,, ;wordpad.exe;", {"notepad.exe", "wordpad.exe"}},
        {"C:\\Games\\Big Game\\game.exe", {"game.exe"}},
        {"", {}},
        {" ; , ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseProgramList(c.text), c.names) << c.text;
}

TEST(ProgramList, MatchesTheFileNameOfAPathWhateverItsCase) {
    const std::vector<std::string> list = ParseProgramList("notepad.exe; cmd.exe");
    EXPECT_TRUE(IsListedProgram(list, "C:\\windows\\system32\\NOTEPAD.EXE"));
    EXPECT_TRUE(IsListedProgram(list, "cmd.exe"));
    EXPECT_FALSE(IsListedProgram(list, "C:\\Program Files\\wordpad.exe"));
    EXPECT_FALSE(IsListedProgram(list, "notepad.exe.bak"));
    EXPECT_FALSE(IsListedProgram(list, ""));
    EXPECT_FALSE(IsListedProgram({}, "notepad.exe"));
}

}  // namespace
}  // namespace vx
