// The registry reader of platform/win, against the real (Wine) registry, under a key of its own
// below HKEY_CURRENT_USER that each test removes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "registry.h"
#include "registry_fixture.h"

namespace vx::win {
namespace {

class RegistryReaderTest : public ::testing::Test {
  protected:
    const test::ScratchRegistryKey scratch{L"Software\\Vexaglyph\\RegistryReaderTest" +
                                           std::to_wstring(GetCurrentProcessId())};
    const std::wstring& path = scratch.Path();

    void PutRaw(const std::wstring& name, DWORD type, const void* data, std::size_t size) {
        test::PutRawValue(path, name.c_str(), type, data, size);
    }
};

std::vector<BYTE> Bytes(const std::wstring& text, std::size_t size) {
    std::vector<BYTE> bytes(size);
    std::memcpy(bytes.data(), text.data(), std::min(size, text.size() * sizeof(wchar_t)));
    return bytes;
}

TEST_F(RegistryReaderTest, TextsAsStoredWithOrWithoutTheirNul) {
    const std::wstring long10k(10000, L'\u0151');  // far past the first read's room
    const struct {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        std::optional<std::wstring> text;
    } cases[] = {
        {L"WithNul", REG_SZ, Bytes(L"abc", 8), L"abc"},
        {L"NoNul", REG_SZ, Bytes(L"abc", 6), L"abc"},
        {L"OddByte", REG_SZ, Bytes(L"abc", 7), L"abc"},
        {L"Empty", REG_SZ, {}, L""},
        {L"OnlyNul", REG_SZ, Bytes(L"", 2), L""},
        {L"InnerNul", REG_SZ, Bytes(std::wstring(L"ab\0cd", 5), 10), L"ab"},
        {L"Expand", REG_EXPAND_SZ, Bytes(L"%TEMP%\\x", 16), L"%TEMP%\\x"},
        {L"Long", REG_SZ, Bytes(long10k, long10k.size() * sizeof(wchar_t)), long10k},
        {L"Dword", REG_DWORD, Bytes(L"\x2a", 4), std::nullopt},
        {L"Multi", REG_MULTI_SZ, Bytes(std::wstring(L"a\0b\0", 4), 8), std::nullopt},
        {L"Binary", REG_BINARY, Bytes(L"ab", 4), std::nullopt},
        {L"", REG_SZ, Bytes(L"default", 16), L"default"},
    };
    for (const auto& c : cases) PutRaw(c.name, c.type, c.data.data(), c.data.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, path, c.name), c.text);
        EXPECT_EQ(RegistryKey(HKEY_CURRENT_USER, path).Read(c.name).type, c.type);
    }
}

TEST_F(RegistryReaderTest, ADwordOfFourBytesOnly) {
    const DWORD n = 1000;
    const unsigned long long wide = 1000;
    PutRaw(L"Dword", REG_DWORD, &n, sizeof n);
    PutRaw(L"Qword", REG_QWORD, &wide, sizeof wide);
    PutRaw(L"Binary", REG_BINARY, &n, sizeof n);
    PutRaw(L"Text", REG_SZ, L"1000", 10);
    EXPECT_EQ(RegistryDword(RegistryKey(HKEY_CURRENT_USER, path).Read(L"Dword")), 1000u);
    for (const wchar_t* name : {L"Qword", L"Binary", L"Text", L"Missing"})
        EXPECT_EQ(RegistryDword(RegistryKey(HKEY_CURRENT_USER, path).Read(name)), std::nullopt)
            << name;
}

TEST_F(RegistryReaderTest, AMissingKeyOrValueIsToldApartFromAValue) {
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, path, L"Any"), std::nullopt);
    const RegistryKey missing(HKEY_CURRENT_USER, path);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Status(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.Read(L"Any").status, ERROR_FILE_NOT_FOUND);

    PutRaw(L"Present", REG_SZ, L"x", 4);
    const RegistryKey key(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(key);
    EXPECT_EQ(key.Status(), ERROR_SUCCESS);
    const RegistryValue value = key.Read(L"Absent");
    EXPECT_EQ(value.status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegistryText(value), std::nullopt);
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, path, L"Absent"), std::nullopt);
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, path, L"Present"), L"x");
}

}  // namespace
}  // namespace vx::win
