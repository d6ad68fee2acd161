// Any JSON value the page sends converts to a component value or is refused,
// and a converted value converts back keeping what it holds.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/JsonValues.h"
#include "adapters/nativehost/LibException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json::Value root;
    if (!parseJson(std::string(reinterpret_cast<const char*>(data), size), root)) return 0;
    Json::Value values(Json::arrayValue);
    if (root.isArray())
        values = root;
    else
        values.append(root);
    std::vector<tVariant> converted(values.size(), tVariant{});
    try {
        jsonArrayToTVariants(values, converted);
    } catch (const invalid_args&) {
    }
    Json::Value back(Json::arrayValue);
    tVariantsToJsonArray(converted, back);
    for (Json::ArrayIndex i = 0; i < converted.size(); ++i) {
        const Json::Value& in = values[i];
        // A text comes back as its UTF-8 form (malformed input is replaced),
        // and that form survives another round unchanged.
        if (converted[i].vt == VTYPE_PWSTR && wideToUtf8(utf8ToWide(back[i].asString())) != back[i].asString())
            std::abort();
        if (converted[i].vt == VTYPE_I4 && back[i].asInt() != in.asInt()) std::abort();
        if (converted[i].vt == VTYPE_BLOB) {
            // The same bytes once decoded again (line breaks may differ).
            tVariant again{};
            if (!jsonToTVariant(back[i], again) || again.strLen != converted[i].strLen ||
                (again.strLen != 0 && std::memcmp(again.pstrVal, converted[i].pstrVal, again.strLen) != 0))
                std::abort();
            clearTVariant(again);
        }
        clearTVariant(converted[i]);
        clearTVariant(converted[i]);
    }
    return 0;
}
