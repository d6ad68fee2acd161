/*
 * Finds the VARIANT array that a params argument carries, looking through one by-reference VARIANT
 * level and accepting a by-reference array inside.
 */
#include "adapters/common/ParamsArray.h"

bool paramsArray(VARIANT* params, SAFEARRAY**& array) {
    array = nullptr;
    if (params == nullptr) return true;
    VARIANT* target = params;
    if (V_VT(target) == (VT_VARIANT | VT_BYREF)) {
        target = V_VARIANTREF(target);
        if (target == nullptr) return false;
    }
    switch (V_VT(target)) {
    case VT_EMPTY:
        return true;
    case VT_ARRAY | VT_VARIANT:
        array = &V_ARRAY(target);
        break;
    case VT_ARRAY | VT_VARIANT | VT_BYREF:
        array = V_ARRAYREF(target);
        if (array == nullptr) return false;
        break;
    default:
        return false;
    }
    // An array that is null or has more than one dimension is refused even when the type matched.
    return *array != nullptr && SafeArrayGetDim(*array) == 1;
}
