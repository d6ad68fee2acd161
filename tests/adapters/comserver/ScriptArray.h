/*
 * Models an array object that page script passes in, for tests that hand arrays to the server.
 * make builds it from optional strings, where an empty optional becomes a hole; make and GetDispID
 * keep the parallel elements and present vectors the same length. GetDispID maps "length" to
 * LengthId and a decimal name to the DISPID of the same number, and InvokeEx then reads the length
 * or gets and puts elements by that DISPID. contents renders the array so tests can check what the
 * server wrote back.
 */
#pragma once

// A script array as page script hands one over: an IDispatchEx with a
// "length" and elements named by their decimal indexes, some of which may
// be missing (holes).

#include <windows.h>
#include <dispex.h>

#include <optional>
#include <string>
#include <vector>

#include "adapters/common/ComObject.h"
#include "tests/adapters/common/VariantTestValues.h"

class ScriptArray : public ComObject<ScriptArray, IDispatchEx> {
public:
    // InvokeEx tests for this DISPID before it treats any id as an element index.
    static constexpr DISPID LengthId = 1000;

    // Each value becomes one element. For {"a", nullopt}, elements is [a, empty] and present is
    // [true, false].
    static ComRef<ScriptArray> make(std::vector<std::optional<std::wstring>> values) {
        ComRef<IDispatchEx> made;
        create(made);
        // The reference that create made is handed to a typed ComRef, so the caller can reach
        // elements and present directly.
        auto array = ComRef<ScriptArray>::adopt(static_cast<ScriptArray*>(made.detach()));
        for (auto& value : values) {
            array->elements.emplace_back();
            if (value) array->elements.back() = textValue(value->c_str());
            array->present.push_back(value.has_value());
        }
        return array;
    }

    void* findInterface(REFIID iid) {
        // IDispatch is answered through the IDispatchEx base of this object.
        return comFindInterface(iid, {comEntry<IDispatchEx>(this), comEntry<IDispatch, IDispatchEx>(this)});
    }

    // "[a, <hole>, c]"
    std::wstring contents() const {
        std::wstring out = L"[";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i > 0) out += L", ";
            out += present[i] ? shown(elements[i]) : L"<hole>";
        }
        return out + L"]";
    }

    // The vectors run in parallel: present[i] false marks a hole, which GetDispID without
    // fdexNameEnsure and an InvokeEx get both refuse.
    std::vector<Variant> elements;
    std::vector<bool> present;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        // Only a lookup of one name is served; a request with named arguments fails as an unknown
        // name.
        return count == 1 ? GetDispID(names[0], 0, ids) : DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        // The riid and the argument-error index are dropped, and a call goes the same way as a
        // call through InvokeEx.
        return InvokeEx(id, lcid, flags, params, result, exception, nullptr);
    }
    HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD flags, DISPID* id) override {
        *id = DISPID_UNKNOWN;
        if (std::wstring(name) == L"length") {
            *id = LengthId;
            return S_OK;
        }
        wchar_t* end = nullptr;
        // The whole name must parse as a decimal number, so "", "1x" and "-1" are rejected. wcstol
        // still accepts leading spaces and a "+" sign.
        const long index = std::wcstol(name, &end, 10);
        if (end == name || *end != 0 || index < 0) return DISP_E_UNKNOWNNAME;
        const std::size_t at = static_cast<std::size_t>(index);
        // With fdexNameEnsure, a missing index grows both vectors and marks that slot present. For
        // size 2 and name "4", the size becomes 5 and present becomes [., ., false, false, true].
        if (at >= elements.size() || !present[at]) {
            if ((flags & fdexNameEnsure) == 0) return DISP_E_UNKNOWNNAME;
            if (at >= elements.size()) {
                elements.resize(at + 1);
                present.resize(at + 1, false);
            }
            present[at] = true;
        }
        *id = static_cast<DISPID>(index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO*, IServiceProvider*) override {
        if (id == LengthId) {
            if (result == nullptr) return E_INVALIDARG;
            // Whatever result held before is freed before it is overwritten.
            VariantClear(result);
            V_VT(result) = VT_I4;
            V_I4(result) = static_cast<LONG>(elements.size());
            return S_OK;
        }
        // Negative ids and ids past the end are not found; LengthId was handled above.
        if (id < 0 || static_cast<std::size_t>(id) >= elements.size()) return DISP_E_MEMBERNOTFOUND;
        const std::size_t at = static_cast<std::size_t>(id);
        // A put takes exactly one argument, fills even a hole and leaves result untouched.
        if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
            if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            present[at] = true;
            return elements[at].copyFrom(&params->rgvarg[0]);
        }
        // Reading a hole gives the same error as an index out of range.
        if (!present[at]) return DISP_E_MEMBERNOTFOUND;
        if (result == nullptr) return E_INVALIDARG;
        return VariantCopy(result, elements[at].get());
    }
    // The remaining IDispatchEx members are not implemented, so members cannot be deleted or
    // enumerated.
    HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMemberName(DISPID, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD, DISPID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }
};
