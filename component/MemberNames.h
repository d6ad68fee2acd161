#pragma once

// The object's two properties and 32 methods: English and Russian names,
// parameter counts and kinds. The number of a member is its index here.
// Needs no Windows header, so the lookup rules are tested natively too.

#include <cstdint>

#include "component/NativeApiTypes.h"

namespace component {

struct PropertyInfo {
    const char16_t* english;
    const char16_t* russian;
    bool writable;
};

struct MethodInfo {
    const char16_t* english;
    const char16_t* russian;
    std::int32_t paramCount;
    bool isFunction;  // has a return value; run by CallAsFunc, otherwise by CallAsProc
};

constexpr std::int32_t kPropertyCount = 2;
constexpr std::int32_t kMethodCount = 32;

enum PropertyNumber : std::int32_t { kPropIsEnabled = 0, kPropIsTimerPresent = 1 };

enum MethodNumber : std::int32_t {
    kMethodEnable = 0,
    kMethodDisable = 1,
    kMethodShowInStatusLine = 2,
    kMethodStartTimer = 3,
    kMethodStopTimer = 4,
    kMethodLoadPicture = 5,
    kMethodShowMessageBox = 6,
    kMethodVersion = 7,
    kMethodLogin = 8,
    kMethodLoginSC = 9,
    kMethodLogout = 10,
    kMethodGetBusinessSystemsList = 11,
    kMethodSetTlsChannelBsnSystem = 12,
    kMethodGetCertificateIdsList = 13,
    kMethodGetCertificate = 14,
    kMethodSignBuffer = 15,
    kMethodSignBufferEx = 16,
    kMethodSignBufferCms = 17,
    kMethodGetSignedData = 18,
    kMethodGetSignedDataEx = 19,
    kMethodGetSignedDataCms = 20,
    kMethodCheckBuffer = 21,
    kMethodCheckBufferCms = 22,
    kMethodFindCertificate = 23,
    kMethodGetCertificateFieldValueByOid = 24,
    kMethodSilentStart = 25,
    kMethodGetDeviceInfo = 26,
    kMethodGetFullDeviceInfo = 27,
    kMethodGetDeviceParams = 28,
    kMethodGetCurrentIPnMAC = 29,
    kMethodGetPCParameters = 30,
    kMethodGetDevicePrintParameters = 31,
};

extern const PropertyInfo kProperties[kPropertyCount];
extern const MethodInfo kMethods[kMethodCount];

// Exact, case-sensitive match: all English names first, then all Russian.
// -1 when neither table holds the name (or it is null).
std::int32_t FindProperty(const WCHAR_T* name);
std::int32_t FindMethodNumber(const WCHAR_T* name);

// The name by number and alias (0 English, 1 Russian); null when either is
// out of range.
const char16_t* PropertyName(std::int32_t number, std::int32_t alias);
const char16_t* MethodName(std::int32_t number, std::int32_t alias);

// Number of UTF-16 units before the NUL.
std::size_t NameLength(const char16_t* name);

}  // namespace component
