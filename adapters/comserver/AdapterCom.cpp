/*
 * Implements the host-side adapter a COM add-in is given, plus the adapter's own control
 * interface. Host calls from the add-in (events, status line, profile, errors) go to the site that
 * SetSite stored, and message boxes and platform info go through that site's ISiteEx. IContext
 * calls go the other way, to the add-in's extender held in addIn_. Load enters a COM apartment on
 * the calling thread if none was entered yet, creates the add-in from its ProgID and initialises
 * it with this object. Unload sends Done and releases it, while final release drops it without
 * Done; both may leave the apartment, but only on the thread that entered it.
 */
#include "adapters/comserver/AdapterCom.h"

#include "adapters/common/AddInLateBinding.h"

namespace {

// The application object that AppDispatch would read, by its interface.
const IID IID_AddInApplication = {
    0xEFCD2D3C, 0x7EE8, 0x44BC, {0xB8, 0xA4, 0x9F, 0xA0, 0x26, 0x13, 0x41, 0x73}};

// Resets an out-parameter to its default value before any forwarding, so a failing call never
// leaves stale data behind; a null pointer gives E_POINTER.
template <class T>
HRESULT clearOut(T* out) {
    if (out == nullptr) return E_POINTER;
    *out = T();
    return S_OK;
}

}  // namespace

// Application is set once here; GetPlatformInfo later fills only the record's two texts.
AdapterCom::AdapterCom() { record_.Application = -1; }

AdapterCom::~AdapterCom() {
    // The record owns both texts; SysFreeString accepts null, so texts never fetched need no
    // check.
    SysFreeString(record_.AppVersion);
    SysFreeString(record_.UserAgentInformation);
}

void* AdapterCom::findInterface(REFIID iid) {
    return comFindInterface(
        iid, {comEntry<IAdapterCOM>(this), comEntry<IDispatch, IAdapterCOM>(this),
              comEntry<IAsyncEvent>(this), comEntry<IStatusLine>(this),
              comEntry<IPropertyProfile>(this), comEntry<IContext>(this),
              comEntry<IAdapterDefBase>(this), comEntry<IErrorLog>(this),
              comEntry<IExtWndsSupport>(this), comEntry<IMsgBox>(this),
              comEntry<IPlatformInfo>(this)});
}

void AdapterCom::finalRelease() {
    // The site unloads first; whatever is still held goes without Done.
    addIn_.releaseAll();
    site_.reset();
    leaveApartment();
}

void AdapterCom::leaveApartment() {
    // CoUninitialize must pair with the CoInitialize on the same thread, so a release from another
    // thread leaves the apartment as it is.
    if (enteredApartment_ && GetCurrentThreadId() == apartmentThread_) {
        enteredApartment_ = false;
        CoUninitialize();
    }
}

HRESULT AdapterCom::siteEx(ComRef<ISiteEx>& out) const {
    // With no site this is E_FAIL; otherwise a site lacking ISiteEx fails the query itself.
    if (!site_) return E_FAIL;
    return site_.query(out);
}

// ---- IDispatch ----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    // No type information is offered, which matches the count of zero above; the out-pointer is
    // still nulled.
    if (info != nullptr) *info = nullptr;
    return E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                    DISPID* ids) {
    return lateBoundIdsOfNames(names, count, ids);
}

HRESULT STDMETHODCALLTYPE AdapterCom::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                             DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                             UINT* argErr) {
    return lateBoundInvoke(*this, id, flags, params, result, argErr);
}

HRESULT AdapterCom::lateAddError(unsigned short code, BSTR source, BSTR description, LONG scode) {
    if (!site_) return E_FAIL;
    return site_->AddError(code, source, description, scode);
}

