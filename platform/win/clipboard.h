// The one reader of the clipboard's text.
#pragma once

#include <windows.h>

#include <string>

namespace vx::win {

// The clipboard's CF_UNICODETEXT up to its first NUL, never past the end of the block that holds
// it (another program may put text there without a final NUL). Empty when it holds no text.
// Throws AppError(kErrClipboard) when another program keeps the clipboard open.
std::wstring ReadClipboardUnicode(HWND owner);

}  // namespace vx::win
