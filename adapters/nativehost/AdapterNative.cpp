/*
 * Hosts one Native API component object for the site. Load loads the library, obtains the object
 * from GetClassObject, and hands it this adapter as host (Init) and as memory manager; Unload
 * calls Done, then DestroyObject, or leaves the object with the library. Callbacks from the
 * component arrive on the host methods and are forwarded to site_, answering false, 0 or nothing
 * while no site is set. The site's member access views object_ as ILanguageExtenderBase, converts
 * between JSON and tVariant, and turns any MemberStatus other than Ok into a lib_exception through
 * throwStatus.
 */
#include "adapters/nativehost/AdapterNative.h"

#include "adapters/common/HostMemoryManager.h"
#include "adapters/nativehost/AddInSite.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/JsonValues.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/MsgWriter.h"

namespace {

// Releases a converted value when the scope ends, however it ends.
struct ValueGuard {
    // Value-initialised, so a guard that was never filled holds an empty tVariant.
    tVariant value{};
    ~ValueGuard() { clearTVariant(value); }
};

// Statuses without a text of their own, Ok included, give a plain lib_exception.
[[noreturn]] void throwStatus(MemberStatus status) {
    switch (status) {
    case MemberStatus::MethodNotFound:
        throw lib_exception("Method not found");
    case MemberStatus::PropertyNotFound:
        throw lib_exception("Property not found");
    case MemberStatus::PropertyError:
        throw lib_exception("Property error");
    case MemberStatus::CallFailed:
        throw lib_exception("Failed calling method");
    default:
        throw lib_exception();
    }
}

}  // namespace

AdapterNative::AdapterNative() { platformInfo_.Application = 2; }

AdapterNative::~AdapterNative() {
    // An object the library keeps needs its code: the library stays.
    if (objectLeftToLibrary_) library_.detach();
}

void* AdapterNative::DeletingDestructor(unsigned int flags) {
    // Bit 0 of flags asks for deletion, which Release serves: it unloads the component, then
    // deletes the adapter; otherwise this is returned and nothing is destroyed.
    if ((flags & 1) != 0) {
        Release();
        return nullptr;
    }
    return this;
}

// Unchecked cast: every member-table method needs a loaded object.
ILanguageExtenderBase& AdapterNative::members() { return *static_cast<ILanguageExtenderBase*>(object_); }

bool AdapterNative::takeComponentText(WCHAR_T* text, WideString& out) {
    // A null text answers false and leaves out unchanged, so GetPropName and GetMethodName keep
    // the old name.
    if (text == nullptr) return false;
    out.assign(text, wideLength(text));
    // The text was allocated through this host's memory manager, so it is freed through the same
    // one after the copy.
    FreeMemory(reinterpret_cast<void**>(&text));
    return true;
}

// ---- host interfaces ---------------------------------------------------------

bool AdapterNative::AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description, long scode) {
    return site_ != nullptr && site_->AddError(code, source, description, static_cast<std::int32_t>(scode));
}

bool AdapterNative::Read(WCHAR_T* propertyName, tVariant* value, long* errorCode, WCHAR_T** /*errorDescription*/) {
    // The error code is always zeroed; the error description is never set.
    if (errorCode != nullptr) *errorCode = 0;
    if (site_ == nullptr) return false;
    Json::Value read;
    const bool ok = site_->Read(propertyName, read);
    if (value != nullptr) {
        tVariant converted{};
        // value is written only when the conversion succeeds; the site's own answer is returned
        // either way.
        if (jsonToTVariant(read, converted)) *value = converted;
    }
    return ok;
}

bool AdapterNative::Write(WCHAR_T* propertyName, tVariant* value) {
    if (site_ == nullptr) return false;
    Json::Value written;
    if (value != nullptr) tVariantToJson(*value, written);
    return site_->Write(propertyName, written);
}

bool AdapterNative::RegisterProfileAs(WCHAR_T* profileName) {
    return site_ != nullptr && site_->RegisterProfileAs(profileName);
}

bool AdapterNative::SetEventBufferDepth(long depth) {
    return site_ != nullptr && site_->SetEventBufferDepth(static_cast<std::int32_t>(depth));
}

long AdapterNative::GetEventBufferDepth() { return site_ == nullptr ? 0 : site_->GetEventBufferDepth(); }

bool AdapterNative::ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) {
    if (site_ == nullptr) return false;
    site_->ExternalEvent(source, message, data);
    return true;
}

void AdapterNative::CleanEventBuffer() {
    if (site_ != nullptr) site_->CleanEventBuffer();
}

