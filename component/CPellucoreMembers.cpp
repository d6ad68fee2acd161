// Member lookup and description, and the two properties.
#include "component/CPellucore.h"
#include "component/HostMemory.h"
#include "component/MemberNames.h"

using namespace component;

// Counts come from the shared member tables, so numbers 0..kPropertyCount-1 are the only valid
// property numbers in every method below.
long CPellucore::GetNProps() { return kPropertyCount; }

long CPellucore::FindProp(const WCHAR_T* name) { return FindProperty(name); }

// An unknown number or alias answers null; otherwise the table's text is copied into memory from
// the host's memory manager, so the host receives storage it can release.
const WCHAR_T* CPellucore::GetPropName(long number, long alias) {
    const char16_t* name = PropertyName(number, alias);
    return name == nullptr ? nullptr : CopyTextForHost(memoryManager_, name);
}

bool CPellucore::GetPropVal(const long number, tVariant* value) {
    if (value == nullptr) return false;
    switch (number) {
        case kPropIsEnabled:
            // The variant type is set only after a known property, so an unknown number leaves the
            // variant's type as the host passed it.
            value->bVal = enabled_;
            break;
        case kPropIsTimerPresent:
            // IsTimerPresent reads true whether or not a timer is running.
            value->bVal = true;
            break;
        default:
            return false;
    }
    value->vt = VTYPE_BOOL;
    return true;
}

bool CPellucore::SetPropVal(const long number, tVariant* value) {
    // Only IsEnabled can be set, and only from a boolean variant; any other variant type is
    // refused rather than converted.
    if (number != kPropIsEnabled || value == nullptr || value->vt != VTYPE_BOOL) return false;
    enabled_ = value->bVal;
    return true;
}

bool CPellucore::IsPropReadable(const long number) {
    return number >= 0 && number < kPropertyCount;
}

bool CPellucore::IsPropWritable(const long number) {
    return number >= 0 && number < kPropertyCount && kProperties[number].writable;
}

long CPellucore::GetNMethods() { return kMethodCount; }

long CPellucore::FindMethod(const WCHAR_T* name) { return FindMethodNumber(name); }

const WCHAR_T* CPellucore::GetMethodName(const long number, const long alias) {
    const char16_t* name = MethodName(number, alias);
    return name == nullptr ? nullptr : CopyTextForHost(memoryManager_, name);
}

// Out-of-range method numbers report 0 parameters instead of failing.
long CPellucore::GetNParams(const long method) {
    return method >= 0 && method < kMethodCount ? kMethods[method].paramCount : 0;
}

// No parameter has a default value: the value is marked empty and the answer is false.
bool CPellucore::GetParamDefValue(const long, const long, tVariant* value) {
    if (value != nullptr) value->vt = VTYPE_EMPTY;
    return false;
}

bool CPellucore::HasRetVal(const long method) {
    return method >= 0 && method < kMethodCount && kMethods[method].isFunction;
}
