/*
 * Serves page script as the entry object for add-ins: it loads a library once per name, then hands
 * out sites for the classes recorded in classRecords_ and takes them back. createInstance either
 * reuses the site made at load time or builds a fresh one with createSite and initialize. Each
 * site it hands out is also kept in its record's instances list until releaseObject removes it.
 * The object also starts a thread timer that drains the shared event queue, and it answers
 * IObjectSafety queries from one mask held in safetyOptions_.
 */
#include "adapters/comserver/AddInServiceEx.h"

#include "adapters/comserver/EventQueue.h"
#include "adapters/comserver/TypeInfoDispatch.h"

namespace {

// The only safety bits this object accepts: SetInterfaceSafetyOptions refuses a mask with any
// other bit, and GetInterfaceSafetyOptions reports exactly these as supported.
constexpr DWORD SupportedSafety = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// Versions whose load-time site serves every createInstance.
bool isSharedInstanceVersion(LONG version) {
    // The unsigned subtraction gives one range test with no second comparison: 1500 gives 500, so
    // true; 999 wraps to 4294967295, so false; the default -1 also wraps, so false; 2000 gives
    // 1000, so false. Only 1000 to 1999 pass.
    return static_cast<unsigned long>(version) - 1000u <= 999u;
}

// Uses SysStringLen rather than the terminator, so embedded nulls are kept; a null BSTR becomes an
// empty name.
std::wstring textOf(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : L""; }

// Gives the object's IUnknown, which COM makes the same pointer for every interface of one object,
// so sites can be compared whatever interface the caller passes. A failed query or a null object
// gives an empty reference.
ComRef<IUnknown> identityOf(IUnknown* object) {
    ComRef<IUnknown> identity;
    if (object != nullptr) object->QueryInterface(IID_IUnknown, identity.putVoid());
    return identity;
}

}  // namespace

void* AddInServiceEx::findInterface(REFIID iid) {
    // Script reaches IDispatch through the IAddInServiceExObject base, so late-bound and vtable
    // callers both end up at this one object.
    return comFindInterface(iid, {comEntry<IAddInServiceExObject>(this),
                                  comEntry<IDispatch, IAddInServiceExObject>(this),
                                  // The platform header gives IObjectSafety no uuid.
                                  {&IID_IObjectSafety, static_cast<IObjectSafety*>(this)}});
}

HRESULT AddInServiceEx::finalConstruct() {
    // Obtains the queue before the timer is set, so the timer callback has a queue to drain.
    EventQueue::instance();
    // A service without its timer still works; only its own drain is lost.
    timer_ = SetTimer(nullptr, 0, EventQueueTimerInterval, eventQueueTimerProc);
    return S_OK;
}

void AddInServiceEx::finalRelease() {
    // A timer id of 0 means SetTimer failed, so there is nothing to kill.
    if (timer_ != 0) KillTimer(nullptr, timer_);
    timer_ = 0;
    // Clearing the records drops every reference the service still holds to load-time and
    // handed-out sites.
    classRecords_.clear();
}

// ---- IDispatch ----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AddInServiceEx::GetTypeInfoCount(UINT* count) {
    return typeInfoCount(count);
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    return typeInfoAt(IID_IAddInServiceEx, index, info);
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                        DISPID* ids) {
    return typeInfoIdsOfNames(IID_IAddInServiceEx, names, count, ids);
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                                 DISPPARAMS* params, VARIANT* result,
                                                 EXCEPINFO* exception, UINT* argErr) {
    return typeInfoInvoke(IID_IAddInServiceEx, static_cast<IAddInServiceEx*>(this), id, flags,
                          params, result, exception, argErr);
}

