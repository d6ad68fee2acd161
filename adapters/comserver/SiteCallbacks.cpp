/*
 * Forwards IInnerListener calls from an adapter to the AddInSite that made it, through a back
 * pointer that the site clears with siteGone. Each forwarded call goes through withSite, which
 * takes a reference to the site under the mutex, runs the call while holding that reference and
 * then releases it. Calls made after the site has gone return E_FAIL. The object keeps the module
 * locked from its construction to its destruction.
 */
#include "adapters/comserver/SiteCallbacks.h"

#include "adapters/comserver/AddInSite.h"
#include "adapters/common/ComModuleLock.h"

// A live object of the module, like any other.
SiteCallbacks::SiteCallbacks(AddInSite* site) : site_(site) { comModuleLock(); }

SiteCallbacks::~SiteCallbacks() { comModuleUnlock(); }

void SiteCallbacks::siteGone() {
    std::lock_guard<std::mutex> guard(lock_);
    site_ = nullptr;
}

AddInSite* SiteCallbacks::lockSite() {
    std::lock_guard<std::mutex> guard(lock_);
    // A cleared pointer or a failed tryAddRef both count as gone; the mutex keeps siteGone from
    // clearing site_ between the check and the new reference.
    if (site_ == nullptr || !site_->tryAddRef()) return nullptr;
    return site_;
}

template <class Call>
HRESULT SiteCallbacks::withSite(Call call) {
    AddInSite* site = lockSite();
    if (site == nullptr) return E_FAIL;
    // The call runs without the mutex held, so the site can call siteGone or call back into this
    // object without blocking on it.
    HRESULT hr = call(*site);
    static_cast<IAddInSite*>(site)->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IInnerListener)) {
        *out = static_cast<IInnerListener*>(this);
        AddRef();
        return S_OK;
    }
    // Everything else, the identity included, is the site's.
    AddInSite* site = lockSite();
    // Once the site is gone, only IInnerListener can still be obtained.
    if (site == nullptr) return E_NOINTERFACE;
    HRESULT hr = static_cast<IAddInSite*>(site)->QueryInterface(iid, out);
    static_cast<IAddInSite*>(site)->Release();
    return hr;
}

ULONG STDMETHODCALLTYPE SiteCallbacks::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

ULONG STDMETHODCALLTYPE SiteCallbacks::Release() {
    LONG count = InterlockedDecrement(&refs_);
    // The count starts at 1 for the creator; the last Release deletes the object, and its
    // destructor unlocks the module.
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::SetEventBufferDepth(LONG depth) {
    return withSite([&](AddInSite& site) { return site.onSetEventBufferDepth(depth); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::GetEventBufferDepth(LONG* depth) {
    return withSite([&](AddInSite& site) { return site.onGetEventBufferDepth(depth); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::CleanEventBuffer() {
    return withSite([&](AddInSite& site) { return site.onCleanEventBuffer(); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::ExternalEvent(BSTR source, BSTR message, BSTR data) {
    return withSite([&](AddInSite& site) { return site.onExternalEvent(source, message, data); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::AddError(unsigned short code, BSTR source,
                                                  BSTR description, LONG scode) {
    return withSite(
        [&](AddInSite& site) { return site.onAddError(code, source, description, scode); });
}

// The error code and description out-parameters are not passed to the site and are left as the
// caller gave them.
HRESULT STDMETHODCALLTYPE SiteCallbacks::Read(BSTR name, VARIANT* value, LONG*, BSTR*) {
    return withSite([&](AddInSite& site) { return site.onRead(name, value); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::Write(BSTR name, VARIANT* value) {
    return withSite([&](AddInSite& site) { return site.onWrite(name, value); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::RegisterProfileAs(BSTR name) {
    return withSite([&](AddInSite& site) { return site.onRegisterProfileAs(name); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::SetStatusLine(BSTR text) {
    return withSite([&](AddInSite& site) { return site.onSetStatusLine(text); });
}

HRESULT STDMETHODCALLTYPE SiteCallbacks::ResetStatusLine() {
    return withSite([&](AddInSite& site) { return site.onResetStatusLine(); });
}
