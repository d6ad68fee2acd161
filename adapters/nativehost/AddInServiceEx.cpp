/*
 * Serves the page's first object: it dispatches five named calls, loads a component library once
 * per page-chosen name, and hands out sites for the classes recorded at load time. loadAddIn fills
 * classRecords_ through loadAddInLibrary, and createInstance only reads those records, so
 * createInstance fails with invalid_args for any class no load has recorded. Every site comes from
 * ObjectRegistry and copies the locale last set, so setLocale affects only sites created after it.
 */
#include "adapters/nativehost/AddInServiceEx.h"

#include "adapters/nativehost/AddInSite.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/ObjectRegistry.h"
#include "adapters/nativehost/ParamAccess.h"

namespace {

const char* const kMethods[] = {"init", "loadAddIn", "createInstance", "releaseObject", "setLocale"};

// Versions whose load-time site serves every createInstance.
bool isSharedInstanceVersion(std::int32_t version) {
    // Unsigned wrap turns this into a range test for 1000 to 1999: 1500 gives 500 and passes,
    // while 999 and the default -1 wrap to huge values and fail.
    return static_cast<std::uint32_t>(version) - 1000u <= 999u;
}

}  // namespace

AddInServiceEx::AddInServiceEx() {
    clsName_ = "AddInServiceEx";
    // Register touches neither params nor result, which is why null can be passed for both while
    // methodNames_ is filled.
    dispatchMethod(Register, std::string(), nullptr, nullptr);
}

AddInServiceEx::~AddInServiceEx() = default;

bool AddInServiceEx::dispatchMethod(Operation op, const std::string& name, Json::Value* params,
                                    Json::Value* result) {
    switch (op) {
    case Register:
        for (const char* method : kMethods) methodNames_.insert(method);
        return true;
    case Has:
        return methodNames_.count(name) != 0;
    case Call:
        // Call selects by currentMethod_, not by the name argument, and dereferences params and
        // result, so both must be non-null here; an unknown method returns false instead of
        // throwing.
        if (currentMethod_ == "init") {
            init();
            *result = Json::Value();
        } else if (currentMethod_ == "loadAddIn") {
            *result = loadAddIn(*params);
        } else if (currentMethod_ == "createInstance") {
            *result = createInstance(*params);
        } else if (currentMethod_ == "releaseObject") {
            releaseObject(*params);
            *result = Json::Value();
        } else if (currentMethod_ == "setLocale") {
            setLocale(*params);
            *result = Json::Value();
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}

void AddInServiceEx::init() {}

bool AddInServiceEx::loadAddIn(const Json::Value& params) {
    const ParamText name(params, 0);
    const ParamText url(params, 1);
    if (!name.present) throw invalid_args();
    // A name already loaded returns true without touching the library again; a failed load is not
    // remembered, so the same name can be retried.
    if (loadedNames_.count(name.wide) != 0) return true;
    WideString source;
    // BuildComponentKind is fixed at Native, so in this build the url parameter is required and
    // the other branches are not reached.
    switch (BuildComponentKind) {
    case ComponentKind::Com:
        source = name.wide;
        break;
    case ComponentKind::Native:
        if (!url.present) throw invalid_args();
        source = url.wide;
        break;
    case ComponentKind::Java:
        throw lib_exception("Java components currently not supported");
    default:
        throw invalid_args();
    }
    const bool loaded = loadAddInLibrary(name.wide, source, BuildComponentKind);
    if (loaded) loadedNames_.insert(name.wide);
    return loaded;
}

AddInSite* AddInServiceEx::createSite() {
    // The registry owns the new site; locale_ is copied into it now, so a later setLocale does not
    // reach it.
    AddInSite* site = ObjectRegistry::instance().create<AddInSite>();
    site->setLocale(locale_);
    return site;
}

AddInSite* AddInServiceEx::initializedSite(const LoadedClassRecord& record, bool getInfo) {
    AddInSite* site = createSite();
    const std::uint32_t id = site->clsId();
    try {
        site->initialize(record.className, getInfo, static_cast<std::int32_t>(record.componentKind), record.libraryPath);
    } catch (...) {
        // A site whose initialize throws is erased before rethrowing; one whose component simply
        // fails to load returns normally and stays registered.
        ObjectRegistry::instance().erase(id);
        throw;
    }
    return site;
}

Json::Value AddInServiceEx::createInstance(const Json::Value& params) {
    const ParamText name(params, 0);
    if (!name.present) throw invalid_args();
    const auto it = classRecords_.find(name.wide);
    if (it == classRecords_.end()) throw invalid_args();
    LoadedClassRecord& record = it->second;

    // The load-time site may have been released by the page meanwhile.
    boost::shared_ptr<ScriptableClassBase> loadSite;
    // The stored id may name an object the page has since released, so it is looked up afresh and
    // cleared when the registry no longer has it.
    if (record.loadSite) loadSite = ObjectRegistry::instance().find(*record.loadSite);
    if (!loadSite) record.loadSite.reset();

    // Shared versions reuse one site for every call, building and recording a new one only when
    // the page released it. Other versions hand the load-time site to the first caller and then
    // forget it, so each later call builds a new site.
    if (isSharedInstanceVersion(record.componentVersion)) {
        if (!loadSite) {
            AddInSite* site = initializedSite(record, false);
            record.loadSite = site->clsId();
            return site->describe();
        }
        return loadSite->describe();
    }
    if (loadSite) {
        record.loadSite.reset();
        return loadSite->describe();
    }
    // Sites made here pass getInfo false, so their own componentVersion stays -1; the record keeps
    // the version read at load.
    return initializedSite(record, false)->describe();
}

void AddInServiceEx::releaseObject(const Json::Value& params) {
    // The page names the object as {"cls_id": id}, the one element of the
    // call's parameter array. Without a readable id nothing is released:
    // id 0 is normally the first service, not what the page meant.
    const Json::Value* target = nullptr;
    if (params.isArray() && params.size() >= 1 && params[0].isObject()) target = &params[0];
    if (target == nullptr) throw invalid_args();
    const Json::Value* id = findMember(*target, "cls_id");
    std::uint32_t clsId = 0;
    if (id == nullptr || !id->isIntegral() || !readUInt32(*id, clsId)) throw invalid_args();
    // The caller holds this object for the length of the call, so naming
    // itself is safe.
    ObjectRegistry::instance().erase(clsId);
}

void AddInServiceEx::setLocale(const Json::Value& params) {
    const ParamText locale(params, 0);
    if (!locale.present) throw invalid_args();
    // Only stored; sites that already exist keep the locale they were created with.
    locale_ = locale.wide;
}
