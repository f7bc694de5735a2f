#include "preview_cli.h"

#include <charconv>
#include <fstream>
#include <istream>
#include <ostream>

#include "app_error.h"
#include "key_handler.h"
#include "text_box.h"

namespace vx {
namespace {

constexpr const char* kHelp = R"(usage: vexaglyph-preview [options] [--] TEXT
       vexaglyph-preview [options] --interactive

Simulates a person typing TEXT on a US-English keyboard into a plain text box while
Vexaglyph is active, and prints what the box then holds.

In TEXT a newline or "\n" is Enter, a tab or "\t" is Tab, "\\" is a backslash, and
these name keys:  \{BS} Backspace   \{PAUSE} Pause   \{F8} F8   \{F12} F12
                  \{ENTER} Enter    \{TAB} Tab       \{ESC} Escape
and these chords (x a letter or a digit; the box takes no character for them):
                  \{CTRL+x} Ctrl held around x    \{ALT+x} Alt held around x
Capitals and shifted signs are typed with Shift, as a person types them. A key typed
while Shift or Ctrl is held, or with Alt, passes untransformed.

options:
  --mode N          writing mode 1-11 (default 3):
                    1 Haxor, 2 special characters, 3 alternating case, 4 numerical code,
                    5 ROT13, 6 encrypted, 7 letter spacing, 8 simple Haxor,
                    9 personal, 10 binary, 11 hexadecimal
  --comma TEXT      comma replacement (default ",.,"), turns it on
  --no-comma        the comma key types a plain comma
  --point TEXT      full-stop replacement (default "#:!;"), turns it on
  --no-point        the full-stop key types a plain full stop
  --underscore      the space bar types "_"
  --vowels N        repeat vowels, N times in all (acts for 2, 3 and 4)
  --rot13-caps      ROT13 in capitals
  --personal FILE   personal alphabet: 26 lines, A to Z
  --clipboard TEXT  what Pause reads from the clipboard
  --f12 TEXT        the stored F12 auto-text
  --inactive        start with the program switched off (F8 switches it on)
  --interactive     read lines from standard input and preview each
  -h, --help        this text
Exit status: 0 on success, 2 on a bad option, number, file or text.
)";

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

long ParseNumber(const std::string& opt, const std::string& text, long lo, long hi) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        throw UsageError(opt + ": \"" + text + "\" is not a whole number from " +
                         std::to_string(lo) + " to " + std::to_string(hi));
    return value;
}

PersonalAlphabet ReadPersonalFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError("--personal: cannot read \"" + path + "\"");
    PersonalAlphabet alphabet;
    std::string line;
    std::size_t n = 0;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n == alphabet.size()) {
            if (line.empty()) continue;  // tolerate trailing blank lines only
            throw UsageError("--personal: \"" + path + "\" has more than 26 lines");
        }
        alphabet[n++] = line;
    }
    if (n != alphabet.size())
        throw UsageError("--personal: \"" + path + "\" has " + std::to_string(n) +
                         " lines; it needs 26, A to Z");
    return alphabet;
}

struct Options {
    TransformSettings settings;
    PersonalAlphabet personal;
    std::string clipboard;
    std::optional<std::string> autoText;
    bool interactive = false;
    bool help = false;
    std::optional<std::string> text;
};

Options ParseArgs(const std::vector<std::string>& args) {
    Options o;
    o.personal.fill(std::string(kPersonalPlaceholder));
    bool onlyText = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (onlyText || a.empty() || a[0] != '-' || a == "-") {
            if (o.text) throw UsageError("more than one TEXT given (quote it)");
            o.text = a;
        } else if (a == "--")
            onlyText = true;
        else if (a == "--mode")
            o.settings.mode = static_cast<TransformMode>(ParseNumber(a, value(), 1, 11));
        else if (a == "--comma") {
            o.settings.commaText = value();
            o.settings.customComma = true;
        } else if (a == "--no-comma")
            o.settings.customComma = false;
        else if (a == "--point") {
            o.settings.pointText = value();
            o.settings.customPoint = true;
        } else if (a == "--no-point")
            o.settings.customPoint = false;
        else if (a == "--underscore")
            o.settings.spaceToUnderscore = true;
        else if (a == "--vowels") {
            o.settings.vowelCount = std::to_string(ParseNumber(a, value(), 0, 999));
            o.settings.repeatVowels = true;
        } else if (a == "--rot13-caps")
            o.settings.rot13Capitals = true;
        else if (a == "--personal")
            o.personal = ReadPersonalFile(value());
        else if (a == "--clipboard")
            o.clipboard = value();
        else if (a == "--f12")
            o.autoText = value();
        else if (a == "--inactive")
            o.settings.active = false;
        else if (a == "--interactive")
            o.interactive = true;
        else if (a == "-h" || a == "--help")
            o.help = true;
        else
            throw UsageError("unknown option \"" + a + "\" (see --help)");
    }
    return o;
}

}  // namespace

int RunPreview(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err, bool interactive) {
    try {
        const Options o = ParseArgs(args);
        if (o.help) {
            out << kHelp;
            return 0;
        }
        const bool loop = o.interactive || (interactive && !o.text);
        if (!loop && !o.text) throw UsageError("no TEXT given (see --help)");

        // One handler state for the whole run, like the program's process-wide one.
        HandlerState state;
        TextBoxSession session(state);
        session.settings = o.settings;
        session.personal = o.personal;
        session.clipboard = o.clipboard;
        session.autoText = o.autoText;

        const auto preview = [&](const std::string& text) {
            TextBoxSession one(state);
            one.settings = session.settings;
            one.personal = session.personal;
            one.clipboard = session.clipboard;
            one.autoText = session.autoText;
            one.TypeText(text);
            session.settings.active = one.settings.active;  // F8 carries over between lines
            for (const std::string& e : one.errors) err << "ERROR! " << e << '\n';
            out << one.Box() << '\n';
        };

        if (!loop) {
            preview(*o.text);
            return 0;
        }
        if (interactive)
            err << "Type a line and press Enter to see what Vexaglyph types (Ctrl+D ends).\n";
        for (std::string line; std::getline(in, line);) {
            try {
                preview(line);
            } catch (const AppError& e) {
                err << "vexaglyph-preview: " << e.what() << '\n';
            }
            out.flush();
        }
        return 0;
    } catch (const UsageError& e) {
        err << "vexaglyph-preview: " << e.what() << '\n';
        return 2;
    } catch (const AppError& e) {
        err << "vexaglyph-preview: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace vx
