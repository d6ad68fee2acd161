#pragma once

// The site: one component object as page script sees it. It owns the
// adapter that hosts the component, loads it, keeps its member tables and
// forwards the page's property and method calls; the adapter's callbacks
// come back through its IInnerListener and reach the page through its
// ISiteEx, directly on the site's own thread and through the event queue
// from any other.
//
// The adapter holds the site's IInnerListener for the adapter's whole life
// while the site holds the adapter. So that the pair does not keep itself
// alive, the IInnerListener is a small object of its own with a plain back
// pointer to the site, valid while the site lives.
//
// Page script runs inside the component's calls (the listener's functions)
// and may end the site there: call done, or let go of its last reference.
// The component's code is then still on the stack, so the site counts the
// calls it has in flight into and out of the component, and ends only once
// the outermost has returned.

#include <mutex>
#include <string>
#include <vector>

#include "ComServerInterfaces.h"
#include "TrebanixLib.h"
#include "adapters/common/ComObject.h"
#include "adapters/common/ComponentDescription.h"
#include "adapters/common/ComOwners.h"

class SiteCallbacks;

class AddInSite : public ComObject<AddInSite, IAddInSite, ISiteEx> {
public:
    AddInSite();
    ~AddInSite() override;
    void* findInterface(REFIID iid);
    HRESULT finalConstruct();
    void finalRelease();

    // IDispatch: through the type information of IAddInSite, without the
    // hidden `initialize`, which only the library itself calls.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argErr) override;

    // IAddInSite
    HRESULT STDMETHODCALLTYPE initialize(BSTR clsid, LONG getInfo, short type,
                                         BSTR filename) override;
    HRESULT STDMETHODCALLTYPE getName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE getObject(IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE getPropertyValue(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE setPropertyValue(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE call(BSTR name, VARIANT* params, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE done() override;
    HRESULT STDMETHODCALLTYPE getVersion(LONG* version) override;

    // ISiteEx
    HRESULT STDMETHODCALLTYPE setListener(IDispatch* listener) override;
    HRESULT STDMETHODCALLTYPE setLocale(LPCOLESTR locale) override;
    HRESULT STDMETHODCALLTYPE addError(unsigned short code, LPCOLESTR source,
                                       LPCOLESTR description, LONG scode) override;
    HRESULT STDMETHODCALLTYPE readValue(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE writeValue(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE registerProfileAs(LPCOLESTR name) override;
    HRESULT STDMETHODCALLTYPE setStatusLine(LPCOLESTR text) override;
    HRESULT STDMETHODCALLTYPE resetStatusLine() override;
    HRESULT STDMETHODCALLTYPE externalEvent(LPCOLESTR source, LPCOLESTR message,
                                            LPCOLESTR data) override;
    HRESULT STDMETHODCALLTYPE getObject(LPCOLESTR name) override;
    HRESULT STDMETHODCALLTYPE registerClassName(LPCOLESTR className) override;
    HRESULT STDMETHODCALLTYPE messageBox(LPCOLESTR text) override;
    HRESULT STDMETHODCALLTYPE queryBox(LPCOLESTR text, VARIANT* answer) override;
    HRESULT STDMETHODCALLTYPE getUserAgent(VARIANT* userAgent) override;
    HRESULT STDMETHODCALLTYPE createObject(LPCOLESTR name, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE getVersion(BSTR* version) override;

    // The adapters' callbacks (IInnerListener), on any thread.
    HRESULT onSetEventBufferDepth(LONG depth);
    HRESULT onGetEventBufferDepth(LONG* depth);
    HRESULT onCleanEventBuffer();
    HRESULT onExternalEvent(BSTR source, BSTR message, BSTR data);
    HRESULT onAddError(unsigned short code, BSTR source, BSTR description, LONG scode);
    HRESULT onRead(BSTR name, VARIANT* value);
    HRESULT onWrite(BSTR name, VARIANT* value);
    HRESULT onRegisterProfileAs(BSTR name);
    HRESULT onSetStatusLine(BSTR text);
    HRESULT onResetStatusLine();

    const ComponentDescription& description() const { return description_; }

private:
    // A call into the component, or a callback out of it, on the site's own
    // thread (elsewhere it does nothing). It holds a reference to the site
    // for its duration. When the outermost one returns, an end that came
    // meanwhile is carried out: at once after a call into the component; a
    // callback out of it (the component's timer, say) has the component's
    // code still below it, so its reference, and with it any end, waits
    // for the thread's next message.
    class ComponentCall {
    public:
        enum Direction { Into, OutOf };
        ComponentCall(AddInSite& site, Direction direction);
        ~ComponentCall();
        ComponentCall(const ComponentCall&) = delete;
        ComponentCall& operator=(const ComponentCall&) = delete;

    private:
        AddInSite* site_;
    };

    bool onOwnerThread() const { return GetCurrentThreadId() == ownerThreadId_; }
    void dropAdapter();
    void fillDescription();
    void unloadComponent();
    // The deferred end of an outermost callback, and its reference let go.
    void endAfterCallback();

    ComRef<IAdapterDefBase> adapterDef_;
    ComRef<IContext> context_;
    LONG componentKind_ = -1;
    std::wstring locale_;
    Bstr extensionName_;
    LONG componentVersion_ = -1;
    volatile LONG eventBufferDepth_ = 1;
    ComponentDescription description_;
    ComRef<IDispatch> listener_;
    DWORD ownerThreadId_ = 0;
    std::mutex lock_;  // SetEventBufferDepth and CleanEventBuffer
    bool initializeCalled_ = false;
    SiteCallbacks* callbacks_ = nullptr;  // the IInnerListener, counted
    // Owner thread only: the ComponentCall scopes in flight, whether the
    // outermost is a callback out of the component, and a done that came
    // while they ran (the site then refuses further calls).
    int callsInFlight_ = 0;
    bool outermostIsCallback_ = false;
    bool endPending_ = false;
};
