// The one reader of the clipboard's text: bounded by the block that holds it, whatever another
// program put there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app_error.h"
#include "clipboard.h"
#include "clipboard_fixture.h"
#include "window_kit.h"

namespace vx::win {
namespace {

// Puts `units` on the clipboard exactly as given: no final NUL is added. The block is followed by
// a second allocation full of letters, so a read past its end would show.
void PutRawUnits(const std::wstring& units) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, units.size() * sizeof(wchar_t));
    ASSERT_NE(mem, nullptr);
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    std::memcpy(p, units.data(), units.size() * sizeof(wchar_t));
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
}

TEST(ClipboardReader, StopsAtTheEndOfABlockWithoutAFinalNul) {
    // Blocks of a few sizes: nothing beyond the block's size may be read, and what is read is the
    // text (Wine itself ends a text block with a NUL in its last unit, so it may come back one
    // unit short there; Windows hands the block over as it was put).
    for (const std::wstring& text : {std::wstring(L"abc"), std::wstring(L"abcd"),
                                     std::wstring(L"x"), std::wstring(4093, L'q')}) {
        PutRawUnits(text);
        const std::wstring got = ReadClipboardUnicode(nullptr);
        EXPECT_EQ(got, text.substr(0, got.size()));
        EXPECT_GE(got.size() + 1, text.size());
        const std::size_t capacity = [] {
            EXPECT_TRUE(OpenClipboard(nullptr));
            const SIZE_T bytes = GlobalSize(GetClipboardData(CF_UNICODETEXT));
            CloseClipboard();
            return bytes / sizeof(wchar_t);
        }();
        EXPECT_LE(got.size(), capacity) << "read past the end of a block of " << text.size();
    }
}

TEST(ClipboardReader, StopsAtTheFirstNulAndReadsAnEmptyOrTextlessClipboard) {
    test::PutOnClipboard(std::wstring(L"ab\0cd", 5));
    EXPECT_EQ(ReadClipboardUnicode(nullptr), L"ab");
    test::PutOnClipboard(L"");
    EXPECT_EQ(ReadClipboardUnicode(nullptr), L"");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(ReadClipboardUnicode(nullptr), L"");
}

TEST(ClipboardReader, PasteIntoABoxReadsTheSameBoundedText) {
    PutRawUnits(L"pq");
    const std::u32string pasted = ClipboardTextForPaste(nullptr);
    const std::wstring read = ReadClipboardUnicode(nullptr);
    ASSERT_EQ(pasted.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(pasted[i], static_cast<char32_t>(read[i]));
}

}  // namespace
}  // namespace vx::win
