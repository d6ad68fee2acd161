#pragma once

// Orvashost's host of one 1C COM add-in: the adapter interface for its site
// (IAdapterContext) and, toward the add-in, the host object that its Init
// receives, with the host interfaces and the late-bound table. Calls from
// the add-in are passed on to the site; values cross as the page's JSON.
// The site creates it for COM-kind classes only, which this host's loader
// never asks for.

#include <string>

#include "AddInComInterfaces.h"
#include "OrvashostComInterfaces.h"
#include "adapters/common/ComAddIn.h"
#include "adapters/common/ComObject.h"
#include "adapters/nativehost/IAdapterContext.h"

// IAdapterContext's Release (unload) and IUnknown's Release (the count)
// share a name; the adapter serves the first under another.
class AdapterContextPart : public IAdapterContext {
public:
    void Release() final { unloadForSite(); }

protected:
    virtual void unloadForSite() = 0;
    ~AdapterContextPart() = default;
};

class AdapterCom
    : public ComObject<AdapterCom, IAdapterCOM, IAsyncEvent, IStatusLine, IPropertyProfile,
                       IContext, IErrorLog, IExtWndsSupport, IMsgBox, IPlatformInfo>,
      public AdapterContextPart {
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

    // IContext: a value of the page, and a call of the add-in.
    HRESULT STDMETHODCALLTYPE GetPropVal(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE SetPropVal(LPCOLESTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE CallMethod(LPCOLESTR name, VARIANT* params, VARIANT* retVal) override;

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

    // IAdapterContext
    void SetSite(AddInSite* site) override { site_ = site; }
    void Load(const WideString& name, const WideString& libraryPath) override;
    bool IsLoaded() override { return addIn_.loaded(); }
    void SetLocale(const WideString& locale) override;
    long GetInfo() override;
    void GetName(WideString& name) override;
    void Unload() override;
    long GetNProps() override;
    void GetPropName(long num, long alias, WideString& name) override;
    bool IsPropReadable(long num) override;
    bool IsPropWritable(long num) override;
    long FindProp(const WCHAR_T* name) override;
    long GetNMethods() override;
    void GetMethodName(long num, long alias, WideString& name) override;
    long GetNParams(long method) override;
    bool GetParamDefValue(long method, long param, Json::Value& value) override;
    bool HasRetVal(long method) override;
    long FindMethod(const WCHAR_T* name) override;
    void GetPropVal(const WideString& name, Json::Value& value) override;
    void SetPropVal(const WideString& name, const Json::Value& value) override;
    void CallMethod(const WideString& name, Json::Value& params, Json::Value& retVal) override;

    // Late-bound rows that have no host interface of their own.
    HRESULT lateAddError(unsigned short code, BSTR source, BSTR description, LONG scode);
    HRESULT lateAppDispatch(WORD flags, VARIANT* result);

protected:
    void unloadForSite() override;

private:
    ILanguageExtender& extender();

    AddInSite* site_ = nullptr;
    ComAddIn addIn_;
    AddInAppInfo record_{};
};
