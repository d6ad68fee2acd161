#pragma once

// Owners of the OLE Automation values: BSTR, VARIANT and SAFEARRAY.
// Each releases what it holds with the matching OLE call; put() releases
// first and then hands out the address for an out-parameter.

#include <windows.h>
#include <ole2.h>

#include <utility>

class Bstr {
public:
    Bstr() = default;
    // A copy of a NUL-terminated text; null gives a null BSTR.
    explicit Bstr(const OLECHAR* text) : b_(text != nullptr ? SysAllocString(text) : nullptr) {}
    Bstr(const OLECHAR* text, UINT length) : b_(SysAllocStringLen(text, length)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) {
            reset();
            b_ = std::exchange(other.b_, nullptr);
        }
        return *this;
    }
    ~Bstr() { reset(); }

    static Bstr adopt(BSTR b) {
        Bstr owner;
        owner.b_ = b;
        return owner;
    }
    // A copy of another BSTR, embedded NULs and length kept.
    static Bstr copyOf(BSTR b) {
        return b == nullptr ? Bstr() : Bstr(b, SysStringLen(b));
    }

    BSTR get() const { return b_; }
    BSTR* put() {
        reset();
        return &b_;
    }
    BSTR detach() { return std::exchange(b_, nullptr); }
    void reset() {
        if (BSTR b = std::exchange(b_, nullptr)) SysFreeString(b);
    }
    UINT length() const { return SysStringLen(b_); }
    explicit operator bool() const { return b_ != nullptr; }

private:
    BSTR b_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept {
        v_ = other.v_;
        VariantInit(&other.v_);
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            clear();
            v_ = other.v_;
            VariantInit(&other.v_);
        }
        return *this;
    }
    ~Variant() { clear(); }

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT* operator->() { return &v_; }
    const VARIANT* operator->() const { return &v_; }
    VARTYPE type() const { return V_VT(&v_); }
    VARIANT* put() {
        clear();
        return &v_;
    }
    void clear() { VariantClear(&v_); }
    // Moves the value out into a caller's VARIANT, which must hold nothing.
    void moveTo(VARIANT* out) {
        *out = v_;
        VariantInit(&v_);
    }
    HRESULT copyFrom(const VARIANT* source) { return VariantCopy(&v_, const_cast<VARIANT*>(source)); }

private:
    VARIANT v_;
};

class SafeArray {
public:
    SafeArray() = default;
    SafeArray(const SafeArray&) = delete;
    SafeArray& operator=(const SafeArray&) = delete;
    SafeArray(SafeArray&& other) noexcept : a_(std::exchange(other.a_, nullptr)) {}
    SafeArray& operator=(SafeArray&& other) noexcept {
        if (this != &other) {
            reset();
            a_ = std::exchange(other.a_, nullptr);
        }
        return *this;
    }
    ~SafeArray() { reset(); }

    static SafeArray adopt(SAFEARRAY* a) {
        SafeArray owner;
        owner.a_ = a;
        return owner;
    }
    // A one-dimensional array of `count` empty VARIANTs, lower bound 0;
    // null when it cannot be made.
    static SafeArray ofVariants(ULONG count) { return adopt(SafeArrayCreateVector(VT_VARIANT, 0, count)); }

    SAFEARRAY* get() const { return a_; }
    SAFEARRAY** put() {
        reset();
        return &a_;
    }
    SAFEARRAY** address() { return &a_; }
    SAFEARRAY* detach() { return std::exchange(a_, nullptr); }
    void reset() {
        if (SAFEARRAY* a = std::exchange(a_, nullptr)) SafeArrayDestroy(a);
    }
    explicit operator bool() const { return a_ != nullptr; }

private:
    SAFEARRAY* a_ = nullptr;
};
