/*
 * Turns a site's ComponentDescription into the JSON the page reads: reported and actual counts,
 * then one object per method with its two names, return flag and parameter list, and one per
 * property with its two names and access flags.
 */
#include "adapters/nativehost/ComponentDescriptionJson.h"

#include "adapters/nativehost/JsonValues.h"

namespace {

// Keeps the two names in slot order, index 0 first.
Json::Value names(const WideString (&pair)[2]) {
    Json::Value out(Json::arrayValue);
    out.append(wideToJson(pair[0]));
    out.append(wideToJson(pair[1]));
    return out;
}

}  // namespace

Json::Value componentDescriptionJson(const ComponentDescription& description) {
    Json::Value info(Json::objectValue);
    info["AutoFill"] = description.autoFill;
    // Both counts are sent: nMethods as the component reported it, nMethodsActual as the methods
    // array holds.
    info["nMethods"] = description.nMethods;
    info["nMethodsActual"] = description.nMethodsActual;
    Json::Value methods(Json::arrayValue);
    for (const MethodRecord& m : description.methods) {
        Json::Value method(Json::objectValue);
        method["methodName"] = names(m.names);
        method["hasRetVal"] = m.hasRetVal;
        method["nParams"] = m.nParams;
        Json::Value params(Json::arrayValue);
        // Each parameter entry carries only its index and whether a default exists, never the
        // default itself.
        for (const ParamRecord& p : m.params) {
            Json::Value param(Json::objectValue);
            param["num"] = p.num;
            param["hasDefVal"] = p.hasDefVal;
            params.append(param);
        }
        method["params"] = params;
        methods.append(method);
    }
    info["methods"] = methods;
    info["nProps"] = description.nProps;
    info["nPropsActual"] = description.nPropsActual;
    Json::Value properties(Json::arrayValue);
    for (const PropertyRecord& p : description.properties) {
        Json::Value property(Json::objectValue);
        property["propName"] = names(p.names);
        property["redable"] = p.readable;
        property["writable"] = p.writable;
        properties.append(property);
    }
    info["properties"] = properties;
    return info;
}
