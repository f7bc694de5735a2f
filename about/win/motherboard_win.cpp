// The motherboard through WMI. Kept apart from the other data sources: it is the one that may
// wait, so it runs on a worker thread of its own.
#include <wbemidl.h>

#include <string>
#include <utility>

#include "system_facts_win.h"
#include "win_util.h"

namespace vx::win {
namespace {

// The longest wait for one row of the query's answer.
constexpr long kRowTimeoutMs = 10'000;

// An owned COM interface pointer.
template <typename T>
class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p_ != nullptr) p_->Release();
    }
    T* operator->() const noexcept { return p_; }
    T* Get() const noexcept { return p_; }
    // The out-parameter for a call that hands over a new reference.
    T** Put() noexcept {
        if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
        return &p_;
    }

  private:
    T* p_ = nullptr;
};

// COM for this thread, for the length of the query. A thread already in another apartment
// keeps it (and its own CoUninitialize).
class ComThread {
  public:
    ComThread() noexcept : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;
    ~ComThread() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    bool Usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

class Bstr {
  public:
    explicit Bstr(const wchar_t* text) : b_(SysAllocString(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(b_); }
    BSTR Get() const noexcept { return b_; }

  private:
    BSTR b_;
};

class Variant {
  public:
    Variant() noexcept { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&v_); }
    VARIANT* Put() noexcept {
        VariantClear(&v_);
        return &v_;
    }
    std::wstring Text() const {
        return v_.vt == VT_BSTR && v_.bstrVal != nullptr ? std::wstring(v_.bstrVal)
                                                         : std::wstring();
    }

  private:
    VARIANT v_;
};

// A text property of one row; "" when it is null or missing.
std::wstring Property(IWbemClassObject* row, const wchar_t* name) {
    Variant value;
    if (FAILED(row->Get(name, 0, value.Put(), nullptr, nullptr))) return {};
    return value.Text();
}

}  // namespace

std::string QueryMotherboard() noexcept {
    try {
        const ComThread com;
        if (!com.Usable()) return {};
        ComRef<IWbemLocator> locator;
        if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWbemLocator, reinterpret_cast<void**>(locator.Put()))))
            return {};
        ComRef<IWbemServices> services;
        const Bstr space(L"ROOT\\CIMV2");
        if (FAILED(locator->ConnectServer(space.Get(), nullptr, nullptr, nullptr,
                                          WBEM_FLAG_CONNECT_USE_MAX_WAIT, nullptr, nullptr,
                                          services.Put())))
            return {};
        CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                          RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
        ComRef<IEnumWbemClassObject> rows;
        const Bstr language(L"WQL");
        const Bstr query(L"Select * from Win32_BaseBoard");
        if (FAILED(services->ExecQuery(language.Get(), query.Get(),
                                       WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                       nullptr, rows.Put())))
            return {};
        std::wstring board;  // the last row wins
        for (;;) {
            ComRef<IWbemClassObject> row;
            ULONG returned = 0;
            if (rows->Next(kRowTimeoutMs, 1, row.Put(), &returned) != WBEM_S_NO_ERROR ||
                returned == 0)
                break;
            board = Property(row.Get(), L"Manufacturer") + L" " + Property(row.Get(), L"Product");
        }
        return Narrow(board);
    } catch (...) {
        return {};  // out of memory: no motherboard
    }
}

}  // namespace vx::win