bool AdapterNative::SetStatusLine(WCHAR_T* text) {
    if (site_ == nullptr) return false;
    site_->SetStatusLine(text);
    return true;
}

void AdapterNative::ResetStatusLine() {
    if (site_ != nullptr) site_->ResetStatusLine();
}

IInterface* AdapterNative::GetInterface(int kind) {
    // Only the message-box and platform-info kinds are served, both by this adapter's own bases;
    // any other kind answers null.
    switch (kind) {
    case eIMsgBox:
        return IMsgBoxN::AsInterface();
    case eIPlatformInfo:
        return IPlatformInfoN::AsInterface();
    default:
        return nullptr;
    }
}

bool AdapterNative::AllocMemory(void** block, unsigned long size) { return hostAllocMemory(block, size); }

// Passes the frame of the call in progress (null outside CallMethod) to the host memory helper.
void AdapterNative::FreeMemory(void** block) { hostFreeMemory(block, activeCall_); }

const AppInfo* AdapterNative::GetPlatformInfo() {
    if (site_ == nullptr) return nullptr;
    // The texts are kept in members so the c_str pointers remain valid until the next call or
    // until the adapter is destroyed.
    versionText_ = site_->appVersionText();
    userAgentText_ = site_->userAgentText();
    platformInfo_.AppVersion = versionText_.c_str();
    platformInfo_.UserAgentInformation = userAgentText_.c_str();
    return &platformInfo_;
}

bool AdapterNative::Confirm(const WCHAR_T* question, tVariant* answer) {
    if (site_ == nullptr) return false;
    Json::Value yes;
    if (!site_->Confirm(question, yes)) return false;
    if (answer != nullptr) {
        tVariant converted{};
        // The answer is converted only after the site confirmed, and only when the conversion
        // succeeds.
        if (jsonToTVariant(yes, converted)) *answer = converted;
    }
    return true;
}

bool AdapterNative::Alert(const WCHAR_T* text) { return site_ != nullptr && site_->Alert(text); }

// ---- life cycle --------------------------------------------------------------

void AdapterNative::Load(const WideString& name, const WideString& libraryPath) {
    // An empty name keeps the previous class name, so a later load that gives only a path reuses
    // it.
    if (!name.empty()) className_ = name;
    // Without a path, the call only records the name.
    if (libraryPath.empty()) return;
    // One object per adapter: a second load replaces the first.
    Unload();
    object_ = nullptr;
    // A library that is still loaded is reused rather than loaded again.
    if (!library_.loaded() && !library_.load(libraryPath)) {
        MsgWriter::logLine("Failed GetObject");
        return;
    }
    const auto getClassObject = library_.exported<NativeLibrary::GetClassObjectFn>("GetClassObject");
    if (getClassObject == nullptr) {
        MsgWriter::logLine("Failed GetObject");
        library_.free();
        return;
    }
    IComponentBase* made = nullptr;
    // An answer of 0 or no object leaves the adapter unloaded without raising an error.
    if (getClassObject(className_.c_str(), &made) == 0 || made == nullptr) return;
    object_ = made;
    bool callInit = true;
    // Init is skipped only when SetPlatformCapabilities exists and answers -1; without that export
    // Init is always called.
    if (const auto caps = library_.exported<NativeLibrary::SetPlatformCapabilitiesFn>("SetPlatformCapabilities"))
        callInit = caps(1) != -1;
    IInitDoneBase* life = static_cast<IInitDoneBase*>(object_);
    if (callInit && !life->Init(static_cast<IAddInDefBase*>(this))) throw lib_exception();
    // The memory manager is set after Init, and a refusal is an error just like a failing Init.
    if (!life->setMemManager(static_cast<IMemoryManager*>(this))) throw lib_exception();
}

void AdapterNative::Unload() {
    // Without a library or an object there is nothing to unload, and Done is not called.
    if (!library_.loaded() || object_ == nullptr) return;
    static_cast<IInitDoneBase*>(object_)->Done();
    // With DestroyObject, the object is destroyed and the library freed; without it, the
    // destructor keeps the library loaded.
    if (const auto destroy = library_.exported<NativeLibrary::DestroyObjectFn>("DestroyObject")) {
        destroy(&object_);
        object_ = nullptr;
        library_.free();
    } else {
        object_ = nullptr;  // left to the library, which stays loaded
        objectLeftToLibrary_ = true;
    }
}

void AdapterNative::Release() {
    Unload();
    // The destructor is private, so this is the adapter's only way to end, and it always unloads
    // first.
    delete this;
}

