// The personal alphabet's storage: the editor's OK and load, and the start-up's tolerant read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "personal_rules.h"
#include "recording_store.h"
#include "settings_keys.h"

namespace vx {
namespace {

using test::RecordingStore;

std::string Numbered(std::string prefix, int i) {
    prefix += std::to_string(i);
    return prefix;
}

std::array<std::string, 26> Texts(const std::string& prefix) {
    std::array<std::string, 26> texts;
    for (int i = 0; i < 26; ++i) texts[i] = Numbered(prefix, i);
    return texts;
}

TEST(PersonalSave, WritesAndRefreshesEachLetterInOrder) {
    RecordingStore store;
    auto texts = Texts("t");
    texts[3] = "";  // an emptied box makes its letter type nothing
    PersonalAlphabet live;
    live.fill("old");
    SavePersonalAlphabet(store, texts, live);
    ASSERT_EQ(store.order.size(), 26u);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(store.order[i], PersonalKey(i));
    EXPECT_EQ(live, texts);
    EXPECT_EQ(store["Personal3"], "");
}

TEST(PersonalSave, AFailingFifthWriteNamesItsKeyAndLeavesTheLaterLettersAlone) {
    RecordingStore store;
    store.failingWrite = "Personal4";
    PersonalAlphabet live;
    live.fill("old");
    try {
        SavePersonalAlphabet(store, Texts("new"), live);
        ADD_FAILURE() << "saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrSettingsStore);
        EXPECT_NE(std::string(e.what()).find("\"Personal4\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(store.order,
              (std::vector<std::string>{"Personal0", "Personal1", "Personal2", "Personal3"}));
    for (int i = 0; i < 26; ++i) EXPECT_EQ(live[i], i < 4 ? Numbered("new", i) : "old") << i;
}

TEST(PersonalLoad, BoxesShowTheStoredTextsOrThePlaceholder) {
    MemorySettingsStore store;
    store.values = {{"Personal0", "4"}, {"Personal25", ""}};
    TolerantReader stored(store);
    const auto texts = ReadPersonalTexts(stored);
    EXPECT_EQ(texts[0], "4");
    EXPECT_EQ(texts[1], kPersonalPlaceholder);
    EXPECT_EQ(texts[25], "");
    EXPECT_TRUE(stored.Faults().empty());

    // An unreadable letter shows the placeholder and is named; the letters after it still show
    // their texts (an OK would otherwise overwrite them).
    RecordingStore bad;
    for (int i = 0; i < 26; ++i) bad.memory.values[PersonalKey(i)] = Numbered("p", i);
    bad.unreadable = {"Personal7"};
    TolerantReader badStored(bad);
    const auto shown = ReadPersonalTexts(badStored);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(shown[i], i == 7 ? kPersonalPlaceholder : Numbered("p", i)) << i;
    ASSERT_EQ(badStored.Faults().size(), 1u);
    EXPECT_NE(std::string(badStored.Faults()[0].what()).find("\"Personal7\""), std::string::npos)
        << badStored.Faults()[0].what();
}

TEST(PersonalStartup, AnUnreadableLetterGetsThePlaceholderAndOneFailureTheOthersAreRead) {
    RecordingStore store;
    for (int i = 0; i < 26; ++i) store.memory.values[PersonalKey(i)] = Numbered("p", i);
    store.unreadable = {"Personal2", "Personal20"};
    std::vector<std::string> failures;
    const PersonalAlphabet alphabet = ReadPersonalAlphabetTolerant(store, failures);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(alphabet[i], i == 2 || i == 20 ? kPersonalPlaceholder : Numbered("p", i));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("13 - "), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("\"Personal2\""), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("\"Personal20\""), std::string::npos) << failures[1];

    MemorySettingsStore empty;
    failures.clear();
    ReadPersonalAlphabetTolerant(empty, failures);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace vx
