// Start with Windows: the per-user Run value that makes Windows start the program at logon.
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, value "Vexaglyph", REG_SZ,
// holding the executable's full path in double quotes (RunValueData), so that a path with
// blanks cannot start another program at logon; no arguments.
//
// The registry calls report their Win32 status code and never throw; the caller decides what a
// failure means (the preferences save ignores it).
#pragma once

#include <optional>
#include <string>

#include "program_path.h"

namespace vx::win {

inline constexpr const wchar_t* kRunKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"Vexaglyph";

// Writes the Run value, creating the Run key when it is missing. Returns ERROR_SUCCESS (0) or the
// Win32 status code.
long WriteRunValue(const std::string& data);

// Removes the Run value. A value (or key) that does not exist is success (0).
long DeleteRunValue();

// The Run value's data, or nullopt when it is absent or not text (for tests and diagnostics).
std::optional<std::string> ReadRunValue();

// The system's text for a Win32 status code, without trailing line breaks ("Access is denied.").
// Empty when the system has no text for it.
std::string SystemErrorText(long code);

}  // namespace vx::win
