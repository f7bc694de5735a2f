// The registry backend of the settings store, against the real (Wine) registry. Each test works
// under a key of its own below HKEY_CURRENT_USER and removes it afterwards.
#include <gtest/gtest.h>

#include <string>

#include "app_error.h"
#include "registry_fixture.h"
#include "registry_store.h"
#include "settings_keys.h"
#include "win_util.h"

namespace vx::win {
namespace {

class RegistryStoreTest : public ::testing::Test {
  protected:
    const std::wstring root =
        L"Software\\Vexaglyph\\TalvorenTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring path = root + L"\\Settings";
    RegistrySettingsStore store{path};

    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }

    // Stores a raw value of any type, bypassing the store.
    void PutRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        test::PutRawValue(path, name, type, data, size);
    }

    // The raw value as the registry holds it: type and UTF-16 text.
    std::pair<DWORD, std::wstring> GetRaw(const wchar_t* name) {
        HKEY raw = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &raw),
                  ERROR_SUCCESS);
        const OwnedKey key(raw);
        DWORD type = 0, size = 0;
        RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size);
        std::wstring text(size / sizeof(wchar_t), L'\0');
        RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size);
        if (!text.empty() && text.back() == L'\0') text.pop_back();
        return {type, text};
    }
};

TEST_F(RegistryStoreTest, MissingKeyAndValueGiveTheDefaultsWithoutCreatingAnything) {
    EXPECT_EQ(store.Read("Favorite"), std::nullopt);
    EXPECT_EQ(store.ReadSetting("TextComma", ",.,"), ",.,");
    EXPECT_EQ(store.ReadSetting("Language", -1), "-1");
    HKEY raw = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &raw),
              ERROR_FILE_NOT_FOUND);

    store.Write("On", "1");  // the key now exists, the other value still does not
    EXPECT_EQ(store.Read("Favorite"), std::nullopt);
    EXPECT_EQ(ReadFavoriteMode(store), TransformMode::AlternatingCase);
}

TEST_F(RegistryStoreTest, WritesRegSzAndReadsBackEveryKindOfText) {
    const std::string long10k(10000, 'x');
    const std::string longMixed = [] {
        std::string s;
        for (int i = 0; i < 2500; ++i) s += "aőŵ€";  // 10,000 characters, 4 kinds of width
        return s;
    }();
    const struct {
        const char* key;
        std::string text;
        std::wstring utf16;
    } cases[] = {
        {"Favorite", "11", L"11"},
        {"Patch", "", L""},
        {"TextComma", ",.,", L",.,"},
        {"F12", "Árvíztűrő tükörfúrógép ő ŵ",
         L"\u00c1rv\u00edzt\u0171r\u0151 t\u00fck\u00f6rf\u00far\u00f3g\u00e9p \u0151 \u0175"},
        {"Personal0", "ő", L"\u0151"},
        {"Personal1", "ŵ", L"\u0175"},
        {"Personal2", "  blanks kept  ", L"  blanks kept  "},
        {"Personal3", "😀", L"\U0001F600"},
        {"Personal4", long10k, std::wstring(10000, L'x')},
        {"Personal5", longMixed, Widen(longMixed)},
    };
    for (const auto& c : cases) store.Write(c.key, c.text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.Read(c.key), c.text);
        const auto [type, raw] = GetRaw(Widen(c.key).c_str());
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw, c.utf16);
    }
    EXPECT_EQ(Widen(longMixed).size(), 10000u);
    EXPECT_EQ(store.ReadSetting("Patch", "C:\\elsewhere"), "") << "an empty value exists";

    store.Write("Favorite", "5");  // replaces
    EXPECT_EQ(store.Read("Favorite"), "5");
}

TEST_F(RegistryStoreTest, ValuesOfOtherTypesReadPredictably) {
    const DWORD one = 1;
    const unsigned long long big = 300;
    const BYTE blob[] = {0x31, 0x00};
    const wchar_t multi[] = L"1\0two\0";
    const wchar_t expand[] = L"%TEMP%\\x";
    const wchar_t noTerminator[] = {L'4', L'2'};
    const wchar_t embeddedNul[] = L"ab\0cd";
    PutRaw(L"On", REG_DWORD, &one, sizeof one);
    PutRaw(L"Favorite", REG_QWORD, &big, sizeof big);
    PutRaw(L"Comma", REG_BINARY, blob, sizeof blob);
    PutRaw(L"Point", REG_MULTI_SZ, multi, sizeof multi);
    PutRaw(L"Espace", REG_NONE, nullptr, 0);
    PutRaw(L"Patch", REG_EXPAND_SZ, expand, sizeof expand);
    PutRaw(L"TextComma", REG_SZ, noTerminator, sizeof noTerminator);
    PutRaw(L"TextPoint", REG_SZ, embeddedNul, sizeof embeddedNul);
    PutRaw(L"CantVowels", REG_SZ, nullptr, 0);

    EXPECT_EQ(store.Read("On"), "1");
    EXPECT_EQ(ReadCheckBoxSetting(store, "On", 0), 1);
    EXPECT_EQ(store.Read("Favorite"), "300");
    EXPECT_EQ(store.Read("Patch"), "%TEMP%\\x") << "taken as stored, not expanded";
    EXPECT_EQ(store.Read("TextComma"), "42");
    EXPECT_EQ(store.Read("TextPoint"), "ab");
    EXPECT_EQ(store.Read("CantVowels"), "");

    for (const char* key : {"Comma", "Point", "Espace"}) {
        SCOPED_TRACE(key);
        try {
            store.Read(key);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), kErrTypeMismatch);
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
    // Reading never repairs: the bad value is still there, with its type.
    EXPECT_EQ(GetRaw(L"Comma").first, static_cast<DWORD>(REG_BINARY));
    // A write replaces it with text.
    store.Write("Comma", "0");
    EXPECT_EQ(GetRaw(L"Comma").first, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(store.Read("Comma"), "0");
}

TEST_F(RegistryStoreTest, DefaultLocationIsTheProgramsSettingsKey) {
    EXPECT_EQ(RegistrySettingsStore().KeyPath(), L"Software\\Vexaglyph\\Talvoren\\Settings");
}

}  // namespace
}  // namespace vx::win
