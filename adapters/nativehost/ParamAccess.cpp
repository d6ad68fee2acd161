/*
 * Reads optional arguments out of a request and records whether each was present. A value is
 * absent when it is missing or empty; texts are then kept both as UTF-8 and as wide text.
 */
#include "adapters/nativehost/ParamAccess.h"

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"

namespace {

// Params that are not an array, or an index past the end, count as absent, just like an empty
// element.
const Json::Value* presentElement(const Json::Value& params, Json::ArrayIndex index) {
    if (!params.isArray() || index >= params.size()) return nullptr;
    const Json::Value& element = params[index];
    return isEmptyJson(element) ? nullptr : &element;
}

// A null value leaves present false and both texts untouched. A value of any other type than
// string throws before present is set.
void readText(const Json::Value* value, bool& present, WideString& wide, std::string& utf8) {
    if (value == nullptr) return;
    if (!value->isString()) throw invalid_args();
    present = true;
    utf8 = value->asString();
    utf8ToWide(utf8.data(), static_cast<std::ptrdiff_t>(utf8.size()), wide);
}

}  // namespace

ParamText::ParamText(const Json::Value& params, Json::ArrayIndex index) {
    readText(presentElement(params, index), present, wide, utf8);
}

ParamValue::ParamValue(const Json::Value& params, Json::ArrayIndex index) {
    if (const Json::Value* element = presentElement(params, index)) {
        present = true;
        value = *element;
    }
}

MemberText::MemberText(const Json::Value& object, const char* name) {
    readText(presentMember(object, name), present, wide, utf8);
}

MemberValue::MemberValue(const Json::Value& object, const char* name) {
    if (const Json::Value* member = presentMember(object, name)) {
        present = true;
        value = *member;
    }
}

// findMember is used here rather than presentMember, so even a null or empty member makes the list
// present.
MemberList::MemberList(const Json::Value& object, const char* name) {
    const Json::Value* member = findMember(object, name);
    if (member == nullptr) return;
    if (!member->isArray()) throw invalid_args();
    present = true;
    // Elements are copied one by one into an array that starts out empty.
    for (const Json::Value& element : *member) list.append(element);
}
