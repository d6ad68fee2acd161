#pragma once

// The class object of one creatable class: IClassFactory over a creator
// function (ComObject<...>::create). Its count is atomic; while a client
// holds it (count above 1) it holds one module lock, so a DLL is not
// unloaded under a client that keeps only the class object.

#include <unknwn.h>

using ComCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

class ComClassFactory final : public IClassFactory {
public:
    explicit ComClassFactory(ComCreator creator) : creator_(creator) {}
    ComClassFactory(const ComClassFactory&) = delete;
    ComClassFactory& operator=(const ComClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    ~ComClassFactory() = default;

    ComCreator creator_;
    volatile LONG refs_ = 1;  // the owner's reference
};
