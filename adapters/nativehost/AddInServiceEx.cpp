#include "adapters/nativehost/AddInServiceEx.h"

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/ObjectRegistry.h"
#include "adapters/nativehost/ParamAccess.h"

namespace {

const char* const kMethods[] = {"init", "loadAddIn", "createInstance", "releaseObject", "setLocale"};

}  // namespace

AddInServiceEx::AddInServiceEx() {
    clsName_ = "AddInServiceEx";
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
        if (currentMethod_ == "init") {
            init();
        } else if (currentMethod_ == "releaseObject") {
            releaseObject(*params);
        } else if (currentMethod_ == "setLocale") {
            setLocale(*params);
        } else {
            return false;
        }
        *result = Json::Value();
        return true;
    default:
        return false;
    }
}

void AddInServiceEx::init() {}

void AddInServiceEx::releaseObject(const Json::Value& params) {
    // The page names the object as {"cls_id": id}, the one element of the
    // call's parameter array. Without a readable id nothing is released:
    // id 0 is normally the first service, not what the page meant.
    const Json::Value* target = nullptr;
    if (params.isArray() && params.size() >= 1 && params[0].isObject()) target = &params[0];
    if (target == nullptr) throw invalid_args();
    const Json::Value* id = target->find("cls_id", "cls_id" + 6);
    std::uint32_t clsId = 0;
    if (id == nullptr || !readUInt32(*id, clsId) || !id->isIntegral()) throw invalid_args();
    // The caller holds this object for the length of the call, so naming
    // itself is safe.
    ObjectRegistry::instance().erase(clsId);
}

void AddInServiceEx::setLocale(const Json::Value& params) {
    const ParamText locale(params, 0);
    if (!locale.present) throw invalid_args();
    locale_ = locale.wide;
}
