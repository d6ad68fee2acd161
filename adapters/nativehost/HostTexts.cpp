/*
 * Fills the host's global texts from an Init message, and derives OwnerWindowClass from the user
 * agent.
 */
#include "adapters/nativehost/HostTexts.h"

#include "adapters/nativehost/JsonText.h"

std::string AppVersionText;
std::string UserAgentText;
const char* OwnerWindowClass = nullptr;

namespace {

// A JSON text unchanged, null as empty, other scalars as the JSON library
// writes them as text.
bool scalarText(const Json::Value& value, std::string& out) {
    if (value.isArray() || value.isObject()) return false;
    out = value.isNull() ? std::string() : value.asString();
    return true;
}

}  // namespace

void applyInitTexts(const Json::Value& message) {
    if (const Json::Value* version = findMember(message, "version"))
        scalarText(*version, AppVersionText);
    if (const Json::Value* agent = findMember(message, "userAgent")) {
        if (!scalarText(*agent, UserAgentText)) return;
        // Firefox is checked first. An agent naming neither keeps the class set before, which is
        // null at start. A non-scalar agent returns earlier and also keeps it.
        if (UserAgentText.find("Firefox") != std::string::npos)
            OwnerWindowClass = "MozillaWindowClass";
        else if (UserAgentText.find("Chrome") != std::string::npos)
            OwnerWindowClass = "Chrome_WidgetWin_1";
    }
}