// ---- IAddInServiceEx ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AddInServiceEx::init(IDispatch* listener) {
    // A null listener is ignored and leaves any earlier one in place.
    if (listener != nullptr) listener_ = ComRef<IDispatch>::share(listener);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::loadAddIn(BSTR name, BSTR url, short) {
    const std::wstring loadName = textOf(name);
    // A name already loaded succeeds at once, so a page may call loadAddIn again without loading
    // the library twice.
    if (loadedNames_.count(loadName) != 0) return S_OK;
    // The kind the page passes plays no part, nor does the url for a
    // Native load: the library is always the component beside this one.
    std::wstring source;
    switch (BuildComponentKind) {
    case ComponentKind::Native:
        source = textOf(url);
        break;
    case ComponentKind::Java:
        return E_NOTIMPL;
    default:
        return E_FAIL;
    }
    if (!loadAddInLibrary(loadName, source, BuildComponentKind)) return E_FAIL;
    // The name is recorded only after a successful load, so a failed load can be retried under the
    // same name.
    loadedNames_.insert(loadName);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::createInstance(BSTR name, IAddInSite** site) {
    if (site == nullptr) return E_POINTER;
    *site = nullptr;
    auto found = classRecords_.find(textOf(name));
    // Only classes recorded for a loaded library can be instantiated; an unknown name returns
    // E_INVALIDARG.
    if (found == classRecords_.end()) return E_INVALIDARG;
    LoadedClassRecord& record = found->second;

    ComRef<IUnknown> chosen;
    // A shared-version record keeps its load-time site and returns it on every call, without
    // listing it in instances, so releaseObject never removes it. For any other version the
    // load-time site goes out once, moves into instances, and later calls build new sites.
    if (isSharedInstanceVersion(record.componentVersion) && record.loadSite) {
        chosen = record.loadSite;
    } else if (record.loadSite) {
        chosen = record.loadSite;
        record.instances.push_back(record.loadSite);
        record.loadSite.reset();
    } else {
        ComRef<IAddInSite> made = createSite();
        if (!made) return E_FAIL;
        Bstr className(record.className.c_str());
        Bstr libraryPath(record.libraryPath.c_str());
        if (FAILED(made->initialize(className.get(), 0, static_cast<short>(record.componentKind),
                                    libraryPath.get()))) {
            return E_FAIL;
        }
        // The identity is stored rather than the IAddInSite pointer, because releaseObject matches
        // sites by identity.
        chosen = identityOf(made.get());
        record.instances.push_back(chosen);
    }
    // Returns whatever the query returns; on failure *site stays null as set above.
    return chosen->QueryInterface(IID_IAddInSite, reinterpret_cast<void**>(site));
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::releaseObject(IUnknown* site) {
    ComRef<IAddInSite> asSite;
    // Anything that is not a site, including null, is ignored with S_OK, as is a site that no
    // record holds.
    if (site == nullptr || FAILED(site->QueryInterface(IID_IAddInSite, asSite.putVoid()))) {
        return S_OK;
    }
    // Sites are matched by identity, in whichever record holds them; a
    // load-time site stays where it is.
    ComRef<IUnknown> identity = identityOf(site);
    for (auto& entry : classRecords_) {
        auto& instances = entry.second.instances;
        for (auto it = instances.begin(); it != instances.end(); ++it) {
            if (it->get() == identity.get()) {
                // Returns at the first match, so the erase never invalidates an iterator that is
                // still in use.
                instances.erase(it);
                return S_OK;
            }
        }
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::setLocale(BSTR locale) {
    // SysStringLen gives 0 for a null BSTR too, so both null and empty leave the current locale
    // unchanged.
    if (SysStringLen(locale) == 0) return S_OK;
    locale_ = Bstr::copyOf(locale);
    return S_OK;
}

// ---- IObjectSafety ---------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AddInServiceEx::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                                                    DWORD* enabled) {
    if (supported == nullptr || enabled == nullptr) return E_POINTER;
    ComRef<IUnknown> probe;
    // The query only checks that the interface is one this object exposes; any other iid gets its
    // failure code and zeroed outputs.
    HRESULT hr = QueryInterface(iid, probe.putVoid());
    if (FAILED(hr)) {
        *supported = 0;
        *enabled = 0;
        return hr;
    }
    *supported = SupportedSafety;
    *enabled = safetyOptions_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AddInServiceEx::SetInterfaceSafetyOptions(REFIID iid, DWORD mask,
                                                                    DWORD options) {
    ComRef<IUnknown> probe;
    if (FAILED(QueryInterface(iid, probe.putVoid()))) return E_NOINTERFACE;
    if ((mask & ~SupportedSafety) != 0) return E_FAIL;
    // Only the bits in mask change. For example, mask INTERFACESAFE_FOR_UNTRUSTED_CALLER with
    // options 0 clears that bit and leaves INTERFACESAFE_FOR_UNTRUSTED_DATA as it was.
    safetyOptions_ = (safetyOptions_ & ~mask) | (mask & options);
    return S_OK;
}