void AdapterNative::SetLocale(const WideString& locale) {
    if (object_ != nullptr) static_cast<LocaleBase*>(object_)->SetLocale(locale.c_str());
}

// Answers 0 while no object is loaded.
long AdapterNative::GetInfo() { return object_ == nullptr ? 0 : static_cast<IInitDoneBase*>(object_)->GetInfo(); }

void AdapterNative::GetName(WideString& name) {
    if (object_ == nullptr) return;
    WCHAR_T* text = nullptr;
    const bool ok = members().RegisterExtensionAs(&text);
    WideString copy;
    // name changes only when RegisterExtensionAs succeeded and gave a text; the text is freed in
    // either case.
    if (takeComponentText(text, copy) && ok) name = copy;
}

// ---- member tables -------------------------------------------------------------

long AdapterNative::GetNProps() { return members().GetNProps(); }

void AdapterNative::GetPropName(long num, long alias, WideString& name) {
    takeComponentText(const_cast<WCHAR_T*>(members().GetPropName(num, alias)), name);
}

bool AdapterNative::IsPropReadable(long num) { return members().IsPropReadable(num); }

bool AdapterNative::IsPropWritable(long num) { return members().IsPropWritable(num); }

long AdapterNative::FindProp(const WCHAR_T* name) { return members().FindProp(name); }

long AdapterNative::GetNMethods() { return members().GetNMethods(); }

void AdapterNative::GetMethodName(long num, long alias, WideString& name) {
    takeComponentText(const_cast<WCHAR_T*>(members().GetMethodName(num, alias)), name);
}

long AdapterNative::GetNParams(long method) { return members().GetNParams(method); }

bool AdapterNative::GetParamDefValue(long method, long param, Json::Value& value) {
    ValueGuard scratch;
    // Returns the component's answer, but value is converted even when that answer is false.
    const bool ok = members().GetParamDefValue(method, param, &scratch.value);
    tVariantToJson(scratch.value, value);
    return ok;
}

bool AdapterNative::HasRetVal(long method) { return members().HasRetVal(method); }

long AdapterNative::FindMethod(const WCHAR_T* name) { return members().FindMethod(name); }

// ---- member access ---------------------------------------------------------------

void AdapterNative::GetPropVal(const WideString& name, Json::Value& value) {
    if (object_ == nullptr) throw lib_exception();
    ValueGuard read;
    const MemberStatus status = readNativeProperty(members(), name.c_str(), read.value);
    if (status != MemberStatus::Ok) throwStatus(status);
    tVariantToJson(read.value, value);
}

void AdapterNative::SetPropVal(const WideString& name, const Json::Value& value) {
    if (object_ == nullptr) throw lib_exception();
    ValueGuard written;
    jsonToTVariant(value, written.value);
    const MemberStatus status = writeNativeProperty(members(), name.c_str(), written.value);
    if (status != MemberStatus::Ok) throwStatus(status);
}

void AdapterNative::CallMethod(const WideString& name, Json::Value& params, Json::Value& retVal) {
    if (object_ == nullptr) throw lib_exception();
    NativeCallFrame frame(clearTVariant);
    // Looks the method up and sizes frame.args to its parameter count; the frame clears its values
    // with clearTVariant.
    MemberStatus status = prepareNativeCall(members(), name.c_str(), frame);
    if (status != MemberStatus::Ok) throwStatus(status);

    const std::size_t n = frame.args.size();
    std::size_t passed = 0;
    if (params.isArray()) {
        passed = params.size();
        jsonArrayToTVariants(params, frame.args);
    } else if (!isEmptyJson(params) && n > 0) {
        passed = 1;
        tVariant converted{};
        if (jsonToTVariant(params, converted)) frame.args[0] = converted;
    }

    // activeCall_ is set only while the call runs and is reset before an exception propagates, so
    // FreeMemory never sees a dead frame.
    activeCall_ = &frame;
    try {
        status = invokeNativeCall(members(), frame, passed);
    } catch (...) {
        activeCall_ = nullptr;
        throw;
    }
    activeCall_ = nullptr;
    // The return value and the arguments are written back even when the call failed, and the
    // status is thrown only after that.
    if (frame.hasRetVal) tVariantToJson(frame.result, retVal);
    if (n > 0) {
        Json::Value after(Json::arrayValue);
        tVariantsToJsonArray(frame.args, after);
        // Example: with 3 parameters and [1,2] passed, three values come back and are trimmed to
        // 2.
        after.resize(static_cast<Json::ArrayIndex>(passed));
        params = after;
    }
    if (status != MemberStatus::Ok) throwStatus(status);
}
