#pragma once

// One counted COM reference, released by its owner. put() is for
// out-parameters: it releases what the owner held before handing out the
// address.

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <utility>

template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(std::nullptr_t) {}
    ComRef(const ComRef& other) : p_(other.p_) {
        if (p_ != nullptr) p_->AddRef();
    }
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComRef() { reset(); }

    // A new reference to `p` (null allowed).
    static ComRef share(T* p) {
        if (p != nullptr) p->AddRef();
        ComRef ref;
        ref.p_ = p;
        return ref;
    }
    // Takes over a reference the caller already owns.
    static ComRef adopt(T* p) {
        ComRef ref;
        ref.p_ = p;
        return ref;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    T* detach() { return std::exchange(p_, nullptr); }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    // QueryInterface into another owner; E_POINTER when nothing is held.
    template <class U>
    HRESULT query(ComRef<U>& out) const {
        if (p_ == nullptr) {
            out.reset();
            return E_POINTER;
        }
        return p_->QueryInterface(__uuidof(U), out.putVoid());
    }
    template <class U>
    HRESULT query(REFIID iid, ComRef<U>& out) const {
        if (p_ == nullptr) {
            out.reset();
            return E_POINTER;
        }
        return p_->QueryInterface(iid, out.putVoid());
    }

    bool operator==(const T* p) const { return p_ == p; }
    bool operator!=(const T* p) const { return p_ != p; }

private:
    T* p_ = nullptr;
};
