// Clipboard fixtures: a text put on it as CF_UNICODETEXT for tests that read it back, and a
// clipboard that another thread holds open for tests of a locked one.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "win_util.h"

namespace vx::win::test {

inline void PutOnClipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
}

// While it lives, another thread holds the clipboard open. A window of that thread's own makes it
// the clipboard's owner, not merely this process.
class ClipboardHeldOpen {
  public:
    ClipboardHeldOpen() {
        thread_.Reset(CreateThread(nullptr, 0, Hold, this, 0, nullptr));
        opened_ = thread_ && WaitForSingleObject(openedEvent_.Get(), 10000) == WAIT_OBJECT_0;
    }
    ~ClipboardHeldOpen() {
        SetEvent(releaseEvent_.Get());
        if (thread_) WaitForSingleObject(thread_.Get(), 10000);
    }
    ClipboardHeldOpen(const ClipboardHeldOpen&) = delete;
    ClipboardHeldOpen& operator=(const ClipboardHeldOpen&) = delete;

    // The other thread has the clipboard open now.
    bool Opened() const { return opened_; }

  private:
    static DWORD WINAPI Hold(void* arg) {
        auto* self = static_cast<ClipboardHeldOpen*>(arg);
        OwnedWindow owner(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          nullptr, nullptr));
        const bool open = OpenClipboard(owner.Get()) != FALSE;
        SetEvent(self->openedEvent_.Get());
        WaitForSingleObject(self->releaseEvent_.Get(), 10000);
        if (open) CloseClipboard();
        return 0;
    }

    OwnedHandle openedEvent_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OwnedHandle releaseEvent_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OwnedHandle thread_;
    bool opened_ = false;
};

}  // namespace vx::win::test
