/*
 * Serves the late-bound host object's member table: one constant row per member with its DISPID,
 * name, whether it is a method and its declared argument types. The table is searched linearly, by
 * id for Invoke and by name for GetIDsOfNames. Arguments are packed from a caller's DISPPARAMS
 * into a vector of Variants in declared order. findLateBoundRow and packLateBoundArguments are the
 * first two steps of lateBoundInvoke.
 */
#include "adapters/common/AddInLateBinding.h"

#include <cwchar>

// Rows follow the LateBoundId order, and only AppDispatch is not a method; the VT_EMPTY entry of
// getPropVal is neither by-reference, VT_VARIANT nor VT_UNKNOWN, so packing sends it through
// VariantChangeType rather than copying it.
const LateBoundRow lateBoundTable[] = {
    {LateAppDispatch, L"AppDispatch", false, 0, {}},
    {LateRegisterProfileAs, L"RegisterProfileAs", true, 1, {VT_BSTR}},
    {LateRead, L"Read", true, 3, {VT_BSTR, VT_VARIANT | VT_BYREF, VT_UNKNOWN}},
    {LateWrite, L"Write", true, 2, {VT_BSTR, VT_VARIANT}},
    {LateAddError, L"AddError", true, 4, {VT_I2, VT_BSTR, VT_BSTR, VT_I4}},
    {LateSetEventBufferDepth, L"SetEventBufferDepth", true, 1, {VT_I4}},
    {LateGetEventBufferDepth, L"GetEventBufferDepth", true, 1, {VT_I4 | VT_BYREF}},
    {LateCleanEventBuffer, L"CleanEventBuffer", true, 0, {}},
    {LateExternalEvent, L"ExternalEvent", true, 3, {VT_BSTR, VT_BSTR, VT_BSTR}},
    {LateSetStatusLine, L"SetStatusLine", true, 1, {VT_BSTR}},
    {LateResetStatusLine, L"ResetStatusLine", true, 0, {}},
    {LateGetAppMainFrame, L"GetAppMainFrame", true, 1, {VT_I4 | VT_BYREF}},
    {LateGetAppMDIFrame, L"GetAppMDIFrame", true, 1, {VT_I4 | VT_BYREF}},
    {LateCreateAddInWindow, L"CreateAddInWindow", true, 0, {}},
    {LateCall, L"call", true, 2, {VT_BSTR, VT_VARIANT | VT_BYREF}},
    {LateGetPropVal, L"getPropVal", true, 2, {VT_BSTR, VT_EMPTY}},
    {LateSetPropVal, L"setPropVal", true, 2, {VT_BSTR, VT_VARIANT}},
    {-1, nullptr, false, 0, {}},
};

const LateBoundRow* findLateBoundRow(DISPID id) {
    // The scan stops at the -1 sentinel row before comparing it, so an unknown id, -1 included,
    // gives null.
    for (const LateBoundRow* row = lateBoundTable; row->id != -1; ++row) {
        if (row->id == id) return row;
    }
    return nullptr;
}

HRESULT lateBoundIdsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
    // Zero names succeeds before the pointers are checked, so null arrays are accepted in that
    // case.
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const LateBoundRow* row = lateBoundTable; row->id != -1; ++row) {
            if (names[i] != nullptr && _wcsicmp(names[i], row->name) == 0) {
                ids[i] = row->id;
                break;
            }
        }
        // One miss does not stop the loop; e.g. names Read and Nope give ids 3 and -1 with
        // DISP_E_UNKNOWNNAME as the answer.
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT packLateBoundArguments(const LateBoundRow& row, const DISPPARAMS* params,
                               std::vector<Variant>& out, UINT* argErr) {
    out.clear();
    // One slot per declared parameter, each starting empty, so a parameter the caller left out
    // stays VT_EMPTY.
    out.resize(static_cast<std::size_t>(row.paramCount));
    const UINT given = params != nullptr && params->rgvarg != nullptr ? params->cArgs : 0;
    for (int i = 0; i < row.paramCount; ++i) {
        if (static_cast<UINT>(i) >= given) break;
        // rgvarg holds the arguments last first: with three given, parameter 0 is rgvarg[2] and
        // parameter 2 is rgvarg[0].
        VARIANT* source = &params->rgvarg[given - 1 - static_cast<UINT>(i)];
        const VARTYPE declared = row.params[i];
        HRESULT hr;
        // By-reference values are copied, not converted, so the pointer into the caller's storage
        // survives and the callee can write through it.
        if ((declared & VT_BYREF) != 0 || declared == VT_VARIANT || declared == VT_UNKNOWN) {
            hr = VariantCopy(out[i].get(), source);
        } else {
            hr = VariantChangeType(out[i].get(), source, 0, declared);
        }
        if (FAILED(hr)) {
            if (argErr != nullptr) *argErr = static_cast<UINT>(i);
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}
