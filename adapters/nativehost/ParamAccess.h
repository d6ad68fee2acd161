#pragma once

// Optional parameters read out of a message: an element of its "params"
// array or a member of an object. Absent means missing, null, an empty array
// or an empty object.

#include <string>

#include <json/json.h>

#include "adapters/common/WideText.h"

struct ParamText {
    // Throws invalid_args when the element is present and not a text.
    ParamText(const Json::Value& params, Json::ArrayIndex index);
    bool present = false;
    WideString wide;
    std::string utf8;
};

struct ParamValue {
    ParamValue(const Json::Value& params, Json::ArrayIndex index);
    bool present = false;
    Json::Value value;
};

struct MemberText {
    // Throws invalid_args when the member is present and not a text.
    MemberText(const Json::Value& object, const char* name);
    bool present = false;
    WideString wide;
    std::string utf8;
};

struct MemberValue {
    MemberValue(const Json::Value& object, const char* name);
    bool present = false;
    Json::Value value;
};

struct MemberList {
    // Present as soon as the object has the member, even a null one; it
    // must then be an array, else invalid_args.
    MemberList(const Json::Value& object, const char* name);
    bool present = false;
    Json::Value list{Json::arrayValue};
};
