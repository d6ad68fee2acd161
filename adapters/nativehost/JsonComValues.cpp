/*
 * Converts single values between the page's JSON and COM VARIANTs with one switch per direction.
 * JSON arrays are copied into and out of the first dimension of a SAFEARRAY element by element
 * through Variant owners. jsonToVariant clears the VARIANT it writes, so that VARIANT must hold a
 * valid value on entry.
 */
#include "adapters/nativehost/JsonComValues.h"

#include <new>

#include "adapters/common/ComOwners.h"
#include "adapters/common/WideText.h"

bool jsonToVariant(const Json::Value& value, VARIANT& out) {
    switch (value.type()) {
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        WideString text;
        utf8ToWide(begin, end - begin, text);
        BSTR b = nullptr;
        // The BSTR is allocated before out is cleared, so a failed allocation leaves out as it
        // was.
        if (!text.empty()) {
            b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            if (b == nullptr) throw std::bad_alloc();
        }
        VariantClear(&out);
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = b;
        return true;
    }
    case Json::booleanValue:
        VariantClear(&out);
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = value.asBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case Json::nullValue:
        VariantClear(&out);
        V_VT(&out) = VT_NULL;
        return true;
    case Json::intValue:
        if (!value.isInt()) return false;  // beyond 32 bits
        VariantClear(&out);
        V_VT(&out) = VT_I4;
        V_I4(&out) = value.asInt();
        return true;
    case Json::realValue:
        VariantClear(&out);
        V_VT(&out) = VT_R8;
        V_R8(&out) = value.asDouble();
        return true;
    default:
        return false;
    }
}

bool variantToJson(const VARIANT& value, Json::Value& out) {
    switch (V_VT(&value)) {
    case VT_BSTR: {
        std::string text;
        wideToUtf8(V_BSTR(&value), SysStringLen(V_BSTR(&value)), text);
        out = Json::Value(text);
        return true;
    }
    case VT_BOOL:
        out = Json::Value(V_BOOL(&value) != 0);
        return true;
    case VT_VARIANT | VT_BYREF:
        // A by-reference variant converts as the value it points to; a null pointer gives false.
        return V_VARIANTREF(&value) != nullptr && variantToJson(*V_VARIANTREF(&value), out);
    case VT_EMPTY:
        out = Json::Value(Json::objectValue);
        return true;
    case VT_NULL:
        out = Json::Value();
        return true;
    case VT_I4:
        out = Json::Value(static_cast<Json::Int>(V_I4(&value)));
        return true;
    case VT_INT:
        out = Json::Value(static_cast<Json::Int>(V_INT(&value)));
        return true;
    case VT_UI4:
        out = Json::Value(static_cast<Json::UInt>(V_UI4(&value)));
        return true;
    case VT_UINT:
        out = Json::Value(static_cast<Json::UInt>(V_UINT(&value)));
        return true;
    case VT_R4:
        out = Json::Value(static_cast<double>(V_R4(&value)));
        return true;
    case VT_R8:
        out = Json::Value(V_R8(&value));
        return true;
    default:
        return false;
    }
}

void jsonArrayToSafeArray(const Json::Value& array, SAFEARRAY* out) {
    if (out == nullptr || !array.isArray()) return;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(out, 1, &lower);
    SafeArrayGetUBound(out, 1, &upper);
    // Bounds default to 0 and -1, so failed bound queries give no elements. With bounds 1..3 the
    // count is 3, and JSON element 0 goes to index 1.
    const LONG count = upper >= lower ? upper - lower + 1 : 0;
    for (LONG i = 0; i < count && static_cast<Json::ArrayIndex>(i) < array.size(); ++i) {
        Variant element;
        // The result is ignored, so an element that does not convert is put as it was constructed.
        jsonToVariant(array[static_cast<Json::ArrayIndex>(i)], *element.get());
        LONG at = lower + i;
        // Any failure to put an element is thrown as std::bad_alloc.
        if (FAILED(SafeArrayPutElement(out, &at, element.get()))) throw std::bad_alloc();
    }
}

void safeArrayToJsonArray(SAFEARRAY* array, Json::Value& out) {
    out = Json::Value(Json::arrayValue);
    if (array == nullptr) return;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG at = lower; at <= upper; ++at) {
        Variant element;
        Json::Value converted;
        if (SUCCEEDED(SafeArrayGetElement(array, &at, element.get()))) {
            // A failed fetch or conversion still appends null, so JSON index at - lower matches
            // the array index.
            variantToJson(*element.get(), converted);
        }
        out.append(converted);
    }
}
