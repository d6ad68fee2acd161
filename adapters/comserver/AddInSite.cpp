/*
 * Puts one component behind a scriptable site. initialize creates an adapter from a fixed ProgID,
 * loads the class into it, and copies the component's method and property tables into
 * description_. The page's property reads and writes and its method calls then go to the adapter's
 * IContext. Each call runs inside a ComponentCall scope, so that an end requested meanwhile waits
 * until the outermost call returns. The IInnerListener is answered by the separate callbacks
 * object, and dispatch hides initialize from script.
 */
#include "adapters/comserver/AddInSite.h"

#include <dispex.h>

#include <cwchar>

#include "adapters/comserver/PageListener.h"
#include "adapters/comserver/SiteCallbacks.h"
#include "adapters/comserver/TypeInfoDispatch.h"

namespace {

// The DISPID of initialize in IAddInSite's type information; GetIDsOfNames and Invoke both check
// it.
constexpr DISPID InitializeId = 1;

template <class T>
HRESULT clearOut(T* out) {
    // Sets the out value to T(), for example a null pointer, before it is filled, so a caller
    // never sees leftover data.
    if (out == nullptr) return E_POINTER;
    *out = T();
    return S_OK;
}

}  // namespace

AddInSite::AddInSite() : callbacks_(new SiteCallbacks(this)) {}

// Releases the site's counted reference to the callbacks object; the adapter may still hold its
// own.
AddInSite::~AddInSite() { callbacks_->Release(); }

void* AddInSite::findInterface(REFIID iid) {
    // Answered by the callbacks object, not the site itself, so a query for IInnerListener returns
    // a different COM identity from the site's.
    if (IsEqualIID(iid, IID_IInnerListener)) return static_cast<IInnerListener*>(callbacks_);
    return comFindInterface(iid, {comEntry<IAddInSite>(this), comEntry<IDispatch, IAddInSite>(this),
                                  comEntry<ISiteEx>(this)});
}

HRESULT AddInSite::finalConstruct() {
    // Records the creating thread; onOwnerThread compares against it to choose between direct
    // delivery and the event queue.
    ownerThreadId_ = GetCurrentThreadId();
    return S_OK;
}

void AddInSite::finalRelease() {
    // The callbacks object is told first, before done and the adapter release, which can still set
    // off callbacks.
    callbacks_->siteGone();
    done();
    dropAdapter();
    listener_.reset();
}

void AddInSite::dropAdapter() {
    // The context is released before the adapter definition it was queried from.
    context_.reset();
    adapterDef_.reset();
}

// ---- IDispatch -------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AddInSite::GetTypeInfoCount(UINT* count) { return typeInfoCount(count); }

HRESULT STDMETHODCALLTYPE AddInSite::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    return typeInfoAt(IID_IAddInSite, index, info);
}

// Any page can create the service and so obtain sites; `initialize` would
// let it load a library or create a class of its choosing. It is not a name
// script can resolve or call.
HRESULT STDMETHODCALLTYPE AddInSite::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                   DISPID* ids) {
    HRESULT hr = typeInfoIdsOfNames(IID_IAddInSite, names, count, ids);
    // Only ids[0] names a member; the other entries are parameter names. So only that one is
    // checked, and every entry is then marked unknown.
    if (SUCCEEDED(hr) && count > 0 && ids[0] == InitializeId) {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE AddInSite::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                            DISPPARAMS* params, VARIANT* result,
                                            EXCEPINFO* exception, UINT* argErr) {
    // Refused here as well, so a DISPID obtained some other way, for example from the type
    // information, still cannot call initialize.
    if (id == InitializeId) return DISP_E_MEMBERNOTFOUND;
    return typeInfoInvoke(IID_IAddInSite, static_cast<IAddInSite*>(this), id, flags, params, result,
                          exception, argErr);
}

// ---- IAddInSite --------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AddInSite::initialize(BSTR clsid, LONG getInfo, short type,
                                                BSTR filename) {
    // One initialisation per site: never two adapters or mixed tables.
    if (initializeCalled_) return E_UNEXPECTED;
    // Set before any step can fail, so even a failed attempt uses up the site's single
    // initialization.
    initializeCalled_ = true;
    ComponentCall inFlight(*this, ComponentCall::Into);
    componentKind_ = type;
    const wchar_t* progId = nullptr;
    switch (type) {
    case 1:
        progId = L"Trebanix.AdapterCOM";
        break;
    case 2:
        progId = L"Trebanix.AdapterNative";
        break;
    default:
        return E_NOTIMPL;
    }
    CLSID adapterClass;
    if (FAILED(CLSIDFromProgID(progId, &adapterClass))) return E_NOTIMPL;
    HRESULT hr = CoCreateInstance(adapterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IAdapterDefBase,
                                  adapterDef_.putVoid());
    if (FAILED(hr)) return hr;
    hr = adapterDef_.query(context_);
    if (FAILED(hr)) return hr;
    hr = adapterDef_->SetSite(static_cast<IInnerListener*>(callbacks_));
    if (FAILED(hr)) return hr;
    // A type-1 adapter gets no file name; a type-2 adapter loads the class from filename.
    hr = adapterDef_->Load(clsid, type == 1 ? nullptr : filename);
    if (FAILED(hr)) return hr;

    BOOL loaded = FALSE;
    hr = adapterDef_->IsLoaded(&loaded);
    if (FAILED(hr) || !loaded) {
        adapterDef_->Unload();
        dropAdapter();
        return hr;
    }
    if (!locale_.empty()) {
        Bstr locale(locale_.c_str());
        adapterDef_->SetLocale(locale.get());
    }
    componentVersion_ = -1;
    // The version is fetched only on request; without the request, or when GetInfo leaves it
    // alone, getVersion reports -1.
    if (getInfo != 0) {
        LONG version = -1;
        adapterDef_->GetInfo(&version);
        componentVersion_ = version;
    }
    // initialize returns GetName's result, while the tables are filled whether or not the name was
    // obtained.
    HRESULT nameHr = adapterDef_->GetName(extensionName_.put());
    fillDescription();
    return nameHr;
}

