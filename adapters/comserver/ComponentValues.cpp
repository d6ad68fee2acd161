/*
 * Converts values between script VARIANTs and Native API tVariants in both directions. Numbers are
 * widened, or turned into reals when they do not fit in 32 signed bits. Dates are carried as
 * broken-down tm fields, and texts and blobs are allocated from the component's IMemoryManager. On
 * the way in, a text that starts with the binary marker is decoded from base64 into a blob. On the
 * way back, a blob is encoded to the marker plus base64. Each text or blob the component hands
 * back is copied into a BSTR and then freed through the same memory manager.
 */
#include "adapters/comserver/ComponentValues.h"

#include <cstring>
#include <limits>
#include <string>

#include "adapters/common/BinaryValue.h"

namespace {

// Zeroes every byte, so union fields left over from an earlier value cannot leak into the new one.
void setEmpty(tVariant& value) {
    std::memset(&value, 0, sizeof value);
    value.vt = VTYPE_EMPTY;
}

// For example, -5 becomes VTYPE_I4 -5, while 3000000000 from a VT_I8 becomes VTYPE_R8 3e9.
void setInteger(tVariant& target, long long number) {
    setEmpty(target);
    // A number beyond 32 bits travels as a real rather than cut short.
    if (number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        target.lVal = static_cast<std::int32_t>(number);
        target.vt = VTYPE_I4;
    } else {
        target.dblVal = static_cast<double>(number);
        target.vt = VTYPE_R8;
    }
}

void setUnsigned(tVariant& target, unsigned long long number) {
    // Values up to 2147483647 go through setInteger as I4. Larger ones, such as 4294967295 from
    // VT_UI4, become R8, because the signed conversion would turn them negative.
    if (number <= static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max())) {
        setInteger(target, static_cast<long long>(number));
        return;
    }
    setEmpty(target);
    target.dblVal = static_cast<double>(number);
    target.vt = VTYPE_R8;
}

void setDate(tVariant& target, DATE date) {
    setEmpty(target);
    // The type is set before the conversion, so a date that cannot be converted still arrives as
    // VTYPE_TM, only with its fields all -1.
    target.vt = VTYPE_TM;
    SYSTEMTIME time;
    UDATE calendar;
    if (!VariantTimeToSystemTime(date, &time) || FAILED(VarUdateFromDate(date, 0, &calendar))) {
        std::memset(&target.tmVal, 0xFF, sizeof target.tmVal);  // every field -1
        return;
    }
    // The tm fields count years from 1900 and months from 0, so year 2000 becomes 100 and month 3
    // becomes 2.
    target.tmVal.tm_year = time.wYear - 1900;
    target.tmVal.tm_mon = time.wMonth - 1;
    target.tmVal.tm_mday = time.wDay;
    target.tmVal.tm_hour = time.wHour;
    target.tmVal.tm_min = time.wMinute;
    target.tmVal.tm_sec = time.wSecond;
    target.tmVal.tm_wday = time.wDayOfWeek;
    // wDayOfYear starts at 1 while tm_yday starts at 0, so the first day of the year becomes 0.
    target.tmVal.tm_yday = calendar.wDayOfYear - 1;
}

// Whether the text (up to its first zero unit) starts with the marker.
bool isBinaryText(const wchar_t* text, std::size_t length) {
    if (length < BinaryValueMarkerLength) return false;
    for (std::size_t i = 0; i < BinaryValueMarkerLength; ++i) {
        // Each marker byte is read as unsigned char before it is compared, so bytes above 0x7F
        // match code units 128 to 255, not negative values.
        if (text[i] != static_cast<unsigned char>(BinaryValueMarker[i])) return false;
    }
    return true;
}

// A binary value: the marker and base64 of the bytes, all plain ASCII.
// Damaged base64 is refused rather than cut to what decodes.
void setBlob(tVariant& target, const wchar_t* text, std::size_t length, IMemoryManager& memory) {
    // Nothing here resets target; the caller has already emptied it. Every early return therefore
    // leaves the value VTYPE_EMPTY.
    std::string narrow;
    narrow.reserve(length);
    for (std::size_t i = BinaryValueMarkerLength; i < length; ++i) {
        // Any unit at or above 0x80 cannot be base64, so the whole value is refused rather than
        // cut short.
        if (text[i] >= 0x80) return;
        narrow += static_cast<char>(text[i]);
    }
    std::string bytes;
    if (!base64Decode(narrow.data(), narrow.size(), bytes)) return;
    void* block = nullptr;
    if (!memory.AllocMemory(&block, static_cast<unsigned long>(bytes.size())) || block == nullptr) {
        return;
    }
    std::memcpy(block, bytes.data(), bytes.size());
    target.pstrVal = static_cast<char*>(block);
    target.strLen = static_cast<std::uint32_t>(bytes.size());
    // The type is set last, so no path that fails earlier leaves a blob type pointing at no
    // memory.
    target.vt = VTYPE_BLOB;
}

