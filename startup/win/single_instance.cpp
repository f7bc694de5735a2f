#include "single_instance.h"

#include <sddl.h>

#include <utility>
#include <vector>

#include "startup_rules.h"

namespace vx::win {

namespace {

std::string UserSidText() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const OwnedHandle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::string sid = Narrow(text);
    LocalFree(text);
    return sid;
}

}  // namespace

std::string CurrentUserId() {
    if (std::string sid = UserSidText(); !sid.empty()) return sid;
    wchar_t name[257] = {};
    DWORD length = 257;
    if (GetUserNameW(name, &length)) return Narrow(name);
    return "unknown";
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : mutex_(std::move(other.mutex_)),
      ending_(std::move(other.ending_)),
      owned_(std::exchange(other.owned_, false)) {}

SingleInstance& SingleInstance::operator=(SingleInstance&& other) noexcept {
    if (this != &other) {
        Release();
        mutex_ = std::move(other.mutex_);
        ending_ = std::move(other.ending_);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

SingleInstance::~SingleInstance() {
    Release();
}

void SingleInstance::Release() noexcept {
    if (owned_ && mutex_) ReleaseMutex(mutex_.Get());
    owned_ = false;
}

// The copy that creates the mutex owns it: a later start's wait on it ends when that copy's
// thread lets it go or the process ends (the mutex is then "abandoned", and the waiter owns it):
// https://learn.microsoft.com/en-us/windows/win32/api/synchapi/nf-synchapi-createmutexw
bool SingleInstance::AnotherIsRunning() {
    const std::wstring name = Widen(startup::InstanceMutexName(CurrentUserId()));
    Release();
    mutex_.Reset(CreateMutexW(nullptr, TRUE, name.c_str()));
    const DWORD error = GetLastError();
    owned_ = mutex_ && error != ERROR_ALREADY_EXISTS;
    // A mutex created by the running copy is found (ERROR_ALREADY_EXISTS) or, when that copy runs
    // with other rights in the same session, refused to us (ERROR_ACCESS_DENIED). Any other
    // failure tells nothing; the program then starts as if it were alone.
    if (mutex_) return error == ERROR_ALREADY_EXISTS;
    return error == ERROR_ACCESS_DENIED;
}

bool SingleInstance::WaitForRunningCopy() {
    if (!mutex_) return false;  // a copy with other rights: nothing to wait on
    const std::wstring endingName = Widen(startup::InstanceEndingName(CurrentUserId()));
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD got = WaitForSingleObject(mutex_.Get(), startup::kStartWaitStepMs);
        const bool ended = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
        if (ended) owned_ = true;
        bool ending = false;
        if (!ended) {
            const OwnedHandle notice(OpenEventW(SYNCHRONIZE, FALSE, endingName.c_str()));
            ending = notice && WaitForSingleObject(notice.Get(), 0) == WAIT_OBJECT_0;
        }
        switch (startup::DecideSecondStart(ended, ending, GetTickCount() - start)) {
            case startup::SecondStart::Run:
                return true;
            case startup::SecondStart::TurnAway:
                return false;
            case startup::SecondStart::Wait:
                break;
        }
    }
}

void SingleInstance::Ending() noexcept {
    const std::wstring name = Widen(startup::InstanceEndingName(CurrentUserId()));
    ending_.Reset(CreateEventW(nullptr, TRUE, TRUE, name.c_str()));
    if (ending_) SetEvent(ending_.Get());
}

bool SingleInstance::Telling::Tells() {
    const std::wstring name = Widen(startup::InstanceTellingName(CurrentUserId()));
    token_.Reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    const bool another = token_ && GetLastError() == ERROR_ALREADY_EXISTS;
    return startup::TellsAlreadyRunning(another);
}

}  // namespace vx::win
