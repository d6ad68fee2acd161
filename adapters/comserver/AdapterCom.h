#pragma once

// Trebanix's host of one 1C COM add-in: the adapter interface for its site
// (IAdapterDefBase, IContext) and, toward the add-in, the host object that
// its Init receives, with the host interfaces and the late-bound table.
// Calls from the add-in are passed on to the site's IInnerListener; message
// boxes and platform information reach the page through the site's ISiteEx.

#include "AddInComInterfaces.h"
#include "ComServerInterfaces.h"
#include "adapters/common/ComAddIn.h"
#include "adapters/common/ComObject.h"
#include "adapters/common/ComOwners.h"

class AdapterCom
    : public ComObject<AdapterCom, IAdapterCOM, IAsyncEvent, IStatusLine, IPropertyProfile,
                       IContext, IAdapterDefBase, IErrorLog, IExtWndsSupport, IMsgBox,
                       IPlatformInfo> {
public:
    AdapterCom();
    ~AdapterCom() override;
    void* findInterface(REFIID iid);
    void finalRelease();

    // IDispatch: the late-bound table.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argErr) override;

    // IAsyncEvent
    HRESULT STDMETHODCALLTYPE SetEventBufferDepth(LONG depth) override;
    HRESULT STDMETHODCALLTYPE GetEventBufferDepth(LONG* depth) override;
    HRESULT STDMETHODCALLTYPE ExternalEvent(BSTR source, BSTR message, BSTR data) override;
    HRESULT STDMETHODCALLTYPE CleanBuffer() override;

    // IStatusLine
    HRESULT STDMETHODCALLTYPE SetStatusLine(BSTR text) override;
    HRESULT STDMETHODCALLTYPE ResetStatusLine() override;

    // IPropertyProfile
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE RegisterProfileAs(BSTR name) override;

    // IContext
    HRESULT STDMETHODCALLTYPE GetPropVal(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE SetPropVal(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE CallMethod(LPCOLESTR name, VARIANT* params, VARIANT* retVal) override;
    HRESULT STDMETHODCALLTYPE GetNProps(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetPropName(LONG number, LONG alias, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE IsPropReadable(LONG number, BOOL* readable) override;
    HRESULT STDMETHODCALLTYPE IsPropWritable(LONG number, BOOL* writable) override;
    HRESULT STDMETHODCALLTYPE FindProp(LPCOLESTR name, LONG* number) override;
    HRESULT STDMETHODCALLTYPE GetNMethods(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetMethodName(LONG number, LONG alias, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetNParams(LONG method, LONG* count) override;
    HRESULT STDMETHODCALLTYPE Reserved1() override;
    HRESULT STDMETHODCALLTYPE Reserved2() override;
    HRESULT STDMETHODCALLTYPE HasParamDefValue(LONG method, LONG param, BOOL* hasDefault) override;
    HRESULT STDMETHODCALLTYPE HasRetVal(LONG method, BOOL* hasRetVal) override;
    HRESULT STDMETHODCALLTYPE FindMethod(LPCOLESTR name, LONG* number) override;

    // IAdapterDefBase
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE GetInfo(LONG* version) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE IsLoaded(BOOL* loaded) override;
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR progId, LPCOLESTR libraryPath) override;
    HRESULT STDMETHODCALLTYPE Unload() override;
    HRESULT STDMETHODCALLTYPE SetLocale(LPCOLESTR locale) override;

    // IErrorLog
    HRESULT STDMETHODCALLTYPE AddError(LPCOLESTR property, EXCEPINFO* info) override;

    // IExtWndsSupport
    HRESULT STDMETHODCALLTYPE GetAppMainFrame(HWND* window) override;
    HRESULT STDMETHODCALLTYPE GetAppMDIFrame(HWND* window) override;
    HRESULT STDMETHODCALLTYPE CreateAddInWindow(BSTR progId, BSTR windowName, LONG styles,
                                                LONG extendedStyles, RECT* rect, LONG flags,
                                                HWND* window, IDispatch** object) override;

    // IMsgBox
    HRESULT STDMETHODCALLTYPE Confirm(BSTR question, VARIANT* answer) override;
    HRESULT STDMETHODCALLTYPE Alert(BSTR text) override;

    // IPlatformInfo
    HRESULT STDMETHODCALLTYPE GetPlatformInfo(AddInAppInfo** info) override;

    // Late-bound rows that have no host interface of their own.
    HRESULT lateAddError(unsigned short code, BSTR source, BSTR description, LONG scode);
    HRESULT lateAppDispatch(WORD flags, VARIANT* result);

private:
    HRESULT siteEx(ComRef<ISiteEx>& out) const;
    HRESULT unloadAddIn();
    void leaveApartment();

    ComRef<IInnerListener> site_;
    std::wstring progId_;
    ComAddIn addIn_;
    DWORD globalInterfaceCookie_ = 0;  // nothing registers an application object
    AddInAppInfo record_{};
    // Load enters COM on its thread; the adapter leaves it again there.
    bool enteredApartment_ = false;
    DWORD apartmentThread_ = 0;
};