void setText(tVariant& target, BSTR text, IMemoryManager& memory) {
    setEmpty(target);
    // SysStringLen counts units past any embedded zero and returns 0 for a null BSTR. For example,
    // "AB\0C" gives length 4, and visible becomes 2.
    const UINT length = SysStringLen(text);
    // Up to the first zero unit, the text may be a binary value.
    std::size_t visible = 0;
    while (visible < length && text[visible] != 0) ++visible;
    if (isBinaryText(text, visible)) {
        setBlob(target, text, visible, memory);
        return;
    }

    void* block = nullptr;
    // One unit is added for a terminator. For "AB\0C" that is (4+1)*2 = 10 bytes, and the text
    // after the zero is kept.
    const unsigned long bytes = (static_cast<unsigned long>(length) + 1) * sizeof(WCHAR_T);
    if (!memory.AllocMemory(&block, bytes) || block == nullptr) return;
    // Zeroing the whole block writes the terminator. An empty or null BSTR becomes a single zero
    // unit with wstrLen 0.
    std::memset(block, 0, bytes);
    if (length > 0) std::memcpy(block, text, length * sizeof(WCHAR_T));
    target.pwstrVal = static_cast<WCHAR_T*>(block);
    target.wstrLen = length;
    target.vt = VTYPE_PWSTR;
}

void releaseText(tVariant& value, IMemoryManager& memory) {
    void* block = nullptr;
    // Only PSTR, BLOB and PWSTR own memory from the manager. Every other kind returns here
    // untouched and is not emptied.
    switch (value.vt) {
    case VTYPE_PSTR:
    case VTYPE_BLOB:
        block = value.pstrVal;
        break;
    case VTYPE_PWSTR:
        block = value.pwstrVal;
        break;
    default:
        return;
    }
    if (block != nullptr) memory.FreeMemory(&block);
    setEmpty(value);
}

BSTR bstrFromCodePage(const char* text, std::size_t length) {
    // A null pointer gives a null BSTR, while a zero length gives an empty, non-null BSTR.
    if (text == nullptr) return nullptr;
    if (length == 0) return SysAllocStringLen(L"", 0);
    // The first pass only measures, using the thread's ANSI code page. A result of 0 means the
    // bytes could not be converted, and null is returned.
    int units = MultiByteToWideChar(CP_THREAD_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (units <= 0) return nullptr;
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (out != nullptr) {
        MultiByteToWideChar(CP_THREAD_ACP, 0, text, static_cast<int>(length), out, units);
    }
    return out;
}

// The BSTR is stored as it is, so the target owns it; a null BSTR gives VT_BSTR with a null
// pointer.
void setVariantText(VARIANT& target, BSTR text) {
    V_VT(&target) = VT_BSTR;
    V_BSTR(&target) = text;
}

}  // namespace

void variantToTVariant(const VARIANT& value, tVariant& target, IMemoryManager& memory) {
    setEmpty(target);
    switch (V_VT(&value)) {
    case VT_EMPTY:
        // An empty script value is sent as VTYPE_NULL, not as VTYPE_EMPTY.
        target.vt = VTYPE_NULL;
        break;
    case VT_BOOL:
        // Any nonzero VARIANT_BOOL counts as true.
        target.bVal = V_BOOL(&value) != 0;
        target.vt = VTYPE_BOOL;
        break;
    case VT_I1:
        setInteger(target, V_I1(&value));
        break;
    case VT_I2:
        setInteger(target, V_I2(&value));
        break;
    case VT_I4:
        setInteger(target, V_I4(&value));
        break;
    case VT_I8:
        setInteger(target, V_I8(&value));
        break;
    case VT_UI1:
        setInteger(target, V_UI1(&value));
        break;
    case VT_UI2:
        setInteger(target, V_UI2(&value));
        break;
    case VT_UI4:
        setUnsigned(target, V_UI4(&value));
        break;
    case VT_UI8:
        setUnsigned(target, V_UI8(&value));
        break;
    case VT_R4:
        // A float is widened to double; the component never receives VTYPE_R4 from here.
        target.dblVal = V_R4(&value);
        target.vt = VTYPE_R8;
        break;
    case VT_R8:
        target.dblVal = V_R8(&value);
        target.vt = VTYPE_R8;
        break;
    case VT_BSTR:
        setText(target, V_BSTR(&value), memory);
        break;
    case VT_DISPATCH:
        // The interface pointer is placed as it stands, with no AddRef in this code. It is valid
        // only as long as value keeps its reference.
        target.pInterfaceVal = V_DISPATCH(&value);
        target.InterfaceID = IID_IDispatch;
        target.vt = VTYPE_INTERFACE;
        break;
    case VT_UNKNOWN:
        target.pInterfaceVal = V_UNKNOWN(&value);
        target.InterfaceID = IID_IUnknown;
        target.vt = VTYPE_INTERFACE;
        break;
    case VT_DATE:
        setDate(target, V_DATE(&value));
        break;
    default:
        break;  // VT_VOID, VT_NULL and every other type stay empty
    }
}

