/*
 * Defines the value record that crosses the Native API boundary: the tag vt, a TYPEVAR, chooses
 * which member of tVariant's union holds the value, and cbElements follows the union. Text is
 * 16-bit on every build. On Windows it is wchar_t. Elsewhere it is char16_t, and a four-field GUID
 * struct takes the place of the Windows header's. The Windows-only static asserts pin the layout
 * the platform expects. A member change that moves vt or cbElements, or that grows the union past
 * 40 bytes, then stops the build instead of misreading host records.
 */
#pragma once

// The Native API value record as the platform and every host lay it out:
// a 40-byte union at offset 0, cbElements at 40, vt at 44, 48 bytes in all,
// in both the 32-bit and the 64-bit Windows build.

#include <cstddef>
#include <cstdint>
#include <ctime>

#ifdef _WIN32
#include <guiddef.h>
using WCHAR_T = wchar_t;
using NativeApiGuid = GUID;
#else
// Code that needs no Windows header builds natively too; text at this
// boundary is 16-bit there as well.
using WCHAR_T = char16_t;
// Has the same fields as the Windows GUID, 4 + 2 + 2 + 8 = 16 bytes, so IDVal and InterfaceID keep
// their size outside Windows.
struct NativeApiGuid {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
#endif

// These numbers are what host and component exchange in vt; renumbering any entry makes each side
// read the other's values as a different type. The underlying type is 16 bits to fit the vt field.
enum TYPEVAR : std::uint16_t {
    VTYPE_EMPTY = 0,
    VTYPE_NULL = 1,
    VTYPE_I2 = 2,
    VTYPE_I4 = 3,
    VTYPE_R4 = 4,
    VTYPE_R8 = 5,
    VTYPE_DATE = 6,
    VTYPE_TM = 7,
    VTYPE_PSTR = 8,
    VTYPE_INTERFACE = 9,
    VTYPE_ERROR = 10,
    VTYPE_BOOL = 11,
    VTYPE_VARIANT = 12,
    VTYPE_I1 = 13,
    VTYPE_UI1 = 14,
    VTYPE_UI2 = 15,
    VTYPE_UI4 = 16,
    VTYPE_I8 = 17,
    VTYPE_UI8 = 18,
    VTYPE_INT = 19,
    VTYPE_UINT = 20,
    VTYPE_HRESULT = 21,
    VTYPE_PWSTR = 22,
    VTYPE_BLOB = 23,
    VTYPE_CLSID = 24,
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

// Only the union member that matches vt is meaningful; reading another member gives whatever bytes
// the writer left there.
struct tVariant {
    union {
        std::int8_t i8Val;
        std::int16_t shortVal;
        std::int32_t lVal;
        std::int32_t intVal;
        std::uint32_t uintVal;
        std::int64_t llVal;
        std::uint8_t ui8Val;
        std::uint16_t ushortVal;
        std::uint32_t ulVal;
        std::uint64_t ullVal;
        std::int32_t errCode;
        std::int32_t hRes;
        float fltVal;
        double dblVal;
        bool bVal;
        char chVal;
        WCHAR_T wchVal;
        double date;
        NativeApiGuid IDVal;
        tVariant* pvarVal;
        struct tm tmVal;
        struct {
            void* pInterfaceVal;
            NativeApiGuid InterfaceID;
        };
        // Text comes as a pointer plus a length and need not end in a NUL, so readers copy strLen
        // bytes or wstrLen units rather than scanning for a terminator.
        struct {
            char* pstrVal;
            std::uint32_t strLen;  // bytes
        };
        struct {
            WCHAR_T* pwstrVal;
            std::uint32_t wstrLen;  // UTF-16 units
        };
    };
    std::uint32_t cbElements;
    TYPEVAR vt;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifdef _WIN32
static_assert(sizeof(WCHAR_T) == 2, "Native API text is UTF-16");
static_assert(sizeof(struct tm) == 36, "the union's largest member is a struct tm of nine ints");
// The union's largest member is the 36-byte struct tm, and 8-byte alignment rounds the union to
// 40. Adding cbElements (4) and vt (2) gives 46 bytes, which is padded to 48.
static_assert(sizeof(tVariant) == 48, "tVariant is 48 bytes in both Windows builds");
static_assert(alignof(tVariant) == 8, "the union holds 8-byte members");
static_assert(offsetof(tVariant, lVal) == 0, "values start the record");
static_assert(offsetof(tVariant, bVal) == 0, "values start the record");
static_assert(offsetof(tVariant, pstrVal) == 0, "pointer then length");
static_assert(offsetof(tVariant, strLen) == sizeof(void*), "pointer then length");
static_assert(offsetof(tVariant, pwstrVal) == 0, "pointer then length");
static_assert(offsetof(tVariant, wstrLen) == sizeof(void*), "pointer then length");
static_assert(offsetof(tVariant, InterfaceID) == sizeof(void*), "pointer then GUID");
static_assert(offsetof(tVariant, cbElements) == 40, "cbElements follows the 40-byte union");
static_assert(offsetof(tVariant, vt) == 44, "vt follows cbElements");
#endif
// This check runs on every build, so the char16_t branch is held to 2-byte text as well.
static_assert(sizeof(WCHAR_T) == 2, "Native API text is UTF-16");
