// Where the about window's report and memory box get their values on Windows, and the user's
// number formatting. The composition itself is in system_report.h.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "number_format.h"
#include "system_report.h"

namespace vx::win {

// Every report value but the motherboard, which stays "" (fill it from QueryMotherboard).
// `window`: whose device context gives the colour depth (nullptr: the screen's);
// `soundCard`: the about window found a wave-out device when it loaded. Never fails: a value
// the system does not give is "" or 0.
SystemFacts GatherSystemFacts(HWND window, bool soundCard);

// Physical memory and the time since Windows started (64-bit: right past 49.7 days).
MemoryFacts GatherMemoryFacts() noexcept;

// The motherboard as WMI (root\cimv2, Win32_BaseBoard) names it: "Manufacturer Product" of the
// last board listed; "" when WMI cannot be reached, the query fails or lists none. It can take
// seconds: run it on a worker thread, never on the thread that runs the keyboard hook. It sets
// up COM for the calling thread itself.
std::string QueryMotherboard() noexcept;

// A registry text value by its full path, the root spelled out or abbreviated and the last part
// naming the value: "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\DirectX\Version". "" on any failure
// (unknown root, key or value missing, a value that is not text).
std::string ReadKey(std::wstring_view path);

// The user's decimal and thousands separators and grouping (read when constructed), applied by
// GetNumberFormatEx.
class LocaleNumberFormatter final : public NumberFormatter {
  public:
    LocaleNumberFormatter();
    // Throws AppError when the system cannot format the number.
    std::string Format(std::string_view plain, const NumberShape& shape) const override;

  private:
    std::wstring decimal_;
    std::wstring thousands_;
    UINT grouping_ = 3;
    UINT negativeOrder_ = 1;
};

}  // namespace vx::win
