#pragma once

// The 1C COM add-in that a COM adapter hosts, as both hosts hold it: the
// add-in's IUnknown, IInitDone and ILanguageExtender, and the operations on
// them that the two hosts share. Each host maps the HRESULTs to its own
// way of reporting failures.

#include <string>

#include "AddInComInterfaces.h"
#include "adapters/common/ComRef.h"

class ComAddIn {
public:
    // CLSIDFromProgID and CoCreateInstance (no outer object, CLSCTX_ALL,
    // IUnknown); the first failure of the two is the answer. Then the
    // object is asked for IInitDone and ILanguageExtender; the answer is
    // that of the IInitDone query.
    HRESULT create(const wchar_t* progId);
    // IInitDone's Init with the host object, when the add-in has IInitDone.
    HRESULT init(IDispatch* host);

    // Unloading in the order the hosts need: the ILanguageExtender goes
    // first, then Done, then IInitDone and IUnknown.
    void releaseExtender() { extender.reset(); }
    HRESULT done();  // S_OK without IInitDone
    void releaseAll();

    // The version from IInitDone's GetInfo: element 0 of a three-element
    // array, converted to a 4-byte integer; 0 without IInitDone or when
    // element 0 does not convert. `hr` receives GetInfo's answer.
    long version(HRESULT* hr) const;

    // ILocale's SetLocale when the add-in has ILocale; E_NOINTERFACE when
    // it has not.
    HRESULT setLocale(const wchar_t* locale) const;

    bool loaded() const { return static_cast<bool>(extender); }

    ComRef<IUnknown> unknown;
    ComRef<IInitDone> initDone;
    ComRef<ILanguageExtender> extender;
};

// A call of an add-in method with VARIANT arguments: `params` is null,
// VT_EMPTY, or a one-dimensional array of VARIANTs (also through one
// VT_BYREF level, so a caller's own array is written back). The method's
// declared parameters that were not passed get the add-in's defaults; after
// a successful call `params` is replaced by an array of as many elements as
// were passed, holding the values the add-in left, and `retVal` (when
// given) receives the result. DISP_E_MEMBERNOTFOUND for an unknown name,
// DISP_E_TYPEMISMATCH for params of any other shape or an argument that
// cannot be stored, else the add-in's answer.
HRESULT callAddInMethod(ILanguageExtender* extender, const wchar_t* name, VARIANT* params,
                        VARIANT* retVal);
