// COM on a worker thread: an owned interface pointer, the thread's apartment, a VARIANT.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace vx::win {

// An owned COM interface pointer.
template <typename T>
class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { Reset(); }
    void Reset() noexcept {
        if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
    }
    T* operator->() const noexcept { return p_; }
    T* Get() const noexcept { return p_; }
    // The out-parameter for a call that hands over a new reference.
    T** Put() noexcept {
        Reset();
        return &p_;
    }
    explicit operator bool() const noexcept { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// COM for this thread while it lives. A thread already in another apartment keeps it (and its
// own CoUninitialize).
class ComApartment {
  public:
    explicit ComApartment(DWORD model = COINIT_MULTITHREADED) noexcept
        : result_(CoInitializeEx(nullptr, model)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    bool Usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

// An owned VARIANT.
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
    bool IsTrue() const noexcept { return v_.vt == VT_BOOL && v_.boolVal != VARIANT_FALSE; }

  private:
    VARIANT v_;
};

}  // namespace vx::win
