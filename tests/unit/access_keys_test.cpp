// Access keys: the choice for one window's captions, and the catalog check that every window's
// labelled controls get keys of their own in each of the 26 languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "access_keys.h"
#include "main_window_layout.h"
#include "main_window_rules.h"
#include "preferences_rules.h"
#include "string_catalog.h"

namespace vx {
namespace {

TEST(AccessKeys, EachCaptionGetsAKeyOfItsOwnPreferringWordStarts) {
    struct Case {
        std::vector<std::string> in, out;
    };
    const Case cases[] = {
        // First letters where free; a taken one moves on to the next word's, then any letter.
        {{"Binary", "Bold", "Big bang"}, {"&Binary", "B&old", "B&ig bang"}},
        // A caption left without a key makes an earlier one move to another of its letters.
        {{"ab", "bc", "a"}, {"a&b", "b&c", "&a"}},
        // The text's own '&' is doubled and never chosen; digits count.
        {{"Salt & pepper", "H4x0r 51mp|3"}, {"&Salt && pepper", "&H4x0r 51mp|3"}},
        // Only A-Z and digits: a caption without one keeps none.
        {{"Å§ćìì", "Alpha"}, {"Å§ćìì", "&Alpha"}},
        // Case does not make two keys; when the letters run out, the last keeps none.
        {{"ab", "AB", "Ab"}, {"&ab", "A&B", "Ab"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WithAccessKeys(c.in), c.out);
    const std::vector<std::string> once = WithAccessKeys({"Salt & pepper", "Pepper", "Sugar"});
    EXPECT_EQ(WithoutAccessKey(once[0]), "Salt & pepper");
    EXPECT_EQ(AccessKeyOf("&&a &Bc"), 'b');
    EXPECT_EQ(AccessKeyOf("a && b"), 0);
}

bool HasAsciiKeyChoice(const std::string& text) {
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return false;
}

// What each window marks, in its tab order, in the language now set.
std::vector<std::string> MainWindowCaptions() {
    std::vector<std::string> out;
    for (const ControlDef& c : MainWindowControls()) {
        if (!CarriesAccessKey(c.kind)) continue;
        std::string caption(c.caption);
        for (const TextStep& step : MainWindowTextSteps())
            if (step.target.kind == TextTarget::Kind::Control && step.target.control == c.id &&
                step.property == TextProperty::Caption)
                caption = StringCatalog::LoadMessage(step.message);
        out.push_back(caption);
    }
    return out;
}

// The check boxes and the headings of the two boxes (the form's table is the enum's order).
std::vector<std::string> PreferencesCaptions() {
    std::vector<std::string> out;
    for (int i = 1; i < static_cast<int>(PrefControl::Count); ++i)
        for (const PrefTextStep& step : PreferencesTextSteps())
            if (static_cast<int>(step.control) == i && step.property == PrefProperty::Caption &&
                step.control != PrefControl::lblAyuda)
                out.push_back(StringCatalog::LoadMessage(step.message));
    return out;
}

std::vector<std::string> LanguageCaptions() {
    std::vector<std::string> out;
    for (const LanguageRow& row : LanguageTable()) out.emplace_back(row.ownName);
    return out;
}

std::vector<std::string> PersonalCaptions() {
    std::vector<std::string> out;
    for (char c = 'A'; c <= 'Z'; ++c) out.push_back(std::string(1, c) + " =");
    return out;
}

TEST(AccessKeys, EveryLabelledControlHasAKeyUniqueInItsWindowInEveryLanguage) {
    const struct {
        const char* window;
        std::vector<std::string> (*captions)();
        std::size_t count;
    } windows[] = {{"main", MainWindowCaptions, 16},
                   {"preferences", PreferencesCaptions, 15},
                   {"language", LanguageCaptions, 26},
                   {"personal", PersonalCaptions, 26}};
    const int before = StringCatalog::CurrentLanguage();
    for (int language = 0; language < kLanguageCount; ++language) {
        StringCatalog::SetLanguage(language);
        for (const auto& w : windows) {
            const std::vector<std::string> captions = w.captions();
            ASSERT_EQ(captions.size(), w.count) << w.window;
            const std::vector<std::string> marked = WithAccessKeys(captions);
            std::set<char> keys, letters;
            std::size_t keyed = 0, typeable = 0;
            for (std::size_t i = 0; i < marked.size(); ++i) {
                EXPECT_EQ(WithoutAccessKey(marked[i]), captions[i]);
                for (char c : captions[i])
                    if (HasAsciiKeyChoice(std::string(1, c)))
                        letters.insert(static_cast<char>(c | 0x20));
                if (HasAsciiKeyChoice(captions[i])) ++typeable;  // "Å§ćìì": nothing to type
                const char key = AccessKeyOf(marked[i]);
                if (key == 0) continue;
                ++keyed;
                EXPECT_TRUE(keys.insert(key).second)
                    << w.window << ": " << key << " twice (" << marked[i] << ")";
            }
            // Every caption that can have a key has one, unless the window's captions hold
            // fewer letters than they are (the 26 language names use 23 letters between them).
            EXPECT_EQ(keyed, std::min(typeable, letters.size()))
                << LanguageTable()[static_cast<std::size_t>(language)].pageCode << " " << w.window;
        }
    }
    StringCatalog::SetLanguage(before);
}

}  // namespace
}  // namespace vx
