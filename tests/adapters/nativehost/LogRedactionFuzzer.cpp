// What the host's log keeps of any message: a readable message comes back
// as JSON in which every member that may carry a secret holds only
// "<withheld>", at any depth; anything else becomes a size note. The input
// is one message text, without the frame's length.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LogRedaction.h"

namespace {

bool AllWithheld(const Json::Value& value) {
    if (value.isArray()) {
        for (const Json::Value& element : value)
            if (!AllWithheld(element)) return false;
    } else if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            const bool secret = name == "params" || name == "retVal" || name == "value" || name == "properties" ||
                                name == "chunk";
            if (secret ? value[name] != Json::Value("<withheld>") : !AllWithheld(value[name])) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string logged = withheldLogText(text);
    Json::Value message;
    if (!parseJson(text, message)) {
        if (logged != "<unreadable message of " + std::to_string(size) + " bytes>") std::abort();
        return 0;
    }
    Json::Value kept;
    if (!parseJson(logged, kept) || !AllWithheld(kept)) std::abort();
    return 0;
}
