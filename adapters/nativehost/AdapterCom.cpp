/*
 * Hosts a COM add-in for the site and serves as the host object that the add-in's Init receives.
 * Calls from the site (Load, the member tables, GetPropVal/SetPropVal/CallMethod) reach the
 * add-in's ILanguageExtender through extender(), with values converted between JSON and VARIANT.
 * Calls from the add-in, through the host interfaces or the late-bound Invoke, are passed on to
 * site_ and answer E_FAIL (E_NOTIMPL for the message boxes) while no site is set. On the site
 * side, failing HRESULTs become lib_exception through check; on the COM side, exceptions are
 * caught and turned back into HRESULTs.
 */
#include "adapters/nativehost/AdapterCom.h"

#include <cwchar>

#include "adapters/common/AddInLateBinding.h"
#include "adapters/common/ComOwners.h"
#include "adapters/nativehost/AddInSite.h"
#include "adapters/nativehost/JsonComValues.h"
#include "adapters/nativehost/LibException.h"

namespace {

// Only failure codes throw; success codes such as S_FALSE pass, so the site side sees errors only
// as lib_exception.
void check(HRESULT hr) {
    if (FAILED(hr)) throw lib_exception();
}

// Copies by SysStringLen, so embedded nulls survive; a null BSTR yields an empty text.
WideString textOf(BSTR text) { return text != nullptr ? WideString(text, SysStringLen(text)) : WideString(); }

// Maps the site's bool answers to HRESULTs: true to S_OK, false to E_FAIL.
HRESULT answer(bool ok) { return ok ? S_OK : E_FAIL; }

}  // namespace

AdapterCom::AdapterCom() { record_.Application = -1; }

// Frees the last texts that GetPlatformInfo made; they start null, and SysFreeString accepts null,
// so an adapter that was never asked is fine.
AdapterCom::~AdapterCom() {
    SysFreeString(record_.AppVersion);
    SysFreeString(record_.UserAgentInformation);
}

void* AdapterCom::findInterface(REFIID iid) {
    // IDispatch is answered with the IAdapterCOM base, the dual interface carrying the late-bound
    // table; each other host interface maps to its own base.
    return comFindInterface(
        iid, {comEntry<IAdapterCOM>(this), comEntry<IDispatch, IAdapterCOM>(this),
              comEntry<IAsyncEvent>(this), comEntry<IStatusLine>(this),
              comEntry<IPropertyProfile>(this), comEntry<IContext>(this),
              comEntry<IErrorLog>(this), comEntry<IExtWndsSupport>(this), comEntry<IMsgBox>(this),
              comEntry<IPlatformInfo>(this)});
}

void AdapterCom::finalRelease() {
    // The site unloads first; whatever is still held goes without Done.
    addIn_.releaseAll();
}

ILanguageExtender& AdapterCom::extender() {
    // Every site-side member call goes through here, so any such call made before Load or after
    // Unload throws instead of touching a null extender.
    if (!addIn_.extender) throw lib_exception();
    return *addIn_.extender.get();
}

// ---- IDispatch ----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    // The out pointer is nulled so that a caller releasing it after the failure does not release
    // garbage.
    if (info != nullptr) *info = nullptr;
    return E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                    DISPID* ids) {
    // Names are resolved against the late-bound table, not against a type library.
    return lateBoundIdsOfNames(names, count, ids);
}