HRESULT AdapterCom::lateAppDispatch(WORD flags, VARIANT* result) {
    // AppDispatch can only be read: a call without the property-get flag is answered as an unknown
    // member.
    if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    ComRef<IGlobalInterfaceTable> table;
    // The application object comes from the process's global interface table by
    // globalInterfaceCookie_, which yields a pointer usable from the calling thread.
    HRESULT hr = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IGlobalInterfaceTable, table.putVoid());
    if (FAILED(hr)) return hr;
    ComRef<IDispatch> application;
    hr = table->GetInterfaceFromGlobal(globalInterfaceCookie_, IID_AddInApplication,
                                       application.putVoid());
    if (FAILED(hr)) return hr;
    // A successful lookup that leaves no pointer still counts as a missing interface.
    if (!application) return E_NOINTERFACE;
    LPOLESTR name = const_cast<LPOLESTR>(L"AppDispatch");
    DISPID id = DISPID_UNKNOWN;
    // The property is found by name on every call rather than by a fixed DISPID.
    hr = application->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return application->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                               result, nullptr, nullptr);
}

// ---- host interfaces ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::SetEventBufferDepth(LONG depth) {
    if (!site_) return E_FAIL;
    return site_->SetEventBufferDepth(depth);
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetEventBufferDepth(LONG* depth) {
    if (depth == nullptr) return E_POINTER;
    if (!site_) return E_FAIL;
    return site_->GetEventBufferDepth(depth);
}

HRESULT STDMETHODCALLTYPE AdapterCom::ExternalEvent(BSTR source, BSTR message, BSTR data) {
    if (!site_) return E_FAIL;
    // The texts are copied before being passed on, so the site gets strings this adapter owns and
    // frees after the call.
    Bstr sourceCopy(source), messageCopy(message), dataCopy(data);
    return site_->ExternalEvent(sourceCopy.get(), messageCopy.get(), dataCopy.get());
}

HRESULT STDMETHODCALLTYPE AdapterCom::CleanBuffer() {
    if (!site_) return E_FAIL;
    return site_->CleanEventBuffer();
}

HRESULT STDMETHODCALLTYPE AdapterCom::SetStatusLine(BSTR text) {
    if (!site_) return E_FAIL;
    return site_->SetStatusLine(text);
}

HRESULT STDMETHODCALLTYPE AdapterCom::ResetStatusLine() {
    if (!site_) return E_FAIL;
    return site_->ResetStatusLine();
}

