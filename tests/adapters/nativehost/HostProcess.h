#pragma once

// Runs a host program as a browser does: one argument (the caller's
// origin), standard input and output on anonymous pipes, and frames of a
// 4-byte little-endian length and JSON text.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HostProcess {
public:
    // `program` is an absolute path or a file in the test's own folder.
    // `tmp` (when not empty) becomes the child's TMP variable; `environment`
    // entries ("NAME=value") are set for the child too.
    explicit HostProcess(const std::wstring& program, const std::vector<std::wstring>& args = {L"chrome-extension://test/"},
                         const std::wstring& tmp = L"", const std::vector<std::wstring>& environment = {});
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    void send(const std::string& text);
    void sendRaw(const std::string& bytes);
    void closeInput();
    // The next frame's text; false when the output ended first.
    bool read(std::string& text);
    std::string read();
    // Exit code once the program ended.
    DWORD wait();
    // Called over and over while a read waits for the program's output,
    // so that a single-threaded test can serve what the program asks of
    // it meanwhile (each call should wait a little itself).
    void whileWaiting(std::function<void()> idle) { idle_ = std::move(idle); }

    static std::string frame(const std::string& text);

private:
    bool readExactly(void* buffer, std::size_t size);
    void awaitOutput();

    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;   // our end of its standard input
    HANDLE output_ = nullptr;  // our end of its standard output
    std::function<void()> idle_;
};

// The folder of the running test program, with a trailing backslash.
std::wstring ownFolder();
