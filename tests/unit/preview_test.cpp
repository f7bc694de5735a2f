#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "preview_cli.h"

namespace vx {
namespace {

struct PreviewRun {
    int status;
    std::string out;
    std::string err;
};

PreviewRun Preview(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int status = RunPreview(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(Preview, DocumentedExamples) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    const Case cases[] = {
        {{"--mode", "4", "clave"}, "C61V2\n"},
        {{"--mode", "1", "hi"}, "]-[!\n"},
        {{"--mode", "3", "abc"}, "AbC\n"},
        {{"--mode", "10", "1"}, "00110001 \n"},
        {{"abc"}, "AbC\n"},         // mode 3 by default
        {{"a,b."}, "A,.,B#:!;\n"},  // first-run comma and point texts
        {{"--no-comma", "--no-point", "a,b."}, "A,B.\n"},
        {{"--comma", ";;", "x,"}, "X;;\n"},
        {{"--mode", "1", "--underscore", "a b"}, "4_8\n"},
        {{"--mode", "5", "--rot13-caps", "no"}, "AB\n"},
        {{"--vowels", "4", "ab"}, "AaAab\n"},
        {{"--mode", "1", "Hi"}, "H!\n"},  // Shift+H passes unchanged
        // Shift's press is consumed in the code modes, so Shift never counts as held and the A
        // key is converted too.
        {{"--mode", "10", "A"}, "10100000 01000001 \n"},
        {{"--mode", "11", "A!"}, "A0 41 A0 31 \n"},
        {{"--mode", "1", "ab\\{BS}c"}, "4<\n"},
        {{"--mode", "10", "ab\\{BS}"}, "01000001 \n"},
        // Enter is not one of the codes: the Backspace after it erases it, not three characters.
        {{"--mode", "11", "a\n\\{BS}"}, "41 \n"},
        {{"--mode", "11", "ab\\{BS}\\{BS}"}, "\n"},
        {{"--clipboard", "50%{F4}", "\\{PAUSE}"}, "50%{F4}\n"},
        {{"--clipboard", "ärger", "\\{PAUSE}"}, "ÄRGER\n"},
        {{"--f12", "hi~", "\\{F12}"}, "hi~\n"},
        {{"\\{F12}"}, "https://vexaglyph.example/\n"},
        {{"--mode", "1", "a\\{F8}a\\{F8}a"}, "4a4\n"},  // F8 switches off and on again
        {{"--inactive", "a\\{F8}a"}, "aA\n"},
        {{"--mode", "9", "ab"}, "[[271828182845904]] [[271828182845904]] \n"},
        {{"--mode", "1", "a\\nb"}, "4\n8\n"},
    };
    for (const Case& c : cases) {
        const PreviewRun r = Preview(c.args);
        EXPECT_EQ(r.status, 0) << c.args.back() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
}

// A key typed with a modifier held passes untransformed: Shift gives the capital, a Ctrl or Alt
// chord gives no character in a plain box. The modifier's own press counts too: in the code modes
// Shift's and Ctrl's presses are consumed (so the letter is converted), Alt's is not (it carries
// the Alt-down flag, like every key typed while Alt is held).
TEST(Preview, ChordsPassUntransformed) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    const Case cases[] = {
        {{"--mode", "1", "a\\{CTRL+b}c"}, "4<\n"},
        {{"--mode", "1", "a\\{ALT+b}c"}, "4<\n"},
        {{"--mode", "1", "a\\{ctrl+b}c"}, ""},  // names are in capitals
        {{"--mode", "1", "\\{CTRL+B}\\{ALT+7}Bb7"}, "B87\n"},
        {{"--mode", "5", "\\{CTRL+q}n\\{ALT+Q}N,."}, "aN,.,#:!;\n"},
        // Alternating capitals: Shift's and Ctrl's own presses are keys too, Alt's is not.
        {{"--mode", "3", "a\\{ALT+x}b"}, "Ab\n"},
        {{"--mode", "3", "a\\{CTRL+x}b"}, "AB\n"},
        {{"--mode", "10", "\\{CTRL+a}"}, "10100010 01000001 \n"},
        {{"--mode", "10", "\\{ALT+a}"}, "\n"},
    };
    for (const Case& c : cases) {
        const PreviewRun r = Preview(c.args);
        if (*c.out == '\0') {
            EXPECT_EQ(r.status, 2) << c.args.back();
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.args.back() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
    for (const char* bad : {"\\{CTRL+}", "\\{CTRL+ab}", "\\{ALT+,}", "\\{SHIFT+a}"})
        EXPECT_EQ(Preview({bad}).status, 2) << bad;
}

TEST(Preview, PersonalFile) {
    const std::string path = ::testing::TempDir() + "vx_personal.txt";
    {
        std::ofstream f(path);
        for (char c = 'A'; c <= 'Z'; ++c) f << c << c << "\n";
    }
    EXPECT_EQ(Preview({"--mode", "9", "--personal", path, "az"}).out, "AAZZ\n");
    {
        std::ofstream f(path);
        f << "only\nthree\nlines\n";
    }
    const PreviewRun r = Preview({"--mode", "9", "--personal", path, "az"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("26"), std::string::npos);
    std::remove(path.c_str());
}

TEST(Preview, BadUsageIsOneLineOnStderrAndStatusTwo) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--bogus", "x"},
                                               {"--mode", "12", "x"},
                                               {"--mode", "x", "a"},
                                               {"--mode"},
                                               {"--vowels", "-1", "a"},
                                               {"--personal", "/nonexistent/file", "a"},
                                               {},
                                               {"héllo"},
                                               {"a\\{NOPE}"}}) {
        const PreviewRun r = Preview(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(Preview, HelpDocumentsTheKeyNames) {
    const PreviewRun r = Preview({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* key : {"\\{BS}", "\\{PAUSE}", "\\{F8}", "\\{F12}", "\\{CTRL+x}", "\\{ALT+x}"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace vx
