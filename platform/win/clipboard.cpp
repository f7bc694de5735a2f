#include "clipboard.h"

#include "app_error.h"

namespace vx::win {
namespace {

class ClipboardSession {
  public:
    explicit ClipboardSession(HWND owner) {
        // Another program may hold the clipboard for a moment: a few short tries, no more.
        for (int attempt = 0; attempt < 4 && !open_; ++attempt) {
            if (attempt > 0) Sleep(2);
            open_ = OpenClipboard(owner) != FALSE;
        }
        if (!open_) throw AppError(kErrClipboard, "The clipboard is in use by another program.");
    }
    ~ClipboardSession() {
        if (open_) CloseClipboard();
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

  private:
    bool open_ = false;
};

class GlobalLockGuard {
  public:
    explicit GlobalLockGuard(HGLOBAL h) : h_(h), p_(GlobalLock(h)) {}
    ~GlobalLockGuard() {
        if (p_) GlobalUnlock(h_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    const void* Get() const noexcept { return p_; }

  private:
    HGLOBAL h_;
    void* p_;
};

}  // namespace

std::wstring ReadClipboardUnicode(HWND owner) {
    ClipboardSession session(owner);
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return {};
    GlobalLockGuard lock(data);
    if (!lock.Get()) return {};
    const auto* text = static_cast<const wchar_t*>(lock.Get());
    const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && text[length] != L'\0') ++length;
    return std::wstring(text, length);
}

}  // namespace vx::win
