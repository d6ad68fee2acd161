// The adapters' callbacks as the site handles them: on its own thread they
// go to the page at once, as calls out of the component; from any other
// thread the four notifications are queued for the site's thread and the
// rest are refused.

#include "adapters/comserver/AddInSite.h"
#include "adapters/comserver/EventQueue.h"

HRESULT AddInSite::onSetEventBufferDepth(LONG depth) {
    // Serialized with onCleanEventBuffer. The store is interlocked so that onGetEventBufferDepth
    // can read the value without the lock.
    std::lock_guard<std::mutex> guard(lock_);
    InterlockedExchange(&eventBufferDepth_, depth);
    return S_OK;
}

HRESULT AddInSite::onGetEventBufferDepth(LONG* depth) {
    if (depth == nullptr) return E_POINTER;
    *depth = InterlockedCompareExchange(&eventBufferDepth_, 0, 0);
    return S_OK;
}

HRESULT AddInSite::onCleanEventBuffer() {
    // Only acquires the lock, so it waits for a depth change running on another thread; no buffer
    // contents are touched here.
    std::lock_guard<std::mutex> guard(lock_);
    return S_OK;
}

HRESULT AddInSite::onExternalEvent(BSTR source, BSTR message, BSTR data) {
    if (onOwnerThread()) {
        ComponentCall inFlight(*this, ComponentCall::OutOf);
        // On the owner thread the page gets the event at once; without a listener the component
        // gets E_FAIL.
        return listener_ ? externalEvent(source, message, data) : E_FAIL;
    }
    // From any other thread the event is queued for the owner thread and reported as delivered
    // even if no listener is set.
    EventQueue::instance().push(this, ownerThreadId_, source, message, data);
    return S_OK;
}

HRESULT AddInSite::onAddError(unsigned short code, BSTR source, BSTR description, LONG scode) {
    if (onOwnerThread()) {
        ComponentCall inFlight(*this, ComponentCall::OutOf);
        return listener_ ? addError(code, source, description, scode) : E_FAIL;
    }
    EventQueue::instance().push(this, ownerThreadId_, code, source, description, scode);
    return S_OK;
}

HRESULT AddInSite::onSetStatusLine(BSTR text) {
    if (onOwnerThread()) {
        ComponentCall inFlight(*this, ComponentCall::OutOf);
        return listener_ ? setStatusLine(text) : E_FAIL;
    }
    EventQueue::instance().push(this, ownerThreadId_, text);
    return S_OK;
}

HRESULT AddInSite::onResetStatusLine() {
    if (onOwnerThread()) {
        ComponentCall inFlight(*this, ComponentCall::OutOf);
        return listener_ ? resetStatusLine() : E_FAIL;
    }
    EventQueue::instance().push(this, ownerThreadId_);
    return S_OK;
}

HRESULT AddInSite::onRead(BSTR name, VARIANT* value) {
    // Refused off the owner thread or without a listener, because the component expects a value
    // back at once and a queue cannot supply one.
    if (!onOwnerThread() || !listener_) return E_FAIL;
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    return readValue(name, value);
}

HRESULT AddInSite::onWrite(BSTR name, VARIANT* value) {
    if (!onOwnerThread() || !listener_) return E_FAIL;
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    return writeValue(name, value);
}

HRESULT AddInSite::onRegisterProfileAs(BSTR name) {
    if (!onOwnerThread() || !listener_) return E_FAIL;
    ComponentCall inFlight(*this, ComponentCall::OutOf);
    return registerProfileAs(name);
}
