#pragma once

// The service object that page script creates first: it loads the
// component under a name of the page's choosing, hands out sites for the
// loaded classes, takes sites back, and passes the page's listener and
// locale on to new sites. It also runs the 10 ms timer that delivers
// queued notifications on the page's thread.

#include <objsafe.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ComServerInterfaces.h"
#include "TrebanixLib.h"
#include "adapters/comserver/ComponentKind.h"
#include "adapters/common/ComObject.h"
#include "adapters/common/ComOwners.h"

struct LoadedClassRecord {
    LONG componentVersion = -1;
    std::wstring className;
    std::wstring libraryPath;
    ComponentKind componentKind = ComponentKind::Native;
    ComRef<IUnknown> loadSite;  // null once handed out
    std::vector<ComRef<IUnknown>> instances;
};

class AddInServiceEx : public ComObject<AddInServiceEx, IAddInServiceExObject, IObjectSafety> {
public:
    void* findInterface(REFIID iid);
    HRESULT finalConstruct();
    void finalRelease();

    // IDispatch: through the type information of IAddInServiceEx.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argErr) override;

    // IAddInServiceEx
    HRESULT STDMETHODCALLTYPE init(IDispatch* listener) override;
    HRESULT STDMETHODCALLTYPE loadAddIn(BSTR name, BSTR url, short type) override;
    HRESULT STDMETHODCALLTYPE createInstance(BSTR name, IAddInSite** site) override;
    HRESULT STDMETHODCALLTYPE releaseObject(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE setLocale(BSTR locale) override;

    // IObjectSafety
    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                                        DWORD* enabled) override;
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID iid, DWORD mask,
                                                        DWORD options) override;

private:
    bool loadAddInLibrary(const std::wstring& name, const std::wstring& source, ComponentKind kind);
    ComRef<IAddInSite> createSite();

    std::map<std::wstring, LoadedClassRecord> classRecords_;
    std::set<std::wstring> loadedNames_;
    Bstr locale_;
    ComRef<IDispatch> listener_;
    UINT_PTR timer_ = 0;
    DWORD safetyOptions_ = 0;
};
