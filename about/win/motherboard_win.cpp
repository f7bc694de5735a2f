// The motherboard through WMI. Kept apart from the other data sources: it is the one that may
// wait, so it runs on a worker thread of its own.
#include <wbemidl.h>

#include <string>
#include <utility>

#include "com.h"
#include "system_facts_win.h"
#include "win_util.h"

namespace vx::win {
namespace {

// The longest wait for one row of the query's answer.
constexpr long kRowTimeoutMs = 10'000;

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

// A text property of one row; "" when it is null or missing.
std::wstring Property(IWbemClassObject* row, const wchar_t* name) {
    Variant value;
    if (FAILED(row->Get(name, 0, value.Put(), nullptr, nullptr))) return {};
    return value.Text();
}

}  // namespace

std::string QueryMotherboard() noexcept {
    try {
        const ComApartment com;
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