void AddInSite::fillDescription() {
    ComponentDescription& d = description_;
    d = ComponentDescription();
    LONG count = 0;
    // A failed count stays 0, so that kind of member is simply absent.
    if (SUCCEEDED(context_->GetNMethods(&count))) d.nMethods = count;
    count = 0;
    if (SUCCEEDED(context_->GetNProps(&count))) d.nProps = count;
    // The uint32 casts turn a negative count into a huge one: -1 becomes 4294967295, which is over
    // the limit, so the tables stay empty and autoFill stays false.
    if (static_cast<std::uint32_t>(d.nMethods) + static_cast<std::uint32_t>(d.nProps) >
        MemberTableLimit) {
        return;
    }
    // A name that is empty or cannot be had drops the member; both aliases
    // are asked in any case.
    auto names = [](auto ask, LONG number, WideString (&out)[2]) {
        bool kept = true;
        for (LONG alias = 0; alias < 2; ++alias) {
            Bstr name;
            HRESULT hr = ask(number, alias, name.put());
            if (FAILED(hr) || name.length() == 0) {
                kept = false;
            } else {
                out[alias].assign(name.get(), name.length());
            }
        }
        return kept;
    };
    for (LONG m = 0; m < d.nMethods; ++m) {
        MethodRecord record;
        if (!names([this](LONG n, LONG a, BSTR* o) { return context_->GetMethodName(n, a, o); }, m,
                   record.names)) {
            continue;
        }
        BOOL flag = FALSE;
        if (FAILED(context_->HasRetVal(m, &flag))) continue;
        // Only exactly 1 counts as true; any other nonzero BOOL is taken as false.
        record.hasRetVal = flag == 1;
        LONG params = 0;
        if (FAILED(context_->GetNParams(m, &params))) continue;
        record.nParams = params;
        for (LONG p = 0; p < params; ++p) {
            BOOL hasDefault = FALSE;
            // A parameter whose default-value query fails is left out of params, but nParams still
            // counts it.
            if (SUCCEEDED(context_->HasParamDefValue(m, p, &hasDefault))) {
                record.params.push_back({p, hasDefault == 1});
            }
        }
        d.methods.push_back(std::move(record));
        // Skipped members are not counted, so nMethodsActual can be lower than nMethods;
        // properties work the same way below.
        ++d.nMethodsActual;
    }
    for (LONG n = 0; n < d.nProps; ++n) {
        PropertyRecord record;
        if (!names([this](LONG i, LONG a, BSTR* o) { return context_->GetPropName(i, a, o); }, n,
                   record.names)) {
            continue;
        }
        BOOL flag = FALSE;
        if (FAILED(context_->IsPropReadable(n, &flag))) continue;
        record.readable = flag == 1;
        if (FAILED(context_->IsPropWritable(n, &flag))) continue;
        record.writable = flag == 1;
        d.properties.push_back(std::move(record));
        ++d.nPropsActual;
    }
    d.autoFill = true;
}

HRESULT STDMETHODCALLTYPE AddInSite::getName(BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    *name = Bstr::copyOf(extensionName_.get()).detach();
    return S_OK;
}

