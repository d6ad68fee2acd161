#pragma once

// The late-bound host object that a 1C COM add-in may use instead of the
// host interfaces: a constant table of 17 names, GetIDsOfNames over it, and
// Invoke, which packs the caller's arguments by the declared types and runs
// the row's action on the host's own interfaces. Both COM adapters serve
// their IDispatch with it; lateBoundInvoke is a template over the adapter
// class, whose host-interface operations it calls.

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "adapters/common/ComOwners.h"

struct LateBoundRow {
    DISPID id;
    const wchar_t* name;
    bool isMethod;
    int paramCount;
    VARTYPE params[16];
};

// The table, ended by a row with DISPID -1.
extern const LateBoundRow lateBoundTable[];

enum LateBoundId : DISPID {
    LateAppDispatch = 1,
    LateRegisterProfileAs,
    LateRead,
    LateWrite,
    LateAddError,
    LateSetEventBufferDepth,
    LateGetEventBufferDepth,
    LateCleanEventBuffer,
    LateExternalEvent,
    LateSetStatusLine,
    LateResetStatusLine,
    LateGetAppMainFrame,
    LateGetAppMDIFrame,
    LateCreateAddInWindow,
    LateCall,
    LateGetPropVal,
    LateSetPropVal,
};

const LateBoundRow* findLateBoundRow(DISPID id);

// Names compared without regard to case; a miss gives DISPID -1 and makes
// the answer DISP_E_UNKNOWNNAME, while the other names are still looked up.
HRESULT lateBoundIdsOfNames(LPOLESTR* names, UINT count, DISPID* ids);

// The declared parameters of a method row, taken from the caller's
// arguments (given last first): by-reference, VT_VARIANT and VT_UNKNOWN
// parameters are copied as they are, the others converted to their type;
// parameters not given stay VT_EMPTY, extra arguments are ignored.
// DISP_E_TYPEMISMATCH (with the parameter's index through `argErr`) when
// one cannot be copied or converted.
HRESULT packLateBoundArguments(const LateBoundRow& row, const DISPPARAMS* params,
                               std::vector<Variant>& out, UINT* argErr);

// Readers of packed arguments; a parameter not given reads as null or 0.
inline BSTR lateBstr(const Variant& v) { return v.type() == VT_BSTR ? V_BSTR(v.get()) : nullptr; }
inline LONG lateI4(const Variant& v) { return v.type() == VT_I4 ? V_I4(v.get()) : 0; }
inline SHORT lateI2(const Variant& v) { return v.type() == VT_I2 ? V_I2(v.get()) : 0; }

// The calls the table needs from an adapter class A (the host interfaces
// of the add-in side and the three member operations):
//   RegisterProfileAs, Read, Write, SetEventBufferDepth,
//   GetEventBufferDepth, CleanBuffer, ExternalEvent, SetStatusLine,
//   ResetStatusLine, CallMethod, GetPropVal, SetPropVal, and
//   lateAddError(code, source, description, scode),
//   lateAppDispatch(flags, result).
template <class A>
HRESULT lateBoundInvoke(A& adapter, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                        UINT* argErr) {
    const LateBoundRow* row = findLateBoundRow(id);
    if (row == nullptr) return DISP_E_MEMBERNOTFOUND;
    if (!row->isMethod) return adapter.lateAppDispatch(flags, result);
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    if (params != nullptr && params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;

    std::vector<Variant> args;
    HRESULT hr = packLateBoundArguments(*row, params, args, argErr);
    if (FAILED(hr)) return hr;

    // Rows that answer a value write it into the caller's result, or into
    // a scratch value when the caller asked for none.
    Variant scratch;
    VARIANT* out = result != nullptr ? result : scratch.get();

    switch (id) {
    case LateRegisterProfileAs:
        return adapter.RegisterProfileAs(lateBstr(args[0]));
    case LateRead:
        return adapter.Read(lateBstr(args[0]), out, nullptr);
    case LateWrite:
        return adapter.Write(lateBstr(args[0]), args[1].get());
    case LateAddError:
        return adapter.lateAddError(static_cast<unsigned short>(lateI2(args[0])), lateBstr(args[1]),
                                    lateBstr(args[2]), lateI4(args[3]));
    case LateSetEventBufferDepth:
        return adapter.SetEventBufferDepth(lateI4(args[0]));
    case LateGetEventBufferDepth: {
        // The depth goes through the caller's by-reference long, which must
        // be one; a missing argument gets nothing written.
        VARIANT* target = args[0].get();
        if (V_VT(target) != VT_EMPTY &&
            (V_VT(target) != (VT_I4 | VT_BYREF) || V_I4REF(target) == nullptr)) {
            if (argErr != nullptr) *argErr = 0;
            return DISP_E_TYPEMISMATCH;
        }
        LONG depth = 0;
        hr = adapter.GetEventBufferDepth(&depth);
        if (V_VT(target) != VT_EMPTY) *V_I4REF(target) = depth;
        return hr;
    }
    case LateCleanEventBuffer:
        return adapter.CleanBuffer();
    case LateExternalEvent:
        return adapter.ExternalEvent(lateBstr(args[0]), lateBstr(args[1]), lateBstr(args[2]));
    case LateSetStatusLine:
        return adapter.SetStatusLine(lateBstr(args[0]));
    case LateResetStatusLine:
        return adapter.ResetStatusLine();
    case LateGetAppMainFrame:
    case LateGetAppMDIFrame:
    case LateCreateAddInWindow:
        return E_NOTIMPL;
    case LateCall:
        return adapter.CallMethod(lateBstr(args[0]), args[1].get(), out);
    case LateGetPropVal:
        return adapter.GetPropVal(lateBstr(args[0]), out);
    case LateSetPropVal:
        return adapter.SetPropVal(lateBstr(args[0]), args[1].get());
    default:
        return E_INVALIDARG;
    }
}
