#pragma once

// IDispatch through the type library bound into this module (resource
// TYPELIB 1): names and dispatch identifiers come from the type information
// of one dual interface, loaded once from the module's own file, never from
// the registry.

#include <windows.h>
#include <ole2.h>

// The type information of `iid`, with a reference for the caller. E_FAIL
// when the module's file cannot be named.
HRESULT loadTypeInfo(REFIID iid, ITypeInfo** info);

// Drops the kept type library and type information (library unload).
void releaseTypeInfo();

// The four IDispatch operations of an object whose dual interface `iid` is
// implemented at `instance`.
HRESULT typeInfoCount(UINT* count);
HRESULT typeInfoAt(REFIID iid, UINT index, ITypeInfo** info);
HRESULT typeInfoIdsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT typeInfoInvoke(REFIID iid, void* instance, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr);
