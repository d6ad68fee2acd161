/*
 * Opens the object's WinINet handles and throws RC_INTERNET_OPEN_FAILED when either fails. A
 * handle already placed in the session is closed by InternetHandle when the session is destroyed,
 * so a failed connect leaks nothing.
 */
#include "component/InternetSession.h"

#include "component/ResultCode.h"

namespace component {

void InternetHandle::reset(HINTERNET handle) {
    // A held handle is closed before the new one is taken, so reset() with no argument releases it
    // and a second reset leaks nothing.
    if (handle_ != nullptr) InternetCloseHandle(handle_);
    handle_ = handle;
}

void OpenInternetSession(InternetSession& session) {
    constexpr INTERNET_PORT kAgentPort = 28016;
    session.internet.reset(InternetOpenW(L"1C Kalvorine External Component Zentravox",
                                         INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (session.internet.get() == nullptr) throw rc::ResultCode{rc::RC_INTERNET_OPEN_FAILED};
    // The connect step needs the open internet handle, so these two steps must stay in this order;
    // it is a direct HTTP connection to localhost on kAgentPort.
    session.connect.reset(InternetConnectA(session.internet.get(), "localhost", kAgentPort,
                                           nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (session.connect.get() == nullptr) throw rc::ResultCode{rc::RC_INTERNET_OPEN_FAILED};
}

}  // namespace component
