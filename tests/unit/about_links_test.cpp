// The about window's title and the addresses its links open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "about_links.h"
#include "string_catalog.h"

namespace vx {
namespace {

// The three version numbers are printed as plain decimals with no padding or grouping, so zero
// prints as "0" and 65535 keeps all five digits. AboutCaptionText puts the program name right
// after the given word, with no separator.
TEST(AboutTitle, NameAndThreeVersionNumbersInDecimal) {
    struct Case {
        VersionNumbers version;
        const char* title;
    };
    const Case cases[] = {
        {{1, 1, 46}, "Vexaglyph v.1.1.46"},
        {{0, 0, 0}, "Vexaglyph v.0.0.0"},
        {{12, 0, 65535}, "Vexaglyph v.12.0.65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(AboutTitleText(c.version), c.title);
    EXPECT_EQ(AboutCaptionText("About"), "AboutVexaglyph");
}

// Only letters, digits and "-._~" pass through unchanged. Every other byte becomes "%" plus two
// uppercase hex digits, including "%" itself, blanks, CR and LF, and each byte of a multibyte
// UTF-8 sequence.
TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"About the Software ", "About%20the%20Software%20"},
        {"a&b=c?d#e", "a%26b%3Dc%3Fd%23e"},
        {"100% sure/+,;:@", "100%25%20sure%2F%2B%2C%3B%3A%40"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"Sobre el Soft\xC3\xA1ware", "Sobre%20el%20Soft%C3%A1ware"},  // á: its two UTF-8 bytes
        {"\xE2\x82\xAC", "%E2%82%AC"},                                 // €
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
}

// Subject and body are always present, even when empty. Each is encoded on its own, so an "&" or
// "?" inside them cannot end the component early.
TEST(MailtoAddress, SubjectAndBodyAreEncodedComponents) {
    EXPECT_EQ(MailtoAddress("me@x.example", "", ""), "mailto:me@x.example?subject=&body=");
    EXPECT_EQ(MailtoAddress("me@x.example", "Q&A? yes", "a=b & c"),
              "mailto:me@x.example?subject=Q%26A%3F%20yes&body=a%3Db%20%26%20c");
}

// rfind from position 0 matches only at the start of the string, so this checks a prefix and
// leaves the rest of the body free to change.
TEST(MailtoAddress, EnglishMailNamesTheProgramAfterMessage130) {
    StringCatalog::SetLanguage(kEnglish);
    const std::string mail =
        AboutMailto(StringCatalog::LoadMessage(130), StringCatalog::LoadMessage(131));
    EXPECT_EQ(mail.rfind("mailto:talvoren@vexaglyph.example?subject="
                         "About%20the%20Software%20%20Vexaglyph&body=Dear%20Talvoren%2C%20",
                         0),
              0u)
        << mail;
}

// Whatever a translation holds, the address has one "?", one "&", and no raw blank or
// non-ASCII byte, so a mail program reads the whole subject and body.
TEST(MailtoAddress, EveryLanguageGivesOneWellFormedAddress) {
    // Each row's messages are read through its index with LoadMessageOf, not by switching the
    // current language.
    for (const LanguageRow& row : LanguageTable()) {
        const std::string mail = AboutMailto(StringCatalog::LoadMessageOf(row.index, 130),
                                             StringCatalog::LoadMessageOf(row.index, 131));
        EXPECT_EQ(std::count(mail.begin(), mail.end(), '?'), 1) << row.ownName;
        EXPECT_EQ(std::count(mail.begin(), mail.end(), '&'), 1) << row.ownName;
        // Masking with 0x80 flags every byte of a multibyte UTF-8 sequence, whether char is signed
        // or not.
        EXPECT_TRUE(std::none_of(mail.begin(), mail.end(),
                                 [](char c) { return c == ' ' || (c & 0x80) != 0; }))
            << row.ownName << ": " << mail;
    }
}

// The page code sits between a fixed prefix and ".htm". The donation page and the licence deed
// take no input.
TEST(LinkAddresses, PagesOfTheMakerAndTheLicence) {
    struct Case {
        const char* code;
        const char* page;
    };
    const Case cases[] = {
        {"en", "https://vexaglyph.example/Vexaglyph-en.htm"},
        {"tl", "https://vexaglyph.example/Vexaglyph-tl.htm"},
        {"gd", "https://vexaglyph.example/Vexaglyph-gd.htm"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProductPageAddress(c.code), c.page);
    EXPECT_EQ(DonationPageAddress(), "https://vexaglyph.example/Donar.htm");
    EXPECT_EQ(kLicenceDeed, "https://creativecommons.org/licenses/by-nc-nd/4.0/deed.es");
}

TEST(LinkAddresses, ProductPageFollowsTheCurrentLanguage) {
    for (const LanguageRow& row : LanguageTable()) {
        // Every row is skipped except those whose page code is "tl" or "gd", so only those
        // languages are switched to.
        if (row.pageCode != "tl" && row.pageCode != "gd") continue;
        StringCatalog::SetLanguage(row.index);
        EXPECT_EQ(ProductPageAddress(StringCatalog::LanguageCode()),
                  "https://vexaglyph.example/Vexaglyph-" + std::string(row.pageCode) + ".htm");
    }
    // SetLanguage changes shared state, so English is set back for the tests that run after this
    // one.
    StringCatalog::SetLanguage(kEnglish);
}

}  // namespace
}  // namespace vx
