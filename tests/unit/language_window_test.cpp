// frmLanguage's rules: caption, accept, the options' places and the arrow keys among them.
#include <gtest/gtest.h>

#include <string>

#include "language_rules.h"
#include "recording_store.h"
#include "string_catalog.h"

namespace vx {
namespace {

using test::RecordingStore;

class LanguageWindow : public ::testing::Test {
  protected:
    void TearDown() override { StringCatalog::SetLanguage(kEnglish); }
};

TEST_F(LanguageWindow, CaptionIsTheWordForLanguageInTheOptionsLanguage) {
    StringCatalog::SetLanguage(kEnglish);
    EXPECT_EQ(LanguageWindowCaption(kEnglish), "Language");
    EXPECT_EQ(LanguageWindowCaption(2), "Sprache");
    EXPECT_EQ(StringCatalog::CurrentLanguage(), kEnglish) << "looking changes nothing";
}

TEST_F(LanguageWindow, AcceptMakesTheLanguageCurrentThenSavesItsIndex) {
    RecordingStore store;
    AcceptLanguage(store, 25);
    EXPECT_EQ(StringCatalog::CurrentLanguage(), 25);
    EXPECT_EQ(StringCatalog::LanguageCode(), "tl");
    EXPECT_EQ(store.order, (std::vector<std::string>{"Language"}));
    EXPECT_EQ(store["Language"], "25");

    RecordingStore failing;
    failing.failingWrite = "Language";
    try {
        AcceptLanguage(failing, 2);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Language\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(StringCatalog::CurrentLanguage(), 2) << "current before the write";
}

TEST_F(LanguageWindow, OptionsStandInTwoColumnsOfThirteen) {
    const struct {
        int index, column, row;
    } cases[] = {{0, 0, 0}, {12, 0, 12}, {13, 1, 0}, {16, 1, 3}, {25, 1, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOptionSlot(c.index).column, c.column) << c.index;
        EXPECT_EQ(LanguageOptionSlot(c.index).row, c.row) << c.index;
    }
}

TEST_F(LanguageWindow, ArrowsWalkTheOptionsRoundAndAcrossTheColumns) {
    constexpr std::uint32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
    const struct {
        int index;
        std::uint32_t vk;
        int after;
    } cases[] = {
        {0, kDown, 1}, {12, kDown, 13}, {25, kDown, 0},  {0, kUp, 25},   {13, kUp, 12},
        {5, kUp, 4},   {3, kRight, 16}, {16, kLeft, 3},  {3, kLeft, 16}, {25, kRight, 12},
        {7, 65, 7},    {7, 13, 7},      {-1, kDown, -1}, {26, kUp, 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIndexAfterKey(c.index, c.vk), c.after) << c.index << " " << c.vk;
}

}  // namespace
}  // namespace vx
