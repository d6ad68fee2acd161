/*
 * Converts between the page's JSON and the component's tVariant. Strings become host-heap wide
 * texts, or blobs when they carry the binary-value marker and base64; objects become dates or the
 * empty value. The reverse direction turns texts, blobs and dates back into the same JSON forms,
 * and clearTVariant frees what jsonToTVariant allocated. The array helpers apply the single-value
 * conversions index by index.
 */
#include "adapters/nativehost/JsonValues.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "adapters/common/AnsiText.h"
#include "adapters/common/BinaryValue.h"
#include "adapters/common/HostHeap.h"
#include "adapters/nativehost/Date.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"

namespace {

void* allocOrThrow(std::size_t size) {
    void* block = hostAlloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void stringToTVariant(const Json::Value& value, tVariant& out) {
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    const auto length = static_cast<std::size_t>(end - begin);
    // A marked string is the marker followed by base64. The decoded bytes go to a host block that
    // is not zero-terminated, and strLen holds their count.
    if (isBinaryValue(begin, length)) {
        std::string bytes;
        if (!base64Decode(begin + BinaryValueMarkerLength, length - BinaryValueMarkerLength, bytes))
            throw invalid_args();
        // strLen is 32-bit, so a larger blob cannot be described.
        if (bytes.size() > UINT32_MAX) throw invalid_args();
        auto* block = static_cast<char*>(allocOrThrow(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        out.pstrVal = block;
        out.strLen = static_cast<std::uint32_t>(bytes.size());
        out.vt = VTYPE_BLOB;
        return;
    }
    WideString wide;
    utf8ToWide(begin, end - begin, wide);
    // The copy includes the terminating zero, so the allocation is one unit longer than wstrLen.
    if (wide.size() >= UINT32_MAX) throw invalid_args();
    auto* block = static_cast<WCHAR_T*>(allocOrThrow((wide.size() + 1) * sizeof(WCHAR_T)));
    std::memcpy(block, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR_T));
    out.pwstrVal = block;
    out.wstrLen = static_cast<std::uint32_t>(wide.size());
    out.vt = VTYPE_PWSTR;
}

}  // namespace

bool jsonToTVariant(const Json::Value& value, tVariant& out) {
    switch (value.type()) {
    case Json::nullValue:
        out.vt = VTYPE_NULL;
        return true;
    case Json::intValue: {
        // Positive numbers beyond 32 bits are the unsigned kind, which has no
        // component form; negative ones that do not fit are a wrong argument.
        if (value.asLargestInt() > INT32_MAX) return false;
        std::int32_t v = 0;
        // Example: -3000000000 passes the check above and fails here. 3000000000 already returned
        // false above, leaving out untouched.
        if (!readInt32(value, v)) throw invalid_args();
        out.lVal = v;
        out.vt = VTYPE_I4;
        return true;
    }
    case Json::realValue:
        out.dblVal = value.asDouble();
        out.vt = VTYPE_R8;
        return true;
    case Json::booleanValue:
        out.bVal = value.asBool();
        out.vt = VTYPE_BOOL;
        return true;
    case Json::stringValue:
        stringToTVariant(value, out);
        return true;
    case Json::objectValue: {
        if (value.empty()) {
            out.vt = VTYPE_EMPTY;
            return true;
        }
        const Json::Value* date = findMember(value, "date");
        if (date != nullptr) {
            // Date throws invalid_args when the member is not an object, before out is touched.
            out.tmVal = Date(*date).toTm();
            out.vt = VTYPE_TM;
        }
        return true;  // any other object stays as the caller zeroed it
    }
    case Json::uintValue:
    case Json::arrayValue:
    default:
        return false;
    }
}

bool tVariantToJson(const tVariant& value, Json::Value& out) {
    switch (value.vt) {
    case VTYPE_EMPTY:
        out = Json::Value(Json::objectValue);
        return true;
    case VTYPE_NULL:
        out = Json::Value();
        return true;
    case VTYPE_I4:
    case VTYPE_INT:
        // Both signed kinds are read from lVal, and both unsigned kinds from ulVal.
        out = Json::Value(static_cast<Json::Int>(value.lVal));
        return true;
    case VTYPE_UI4:
    case VTYPE_UINT:
        out = Json::Value(static_cast<Json::UInt>(value.ulVal));
        return true;
    case VTYPE_R4:
        out = Json::Value(static_cast<double>(value.fltVal));
        return true;
    case VTYPE_R8:
        out = Json::Value(value.dblVal);
        return true;
    case VTYPE_BOOL:
        out = Json::Value(value.bVal);
        return true;
    case VTYPE_TM:
        Date(value.tmVal).toJson(out);
        return true;
    case VTYPE_PSTR: {
        // Read within strLen, up to the text's terminating zero.
        std::size_t length = 0;
        if (value.pstrVal != nullptr) {
            // Example: strLen 8 with a zero at offset 5 gives length 5, and no zero gives all 8. A
            // null pointer gives length 0.
            const void* zero = std::memchr(value.pstrVal, 0, value.strLen);
            length = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - value.pstrVal)
                                     : value.strLen;
        }
        WideString wide;
        ansiToWide(value.pstrVal, length, wide);
        out = Json::Value(wideToUtf8(wide));
        return true;
    }
    case VTYPE_PWSTR: {
        std::string text;
        if (value.pwstrVal != nullptr) wideToUtf8(value.pwstrVal, value.wstrLen, text);
        out = Json::Value(text);
        return true;
    }
    case VTYPE_BLOB: {
        // The marker followed by base64 is the form stringToTVariant decodes back into a blob; a
        // null pointer gives the marker alone.
        std::string text(BinaryValueMarker, BinaryValueMarkerLength);
        if (value.pstrVal != nullptr)
            text += base64Encode(reinterpret_cast<const unsigned char*>(value.pstrVal), value.strLen);
        out = Json::Value(text);
        return true;
    }
    default:
        return false;
    }
}

void jsonArrayToTVariants(const Json::Value& array, std::vector<tVariant>& values) {
    if (!array.isArray()) return;
    const std::size_t n = std::min<std::size_t>(array.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
        // converted is zeroed afresh for each element, and on false values[i] keeps what it held.
        // Elements converted before a throw keep their host texts.
        tVariant converted{};
        if (jsonToTVariant(array[static_cast<Json::ArrayIndex>(i)], converted)) values[i] = converted;
    }
}

void tVariantsToJsonArray(const std::vector<tVariant>& values, Json::Value& array) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        Json::Value converted;
        if (!tVariantToJson(values[i], converted)) converted = Json::Value();
        // operator[] turns a null value into an array and extends it, so index i lands at position
        // i.
        array[static_cast<Json::ArrayIndex>(i)] = converted;
    }
}

