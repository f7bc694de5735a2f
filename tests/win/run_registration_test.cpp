// The Run value of Start with Windows, against the real (Wine) registry of the test prefix. Each
// test removes the value again; the Run key itself is removed only when nothing else lives in it.
#include <gtest/gtest.h>

#include <string>

#include "app_error.h"
#include "preferences_rules.h"
#include "registry_store.h"
#include "run_registration.h"
#include "start_with_windows.h"
#include "win_util.h"

namespace vx::win {
namespace {

// How many values the Run key holds; -1 when the key does not exist.
int RunValueCount() {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
        return -1;
    const OwnedKey key(raw);
    DWORD values = 0;
    RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                     nullptr, nullptr, nullptr, nullptr);
    return static_cast<int>(values);
}

DWORD RunValueType() {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
        return REG_NONE;
    const OwnedKey key(raw);
    DWORD type = REG_NONE;
    RegQueryValueExW(key.Get(), kRunValueName, nullptr, &type, nullptr, nullptr);
    return type;
}

class RunRegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(DeleteRunValue(), 0); }
    void TearDown() override { DeleteRunValue(); }

    // Removes the whole Run key, but never other programs' registrations.
    bool RemoveRunKeyIfOurs() {
        if (RunValueCount() > 0) return false;
        const LSTATUS s = RegDeleteTreeW(HKEY_CURRENT_USER, kRunKeyPath);
        return (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) && RunValueCount() == -1;
    }
};

TEST_F(RunRegistrationTest, WriteCreatesTheRunKeyWhenItIsMissing) {
    if (!RemoveRunKeyIfOurs()) GTEST_SKIP() << "the Run key holds other programs' values";
    EXPECT_EQ(DeleteRunValue(), 0) << "no key at all is nothing to delete";
    EXPECT_EQ(ReadRunValue(), std::nullopt);

    EXPECT_EQ(WriteRunValue("C:\\Tools\\Vexaglyph.exe"), 0);
    EXPECT_EQ(RunValueCount(), 1);
    EXPECT_EQ(ReadRunValue(), "C:\\Tools\\Vexaglyph.exe");
}

TEST_F(RunRegistrationTest, WritingAgainKeepsOneTextValueWithTheLatestData) {
    const int before = RunValueCount();
    ASSERT_EQ(WriteRunValue("C:\\Old\\Vexaglyph.exe"), 0);
    ASSERT_EQ(WriteRunValue("D:\\New place\\Vexaglyph.exe"), 0);
    EXPECT_EQ(ReadRunValue(), "D:\\New place\\Vexaglyph.exe");
    EXPECT_EQ(RunValueCount(), (before < 0 ? 0 : before) + 1);
    EXPECT_EQ(RunValueType(), static_cast<DWORD>(REG_SZ));
}

TEST_F(RunRegistrationTest, DataRoundTripsAsItStands) {
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\Vexaglyph.exe";
    for (const std::string& data :
         {std::string("C:\\Program Files\\My Tools\\Vexaglyph.exe"),
          std::string("\"C:\\quoted path\\Vexaglyph.exe\" --x 'y'"),
          std::string("C:\\Überprüfung\\ŵő €\\Vexaglyph.exe"),
          std::string(" leading and trailing blanks "), longPath, std::string()}) {
        SCOPED_TRACE(data);
        ASSERT_EQ(WriteRunValue(data), 0);
        EXPECT_EQ(ReadRunValue(), data);
    }
}

TEST_F(RunRegistrationTest, DeleteRemovesTheValueAndAMissingValueIsSuccess) {
    ASSERT_EQ(WriteRunValue("C:\\Tools\\Vexaglyph.exe"), 0);
    const int with = RunValueCount();
    EXPECT_EQ(DeleteRunValue(), 0);
    EXPECT_EQ(ReadRunValue(), std::nullopt);
    EXPECT_EQ(RunValueCount(), with - 1);
    EXPECT_EQ(DeleteRunValue(), 0) << "deleting again";
}

TEST(ExecutablePath, IsTheFullPathOfThisProgram) {
    const std::string path = ExecutablePath();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    const std::string tail = "vx_win_tests.exe";
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << path;
    EXPECT_NE(GetFileAttributesW(Widen(path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SystemErrorText, GivesTheSystemsTextWithoutLineBreaks) {
    for (long code :
         {static_cast<long>(ERROR_ACCESS_DENIED), static_cast<long>(ERROR_FILE_NOT_FOUND)}) {
        SCOPED_TRACE(code);
        const std::string text = SystemErrorText(code);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), ' ');
    }
    EXPECT_NE(SystemErrorText(ERROR_ACCESS_DENIED).find("ccess"), std::string::npos);
    EXPECT_EQ(SystemErrorText(0x7FFFFFF0), "") << "a code the system does not know";
}

// ---- Start with Windows and the settings in step, in the registry ----------------------------

constexpr wchar_t kTestSettings[] = L"Software\\VexaglyphTests\\StartWithWindows";

TEST_F(RunRegistrationTest, AMovedProgramIsRegisteredAnewBeforeItsFolderIsRecorded) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettings);
    RegistrySettingsStore store(kTestSettings);
    store.WriteSetting("StartWin", "1");
    store.WriteSetting("Patch", "C:\\Old");
    ASSERT_EQ(WriteRunValue("\"C:\\Old\\Vexaglyph.exe\""), 0);
    RegistryRunRegistration run;
    const std::string exe = ExecutablePath();
    EXPECT_EQ(FollowMovedProgram(store, run, exe, ProgramFolder(exe)), "");
    EXPECT_EQ(ReadRunValue(), RunValueData(exe));
    EXPECT_EQ(store.ReadSetting("Patch", ""), ProgramFolder(exe));
    EXPECT_EQ(store.ReadSetting("StartWin", ""), "1");
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettings);
}

TEST_F(RunRegistrationTest, ASaveWhoseSettingsAreRefusedLeavesNoRunValueBehind) {
    // A settings key that cannot be written: a name longer than the registry allows.
    RegistrySettingsStore store(L"Software\\VexaglyphTests\\" + std::wstring(300, L'k'));
    try {
        store.WriteSetting("Probe", "1");
        GTEST_SKIP() << "this registry takes a 300-character key name";
    } catch (const AppError&) {
    }
    PreferencesValues prefs;
    prefs.startWin = 1;
    RegistryRunRegistration run;
    const std::string exe = ExecutablePath();
    std::string error;
    try {
        SavePreferences(store, PanelSnapshot{}, prefs, run, exe, ProgramFolder(exe));
    } catch (const AppError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("StartWin"), std::string::npos) << error;
    EXPECT_EQ(ReadRunValue(), std::nullopt)
        << "StartWin could not record it: the Run value is taken back";
}

}  // namespace
}  // namespace vx::win
