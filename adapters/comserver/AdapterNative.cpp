/*
 * Hosts one object from a Native API component library and bridges two directions. The site drives
 * it through IAdapterDefBase and IContext: Load opens the library and creates the object, and
 * member queries, property access and calls then go to ILanguageExtenderBase, with VARIANT and
 * tVariant conversions on the way. The component calls back through IAddInDefBaseEx,
 * IMemoryManager, IMsgBoxN and IPlatformInfoN; these forward to the site's IInnerListener or
 * ISiteEx, so SetSite must come first or they return false, zero or null. While CallMethod runs,
 * activeCall_ points at its frame so that the component's FreeMemory calls reach hostFreeMemory
 * with that frame.
 */
#include "adapters/comserver/AdapterNative.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "adapters/comserver/ComponentValues.h"
#include "adapters/comserver/TypeInfoDispatch.h"
#include "adapters/common/ComOwners.h"
#include "adapters/common/HostMemoryManager.h"
#include "adapters/common/NativeMemberAccess.h"
#include "adapters/common/ParamsArray.h"

namespace {

// The adapters' heap as a memory manager, for values released outside a
// particular adapter (the call frames).
class HostMemory final : public IMemoryManager {
public:
    // Returns itself and frees nothing, since hostMemory is a namespace-scope object that is never
    // deleted.
    void* ADDIN_API DeletingDestructor(unsigned int) override { return this; }
    bool ADDIN_API AllocMemory(void** block, unsigned long size) override {
        return hostAllocMemory(block, size);
    }
    // Passes no call frame, unlike AdapterNative::FreeMemory, which passes activeCall_.
    void ADDIN_API FreeMemory(void** block) override { hostFreeMemory(block, nullptr); }
};

HostMemory hostMemory;

// Given to each NativeCallFrame as its releaser, so frame values are released through the shared
// host heap rather than through one adapter.
void clearHostValue(tVariant& value) { clearTVariant(value, hostMemory); }

// Resets an out-parameter to its value-initialized state (0 or null) before any other check, so
// later failures leave a defined value; a null pointer gives E_POINTER.
template <class T>
HRESULT clearOut(T* out) {
    if (out == nullptr) return E_POINTER;
    *out = T();
    return S_OK;
}

}  // namespace

// GetPlatformInfo sets the same value again when it refreshes the record.
AdapterNative::AdapterNative() { platformInfo_.Application = 2; }

AdapterNative::~AdapterNative() {
    // An object the library keeps needs its code: the library stays.
    if (objectLeftToLibrary_) library_.detach();
}

void* AdapterNative::findInterface(REFIID iid) {
    // Only these four are found by QueryInterface; IDispatch is served by the IAdapterNative base,
    // and the component-side interfaces are reached only through the pointers handed to the
    // component.
    return comFindInterface(iid, {comEntry<IAdapterNative>(this),
                                  comEntry<IDispatch, IAdapterNative>(this),
                                  comEntry<IContext>(this), comEntry<IAdapterDefBase>(this)});
}

HRESULT AdapterNative::siteEx(ComRef<ISiteEx>& out) const {
    // Before SetSite there is no listener to ask, so callers needing the page fail.
    if (!site_) return E_FAIL;
    return site_.query(out);
}

bool AdapterNative::takeText(WCHAR_T* text, BSTR* out) {
    // On a null text *out is left untouched; otherwise the caller owns only the BSTR, because the
    // component's buffer is released through this adapter's FreeMemory.
    if (text == nullptr) return false;
    *out = SysAllocString(text);
    FreeMemory(reinterpret_cast<void**>(&text));
    return true;
}

// ---- IDispatch ------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterNative::GetTypeInfoCount(UINT* count) {
    // The IDispatch members use the type information of IAdapterNative and ignore the LCID and
    // IID.
    return typeInfoCount(count);
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    return typeInfoAt(IID_IAdapterNative, index, info);
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                       DISPID* ids) {
    return typeInfoIdsOfNames(IID_IAdapterNative, names, count, ids);
}

HRESULT STDMETHODCALLTYPE AdapterNative::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                                DISPPARAMS* params, VARIANT* result,
                                                EXCEPINFO* exception, UINT* argErr) {
    return typeInfoInvoke(IID_IAdapterNative, static_cast<IAdapterNative*>(this), id, flags, params,
                          result, exception, argErr);
}

