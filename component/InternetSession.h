#pragma once

// The object's WinINet session: opened when the object is made, closed when
// it goes. No request uses it; an object cannot be made where WinINet cannot
// open a session.

#include <windows.h>
#include <wininet.h>

namespace component {

class InternetHandle {
public:
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() { reset(); }

    HINTERNET get() const { return handle_; }
    void reset(HINTERNET handle = nullptr);

private:
    HINTERNET handle_ = nullptr;
};

struct InternetSession {
    InternetHandle internet;
    InternetHandle connect;  // declared last: closed first
};

// Opens both handles; throws the int code 605 when either cannot be had.
void OpenInternetSession(InternetSession& session);

}  // namespace component
