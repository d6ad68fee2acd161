// The site's calls in flight into and out of its component, and the end of
// the component that waits for them.

#include "adapters/comserver/AddInSite.h"
#include "adapters/comserver/DeferredWork.h"

AddInSite::ComponentCall::ComponentCall(AddInSite& site, Direction direction)
    : site_(site.onOwnerThread() ? &site : nullptr) {
    if (site_ == nullptr) return;
    static_cast<IAddInSite*>(site_)->AddRef();
    if (site_->callsInFlight_++ == 0) site_->outermostIsCallback_ = direction == OutOf;
}

AddInSite::ComponentCall::~ComponentCall() {
    if (site_ == nullptr) return;
    AddInSite* const site = site_;
    if (--site->callsInFlight_ == 0) {
        if (site->outermostIsCallback_) {
            // The component's own code is below this callback: nothing that
            // ends it may run before that code has returned. Without a
            // timer the reference is kept, and the site and its component
            // stay for the process's life, rather than going under it.
            deferToNextMessage([site] { site->endAfterCallback(); });
            return;
        }
        if (site->endPending_) site->unloadComponent();
    }
    static_cast<IAddInSite*>(site)->Release();
}

void AddInSite::endAfterCallback() {
    // A call that is in flight again (the page's thread pumped messages
    // inside it) ends the site itself when it returns.
    if (callsInFlight_ == 0 && endPending_) unloadComponent();
    static_cast<IAddInSite*>(this)->Release();
}

void AddInSite::unloadComponent() {
    endPending_ = false;
    if (!adapterDef_) return;
    // The component's Done may call back into the page.
    ComponentCall inFlight(*this, ComponentCall::Into);
    adapterDef_->Unload();
}

HRESULT STDMETHODCALLTYPE AddInSite::done() {
    if (callsInFlight_ > 0) {
        endPending_ = true;
        return S_OK;
    }
    unloadComponent();
    return S_OK;
}