HRESULT STDMETHODCALLTYPE AdapterCom::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                             DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                             UINT* argErr) {
    // No exception may cross the COM boundary: bad_alloc becomes E_OUTOFMEMORY and anything else
    // E_FAIL; the EXCEPINFO is never filled.
    try {
        return lateBoundInvoke(*this, id, flags, params, result, argErr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT AdapterCom::lateAddError(unsigned short code, BSTR source, BSTR description, LONG scode) {
    if (site_ == nullptr) return E_FAIL;
    return answer(site_->AddError(code, source, description, scode));
}

// The application-dispatch row is not served and answers the same way as an unknown member.
HRESULT AdapterCom::lateAppDispatch(WORD, VARIANT*) { return DISP_E_MEMBERNOTFOUND; }

// ---- host interfaces ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::SetEventBufferDepth(LONG depth) {
    if (site_ == nullptr) return E_FAIL;
    return answer(site_->SetEventBufferDepth(depth));
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetEventBufferDepth(LONG* depth) {
    // The out pointer is checked before the site, so a null pointer reports E_POINTER even while
    // no site is set.
    if (depth == nullptr) return E_POINTER;
    if (site_ == nullptr) return E_FAIL;
    *depth = site_->GetEventBufferDepth();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::ExternalEvent(BSTR source, BSTR message, BSTR data) {
    if (site_ == nullptr) return E_FAIL;
    site_->ExternalEvent(source, message, data);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::CleanBuffer() {
    if (site_ == nullptr) return E_FAIL;
    site_->CleanEventBuffer();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::SetStatusLine(BSTR text) {
    if (site_ == nullptr) return E_FAIL;
    site_->SetStatusLine(text);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::ResetStatusLine() {
    if (site_ == nullptr) return E_FAIL;
    site_->ResetStatusLine();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) {
    if (value == nullptr) return E_POINTER;
    // Cleared before anything else, so a failure after this point leaves a VARIANT that no longer
    // holds the caller's earlier content.
    VariantClear(value);
    if (site_ == nullptr) return E_FAIL;
    try {
        Json::Value read;
        const bool ok = site_->Read(name, read);
        // Converted even when the site reports failure, so the caller still receives whatever the
        // site left in read.
        jsonToVariant(read, *value);
        if (ok) return S_OK;
        // Only when a log is given is the failure reported, under the property's name; the Bstr
        // guards keep the EXCEPINFO strings alive until AddError returns and free them afterwards.
        if (log != nullptr) {
            wchar_t text[200];
            swprintf(text, 200, L"Fail to read property '%ls'", name != nullptr ? name : L"");
            EXCEPINFO info = {};
            Bstr source(L"1C"), description(text);
            info.bstrSource = source.get();
            info.bstrDescription = description.get();
            log->AddError(name, &info);
        }
        return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE AdapterCom::Write(LPCOLESTR name, VARIANT* value) {
    if (site_ == nullptr) return E_FAIL;
    try {
        Json::Value written;
        // A null value is written as a default (null) JSON value.
        if (value != nullptr) variantToJson(*value, written);
        return answer(site_->Write(name, written));
    } catch (...) {
        // Every exception, bad_alloc included, is reported as E_FAIL here.
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE AdapterCom::RegisterProfileAs(BSTR name) {
    if (site_ == nullptr) return E_FAIL;
    return answer(site_->RegisterProfileAs(name));
}

HRESULT STDMETHODCALLTYPE AdapterCom::AddError(LPCOLESTR, EXCEPINFO* info) {
    if (site_ == nullptr) return E_FAIL;
    if (info == nullptr) return E_POINTER;
    // Passes the EXCEPINFO's code, source, description and scode on to the site; the property name
    // is ignored.
    return answer(site_->AddError(info->wCode, info->bstrSource, info->bstrDescription, info->scode));
}

// Window support is not provided: both frame queries and CreateAddInWindow answer E_NOTIMPL.
HRESULT STDMETHODCALLTYPE AdapterCom::GetAppMainFrame(HWND*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterCom::GetAppMDIFrame(HWND*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterCom::CreateAddInWindow(BSTR, BSTR, LONG, LONG, RECT*, LONG,
                                                        HWND*, IDispatch**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AdapterCom::Confirm(BSTR question, VARIANT* answerOut) {
    // Without a site, the message boxes answer E_NOTIMPL, unlike the other host calls, which
    // answer E_FAIL.
    if (site_ == nullptr) return E_NOTIMPL;
    try {
        Json::Value yes;
        if (!site_->Confirm(question, yes)) return E_FAIL;
        // A null answerOut still succeeds; the answer is converted only after the site confirmed.
        if (answerOut != nullptr) jsonToVariant(yes, *answerOut);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE AdapterCom::Alert(BSTR text) {
    if (site_ == nullptr) return E_NOTIMPL;
    return answer(site_->Alert(text));
}

HRESULT STDMETHODCALLTYPE AdapterCom::GetPlatformInfo(AddInAppInfo** info) {
    if (info == nullptr) return E_POINTER;
    if (site_ == nullptr) return E_FAIL;
    // Each call makes the texts anew; the previous ones are freed.
    const WideString version = site_->appVersionText();
    const WideString userAgent = site_->userAgentText();
    // The previous pair is freed first, so only the texts from the latest call stay allocated.
    SysFreeString(record_.AppVersion);
    SysFreeString(record_.UserAgentInformation);
    // Allocated by length, so embedded nulls survive.
    record_.AppVersion = SysAllocStringLen(version.data(), static_cast<UINT>(version.size()));
    record_.UserAgentInformation =
        SysAllocStringLen(userAgent.data(), static_cast<UINT>(userAgent.size()));
    *info = &record_;
    return S_OK;
}

// ---- IContext -----------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterCom::GetPropVal(LPCOLESTR name, VARIANT* value) {
    if (site_ == nullptr) return E_FAIL;
    if (value == nullptr) return E_POINTER;
    try {
        Json::Value read;
        // Unlike Read, the caller's VARIANT is left untouched when the site fails, and is cleared
        // only once a value is in hand.
        if (!site_->Read(name, read)) return E_FAIL;
        VariantClear(value);
        jsonToVariant(read, *value);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// A value of the page, written as IPropertyProfile's Write writes it.
HRESULT STDMETHODCALLTYPE AdapterCom::SetPropVal(LPCOLESTR name, VARIANT* value) { return Write(name, value); }

HRESULT STDMETHODCALLTYPE AdapterCom::CallMethod(LPCOLESTR name, VARIANT* params,
                                                 VARIANT* retVal) {
    // Passes the raw extender pointer on, which is null before Load.
    return callAddInMethod(addIn_.extender.get(), name, params, retVal);
}

// ---- IAdapterContext ------------------------------------------------------------------

void AdapterCom::Load(const WideString& name, const WideString&) {
    // A second load replaces the first add-in; it is unloaded properly.
    if (addIn_.unknown) Unload();
    // Creates the add-in by name only; libraryPath is not used.
    addIn_.create(name.c_str());
    // A null IUnknown after create means the add-in could not be made.
    if (!addIn_.unknown) throw invalid_args();
    // Init receives the IAdapterCOM view of this object, the host the add-in calls back through.
    check(addIn_.init(static_cast<IAdapterCOM*>(this)));
}

void AdapterCom::SetLocale(const WideString& locale) {
    const HRESULT hr = addIn_.setLocale(locale.c_str());
    // E_NOINTERFACE is tolerated: an add-in without the locale interface is not an error.
    if (hr != E_NOINTERFACE) check(hr);
}

long AdapterCom::GetInfo() { return addIn_.version(nullptr); }

void AdapterCom::GetName(WideString& name) {
    // Without an extender, name keeps its current value.
    if (!addIn_.extender) return;
    Bstr text;
    check(addIn_.extender->RegisterExtensionAs(text.put()));
    name = textOf(text.get());
}

void AdapterCom::Unload() {
    // The extender reference is dropped before Done runs.
    addIn_.releaseExtender();
    // A failing Done leaves the add-in held and is reported.
    check(addIn_.done());
    addIn_.releaseAll();
    // Lets COM unload add-in libraries that no longer have objects.
    CoFreeUnusedLibraries();
}

void AdapterCom::unloadForSite() {
    // Called as the site goes: nothing may escape from here.
    try {
        Unload();
    } catch (...) {
        // Even when Unload throws, every reference is dropped, so nothing is held after the site
        // is gone.
        addIn_.releaseAll();
    }
}

long AdapterCom::GetNProps() {
    LONG count = 0;
    check(extender().GetNProps(&count));
    return count;
}

void AdapterCom::GetPropName(long num, long alias, WideString& name) {
    Bstr text;
    check(extender().GetPropName(num, alias, text.put()));
    name = textOf(text.get());
}

bool AdapterCom::IsPropReadable(long num) {
    BOOL flag = FALSE;
    check(extender().IsPropReadable(num, &flag));
    return flag != FALSE;
}

bool AdapterCom::IsPropWritable(long num) {
    BOOL flag = FALSE;
    check(extender().IsPropWritable(num, &flag));
    return flag != FALSE;
}

long AdapterCom::FindProp(const WCHAR_T* name) {
    Bstr text(name);
    LONG number = -1;
    // The number comes back as the add-in gives it; if the add-in writes nothing, it stays -1.
    check(extender().FindProp(text.get(), &number));
    return number;
}

long AdapterCom::GetNMethods() {
    LONG count = 0;
    check(extender().GetNMethods(&count));
    return count;
}

void AdapterCom::GetMethodName(long num, long alias, WideString& name) {
    Bstr text;
    check(extender().GetMethodName(num, alias, text.put()));
    name = textOf(text.get());
}

long AdapterCom::GetNParams(long method) {
    LONG count = 0;
    check(extender().GetNParams(method, &count));
    return count;
}

// An add-in answers a failure for a parameter that has no default; that is
// "no default", not an error (the site asks for every parameter).
bool AdapterCom::GetParamDefValue(long method, long param, Json::Value& value) {
    Variant found;
    // A failing answer yields false with value untouched; the Variant guard releases whatever was
    // returned.
    if (FAILED(extender().GetParamDefValue(method, param, found.get()))) return false;
    variantToJson(*found.get(), value);
    return true;
}

bool AdapterCom::HasRetVal(long method) {
    BOOL flag = FALSE;
    check(extender().HasRetVal(method, &flag));
    return flag != FALSE;
}

long AdapterCom::FindMethod(const WCHAR_T* name) {
    Bstr text(name);
    LONG number = -1;
    check(extender().FindMethod(text.get(), &number));
    return number;
}

void AdapterCom::GetPropVal(const WideString& name, Json::Value& value) {
    ILanguageExtender& add = extender();
    Bstr text(name.c_str());
    LONG number = -1;
    // A failing lookup throws through check before readability is asked.
    check(add.FindProp(text.get(), &number));
    BOOL readable = FALSE;
    check(add.IsPropReadable(number, &readable));
    if (!readable) throw lib_exception("Property is not readable");
    Variant read;
    check(add.GetPropVal(number, read.get()));
    variantToJson(*read.get(), value);
}

void AdapterCom::SetPropVal(const WideString& name, const Json::Value& value) {
    ILanguageExtender& add = extender();
    Bstr text(name.c_str());
    LONG number = -1;
    check(add.FindProp(text.get(), &number));
    BOOL writable = FALSE;
    check(add.IsPropWritable(number, &writable));
    if (!writable) throw lib_exception("Property is not writable");
    Variant written;
    jsonToVariant(value, *written.get());
    check(add.SetPropVal(number, written.get()));
}

// Example: a method with 3 parameters called with [1,"a"] gives passed 2; slots 0–1 take the
// page's values and slot 2 the add-in's default; afterwards the arguments are read back and
// trimmed to 2. With a scalar 5 and 2 parameters, 5 becomes argument 0 and argument 1 takes its
// default.
void AdapterCom::CallMethod(const WideString& name, Json::Value& params, Json::Value& retVal) {
    ILanguageExtender& add = extender();
    Bstr text(name.c_str());
    LONG method = -1;
    check(add.FindMethod(text.get(), &method));
    if (method == -1) throw lib_exception("Method not found");
    LONG count = 0;
    check(add.GetNParams(method, &count));
    // A negative count is treated as no parameters.
    if (count < 0) count = 0;

    // What the page passed: an array, or one value standing for argument 0.
    std::size_t passed = 0;
    Json::Value given(Json::arrayValue);
    if (params.isArray()) {
        given = params;
        passed = params.size();
    } else if (!params.empty() && count > 0) {
        given.append(params);
        passed = 1;
    }

    SafeArray arguments;
    if (count > 0) {
        arguments = SafeArray::ofVariants(static_cast<ULONG>(count));
        // An empty result means the array could not be allocated.
        if (!arguments) throw std::bad_alloc();
        jsonArrayToSafeArray(given, arguments.get());
        for (LONG i = static_cast<LONG>(passed); i < count; ++i) {
            Variant fallback;
            // Here a failing default request aborts the whole call, unlike GetParamDefValue above,
            // where failure only means "no default".
            check(add.GetParamDefValue(method, i, fallback.get()));
            if (FAILED(SafeArrayPutElement(arguments.get(), &i, fallback.get()))) throw std::bad_alloc();
        }
    }
    BOOL hasRetVal = FALSE;
    check(add.HasRetVal(method, &hasRetVal));
    Variant result;
    if (hasRetVal) {
        check(add.CallAsFunc(method, result.get(), arguments.address()));
        Json::Value converted;
        // retVal is replaced only when the result converts; otherwise it keeps its earlier value.
        if (variantToJson(*result.get(), converted)) retVal = converted;
    } else {
        check(add.CallAsProc(method, arguments.address()));
    }
    if (count > 0) {
        Json::Value back;
        safeArrayToJsonArray(arguments.get(), back);
        // Only as many values as the page passed go back, so slots filled with defaults are not
        // reported.
        back.resize(static_cast<Json::ArrayIndex>(passed));
        params = back;
    }
}
