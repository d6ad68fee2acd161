#pragma once

// The component object a host creates with GetClassObject: the three
// Native API interface parts, the agent session, the CMS signing state, the
// host's connection and memory manager, the IsEnabled flag and the timer.

#include <windows.h>

#include <cstdint>

#include "component/CmsSignState.h"
#include "component/InternetSession.h"
#include "component/NativeApiInterfaces.h"
#include "component/agent/AgentSession.h"

class CPellucore final : public IComponentBase {
public:
    // Opens the Internet session; throws the int code 605 when it cannot.
    CPellucore();
    ~CPellucore();
    CPellucore(const CPellucore&) = delete;
    CPellucore& operator=(const CPellucore&) = delete;

    // The one destructor slot of every part: destroys the whole object and,
    // with bit 0 of `flags`, frees it. The object must come from `new`.
    void* DeletingDestructor(unsigned int flags) override;

    // IInitDoneBase
    bool ADDIN_API Init(void* connection) override;
    bool ADDIN_API setMemManager(void* memoryManager) override;
    long ADDIN_API GetInfo() override;
    void ADDIN_API Done() override;

    // ILanguageExtenderBase
    bool ADDIN_API RegisterExtensionAs(WCHAR_T** extensionName) override;
    long ADDIN_API GetNProps() override;
    long ADDIN_API FindProp(const WCHAR_T* name) override;
    const WCHAR_T* ADDIN_API GetPropName(long number, long alias) override;
    bool ADDIN_API GetPropVal(const long number, tVariant* value) override;
    bool ADDIN_API SetPropVal(const long number, tVariant* value) override;
    bool ADDIN_API IsPropReadable(const long number) override;
    bool ADDIN_API IsPropWritable(const long number) override;
    long ADDIN_API GetNMethods() override;
    long ADDIN_API FindMethod(const WCHAR_T* name) override;
    const WCHAR_T* ADDIN_API GetMethodName(const long number, const long alias) override;
    long ADDIN_API GetNParams(const long method) override;
    bool ADDIN_API GetParamDefValue(const long method, const long param, tVariant* value) override;
    bool ADDIN_API HasRetVal(const long method) override;
    bool ADDIN_API CallAsProc(const long method, tVariant* params, const long count) override;
    bool ADDIN_API CallAsFunc(const long method, tVariant* result, tVariant* params,
                              const long count) override;

    // LocaleBase
    void ADDIN_API SetLocale(const WCHAR_T* locale) override;

    // State the method bodies use (through MethodCall) and tests look at.
    agent::AgentSession& agentSession() { return agentSession_; }
    component::CmsSignState& cmsSignState() { return cmsSignState_; }
    IAddInDefBaseEx* connection() const { return connection_; }
    IMemoryManager* memoryManager() const { return memoryManager_; }
    bool enabled() const { return enabled_; }
    UINT_PTR timerId() const { return timerId_; }

    // Reports a failure to the host (message code 1004, source "Pellucore");
    // does nothing without a connection.
    void AddErrorToHost(const WCHAR_T* description, std::int32_t errorCode);

private:
    void StartTimer();
    void StopTimer();
    bool ShowInStatusLine(tVariant* params, long count);
    void ShowMessageBox();
    void StopOwnTimer();
    void StopWinsock();

    agent::AgentSession agentSession_{};
    component::InternetSession internetSession_;
    component::CmsSignState cmsSignState_;
    IAddInDefBaseEx* connection_ = nullptr;
    IMemoryManager* memoryManager_ = nullptr;
    bool enabled_ = false;
    UINT_PTR timerId_ = 0;
    int winsockStarts_ = 0;  // successful WSAStartup calls not yet balanced
};
