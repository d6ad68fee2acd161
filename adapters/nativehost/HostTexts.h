#pragma once

// What the page's Init message tells the host about its surroundings: the
// platform's version text, the browser's user agent, and from it the window
// class of the browser's main window (owner of native message boxes).

#include <string>

#include <json/json.h>

extern std::string AppVersionText;
extern std::string UserAgentText;
extern const char* OwnerWindowClass;

// Takes "version" and "userAgent" from an Init message. A member that is not
// a scalar leaves its text as it was.
void applyInitTexts(const Json::Value& message);
