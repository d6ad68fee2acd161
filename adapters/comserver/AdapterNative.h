#pragma once

// Trebanix's host of one object of a 1C Native API component library: the
// adapter interface for its site (IAdapterDefBase, IContext) and, toward
// the component, the host interfaces of the Native API, handed to it as
// plain pointers. Callbacks go on to the site's IInnerListener; message
// boxes and platform information reach the page through the site's ISiteEx.

#include <string>

#include "ComServerInterfaces.h"
#include "TrebanixLib.h"
#include "adapters/common/ComObject.h"
#include "adapters/common/NativeLibrary.h"
#include "component/NativeApiInterfaces.h"

class NativeCallFrame;

class AdapterNative : public ComObject<AdapterNative, IAdapterNative, IContext, IAdapterDefBase>,
                      public IAddInDefBaseEx,
                      public IMemoryManager,
                      public IMsgBoxN,
                      public IPlatformInfoN {
public:
    AdapterNative();
    ~AdapterNative() override;
    void* findInterface(REFIID iid);

    // IDispatch: the type information of IAdapterNative, which names nothing.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argErr) override;

    // IAdapterDefBase
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE GetInfo(LONG* version) override;
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE IsLoaded(BOOL* loaded) override;
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR name, LPCOLESTR libraryPath) override;
    HRESULT STDMETHODCALLTYPE Unload() override;
    HRESULT STDMETHODCALLTYPE Reserved1() override;
    HRESULT STDMETHODCALLTYPE Reserved2() override;
    HRESULT STDMETHODCALLTYPE SetLocale(LPCOLESTR locale) override;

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
    HRESULT STDMETHODCALLTYPE HasParamDefValue(LONG method, LONG param, BOOL* hasDefault) override;
    HRESULT STDMETHODCALLTYPE HasRetVal(LONG method, BOOL* hasRetVal) override;
    HRESULT STDMETHODCALLTYPE FindMethod(LPCOLESTR name, LONG* number) override;

    // IAddInDefBaseEx and IMemoryManager: the component's host. The
    // destructor slot is never called by a component; it does nothing.
    void* ADDIN_API DeletingDestructor(unsigned int flags) override;
    bool ADDIN_API AddError(unsigned short code, const WCHAR_T* source, const WCHAR_T* description,
                            long scode) override;
    bool ADDIN_API Read(WCHAR_T* propertyName, tVariant* value, long* errorCode,
                        WCHAR_T** errorDescription) override;
    bool ADDIN_API Write(WCHAR_T* propertyName, tVariant* value) override;
    bool ADDIN_API RegisterProfileAs(WCHAR_T* profileName) override;
    bool ADDIN_API SetEventBufferDepth(long depth) override;
    long ADDIN_API GetEventBufferDepth() override;
    bool ADDIN_API ExternalEvent(WCHAR_T* source, WCHAR_T* message, WCHAR_T* data) override;
    void ADDIN_API CleanEventBuffer() override;
    bool ADDIN_API SetStatusLine(WCHAR_T* text) override;
    void ADDIN_API ResetStatusLine() override;
    IInterface* ADDIN_API GetInterface(int kind) override;
    bool ADDIN_API AllocMemory(void** block, unsigned long size) override;
    void ADDIN_API FreeMemory(void** block) override;

    // IMsgBoxN, IPlatformInfoN
    bool ADDIN_API Confirm(const WCHAR_T* question, tVariant* answer) override;
    bool ADDIN_API Alert(const WCHAR_T* text) override;
    const AppInfo* ADDIN_API GetPlatformInfo() override;

private:
    ILanguageExtenderBase& members() { return *static_cast<ILanguageExtenderBase*>(object_); }
    HRESULT siteEx(ComRef<ISiteEx>& out) const;
    // Copies a component text into a new BSTR and releases the component's
    // allocation; false for a null text.
    bool takeText(WCHAR_T* text, BSTR* out);

    NativeLibrary library_;
    // Unload without DestroyObject leaves the object to the library, which
    // must then outlive this adapter.
    bool objectLeftToLibrary_ = false;
    std::wstring className_;
    std::wstring libraryPath_;
    ComRef<IInnerListener> site_;
    IComponentBase* object_ = nullptr;
    std::wstring versionText_;
    std::wstring userAgentText_;
    AppInfo platformInfo_{};
    NativeCallFrame* activeCall_ = nullptr;
};
