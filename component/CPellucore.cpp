// Construction, destruction, life cycle and locale of the component object.
// WinSock's header must come before windows.h.
#include <winsock2.h>

#include "component/CPellucore.h"

#include <clocale>
#include <string>

#include "component/ComponentTimer.h"
#include "component/HostMemory.h"

CPellucore::CPellucore() { component::OpenInternetSession(internetSession_); }

// The loop undoes every WSAStartup that Init counted, since Done stops only one.
CPellucore::~CPellucore() {
    // A timer left running would call into a connection that may be gone.
    StopOwnTimer();
    while (winsockStarts_ > 0) StopWinsock();
}

// Bit 0 of flags chooses between freeing the object and only destroying it in place; either way
// the same pointer is returned.
void* CPellucore::DeletingDestructor(unsigned int flags) {
    if (flags & 1u) {
        delete this;
    } else {
        this->~CPellucore();
    }
    return this;
}

bool CPellucore::Init(void* connection) {
    connection_ = static_cast<IAddInDefBaseEx*>(connection);
    WSADATA data;
    // Only a successful WSAStartup is counted, so each StopWinsock pairs with one. Init still
    // succeeds without sockets as long as the connection is set.
    if (WSAStartup(MAKEWORD(2, 2), &data) == 0) ++winsockStarts_;
    return connection_ != nullptr;
}

bool CPellucore::setMemManager(void* memoryManager) {
    memoryManager_ = static_cast<IMemoryManager*>(memoryManager);
    return memoryManager_ != nullptr;
}

long CPellucore::GetInfo() { return 2000; }

void CPellucore::Done() {
    StopOwnTimer();
    // Stops one WinSock start; any further ones are stopped by the destructor.
    if (winsockStarts_ > 0) StopWinsock();
}

void CPellucore::StopWinsock() {
    WSACleanup();
    --winsockStarts_;
}

void CPellucore::StopOwnTimer() {
    // The id is zeroed and the sink cleared, so a second call, as from Done and then the
    // destructor, only sees id 0.
    component::KillComponentTimer(timerId_);
    timerId_ = 0;
    component::ClearTimerEventSinkOf(this);
}

bool CPellucore::RegisterExtensionAs(WCHAR_T** extensionName) {
    if (memoryManager_ == nullptr || extensionName == nullptr) return false;
    // The name is copied into host memory, so it needs setMemManager to have succeeded first.
    WCHAR_T* name = component::CopyTextForHost(memoryManager_, u"Kalvorine");
    if (name == nullptr) return false;
    *extensionName = name;
    return true;
}

void CPellucore::SetLocale(const WCHAR_T* locale) {
    // A null locale leaves the current one in place.
    if (locale != nullptr) _wsetlocale(LC_ALL, locale);
}

void CPellucore::AddErrorToHost(const WCHAR_T* description, std::int32_t errorCode) {
    // Errors are dropped while Init has set no connection, and a null description becomes empty
    // text.
    if (connection_ == nullptr) return;
    const std::wstring source = L"Pellucore";
    const std::wstring text = description != nullptr ? description : L"";
    connection_->AddError(1004, source.c_str(), text.c_str(), errorCode);
}
