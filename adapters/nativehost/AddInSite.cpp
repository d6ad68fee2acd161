/*
 * Hosts one component behind the page-facing dispatch: initialize builds a COM or native adapter,
 * loads the component through it and snapshots its method and property tables, which describe adds
 * to the site's description as AddnInfo. The page's getPropertyValue, setPropertyValue and callExt
 * calls go to the adapter and fail with lib_exception while no adapter exists. Calls the component
 * makes back become host calls carrying an array of arguments, except Alert and Confirm, which
 * open local dialogs, and the event buffer depth, which is only stored.
 */
#include "adapters/nativehost/AddInSite.h"

#include <clocale>
#include <cstdlib>

#include "adapters/nativehost/AdapterCom.h"
#include "adapters/nativehost/AdapterNative.h"
#include "adapters/nativehost/ComponentDescriptionJson.h"
#include "adapters/nativehost/HostTexts.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/JsonValues.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/ParamAccess.h"
#include "adapters/nativehost/SiteMessageBox.h"

namespace {

const char* const kMethods[] = {"getPropertyValue", "setPropertyValue", "callExt", "done"};
constexpr std::int32_t kComKind = 1;
constexpr std::int32_t kNativeKind = 2;

// The locale a site hands its component when the service gave none.
WideString defaultLocale() {
    // LANG wins when set; otherwise setlocale with a null locale only queries the current LC_ALL
    // name, and "C" covers a null answer.
    if (const char* lang = std::getenv("LANG")) return utf8ToWide(std::string(lang));
    const char* current = std::setlocale(LC_ALL, nullptr);
    return utf8ToWide(std::string(current != nullptr ? current : "C"));
}

Json::Value text(const WCHAR_T* value) { return wideToJson(value); }

}  // namespace

AddInSite::AddInSite() {
    clsName_ = "AddInSite";
    dispatchMethod(Register, std::string(), nullptr, nullptr);
}

AddInSite::~AddInSite() {
    if (adapter_ != nullptr) adapter_->Release();
}

void AddInSite::initialize(const WideString& className, bool getInfo, std::int32_t kind, const WideString& libraryPath) {
    // The kind is checked before anything is released, so a bad kind leaves an existing adapter in
    // place.
    if (kind != kComKind && kind != kNativeKind) throw invalid_args();
    if (adapter_ != nullptr) {  // a site loads its component once
        // A repeated initialize releases the previous adapter and drops the COM reference before
        // building the new one.
        adapter_->Release();
        adapter_ = nullptr;
        comAdapter_.reset();
    }
    if (kind == kComKind) {
        ComRef<IAdapterCOM> made;
        // A failed COM creation surfaces as std::bad_alloc; comAdapter_ then keeps the COM
        // reference while adapter_ points at the same object through its context interface.
        if (FAILED(AdapterCom::create(made))) throw std::bad_alloc();
        comAdapter_ = made;
        adapter_ = static_cast<AdapterCom*>(made.get());
    } else {
        adapter_ = new AdapterNative();
    }
    // The site is attached before Load, so the adapter already has it while the component loads.
    adapter_->SetSite(this);
    adapter_->Load(className, libraryPath);
    // A component that did not load leaves locale, version, name and tables as they were, and the
    // caller gets no error.
    if (!adapter_->IsLoaded()) return;

    // A locale from the service wins; the default is filled in once and then kept for later
    // initializes.
    if (locale_.empty()) locale_ = defaultLocale();
    adapter_->SetLocale(locale_);
    // Without getInfo the version is -1, which is what the sites createInstance builds end up
    // with.
    componentVersion_ = getInfo ? static_cast<std::int32_t>(adapter_->GetInfo()) : -1;
    adapter_->GetName(extensionName_);
    fillTables();
}

void AddInSite::fillTables() {
    ComponentDescription& d = description_;
    // Resetting first keeps nothing from an earlier load.
    d = ComponentDescription();
    d.nMethods = static_cast<std::int32_t>(adapter_->GetNMethods());
    d.nProps = static_cast<std::int32_t>(adapter_->GetNProps());
    // Counts are summed as unsigned; above MemberTableLimit only the two reported counts are kept,
    // with empty tables and autoFill not set.
    if (static_cast<std::uint32_t>(d.nMethods) + static_cast<std::uint32_t>(d.nProps) > MemberTableLimit) return;

    for (long m = 0; m < d.nMethods; ++m) {
        MethodRecord record;
        adapter_->GetMethodName(m, 0, record.names[0]);
        adapter_->GetMethodName(m, 1, record.names[1]);
        // A member missing either name is skipped, so the Actual counts can be lower: 3 methods
        // with one unnamed give nMethodsActual 2.
        if (record.names[0].empty() || record.names[1].empty()) continue;
        record.hasRetVal = adapter_->HasRetVal(m);
        record.nParams = static_cast<std::int32_t>(adapter_->GetNParams(m));
        for (std::int32_t p = 0; p < record.nParams; ++p) {
            Json::Value scratch;
            // Each parameter records its index and whether a default exists; the default value
            // itself lands in scratch and is discarded.
            record.params.push_back({p, adapter_->GetParamDefValue(m, p, scratch)});
        }
        d.methods.push_back(std::move(record));
    }
    d.nMethodsActual = static_cast<std::int32_t>(d.methods.size());

    for (long n = 0; n < d.nProps; ++n) {
        PropertyRecord record;
        adapter_->GetPropName(n, 0, record.names[0]);
        adapter_->GetPropName(n, 1, record.names[1]);
        if (record.names[0].empty() || record.names[1].empty()) continue;
        record.readable = adapter_->IsPropReadable(n);
        record.writable = adapter_->IsPropWritable(n);
        d.properties.push_back(std::move(record));
    }
    d.nPropsActual = static_cast<std::int32_t>(d.properties.size());
    d.autoFill = true;
}