HRESULT STDMETHODCALLTYPE AdapterCom::Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) {
    if (value == nullptr) return E_POINTER;
    // The caller's value is cleared first, so a failure never leaves an old value in it.
    VariantClear(value);
    if (!site_) return E_FAIL;
    Bstr nameCopy(name);
    LONG errorCode = 0;
    Bstr description;
    // Besides the HRESULT, the site reports an error code and a description as out-parameters,
    // which feed the error log below.
    HRESULT hr = site_->Read(nameCopy.get(), value, &errorCode, description.put());
    if (FAILED(hr) && log != nullptr) {
        EXCEPINFO info = {};
        Bstr source(L"1C");
        info.bstrSource = source.get();
        info.bstrDescription = description.get();
        info.scode = errorCode;
        log->AddError(name, &info);
        // The log copies what it keeps; both texts stay ours and are freed
        // by their owners here.
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Write(LPCOLESTR name, VARIANT* value) {
    if (!site_) return E_FAIL;
    // The name arrives as a plain wide string and the site takes a BSTR, so a BSTR copy is made
    // and freed after the call.
    Bstr nameCopy(name);
    return site_->Write(nameCopy.get(), value);
}

HRESULT STDMETHODCALLTYPE AdapterCom::RegisterProfileAs(BSTR name) {
    if (!site_) return E_FAIL;
    Bstr nameCopy(name);
    return site_->RegisterProfileAs(nameCopy.get());
}

HRESULT STDMETHODCALLTYPE AdapterCom::AddError(LPCOLESTR, EXCEPINFO* info) {
    if (!site_) return E_FAIL;
    if (info == nullptr) return E_POINTER;
    // The name is dropped; the EXCEPINFO's code, texts and scode go to the site as they are.
    return site_->AddError(info->wCode, info->bstrSource, info->bstrDescription, info->scode);
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetAppMainFrame(HWND*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterCom::GetAppMDIFrame(HWND*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterCom::CreateAddInWindow(BSTR, BSTR, LONG, LONG, RECT*, LONG,
                                                        HWND*, IDispatch**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Confirm(BSTR question, VARIANT* answer) {
    ComRef<ISiteEx> page;
    HRESULT hr = siteEx(page);
    if (FAILED(hr)) return hr;
    Variant pageAnswer;
    // The answer lands in a local VARIANT first, so the caller's value is cleared and replaced
    // only when queryBox succeeds.
    hr = page->queryBox(question, pageAnswer.get());
    if (SUCCEEDED(hr) && answer != nullptr) {
        VariantClear(answer);
        pageAnswer.moveTo(answer);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Alert(BSTR text) {
    ComRef<ISiteEx> page;
    HRESULT hr = siteEx(page);
    if (FAILED(hr)) return hr;
    return page->messageBox(text);
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetPlatformInfo(AddInAppInfo** info) {
    if (info == nullptr) return E_POINTER;
    ComRef<ISiteEx> page;
    HRESULT hr = siteEx(page);
    if (FAILED(hr)) return hr;
    // Each call fetches both texts anew; the previous ones are freed.
    SysFreeString(record_.AppVersion);
    record_.AppVersion = nullptr;
    page->getVersion(&record_.AppVersion);
    Variant userAgent;
    hr = page->getUserAgent(userAgent.get());
    SysFreeString(record_.UserAgentInformation);
    record_.UserAgentInformation = nullptr;
    // The user agent may come in any type; it is converted in place to a BSTR and copied, so
    // record_ owns its text apart from the local VARIANT.
    if (userAgent.type() != VT_EMPTY &&
        SUCCEEDED(VariantChangeType(userAgent.get(), userAgent.get(), 0, VT_BSTR))) {
        record_.UserAgentInformation = Bstr::copyOf(V_BSTR(userAgent.get())).detach();
    }
    // Both texts are refreshed even when getUserAgent failed, but info is set only on success.
    if (FAILED(hr)) return hr;
    *info = &record_;
    return S_OK;
}

// ---- IContext -----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::GetPropVal(LPCOLESTR name, VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    VariantClear(value);
    if (!addIn_.extender) return E_FAIL;
    Bstr nameCopy(name);
    LONG number = -1;
    HRESULT hr = addIn_.extender->FindProp(nameCopy.get(), &number);
    // A failed lookup and a number of -1 both count as an unknown name, kept apart from the E_FAIL
    // given for an unreadable property.
    if (FAILED(hr) || number == -1) return DISP_E_MEMBERNOTFOUND;
    BOOL readable = FALSE;
    hr = addIn_.extender->IsPropReadable(number, &readable);
    if (FAILED(hr)) return hr;
    if (!readable) return E_FAIL;
    hr = addIn_.extender->GetPropVal(number, value);
    // A failed read may leave part of a value behind, which is cleared before returning.
    if (FAILED(hr)) VariantClear(value);
    return hr;
}

HRESULT STDMETHODCALLTYPE AdapterCom::SetPropVal(LPCOLESTR name, VARIANT* value) {
    if (!addIn_.extender) return E_FAIL;
    Bstr nameCopy(name);
    LONG number = -1;
    HRESULT hr = addIn_.extender->FindProp(nameCopy.get(), &number);
    if (FAILED(hr) || number == -1) return DISP_E_MEMBERNOTFOUND;
    BOOL writable = FALSE;
    hr = addIn_.extender->IsPropWritable(number, &writable);
    if (FAILED(hr)) return hr;
    // An unwritable property gives E_FAIL, distinct from DISP_E_MEMBERNOTFOUND for an unknown
    // name.
    if (!writable) return E_FAIL;
    return addIn_.extender->SetPropVal(number, value);
}

HRESULT STDMETHODCALLTYPE AdapterCom::CallMethod(LPCOLESTR name, VARIANT* params,
                                                 VARIANT* retVal) {
    return callAddInMethod(addIn_.extender.get(), name, params, retVal);
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetNProps(LONG* count) {
    // Each forwarding method below clears its out-parameter before checking the extender, so the
    // E_FAIL for a missing add-in still leaves it zeroed.
    if (HRESULT hr = clearOut(count); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->GetNProps(count) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetPropName(LONG number, LONG alias, BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->GetPropName(number, alias, name) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::IsPropReadable(LONG number, BOOL* readable) {
    if (HRESULT hr = clearOut(readable); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->IsPropReadable(number, readable) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::IsPropWritable(LONG number, BOOL* writable) {
    if (HRESULT hr = clearOut(writable); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->IsPropWritable(number, writable) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::FindProp(LPCOLESTR name, LONG* number) {
    if (number == nullptr) return E_POINTER;
    *number = -1;
    if (!addIn_.extender) return E_FAIL;
    Bstr nameCopy(name);
    return addIn_.extender->FindProp(nameCopy.get(), number);
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetNMethods(LONG* count) {
    if (HRESULT hr = clearOut(count); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->GetNMethods(count) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetMethodName(LONG number, LONG alias, BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->GetMethodName(number, alias, name) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetNParams(LONG method, LONG* count) {
    if (HRESULT hr = clearOut(count); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->GetNParams(method, count) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Reserved1() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterCom::Reserved2() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterCom::HasParamDefValue(LONG method, LONG param, BOOL* hasDefault) {
    if (HRESULT hr = clearOut(hasDefault); FAILED(hr)) return hr;
    if (!addIn_.extender) return E_FAIL;
    // The default value itself is fetched and thrown away; success alone answers the question, and
    // the Variant frees what came back.
    Variant value;
    *hasDefault = SUCCEEDED(addIn_.extender->GetParamDefValue(method, param, value.get())) ? 1 : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::HasRetVal(LONG method, BOOL* hasRetVal) {
    if (HRESULT hr = clearOut(hasRetVal); FAILED(hr)) return hr;
    return addIn_.extender ? addIn_.extender->HasRetVal(method, hasRetVal) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::FindMethod(LPCOLESTR name, LONG* number) {
    if (number == nullptr) return E_POINTER;
    *number = -1;
    if (!addIn_.extender) return E_FAIL;
    Bstr nameCopy(name);
    return addIn_.extender->FindMethod(nameCopy.get(), number);
}

// ---- IAdapterDefBase ----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::SetSite(IUnknown* site) {
    // A null site is refused; any other must answer IInnerListener, and put releases the previous
    // site before the query fills it.
    if (site == nullptr) return E_FAIL;
    return site->QueryInterface(IID_IInnerListener, site_.putVoid());
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetInfo(LONG* version) {
    if (version == nullptr) return E_POINTER;
    HRESULT hr = S_OK;
    *version = addIn_.version(&hr);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetName(BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    if (!addIn_.extender) return E_FAIL;
    return addIn_.extender->RegisterExtensionAs(name);
}

HRESULT STDMETHODCALLTYPE AdapterCom::IsLoaded(BOOL* loaded) {
    if (loaded == nullptr) return E_POINTER;
    *loaded = addIn_.loaded() ? 1 : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Load(LPCOLESTR progId, LPCOLESTR) {
    // A null ProgID reuses the one kept from the previous Load.
    if (progId != nullptr) progId_ = progId;
    // A second load replaces the first add-in; it is unloaded properly.
    if (addIn_.unknown) unloadAddIn();
    // The apartment is entered at most once per object; a failed CoInitialize leaves
    // enteredApartment_ false, so leaveApartment will not undo an initialisation it did not make.
    if (!enteredApartment_) {
        HRESULT entered = CoInitialize(nullptr);
        if (SUCCEEDED(entered)) {
            enteredApartment_ = true;
            apartmentThread_ = GetCurrentThreadId();
        }
    }
    HRESULT hr = addIn_.create(progId_.c_str());
    // Whether init runs depends on an object existing, not on hr, and the hr from create is what
    // Load returns.
    if (addIn_.unknown) {
        addIn_.init(static_cast<IAdapterCOM*>(this));
    }
    return hr;
}

HRESULT AdapterCom::unloadAddIn() {
    // The extender goes first, Done is sent while the object is still held, then every reference
    // is released so CoFreeUnusedLibraries may unload the add-in's library.
    addIn_.releaseExtender();
    addIn_.done();
    addIn_.releaseAll();
    CoFreeUnusedLibraries();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Unload() {
    unloadAddIn();
    // Unload also leaves the apartment Load entered, when it is called on that same thread.
    leaveApartment();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::SetLocale(LPCOLESTR locale) {
    HRESULT hr = addIn_.setLocale(locale);
    // Callers get E_FAIL in place of E_NOINTERFACE; every other result passes through unchanged.
    return hr == E_NOINTERFACE ? E_FAIL : hr;
}
