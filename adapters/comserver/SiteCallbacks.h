#pragma once

// The IInnerListener that a site hands its adapter: a separate object with
// a count of its own and a plain back pointer to the site. Each call takes
// a reference to the site for its duration, but only while the site is
// alive; once the site has gone the calls fail.

#include <mutex>

#include "ComServerInterfaces.h"

class AddInSite;

class SiteCallbacks final : public IInnerListener {
public:
    explicit SiteCallbacks(AddInSite* site);
    SiteCallbacks(const SiteCallbacks&) = delete;
    SiteCallbacks& operator=(const SiteCallbacks&) = delete;

    // Called by the site when its count has reached 0.
    void siteGone();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE SetEventBufferDepth(LONG depth) override;
    HRESULT STDMETHODCALLTYPE GetEventBufferDepth(LONG* depth) override;
    HRESULT STDMETHODCALLTYPE CleanEventBuffer() override;
    HRESULT STDMETHODCALLTYPE ExternalEvent(BSTR source, BSTR message, BSTR data) override;
    HRESULT STDMETHODCALLTYPE AddError(unsigned short code, BSTR source, BSTR description,
                                       LONG scode) override;
    HRESULT STDMETHODCALLTYPE Read(BSTR name, VARIANT* value, LONG* errorCode,
                                   BSTR* errorDescription) override;
    HRESULT STDMETHODCALLTYPE Write(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE RegisterProfileAs(BSTR name) override;
    HRESULT STDMETHODCALLTYPE SetStatusLine(BSTR text) override;
    HRESULT STDMETHODCALLTYPE ResetStatusLine() override;

private:
    ~SiteCallbacks();

    // The site with a reference for the caller, or null when it is gone.
    AddInSite* lockSite();
    template <class Call>
    HRESULT withSite(Call call);

    std::mutex lock_;
    AddInSite* site_;
    volatile LONG refs_ = 1;
};