void clearTVariant(tVariant& value) {
    tVariant* target = &value;
    // A chain of VTYPE_VARIANT pointers ends at the value that holds the
    // data; a cycle would never end, so the walk is bounded.
    for (int hops = 0; target->vt == VTYPE_VARIANT && target->pvarVal != nullptr && hops < 64; ++hops)
        target = target->pvarVal;
    // Only heap texts and blobs are released. Every other type is left alone, including a
    // VTYPE_VARIANT left after 64 hops or at a null pointer.
    switch (target->vt) {
    case VTYPE_PSTR:
    case VTYPE_BLOB:
        hostFree(target->pstrVal);
        target->pstrVal = nullptr;
        target->strLen = 0;
        target->vt = VTYPE_EMPTY;
        break;
    case VTYPE_PWSTR:
        hostFree(target->pwstrVal);
        target->pwstrVal = nullptr;
        target->wstrLen = 0;
        target->vt = VTYPE_EMPTY;
        break;
    default:
        break;
    }
}

// Both overloads convert through wideToUtf8 and wrap the UTF-8 result as a JSON string.
Json::Value wideToJson(const WideString& text) { return Json::Value(wideToUtf8(text)); }

Json::Value wideToJson(const WCHAR_T* text) { return Json::Value(wideToUtf8(text)); }