Json::Value AddInSite::describe() {
    Json::Value description = ScriptableClass<AddInSite>::describe();
    description["AddnInfo"] = componentDescriptionJson(description_);
    return description;
}

bool AddInSite::dispatchMethod(Operation op, const std::string& name, Json::Value* params, Json::Value* result) {
    switch (op) {
    case Register:
        for (const char* method : kMethods) methodNames_.insert(method);
        return true;
    case Has:
        return methodNames_.count(name) != 0;
    case Call:
        // Dispatch goes by currentMethod_, and params and result are dereferenced, so Call needs
        // both non-null.
        if (currentMethod_ == "getPropertyValue")
            getPropertyValue(*params, *result);
        else if (currentMethod_ == "setPropertyValue")
            setPropertyValue(*params);
        else if (currentMethod_ == "callExt")
            callExt(*params, *result);
        else if (currentMethod_ == "done")
            done();
        else
            return false;
        return true;
    default:
        return false;
    }
}

void AddInSite::getPropertyValue(const Json::Value& params, Json::Value& result) {
    const ParamText name(params, 0);
    if (!name.present) throw invalid_args();
    // Without an adapter, for instance before initialize has built one, the request fails with
    // lib_exception.
    if (adapter_ == nullptr) throw lib_exception();
    adapter_->GetPropVal(name.wide, result);
}

void AddInSite::setPropertyValue(const Json::Value& params) {
    const ParamText name(params, 0);
    const ParamValue value(params, 1);
    if (!name.present || !value.present) throw invalid_args();
    if (adapter_ == nullptr) throw lib_exception();
    adapter_->SetPropVal(name.wide, value.value);
}

void AddInSite::callExt(Json::Value& params, Json::Value& result) {
    const ParamText name(params, 0);
    if (!name.present) throw invalid_args();
    if (adapter_ == nullptr) throw lib_exception();
    Json::Value args(Json::arrayValue);
    // Index 0 is the method name; the remaining elements go to the adapter as one array.
    for (Json::ArrayIndex i = 1; i < params.size(); ++i) args.append(params[i]);
    adapter_->CallMethod(name.wide, args, result);
    // The adapter may change arguments in place, so params is rebuilt from the name and the
    // updated args: ["Add", 1, 2] with args turned into [1, 3] comes back as ["Add", 1, 3].
    Json::Value rebuilt(Json::arrayValue);
    rebuilt.append(params[0]);
    for (const Json::Value& arg : args) rebuilt.append(arg);
    params = rebuilt;
}

void AddInSite::done() {
    // Unload leaves adapter_ set, so later requests still reach the adapter.
    if (adapter_ != nullptr) adapter_->Unload();
}

// ---- callbacks to the page ---------------------------------------------------

bool AddInSite::AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description, std::int32_t scode) {
    Json::Value args(Json::arrayValue);
    // The code goes as an unsigned JSON integer; like the other callbacks, this returns true after
    // sendHostCall whatever the page does with it.
    args.append(static_cast<Json::UInt>(code));
    args.append(text(source));
    args.append(text(description));
    args.append(scode);
    sendHostCall("addError", args);
    return true;
}

void AddInSite::ExternalEvent(const WCHAR_T* source, const WCHAR_T* message, const WCHAR_T* data) {
    Json::Value args(Json::arrayValue);
    args.append(text(source));
    args.append(text(message));
    args.append(text(data));
    sendHostCall("externalEvent", args);
}

bool AddInSite::Read(const WCHAR_T* name, Json::Value& value) {
    // The page's answer cannot be awaited: the component reads null.
    value = Json::Value();
    Json::Value args(Json::arrayValue);
    args.append(text(name));
    // The arguments mirror writeValue, with null in the value slot.
    args.append(Json::Value());
    sendHostCall("readValue", args);
    return true;
}

bool AddInSite::Write(const WCHAR_T* name, const Json::Value& value) {
    Json::Value args(Json::arrayValue);
    args.append(text(name));
    args.append(value);
    sendHostCall("writeValue", args);
    return true;
}

bool AddInSite::RegisterProfileAs(const WCHAR_T* name) {
    Json::Value args(Json::arrayValue);
    args.append(text(name));
    sendHostCall("registerProfileAs", args);
    return true;
}

void AddInSite::SetStatusLine(const WCHAR_T* statusText) {
    Json::Value args(Json::arrayValue);
    args.append(text(statusText));
    sendHostCall("setStatusLine", args);
}

void AddInSite::ResetStatusLine() { sendHostCall("resetStatusLine", Json::Value(Json::arrayValue)); }

bool AddInSite::SetEventBufferDepth(std::int32_t depth) {
    // Only stored for GetEventBufferDepth; nothing here buffers events.
    eventBufferDepth_ = depth;
    return true;
}

bool AddInSite::Alert(const WCHAR_T* alertText) {
    showAlertBox(alertText);
    return true;
}

bool AddInSite::Confirm(const WCHAR_T* question, Json::Value& answer) {
    // askYesNo's answer is wrapped as a JSON value; the call reports success whatever the user
    // chose.
    answer = Json::Value(askYesNo(question));
    return true;
}

// Both texts are widened from UTF-8 on each call.
WideString AddInSite::appVersionText() const { return utf8ToWide(AppVersionText); }

WideString AddInSite::userAgentText() const { return utf8ToWide(UserAgentText); }
