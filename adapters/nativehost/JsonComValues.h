#pragma once

// JSON values of the page <-> VARIANT values of a COM add-in.

#include <windows.h>
#include <ole2.h>

#include <json/json.h>

// string -> VT_BSTR (an empty text gives a null BSTR; texts are never
// binary values here), boolean -> VT_BOOL, null -> VT_NULL, int -> VT_I4,
// real -> VT_R8. False for uint, array and object, `out` then untouched.
// Throws std::bad_alloc when a BSTR cannot be had.
bool jsonToVariant(const Json::Value& value, VARIANT& out);

// VT_BSTR, VT_BOOL, VT_VARIANT (what it points to), VT_EMPTY ({}),
// VT_NULL, VT_I4/VT_INT, VT_UI4/VT_UINT, VT_R4, VT_R8; false for any other
// type, `out` then untouched.
bool variantToJson(const VARIANT& value, Json::Value& out);

// Element i for every i below both sizes; one that does not convert is
// VT_EMPTY (JSON -> array) or null (array -> JSON).
void jsonArrayToSafeArray(const Json::Value& array, SAFEARRAY* out);
void safeArrayToJsonArray(SAFEARRAY* array, Json::Value& out);