// Always succeeds with a null object.
HRESULT STDMETHODCALLTYPE AddInSite::getObject(IUnknown** out) { return clearOut(out); }

// An end that waits for a call in flight already refuses every further
// call, as the unloaded component would.
HRESULT STDMETHODCALLTYPE AddInSite::getPropertyValue(BSTR name, VARIANT* value) {
    if (!context_ || endPending_) return E_FAIL;
    ComponentCall inFlight(*this, ComponentCall::Into);
    return context_->GetPropVal(name, value);
}

HRESULT STDMETHODCALLTYPE AddInSite::setPropertyValue(BSTR name, VARIANT* value) {
    if (!context_ || endPending_) return E_FAIL;
    ComponentCall inFlight(*this, ComponentCall::Into);
    return context_->SetPropVal(name, value);
}

namespace {

// The DISPID of a script array's element `index`.
HRESULT elementId(IDispatchEx* array, LONG index, DWORD flags, DISPID& id) {
    wchar_t text[16];
    // Script arrays name their elements by decimal index: 3 becomes "3". Sixteen characters hold
    // even "-2147483648" with its terminator.
    swprintf(text, 16, L"%ld", static_cast<long>(index));
    Bstr name(text);
    return array->GetDispID(name.get(), flags, &id);
}

}  // namespace

HRESULT STDMETHODCALLTYPE AddInSite::call(BSTR name, VARIANT* params, VARIANT* result) {
    if (!context_ || endPending_) return E_FAIL;
    ComponentCall inFlight(*this, ComponentCall::Into);
    LONG length = 0;
    ComRef<IDispatchEx> array;
    // Only a non-null dispatch object can be a script array; any other value leaves length 0, and
    // the component gets the argument as constructed.
    const bool scriptObject =
        params != nullptr && V_VT(params) == VT_DISPATCH && V_DISPATCH(params) != nullptr;
    if (scriptObject) {
        if (IDispatch* object = getScriptArrayLength(params, length)) {
            object->QueryInterface(__uuidof(IDispatchEx), array.putVoid());
        }
    }
    Variant argument;
    if (length > 0) {
        SafeArray values = SafeArray::ofVariants(static_cast<ULONG>(length));
        if (!values) return E_OUTOFMEMORY;
        // Every element keeps its position: one that cannot be read (a hole
        // in the array) goes to the component as an empty value.
        for (LONG i = 0; i < length && array; ++i) {
            DISPID id = DISPID_UNKNOWN;
            if (FAILED(elementId(array.get(), i, fdexNameCaseInsensitive, id))) continue;
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            Variant element;
            if (FAILED(array->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                       element.get(), nullptr, nullptr))) {
                continue;
            }
            // SafeArrayPutElement copies the variant, so element can be freed when it goes out of
            // scope.
            SafeArrayPutElement(values.get(), &i, element.get());
        }
        V_VT(argument.get()) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(argument.get()) = values.detach();
    }

    HRESULT hr = context_->CallMethod(name, argument.get(), result);

    // The script array's length is read again because script may have changed it during the call,
    // and the write-back requires the argument to still be a variant array. For example, 5
    // elements sent and an upper bound of 2 after the call write back indices 0 to 2.
    if (SUCCEEDED(hr) && length > 0 && scriptObject && V_VT(argument.get()) == (VT_ARRAY | VT_VARIANT)) {
        LONG newLength = 0;
        ComRef<IDispatchEx> target;
        if (IDispatch* object = getScriptArrayLength(params, newLength)) {
            object->QueryInterface(__uuidof(IDispatchEx), target.putVoid());
        }
        LONG upper = -1;
        SafeArrayGetUBound(V_ARRAY(argument.get()), 1, &upper);
        for (LONG i = 0; target && i < newLength && i <= upper; ++i) {
            DISPID id = DISPID_UNKNOWN;
            // fdexNameEnsure creates the index name if it is missing, so elements that were holes
            // can be filled.
            if (FAILED(elementId(target.get(), i, fdexNameEnsure, id))) continue;
            Variant element;
            if (FAILED(SafeArrayGetElement(V_ARRAY(argument.get()), &i, element.get()))) continue;
            DISPID putId = DISPID_PROPERTYPUT;
            // A property put must name its one argument DISPID_PROPERTYPUT.
            DISPPARAMS one = {element.get(), &putId, 1, 1};
            target->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF, &one, nullptr,
                             nullptr, nullptr);
        }
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE AddInSite::getVersion(LONG* version) {
    if (version == nullptr) return E_POINTER;
    *version = componentVersion_;
    return S_OK;
}
