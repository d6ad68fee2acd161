/*
 * Bridges C++ callers to page script through late-bound IDispatch calls. invokeListener looks a
 * function up by name, turns the caller's single VARIANT into a DISPPARAMS list and invokes it.
 * listenerText and listenerArguments build the VARIANTs that callers pass in: a string, or several
 * values packed as one VT_ARRAY|VT_VARIANT. getScriptArrayLength reads a script array's "length"
 * property in the same late-bound way.
 */
#include "adapters/comserver/PageListener.h"

#include <vector>

namespace {
constexpr LCID SystemDefault = 0x800;
constexpr LCID UserDefault = 0x400;
}  // namespace

HRESULT invokeListener(IDispatch* listener, const wchar_t* name, const VARIANT* argument,
                       VARIANT* result) {
    if (listener == nullptr) return E_NOINTERFACE;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = listener->GetIDsOfNames(IID_NULL, names, 1, SystemDefault, &id);
    if (FAILED(hr)) return hr;

    // IDispatch takes its arguments last first.
    std::vector<Variant> arguments;
    if (argument != nullptr && V_VT(argument) == (VT_ARRAY | VT_VARIANT) &&
        V_ARRAY(argument) != nullptr && SafeArrayGetDim(V_ARRAY(argument)) == 1) {
        SAFEARRAY* array = V_ARRAY(argument);
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        // With bounds 1..3 the count is 3; if a bound query fails, upper stays at -1, below the
        // lower bound of 0, and the count is 0.
        const LONG count = upper >= lower ? upper - lower + 1 : 0;
        arguments.resize(static_cast<std::size_t>(count));
        for (LONG i = 0; i < count; ++i) {
            LONG at = lower + i;
            // Element lower+i goes to slot count-1-i, so the array [a, b, c] becomes the list [c,
            // b, a], the reversed order that IDispatch reads.
            hr = SafeArrayGetElement(array, &at, arguments[static_cast<std::size_t>(count - 1 - i)].get());
            if (FAILED(hr)) return hr;
        }
    } else if (argument != nullptr && V_VT(argument) != VT_EMPTY) {
        arguments.resize(1);
        hr = arguments[0].copyFrom(argument);
        if (FAILED(hr)) return hr;
    }
    // Variant holds exactly a VARIANT, so the vector is the argument list.
    static_assert(sizeof(Variant) == sizeof(VARIANT), "Variant is a plain VARIANT");
    // With no arguments the pointer is null and the count 0; the named-argument fields stay empty,
    // so every argument is positional.
    DISPPARAMS params = {arguments.empty() ? nullptr : reinterpret_cast<VARIANT*>(arguments.data()),
                         nullptr, static_cast<UINT>(arguments.size()), 0};
    Variant answer;
    EXCEPINFO exception = {};
    UINT argErr = static_cast<UINT>(-1);
    hr = listener->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, answer.get(), &exception,
                          &argErr);
    // Invoke may fill these strings on failure; nothing passes them on, so they are freed here,
    // and freeing a null BSTR does nothing.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // An empty answer leaves result untouched; a failing copy replaces the call's success with the
    // copy's own HRESULT.
    if (SUCCEEDED(hr) && result != nullptr && answer.type() != VT_EMPTY) {
        HRESULT copied = VariantCopy(result, answer.get());
        if (FAILED(copied)) return copied;
    }
    return hr;
}

Variant listenerText(const wchar_t* text) {
    Variant value;
    V_VT(value.get()) = VT_BSTR;
    V_BSTR(value.get()) = SysAllocString(text != nullptr ? text : L"");
    return value;
}

Variant listenerArguments(std::initializer_list<const VARIANT*> arguments) {
    Variant value;
    SafeArray array = SafeArray::ofVariants(static_cast<ULONG>(arguments.size()));
    if (!array) return value;
    LONG i = 0;
    for (const VARIANT* argument : arguments) {
        // SafeArrayPutElement stores a copy of each VARIANT, so the caller keeps what it passed;
        // the index runs 0, 1, ... in list order, and any failure returns an empty Variant.
        if (FAILED(SafeArrayPutElement(array.get(), &i, const_cast<VARIANT*>(argument)))) {
            return value;
        }
        ++i;
    }
    V_VT(value.get()) = VT_ARRAY | VT_VARIANT;
    // The array is detached so that the returned Variant owns it.
    V_ARRAY(value.get()) = array.detach();
    return value;
}

IDispatch* getScriptArrayLength(const VARIANT* value, LONG& length) {
    if (value == nullptr) return nullptr;
    IDispatch* object = nullptr;
    if (V_VT(value) == VT_DISPATCH) {
        object = V_DISPATCH(value);
    } else if (V_VT(value) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(value) != nullptr) {
        object = *V_DISPATCHREF(value);
    }
    if (object == nullptr) return nullptr;
    // length is reset only once a script object is found, so a non-object leaves the caller's
    // value alone; the failed lookups below still return the object, with length 0.
    length = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"length")};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, UserDefault, &id))) return object;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    Variant answer;
    if (FAILED(object->Invoke(id, IID_NULL, UserDefault, DISPATCH_PROPERTYGET, &none,
                              answer.get(), nullptr, nullptr))) {
        return object;
    }
    // The conversion is done in place, so a script number such as 3.0 or the string "3" becomes
    // the integer 3.
    if (SUCCEEDED(VariantChangeType(answer.get(), answer.get(), 0, VT_I4))) {
        length = V_I4(answer.get());
    }
    return object;
}
