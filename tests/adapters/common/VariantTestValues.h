/*
 * Builds VT_BSTR, VT_I4 and variant-array values for tests and turns any VARIANT into readable
 * text for expectations and failure messages. shown follows one level of VT_VARIANT by-reference
 * and recurses into array elements, so nested arrays print as nested brackets.
 */
#pragma once

// Small builders and readers of VARIANT values for tests.

#include <initializer_list>
#include <string>
#include <vector>

#include "adapters/common/ComOwners.h"

inline Variant textValue(const wchar_t* text) {
    Variant v;
    V_VT(v.get()) = VT_BSTR;
    V_BSTR(v.get()) = SysAllocString(text);
    return v;
}

inline Variant numberValue(LONG n) {
    Variant v;
    V_VT(v.get()) = VT_I4;
    V_I4(v.get()) = n;
    return v;
}

// A VT_ARRAY|VT_VARIANT value holding copies of the given values.
inline Variant arrayValue(std::initializer_list<const Variant*> elements) {
    Variant v;
    // Zero-based, with indexes 0 to n-1 written in the order the elements are given.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    LONG i = 0;
    for (const Variant* element : elements) {
        // SafeArrayPutElement copies the variant, so the caller's values stay its own; the cast
        // only meets its non-const parameter.
        SafeArrayPutElement(array, &i, const_cast<VARIANT*>(element->get()));
        ++i;
    }
    V_VT(v.get()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(v.get()) = array;
    return v;
}

// A readable form: texts as they are, numbers in decimal, (empty), (null),
// (vt N) for anything else, arrays as [a, b].
inline std::wstring shown(const VARIANT* value) {
    if (value == nullptr) return L"(none)";
    // Only VT_VARIANT references are followed; other by-reference types fall to the default.
    if (V_VT(value) == (VT_VARIANT | VT_BYREF)) return shown(V_VARIANTREF(value));
    switch (V_VT(value)) {
    case VT_EMPTY:
        return L"(empty)";
    case VT_NULL:
        return L"(null)";
    case VT_BSTR:
        // Uses the stored length, so embedded zero characters are kept.
        return V_BSTR(value) == nullptr ? L"" : std::wstring(V_BSTR(value), SysStringLen(V_BSTR(value)));
    case VT_I4:
        return std::to_wstring(V_I4(value));
    case VT_I2:
        return std::to_wstring(V_I2(value));
    case VT_UI2:
        return std::to_wstring(V_UI2(value));
    case VT_R8:
        // Six decimals are always written, e.g. 1.5 gives "1.500000".
        return std::to_wstring(V_R8(value));
    case VT_BOOL:
        // Any nonzero VARIANT_BOOL shows as true.
        return V_BOOL(value) ? L"true" : L"false";
    case VT_ARRAY | VT_VARIANT: {
        std::wstring out = L"[";
        // The upper bound defaults to -1, so if the bound queries fail the loop never runs and the
        // result is "[]".
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(V_ARRAY(value), 1, &lower);
        SafeArrayGetUBound(V_ARRAY(value), 1, &upper);
        for (LONG i = lower; i <= upper; ++i) {
            Variant element;
            SafeArrayGetElement(V_ARRAY(value), &i, element.get());
            if (i > lower) out += L", ";
            out += shown(element.get());
        }
        return out + L"]";
    }
    default:
        // For example VT_DATE shows as "(vt 7)".
        return L"(vt " + std::to_wstring(V_VT(value)) + L")";
    }
}
inline std::wstring shown(const Variant& value) { return shown(value.get()); }
