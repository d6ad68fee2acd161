/*
 * Loads a 1C COM add-in by ProgID and drives it through IInitDone, ILocale and ILanguageExtender.
 * create must run first, because the other members work on the references it fills.
 * callAddInMethod resolves a method name and builds an argument array of the declared size from
 * the given values and the add-in's defaults. It then calls the method as a function or a
 * procedure and writes the arguments back into the caller's array.
 */
#include "adapters/common/ComAddIn.h"

#include <algorithm>

#include "adapters/common/ComOwners.h"
#include "adapters/common/ParamsArray.h"

HRESULT ComAddIn::create(const wchar_t* progId) {
    // Any earlier object is dropped first, so create may be called again on the same instance.
    releaseAll();
    CLSID clsid = CLSID_NULL;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.putVoid());
    if (FAILED(hr)) return hr;
    HRESULT initDoneHr = unknown.query(initDone);
    // A missing ILanguageExtender does not fail create; loaded() reports it.
    unknown.query(extender);
    return initDoneHr;
}

HRESULT ComAddIn::init(IDispatch* host) {
    return initDone ? initDone->Init(host) : S_OK;
}

HRESULT ComAddIn::done() { return initDone ? initDone->Done() : S_OK; }

void ComAddIn::releaseAll() {
    extender.reset();
    initDone.reset();
    unknown.reset();
}

long ComAddIn::version(HRESULT* hr) const {
    if (hr != nullptr) *hr = S_OK;
    if (!initDone) return 0;
    SafeArray info = SafeArray::ofVariants(3);
    if (!info) {
        if (hr != nullptr) *hr = E_OUTOFMEMORY;
        return 0;
    }
    HRESULT answer = initDone->GetInfo(info.address());
    if (hr != nullptr) *hr = answer;
    // !info also covers a GetInfo that succeeded but left the array null.
    if (FAILED(answer) || !info) return 0;
    Variant element;
    LONG index = 0;
    if (FAILED(SafeArrayGetElement(info.get(), &index, element.get()))) return 0;
    Variant number;
    if (FAILED(VariantChangeType(number.get(), element.get(), 0, VT_I4))) return 0;
    return V_I4(number.get());
}

HRESULT ComAddIn::setLocale(const wchar_t* locale) const {
    ComRef<ILocale> localeTarget;
    HRESULT hr = unknown.query(localeTarget);
    // Every query failure is reported as E_NOINTERFACE, whatever the query answered.
    if (FAILED(hr)) return E_NOINTERFACE;
    Bstr text(locale);
    return localeTarget->SetLocale(text.get());
}

HRESULT callAddInMethod(ILanguageExtender* extender, const wchar_t* name, VARIANT* params,
                        VARIANT* retVal) {
    if (extender == nullptr) return E_FAIL;
    SAFEARRAY** given = nullptr;
    if (!paramsArray(params, given)) return DISP_E_TYPEMISMATCH;

    Bstr methodName(name);
    LONG method = -1;
    HRESULT hr = extender->FindMethod(methodName.get(), &method);
    if (FAILED(hr) || method == -1) return DISP_E_MEMBERNOTFOUND;

    LONG count = 0;
    // A failing GetNParams or a negative count is treated as a method without parameters.
    if (FAILED(extender->GetNParams(method, &count)) || count < 0) count = 0;

    LONG lower = 0, upper = -1, passed = 0;
    if (given != nullptr) {
        SafeArrayGetLBound(*given, 1, &lower);
        SafeArrayGetUBound(*given, 1, &upper);
        // E.g. bounds 1..3 give three passed values, read from index lower + i.
        passed = upper >= lower ? upper - lower + 1 : 0;
    }

    SafeArray arguments;
    if (count > 0) {
        arguments = SafeArray::ofVariants(static_cast<ULONG>(count));
        if (!arguments) return E_OUTOFMEMORY;
    }
    // With null params the argument array is neither filled from the caller nor given defaults.
    if (params != nullptr) {
        for (LONG i = 0; i < count; ++i) {
            Variant element;
            // Given values fill the leading parameters; e.g. four declared parameters and two
            // passed take elements 0 and 1 from the caller and defaults for 2 and 3.
            if (given != nullptr && i < passed) {
                LONG at = lower + i;
                SafeArrayGetElement(*given, &at, element.get());
            } else {
                extender->GetParamDefValue(method, i, element.put());
            }
            if (FAILED(SafeArrayPutElement(arguments.get(), &i, element.get()))) {
                return DISP_E_TYPEMISMATCH;
            }
        }
    }

    BOOL hasRetVal = FALSE;
    // A failing HasRetVal leaves FALSE, so the method is then called as a procedure.
    extender->HasRetVal(method, &hasRetVal);
    Variant result;
    if (hasRetVal) {
        hr = extender->CallAsFunc(method, result.get(), arguments.address());
    } else {
        hr = extender->CallAsProc(method, arguments.address());
    }
    if (FAILED(hr)) return hr;

    if (retVal != nullptr) {
        HRESULT copied = VariantCopy(retVal, result.get());
        if (FAILED(copied)) return copied;
    }
    if (given != nullptr) {
        SafeArray back = SafeArray::ofVariants(static_cast<ULONG>(passed));
        if (!back) return E_OUTOFMEMORY;
        // Only the first min(passed, count) values are copied back; defaults the add-in filled in
        // are not returned.
        const LONG kept = std::min(passed, count);
        for (LONG i = 0; i < kept && arguments; ++i) {
            Variant element;
            if (SUCCEEDED(SafeArrayGetElement(arguments.get(), &i, element.get()))) {
                SafeArrayPutElement(back.get(), &i, element.get());
            }
        }
        // The caller's array is destroyed and replaced through the pointer, so a by-reference
        // array receives the values the add-in left.
        SafeArrayDestroy(*given);
        *given = back.detach();
    }
    return S_OK;
}