void tVariantToVariant(tVariant& value, VARIANT& target, IMemoryManager& memory) {
    // VariantClear runs first, so a kind with no matching case, or a failed conversion, leaves
    // target VT_EMPTY.
    VariantClear(&target);
    switch (value.vt) {
    case VTYPE_NULL:
        V_VT(&target) = VT_NULL;
        break;
    case VTYPE_I2:
        // Every small integer kind is widened to VT_I4.
        V_VT(&target) = VT_I4;
        V_I4(&target) = value.shortVal;
        break;
    case VTYPE_I4:
        V_VT(&target) = VT_I4;
        V_I4(&target) = value.lVal;
        break;
    case VTYPE_I1:
        V_VT(&target) = VT_I4;
        V_I4(&target) = value.i8Val;
        break;
    case VTYPE_UI1:
        V_VT(&target) = VT_I4;
        V_I4(&target) = value.ui8Val;
        break;
    case VTYPE_UI2:
        V_VT(&target) = VT_I4;
        V_I4(&target) = value.ushortVal;
        break;
    case VTYPE_UI4:
        // Above the signed range it becomes a real, not a negative number.
        if (value.ulVal <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
            V_VT(&target) = VT_I4;
            V_I4(&target) = static_cast<LONG>(value.ulVal);
        } else {
            V_VT(&target) = VT_R8;
            // For example, 3000000000 becomes the real 3e9 rather than -1294967296.
            V_R8(&target) = value.ulVal;
        }
        break;
    case VTYPE_R4:
        V_VT(&target) = VT_R8;
        V_R8(&target) = value.fltVal;
        break;
    case VTYPE_R8:
        V_VT(&target) = VT_R8;
        V_R8(&target) = value.dblVal;
        break;
    case VTYPE_BOOL:
        V_VT(&target) = VT_BOOL;
        V_BOOL(&target) = value.bVal ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VTYPE_DATE:
        V_VT(&target) = VT_DATE;
        V_DATE(&target) = value.date;
        break;
    case VTYPE_TM: {
        // Only the date and time fields are read; tm_wday and tm_yday are ignored. If
        // SystemTimeToVariantTime refuses the fields, target stays VT_EMPTY.
        SYSTEMTIME time = {};
        time.wYear = static_cast<WORD>(value.tmVal.tm_year + 1900);
        time.wMonth = static_cast<WORD>(value.tmVal.tm_mon + 1);
        time.wDay = static_cast<WORD>(value.tmVal.tm_mday);
        time.wHour = static_cast<WORD>(value.tmVal.tm_hour);
        time.wMinute = static_cast<WORD>(value.tmVal.tm_min);
        time.wSecond = static_cast<WORD>(value.tmVal.tm_sec);
        DATE date = 0;
        if (SystemTimeToVariantTime(&time, &date)) {
            V_VT(&target) = VT_DATE;
            V_DATE(&target) = date;
        }
        break;
    }
    case VTYPE_PWSTR:
        // A null pwstrVal gives VT_BSTR with a null pointer. Otherwise the copy keeps wstrLen
        // units, embedded zeros included. The component's block is then freed.
        setVariantText(target, value.pwstrVal != nullptr
                                   ? SysAllocStringLen(value.pwstrVal, value.wstrLen)
                                   : nullptr);
        releaseText(value, memory);
        break;
    case VTYPE_PSTR: {
        // The text ends at its zero byte, but never beyond its stated length.
        std::size_t length = 0;
        // For example, with strLen 5 and bytes "ab\0cd", length stops at 2.
        if (value.pstrVal != nullptr) {
            while (length < value.strLen && value.pstrVal[length] != 0) ++length;
        }
        setVariantText(target, bstrFromCodePage(value.pstrVal, length));
        releaseText(value, memory);
        break;
    }
    case VTYPE_BLOB: {
        // A null blob pointer gives the marker alone, with no base64 after it.
        std::string text = BinaryValueMarker;
        if (value.pstrVal != nullptr) {
            text += base64Encode(reinterpret_cast<const unsigned char*>(value.pstrVal), value.strLen);
        }
        setVariantText(target, bstrFromCodePage(text.data(), text.size()));
        releaseText(value, memory);
        break;
    }
    default:
        // Any kind with no case of its own, VTYPE_INTERFACE included, leaves target as
        // VariantClear left it.
        break;  // VT_EMPTY
    }
}

void clearTVariant(tVariant& value, IMemoryManager& memory) {
    tVariant* current = &value;
    // References are followed to their end, but never round a loop.
    for (int depth = 0; current != nullptr && depth < 64; ++depth) {
        if (current->vt != VTYPE_VARIANT) {
            releaseText(*current, memory);
            break;
        }
        tVariant* next = current->pvarVal;
        // A link that points back to the starting value ends the walk at once.
        if (next == &value) break;
        current = next;
    }
    // A reference value is emptied itself; what it pointed to was released above.
    if (value.vt == VTYPE_VARIANT) setEmpty(value);
}
