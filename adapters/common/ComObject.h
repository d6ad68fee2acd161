#pragma once

// A small base for COM objects in place of a class library: one interlocked
// reference count, a QueryInterface table written by each class, an
// optional aggregated form, and a module lock from construction to
// destruction.
//
//   class Thing : public ComObject<Thing, IFoo, IBar> {
//   public:
//       void* findInterface(REFIID iid) {
//           return comFindInterface(iid, {comEntry<IFoo>(this), comEntry<IBar>(this),
//                                         comEntry<IDispatch, IFoo>(this)});
//       }
//       HRESULT finalConstruct();   // optional: runs with the count held at 1
//       void finalRelease();        // optional: runs when the count reaches 0
//   };
//   Thing::create(outer, iid, &out);
//
// The first entry of the table is the object's identity (its IUnknown).

#include <unknwn.h>

#include <initializer_list>
#include <new>

#include "adapters/common/ComModuleLock.h"
#include "adapters/common/ComRef.h"

struct ComInterfaceEntry {
    const IID* iid;
    void* pointer;
};

// The entry for interface I reached through base Via of `self`.
template <class I, class Via = I, class T>
ComInterfaceEntry comEntry(T* self) {
    return {&__uuidof(I), static_cast<I*>(static_cast<Via*>(self))};
}

inline void* comFindInterface(REFIID iid, std::initializer_list<ComInterfaceEntry> table) {
    if (IsEqualIID(iid, IID_IUnknown)) return table.begin()->pointer;
    for (const ComInterfaceEntry& entry : table) {
        if (IsEqualIID(iid, *entry.iid)) return entry.pointer;
    }
    return nullptr;
}

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // IUnknown of every interface: the outer object's when aggregated.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return outer_ != nullptr ? outer_->QueryInterface(iid, out) : innerQuery(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return outer_ != nullptr ? outer_->AddRef() : innerAddRef();
    }
    ULONG STDMETHODCALLTYPE Release() override {
        return outer_ != nullptr ? outer_->Release() : innerRelease();
    }

    // The creator: a plain object, or the aggregated form when `outer` is
    // given (then only IUnknown may be asked for, and the answer is the
    // object's own non-delegating IUnknown).
    static HRESULT create(IUnknown* outer, REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        Derived* object = nullptr;
        try {
            object = new Derived();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        object->outer_ = outer;
        object->refs_ = 1;  // held while the object finishes its construction
        HRESULT hr = object->finalConstruct();
        if (SUCCEEDED(hr)) hr = object->inner_.QueryInterface(iid, out);
        object->inner_.Release();
        return hr;
    }

    template <class I>
    static HRESULT create(ComRef<I>& out) {
        return create(nullptr, __uuidof(I), out.putVoid());
    }

    // A reference for a holder of a plain back pointer: taken only while
    // the object is alive, never once its count has reached 0.
    bool tryAddRef() {
        if (outer_ != nullptr) {
            outer_->AddRef();
            return true;
        }
        for (;;) {
            LONG count = refs_;
            if (count <= 0) return false;
            if (InterlockedCompareExchange(&refs_, count + 1, count) == count) return true;
        }
    }

protected:
    ComObject() { comModuleLock(); }
    virtual ~ComObject() { comModuleUnlock(); }

    // Hooks a class may hide with its own.
    HRESULT finalConstruct() { return S_OK; }
    void finalRelease() {}

private:
    // The non-delegating IUnknown: the object's identity when aggregated.
    class Inner final : public IUnknown {
    public:
        explicit Inner(ComObject* owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            return owner_->innerQuery(iid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return owner_->innerAddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return owner_->innerRelease(); }

    private:
        ComObject* owner_;
    };

    HRESULT innerQuery(REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        void* found = nullptr;
        if (outer_ != nullptr && IsEqualIID(iid, IID_IUnknown)) {
            found = static_cast<IUnknown*>(&inner_);
        } else {
            found = static_cast<Derived*>(this)->findInterface(iid);
        }
        *out = found;
        if (found == nullptr) return E_NOINTERFACE;
        static_cast<IUnknown*>(found)->AddRef();
        return S_OK;
    }
    ULONG innerAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG innerRelease() {
        LONG count = InterlockedDecrement(&refs_);
        if (count == 0) {
            // A lock across the destruction: the module cannot go while a
            // destructor of its own runs. The count is parked far below 0,
            // so that a reference taken and dropped inside finalRelease
            // cannot destroy the object a second time and tryAddRef fails.
            comModuleLock();
            refs_ = destroying;
            static_cast<Derived*>(this)->finalRelease();
            delete this;
            comModuleUnlock();
        }
        return static_cast<ULONG>(count);
    }

    static constexpr LONG destroying = -(1L << 30);
    volatile LONG refs_ = 0;
    IUnknown* outer_ = nullptr;
    Inner inner_{this};
};