// ---- IAdapterDefBase --------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterNative::SetSite(IUnknown* site) {
    if (site == nullptr) return E_FAIL;
    // The listener is taken by QueryInterface, so a site without IInnerListener returns that
    // call's failure.
    return site->QueryInterface(IID_IInnerListener, site_.putVoid());
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetInfo(LONG* version) {
    if (HRESULT hr = clearOut(version); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *version = static_cast<IInitDoneBase*>(object_)->GetInfo();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetName(BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    WCHAR_T* text = nullptr;
    // The component allocates the name; takeText copies it and frees the allocation.
    if (!members().RegisterExtensionAs(&text)) return E_FAIL;
    return takeText(text, name) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterNative::IsLoaded(BOOL* loaded) {
    if (loaded == nullptr) return E_POINTER;
    *loaded = object_ != nullptr ? 1 : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::Load(LPCOLESTR name, LPCOLESTR libraryPath) {
    // A null name keeps the class name of the previous Load.
    if (name != nullptr) className_ = name;
    if (libraryPath == nullptr) return E_FAIL;
    libraryPath_ = libraryPath;
    // One object per adapter: a second load replaces the first.
    Unload();
    object_ = nullptr;
    // Only an absolute path is loaded, never a name the search path would
    // resolve.
    if (!library_.loaded() && !library_.load(libraryPath_)) return E_FAIL;
    const auto getClassObject = library_.exported<NativeLibrary::GetClassObjectFn>("GetClassObject");
    if (getClassObject == nullptr) {
        // Without GetClassObject the library is of no use and is freed; the later failures keep it
        // loaded.
        library_.free();
        return E_FAIL;
    }
    IComponentBase* made = nullptr;
    // GetClassObject reports failure as 0; a nonzero result with a null object also fails.
    if (getClassObject(className_.c_str(), &made) == 0 || made == nullptr) return E_FAIL;
    object_ = made;
    bool callInit = true;
    // The export is optional: without it Init always runs; with it, a result of -1 skips Init
    // while setMemManager is still called.
    if (const auto capabilities =
            library_.exported<NativeLibrary::SetPlatformCapabilitiesFn>("SetPlatformCapabilities")) {
        callInit = capabilities(1) != -1;
    }
    IInitDoneBase* life = static_cast<IInitDoneBase*>(object_);
    // Init receives this adapter as its host, so the component's callbacks land in the host
    // members below; a failure here or in setMemManager leaves object_ set, so IsLoaded still
    // reports 1.
    if (callInit && !life->Init(static_cast<IAddInDefBase*>(this))) return E_FAIL;
    if (!life->setMemManager(static_cast<IMemoryManager*>(this))) return E_FAIL;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::Unload() {
    // Nothing loaded counts as success, so Load can call this unconditionally.
    if (!library_.loaded() || object_ == nullptr) return S_OK;
    // Done runs before DestroyObject, which receives the address of object_.
    static_cast<IInitDoneBase*>(object_)->Done();
    if (const auto destroy = library_.exported<NativeLibrary::DestroyObjectFn>("DestroyObject")) {
        destroy(&object_);
        object_ = nullptr;
        library_.free();
    } else {
        object_ = nullptr;  // left to the library, which stays loaded
        objectLeftToLibrary_ = true;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::Reserved1() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterNative::Reserved2() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE AdapterNative::SetLocale(LPCOLESTR locale) {
    if (object_ == nullptr) return E_FAIL;
    // The object is viewed through its LocaleBase base; the component's result is not checked.
    static_cast<LocaleBase*>(object_)->SetLocale(locale);
    return S_OK;
}

// ---- IContext ---------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE AdapterNative::GetPropVal(LPCOLESTR name, VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    // The value is cleared before the load check, so every failure leaves the caller with an empty
    // VARIANT.
    VariantClear(value);
    if (object_ == nullptr) return E_FAIL;
    tVariant read{};
    // Only PropertyNotFound maps to DISP_E_MEMBERNOTFOUND; every other failed status becomes
    // E_FAIL.
    const MemberStatus status = readNativeProperty(members(), name, read);
    if (status != MemberStatus::Ok) {
        // Whatever the component left behind is released; the caller's
        // value stays empty.
        clearTVariant(read, *this);
        return status == MemberStatus::PropertyNotFound ? DISP_E_MEMBERNOTFOUND : E_FAIL;
    }
    // The component's value is converted, then released through this adapter's memory, so only the
    // VARIANT remains.
    tVariantToVariant(read, *value, *this);
    clearTVariant(read, *this);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::SetPropVal(LPCOLESTR name, VARIANT* value) {
    if (object_ == nullptr) return E_FAIL;
    tVariant written{};
    // A null value passes a value-initialized tVariant to the component.
    if (value != nullptr) variantToTVariant(*value, written, *this);
    const MemberStatus status = writeNativeProperty(members(), name, written);
    // The converted value is released whatever the outcome, since the component gets it only for
    // this call.
    clearTVariant(written, *this);
    switch (status) {
    case MemberStatus::Ok:
        return S_OK;
    case MemberStatus::PropertyNotFound:
        return DISP_E_MEMBERNOTFOUND;
    default:
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE AdapterNative::CallMethod(LPCOLESTR name, VARIANT* params,
                                                    VARIANT* retVal) {
    if (object_ == nullptr) return E_FAIL;
    SAFEARRAY** given = nullptr;
    // paramsArray finds the SAFEARRAY inside params; given may stay null, which means no
    // arguments.
    if (!paramsArray(params, given)) return DISP_E_TYPEMISMATCH;
    NativeCallFrame frame(&clearHostValue);
    // Any failure to prepare the call is reported as an unknown member.
    if (prepareNativeCall(members(), name, frame) != MemberStatus::Ok) return DISP_E_MEMBERNOTFOUND;

    LONG lower = 0, passed = 0;
    if (given != nullptr) {
        LONG upper = -1;
        SafeArrayGetLBound(*given, 1, &lower);
        SafeArrayGetUBound(*given, 1, &upper);
        // Bounds 1 to 3 give passed 3; an empty array has upper below lower and gives 0.
        passed = upper >= lower ? upper - lower + 1 : 0;
    }
    const auto count = static_cast<LONG>(frame.args.size());
    // Extra arguments are ignored and missing ones keep what prepareNativeCall put there; with 5
    // passed and 2 parameters, taken is 2.
    const LONG taken = std::min(passed, count);
    for (LONG i = 0; i < taken; ++i) {
        Variant element;
        LONG at = lower + i;
        // An element that cannot be read leaves its slot as prepared.
        if (SUCCEEDED(SafeArrayGetElement(*given, &at, element.get()))) {
            variantToTVariant(*element.get(), frame.args[static_cast<std::size_t>(i)], *this);
        }
    }
    // Set only around the call, so FreeMemory passes this frame to hostFreeMemory only while the
    // component runs.
    activeCall_ = &frame;
    const MemberStatus status = invokeNativeCall(members(), frame, static_cast<std::size_t>(taken));
    activeCall_ = nullptr;

    // Without a result the caller's retVal is left as it was.
    if (retVal != nullptr && frame.hasRetVal) tVariantToVariant(frame.result, *retVal, *this);
    // The caller's array is replaced by a new one of passed elements carrying the values as the
    // component left them, written at indexes 0 to taken-1; with 5 passed and 2 parameters, slots
    // 2 to 4 stay empty.
    if (count > 0 && given != nullptr) {
        SafeArray back = SafeArray::ofVariants(static_cast<ULONG>(passed));
        // The original array is kept and E_OUTOFMEMORY returned, even if the component's call
        // succeeded.
        if (!back) return E_OUTOFMEMORY;
        for (LONG i = 0; i < taken; ++i) {
            Variant element;
            tVariantToVariant(frame.args[static_cast<std::size_t>(i)], *element.get(), *this);
            SafeArrayPutElement(back.get(), &i, element.get());
        }
        SafeArrayDestroy(*given);
        *given = back.detach();
    }
    return status == MemberStatus::Ok ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetNProps(LONG* count) {
    if (HRESULT hr = clearOut(count); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *count = members().GetNProps();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetPropName(LONG number, LONG alias, BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    // A null name from the component leaves *name null while still returning S_OK.
    takeText(const_cast<WCHAR_T*>(members().GetPropName(number, alias)), name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::IsPropReadable(LONG number, BOOL* readable) {
    if (HRESULT hr = clearOut(readable); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *readable = members().IsPropReadable(number) ? 1 : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::IsPropWritable(LONG number, BOOL* writable) {
    if (HRESULT hr = clearOut(writable); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *writable = members().IsPropWritable(number) ? 1 : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::FindProp(LPCOLESTR name, LONG* number) {
    if (number == nullptr) return E_POINTER;
    *number = -1;
    if (object_ == nullptr) return E_FAIL;
    *number = members().FindProp(name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetNMethods(LONG* count) {
    if (HRESULT hr = clearOut(count); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *count = members().GetNMethods();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetMethodName(LONG number, LONG alias, BSTR* name) {
    if (HRESULT hr = clearOut(name); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    takeText(const_cast<WCHAR_T*>(members().GetMethodName(number, alias)), name);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::GetNParams(LONG method, LONG* count) {
    if (HRESULT hr = clearOut(count); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *count = members().GetNParams(method);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::HasParamDefValue(LONG method, LONG param,
                                                          BOOL* hasDefault) {
    if (HRESULT hr = clearOut(hasDefault); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    // The default value is fetched only to learn whether one exists and is released at once.
    tVariant value{};
    *hasDefault = members().GetParamDefValue(method, param, &value) ? 1 : 0;
    clearTVariant(value, *this);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::HasRetVal(LONG method, BOOL* hasRetVal) {
    if (HRESULT hr = clearOut(hasRetVal); FAILED(hr)) return hr;
    if (object_ == nullptr) return E_FAIL;
    *hasRetVal = members().HasRetVal(method) ? 1 : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AdapterNative::FindMethod(LPCOLESTR name, LONG* number) {
    if (number == nullptr) return E_POINTER;
    *number = -1;
    if (object_ == nullptr) return E_FAIL;
    *number = members().FindMethod(name);
    return S_OK;
}

// ---- the component's host -----------------------------------------------------------

void* ADDIN_API AdapterNative::DeletingDestructor(unsigned int) { return this; }

bool ADDIN_API AdapterNative::AddError(unsigned short code, const WCHAR_T* source,
                                       const WCHAR_T* description, long scode) {
    if (!site_) return false;
    // The component's texts are copied into BSTRs that live only for this call.
    Bstr sourceCopy(source), descriptionCopy(description);
    return SUCCEEDED(site_->AddError(code, sourceCopy.get(), descriptionCopy.get(), scode));
}

bool ADDIN_API AdapterNative::Read(WCHAR_T* propertyName, tVariant* value, long* errorCode,
                                   WCHAR_T**) {
    if (!site_) return false;
    Bstr name(propertyName);
    Variant read;
    // The component's error description argument is not filled; the site receives null for it.
    HRESULT hr = site_->Read(name.get(), read.get(), errorCode, nullptr);
    // The component's value is overwritten, not released: it is the
    // component's, and what this adapter puts there becomes the component's.
    if (value != nullptr) variantToTVariant(*read.get(), *value, *this);
    return SUCCEEDED(hr);
}

bool ADDIN_API AdapterNative::Write(WCHAR_T* propertyName, tVariant* value) {
    if (!site_) return false;
    // The page gets a VARIANT made from a copy; the component's value is
    // neither changed nor released.
    tVariant copy{};
    // Strings and blobs get a buffer of their own: a PWSTR with wstrLen 3 takes 4 WCHAR_T, a PSTR
    // with strLen 5 takes 6 bytes, a BLOB exactly strLen; the zero fill supplies the terminator.
    // Other types are copied as they are.
    if (value != nullptr) {
        copy = *value;
        void* block = nullptr;
        std::size_t bytes = 0;
        if (copy.vt == VTYPE_PWSTR && copy.pwstrVal != nullptr) {
            bytes = (static_cast<std::size_t>(copy.wstrLen) + 1) * sizeof(WCHAR_T);
        } else if ((copy.vt == VTYPE_PSTR || copy.vt == VTYPE_BLOB) && copy.pstrVal != nullptr) {
            bytes = static_cast<std::size_t>(copy.strLen) + (copy.vt == VTYPE_PSTR ? 1 : 0);
        }
        if (bytes > 0) {
            if (!AllocMemory(&block, static_cast<unsigned long>(bytes))) return false;
            std::memset(block, 0, bytes);
            const std::size_t used = copy.vt == VTYPE_PWSTR ? copy.wstrLen * sizeof(WCHAR_T)
                                                            : copy.strLen;
            std::memcpy(block, copy.vt == VTYPE_PWSTR ? static_cast<void*>(copy.pwstrVal)
                                                      : static_cast<void*>(copy.pstrVal),
                        used);
            if (copy.vt == VTYPE_PWSTR) {
                copy.pwstrVal = static_cast<WCHAR_T*>(block);
            } else {
                copy.pstrVal = static_cast<char*>(block);
            }
        } else if (copy.vt == VTYPE_VARIANT) {
            // A nested variant value is sent as empty.
            copy.vt = VTYPE_EMPTY;
        }
    }
    Variant written;
    tVariantToVariant(copy, *written.get(), *this);
    // This releases only the duplicated buffer, never the component's own.
    clearTVariant(copy, *this);
    Bstr name(propertyName);
    return SUCCEEDED(site_->Write(name.get(), written.get()));
}

bool ADDIN_API AdapterNative::RegisterProfileAs(WCHAR_T* profileName) {
    if (!site_) return false;
    Bstr name(profileName);
    return SUCCEEDED(site_->RegisterProfileAs(name.get()));
}

bool ADDIN_API AdapterNative::SetEventBufferDepth(long depth) {
    // False without a site.
    return site_ && SUCCEEDED(site_->SetEventBufferDepth(depth));
}

long ADDIN_API AdapterNative::GetEventBufferDepth() {
    if (!site_) return 0;
    LONG depth = 0;
    // The call's result is not checked, so a failure reports depth 0.
    site_->GetEventBufferDepth(&depth);
    return depth;
}

bool ADDIN_API AdapterNative::ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) {
    if (!site_) return false;
    Bstr sourceCopy(source), messageCopy(message), dataCopy(data);
    return SUCCEEDED(site_->ExternalEvent(sourceCopy.get(), messageCopy.get(), dataCopy.get()));
}

void ADDIN_API AdapterNative::CleanEventBuffer() {
    if (site_) site_->CleanEventBuffer();
}

bool ADDIN_API AdapterNative::SetStatusLine(WCHAR_T* text) {
    if (!site_) return false;
    Bstr copy(text);
    return SUCCEEDED(site_->SetStatusLine(copy.get()));
}

void ADDIN_API AdapterNative::ResetStatusLine() {
    if (site_) site_->ResetStatusLine();
}

IInterface* ADDIN_API AdapterNative::GetInterface(int kind) {
    switch (kind) {
    case eIMsgBox:
        // Both kinds return this adapter's own subobjects; any other kind gives null.
        return IMsgBoxN::AsInterface();
    case eIPlatformInfo:
        return IPlatformInfoN::AsInterface();
    default:
        return nullptr;
    }
}

bool ADDIN_API AdapterNative::AllocMemory(void** block, unsigned long size) {
    return hostAllocMemory(block, size);
}

// activeCall_ is null outside CallMethod, so frees then reach hostFreeMemory with no frame.
void ADDIN_API AdapterNative::FreeMemory(void** block) { hostFreeMemory(block, activeCall_); }

bool ADDIN_API AdapterNative::Confirm(const WCHAR_T* question, tVariant* answer) {
    ComRef<ISiteEx> page;
    if (FAILED(siteEx(page))) return false;
    Variant reply;
    if (FAILED(page->queryBox(question, reply.get()))) return false;
    // The answer is optional; the page's reply is converted into memory the component owns.
    if (answer != nullptr) variantToTVariant(*reply.get(), *answer, *this);
    return true;
}

bool ADDIN_API AdapterNative::Alert(const WCHAR_T* text) {
    ComRef<ISiteEx> page;
    return SUCCEEDED(siteEx(page)) && SUCCEEDED(page->messageBox(text));
}

const AppInfo* ADDIN_API AdapterNative::GetPlatformInfo() {
    ComRef<ISiteEx> page;
    if (FAILED(siteEx(page))) return nullptr;
    Variant userAgent;
    if (FAILED(page->getUserAgent(userAgent.get()))) return nullptr;
    // The strings are members so that the returned pointers stay valid until the next call or
    // destruction; each call rebuilds them.
    userAgentText_.clear();
    // A user agent that is empty or cannot become a BSTR leaves the text empty.
    if (userAgent.type() != VT_EMPTY &&
        SUCCEEDED(VariantChangeType(userAgent.get(), userAgent.get(), 0, VT_BSTR)) &&
        V_BSTR(userAgent.get()) != nullptr) {
        userAgentText_.assign(V_BSTR(userAgent.get()), SysStringLen(V_BSTR(userAgent.get())));
    }
    Bstr version;
    // The result of getVersion is not checked; a failure leaves an empty version text.
    page->getVersion(version.put());
    versionText_.clear();
    if (version) versionText_.assign(version.get(), version.length());
    platformInfo_.AppVersion = versionText_.c_str();
    platformInfo_.UserAgentInformation = userAgentText_.c_str();
    platformInfo_.Application = 2;
    return &platformInfo_;
}
