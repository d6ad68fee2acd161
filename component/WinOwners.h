#pragma once

// Owners of Windows handles: each knows its handle's invalid value and the
// function that releases it. Handing out put() first releases what is held.

#include <winsock2.h>
#include <windows.h>

#include <utility>

namespace win {

template <typename Traits>
class Unique {
public:
    using Type = typename Traits::Type;

    Unique() = default;
    explicit Unique(Type value) : value_(value) {}
    Unique(Unique&& other) noexcept : value_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    ~Unique() { reset(); }

    Type get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::Invalid(); }
    Type release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(Type value = Traits::Invalid()) {
        const Type old = std::exchange(value_, value);
        if (old != Traits::Invalid()) Traits::Close(old);
    }
    Type* put() {
        reset();
        return &value_;
    }

private:
    Type value_ = Traits::Invalid();
};

struct HandleTraits {  // kernel objects that answer null on failure (events)
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::CloseHandle(h); }
};
struct FileTraits {  // CreateFile answers INVALID_HANDLE_VALUE on failure
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::CloseHandle(h); }
};
struct SocketTraits {
    using Type = SOCKET;
    static Type Invalid() { return INVALID_SOCKET; }
    static void Close(Type s) { ::closesocket(s); }
};
struct RegKeyTraits {
    using Type = HKEY;
    static Type Invalid() { return nullptr; }
    static void Close(Type k) { ::RegCloseKey(k); }
};
struct ScreenDcTraits {  // GetDC(nullptr), released against no window
    using Type = HDC;
    static Type Invalid() { return nullptr; }
    static void Close(Type dc) { ::ReleaseDC(nullptr, dc); }
};

using UniqueHandle = Unique<HandleTraits>;
using UniqueFile = Unique<FileTraits>;
using UniqueSocket = Unique<SocketTraits>;
using UniqueRegKey = Unique<RegKeyTraits>;
using UniqueScreenDc = Unique<ScreenDcTraits>;

// Windows Sockets 2.2 for a scope: WSACleanup only pairs a start that worked.
class SocketsScope {
public:
    SocketsScope() {
        WSADATA data;
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~SocketsScope() {
        if (started_) ::WSACleanup();
    }
    SocketsScope(const SocketsScope&) = delete;
    SocketsScope& operator=(const SocketsScope&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace win
