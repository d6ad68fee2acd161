// The site's calls into the page listener (ISiteEx). Message boxes and the
// platform information are asked for only by the adapters, from inside the
// component: calls out of it.

#include "adapters/comserver/AddInSite.h"
#include "adapters/comserver/PageListener.h"

namespace {

// Stores the value in the union field that matches the type: VT_UI2 takes it cut to 16 bits
// through USHORT, and any other type given takes it whole in the I4 field. Here it is called only
// with VT_UI2 for the error code and with VT_I4 for the scode.
Variant number(VARTYPE type, LONG value) {
    Variant v;
    V_VT(v.get()) = type;
    if (type == VT_UI2) {
        V_UI2(v.get()) = static_cast<USHORT>(value);
    } else {
        V_I4(v.get()) = value;
    }
    return v;
}

}  // namespace

HRESULT STDMETHODCALLTYPE AddInSite::setListener(IDispatch* listener) {
    // Passing the listener already held changes nothing. Any other pointer replaces the held
    // reference with a new shared one.
    if (listener_.get() != listener) listener_ = ComRef<IDispatch>::share(listener);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AddInSite::setLocale(LPCOLESTR locale) {
    // A null locale is kept as an empty string, so locale_ always holds text.
    locale_ = locale != nullptr ? locale : L"";
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AddInSite::addError(unsigned short code, LPCOLESTR source,
                                              LPCOLESTR description, LONG scode) {
    Variant codeValue = number(VT_UI2, code), sourceText = listenerText(source),
            descriptionText = listenerText(description), scodeValue = number(VT_I4, scode);
    Variant args = listenerArguments(
        {codeValue.get(), sourceText.get(), descriptionText.get(), scodeValue.get()});
    // An args variant left VT_EMPTY means the argument list could not be built. The listener is
    // then not called at all, and the method returns E_INVALIDARG.
    if (args.type() == VT_EMPTY) return E_INVALIDARG;
    return invokeListener(listener_.get(), L"addError", args.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::readValue(LPCOLESTR name, VARIANT* value) {
    Variant text = listenerText(name);
    return invokeListener(listener_.get(), L"readValue", text.get(), value);
}

HRESULT STDMETHODCALLTYPE AddInSite::writeValue(LPCOLESTR name, VARIANT* value) {
    Variant text = listenerText(name);
    Variant none;
    Variant args = listenerArguments({text.get(), value != nullptr ? value : none.get()});
    if (args.type() == VT_EMPTY) return E_INVALIDARG;
    return invokeListener(listener_.get(), L"writeValue", args.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::registerProfileAs(LPCOLESTR name) {
    Variant text = listenerText(name);
    return invokeListener(listener_.get(), L"registerProfileAs", text.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::setStatusLine(LPCOLESTR text) {
    Variant value = listenerText(text);
    return invokeListener(listener_.get(), L"setStatusLine", value.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::resetStatusLine() {
    return invokeListener(listener_.get(), L"resetStatusLine", nullptr, nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::externalEvent(LPCOLESTR source, LPCOLESTR message,
                                                   LPCOLESTR data) {
    Variant sourceText = listenerText(source), messageText = listenerText(message),
            dataText = listenerText(data);
    Variant args = listenerArguments({sourceText.get(), messageText.get(), dataText.get()});
    if (args.type() == VT_EMPTY) return E_INVALIDARG;
    return invokeListener(listener_.get(), L"externalEvent", args.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::getObject(LPCOLESTR name) {
    Variant text = listenerText(name);
    Variant answer;
    // The listener's reply is checked but never handed back. Only its result code reaches the
    // caller.
    HRESULT hr = invokeListener(listener_.get(), L"getObject", text.get(), answer.get());
    // A call that succeeds still counts as failed unless the listener answered with a dispatch
    // object.
    return SUCCEEDED(hr) && answer.type() == VT_DISPATCH ? hr : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE AddInSite::registerClassName(LPCOLESTR className) {
    Variant text = listenerText(className);
    return invokeListener(listener_.get(), L"registerClassName", text.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::messageBox(LPCOLESTR text) {
    // Marks a call out of the component for as long as the method runs. A done() that arrives
    // during the dialog only sets endPending_, and the unload waits until this call has returned.
    // It is built before the early E_INVALIDARG return, so that path still ends the call.
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    Variant value = listenerText(text);
    Variant args = listenerArguments({value.get()});
    if (args.type() == VT_EMPTY) return E_INVALIDARG;
    return invokeListener(listener_.get(), L"messageBox", args.get(), nullptr);
}

HRESULT STDMETHODCALLTYPE AddInSite::queryBox(LPCOLESTR text, VARIANT* answer) {
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    Variant value = listenerText(text);
    Variant args = listenerArguments({value.get()});
    if (args.type() == VT_EMPTY) return E_INVALIDARG;
    return invokeListener(listener_.get(), L"queryBox", args.get(), answer);
}

HRESULT STDMETHODCALLTYPE AddInSite::getUserAgent(VARIANT* userAgent) {
    // The null check comes before the in-flight marker, so a bad pointer never counts as a call.
    if (userAgent == nullptr) return E_POINTER;
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    // Frees whatever the caller's VARIANT held before the listener writes its answer into it.
    VariantClear(userAgent);
    return invokeListener(listener_.get(), L"getUserAgent", nullptr, userAgent);
}

HRESULT STDMETHODCALLTYPE AddInSite::createObject(LPCOLESTR name, VARIANT* result) {
    Variant text = listenerText(name);
    Variant answer;
    HRESULT hr = invokeListener(listener_.get(), L"createObject", text.get(), answer.get());
    // When result is non-null it is cleared and takes whatever answer holds, even when hr is a
    // failure.
    if (result != nullptr) {
        VariantClear(result);
        answer.moveTo(result);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE AddInSite::getVersion(BSTR* version) {
    if (version == nullptr) return E_POINTER;
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    *version = nullptr;
    Variant answer;
    HRESULT hr = invokeListener(listener_.get(), L"getVersion", nullptr, answer.get());
    // Converts the answer to text in place. A number 8, for example, becomes the text "8". If the
    // conversion fails, *version stays null while hr may still report success.
    if (SUCCEEDED(VariantChangeType(answer.get(), answer.get(), 0, VT_BSTR))) {
        *version = Bstr::copyOf(V_BSTR(answer.get())).detach();
        // A copy that comes back null is replaced by an empty string, so success gives the caller
        // a real BSTR.
        if (*version == nullptr) *version = SysAllocString(L"");
    }
    return hr;
}
