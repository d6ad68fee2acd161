#pragma once

// JSON values of the page <-> tVariant values of a Native API component.

#include <vector>

#include <json/json.h>

#include "adapters/common/WideText.h"
#include "component/NativeApiTypes.h"

// Fills `out` (zeroed by the caller). False when the JSON type has no
// component form (uint, array). Texts and blobs placed in `out` come from
// the host heap and are released by clearTVariant. Throws invalid_args for
// a marked binary value whose base64 is damaged, an integer outside 32 bits
// or a malformed date; std::bad_alloc when the heap is exhausted.
bool jsonToTVariant(const Json::Value& value, tVariant& out);

// False for a type with no JSON form; `out` is then untouched.
bool tVariantToJson(const tVariant& value, Json::Value& out);

// Element i converted for every i below both sizes; an element that does
// not convert stays VTYPE_EMPTY.
void jsonArrayToTVariants(const Json::Value& array, std::vector<tVariant>& values);
// Each value stored at its index; one that does not convert gives null.
void tVariantsToJsonArray(const std::vector<tVariant>& values, Json::Value& array);

// Releases the text or blob a value holds (following VTYPE_VARIANT
// pointers to the value at the end) and leaves that value VTYPE_EMPTY, so
// a second call finds nothing to release.
void clearTVariant(tVariant& value);

Json::Value wideToJson(const WideString& text);
Json::Value wideToJson(const WCHAR_T* text);  // null gives ""
