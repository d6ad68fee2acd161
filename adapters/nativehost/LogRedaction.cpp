/*
 * Produces a loggable copy of a message text: it parses the text and replaces the values of the
 * listed member names, at any depth, with a placeholder.
 */
#include "adapters/nativehost/LogRedaction.h"

#include <cstring>

#include "adapters/nativehost/JsonText.h"

namespace {

const char* const kWithheld[] = {"params", "retVal", "value", "properties", "chunk"};

bool isWithheld(const std::string& name) {
    for (const char* w : kWithheld)
        if (name == w) return true;
    return false;
}

void withhold(Json::Value& value) {
    if (value.isObject()) {
        // getMemberNames returns a copy, so assigning to members inside the loop is allowed. A
        // withheld member's whole subtree is replaced, not searched.
        for (const std::string& name : value.getMemberNames()) {
            if (isWithheld(name))
                value[name] = "<withheld>";
            else
                withhold(value[name]);
        }
    } else if (value.isArray()) {
        for (Json::Value& element : value) withhold(element);
    }
}

}  // namespace

std::string withheldLogText(const std::string& messageText) {
    Json::Value value;
    // A text that does not parse is logged only by its byte count.
    if (!parseJson(messageText, value))
        return "<unreadable message of " + std::to_string(messageText.size()) + " bytes>";
    withhold(value);
    return compactJson(value);
}
