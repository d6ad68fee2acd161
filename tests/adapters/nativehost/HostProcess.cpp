/*
 * Starts a child program with standard input and output on anonymous pipes and standard error on
 * NUL, then exchanges length-prefixed frames with it. send builds the 4-byte little-endian prefix
 * through frame and writes the bytes in steps of at most 1 MiB. read takes the prefix and then the
 * body through readExactly, and before each ReadFile, awaitOutput runs the idle hook until the
 * pipe has data. Both wait and the destructor close the input first, so the child sees the end of
 * its input and can exit; the destructor then gives it 10 seconds before terminating it.
 */
#include "HostProcess.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The handle is reset to null after closing, so a second call closes nothing twice, as when wait
// and then the destructor both close the input.
void closeHandle(HANDLE& h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    h = nullptr;
}

// The environment block of this process with the given entries replaced.
std::wstring environmentWith(const std::vector<std::wstring>& entries) {
    std::wstring block;
    wchar_t* env = ::GetEnvironmentStringsW();
    // The block is a run of NUL-terminated "NAME=value" strings ended by an empty one; p steps
    // past each string and its terminator.
    for (const wchar_t* p = env; *p != 0; p += wcslen(p) + 1) {
        bool replaced = false;
        for (const std::wstring& e : entries) {
            const std::size_t eq = e.find(L'=');
            // Compares case-insensitively up to and including '=', so "TMP=x" matches an inherited
            // "Tmp=..." but not "TMPDIR=...". A match drops the inherited entry.
            replaced = replaced || _wcsnicmp(p, e.c_str(), eq + 1) == 0;
        }
        if (replaced) continue;
        block += p;
        block += L'\0';
    }
    ::FreeEnvironmentStringsW(env);
    // Replacements go after the kept entries.
    for (const std::wstring& e : entries) {
        block += e;
        block += L'\0';
    }
    // This second terminator ends the block.
    block += L'\0';
    return block;
}

}  // namespace

// The folder keeps everything up to and including the last slash or backslash, so "C:\t\x.exe"
// gives "C:\t\".
std::wstring ownFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

HostProcess::HostProcess(const std::wstring& program, const std::vector<std::wstring>& args, const std::wstring& tmp,
                         const std::vector<std::wstring>& environment) {
    // Every handle made with these attributes is inheritable. Our own ends are then unmarked, so
    // the child holds only its own ends of the two pipes.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!::CreatePipe(&childIn, &input_, &inherit, 1 << 16) || !::CreatePipe(&output_, &childOut, &inherit, 1 << 16))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    // A program containing ':', which means a drive letter, is taken as a full path.
    const std::wstring path = program.find(L':') != std::wstring::npos ? program : ownFolder() + program;
    std::wstring commandLine = L"\"" + path + L"\"";
    for (const std::wstring& a : args) commandLine += L" \"" + a + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = nul;
    PROCESS_INFORMATION info{};
    std::vector<std::wstring> entries = environment;
    if (!tmp.empty()) entries.push_back(L"TMP=" + tmp);
    // With no entries, env stays empty and the child inherits this process's block unchanged.
    std::wstring env = entries.empty() ? std::wstring() : environmentWith(entries);
    if (::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                         env.empty() ? nullptr : &env[0], nullptr, &startup, &info)) {
        // If CreateProcessW fails, process_ stays null and started() reports false.
        process_ = info.hProcess;
        ::CloseHandle(info.hThread);
    }
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
    ::CloseHandle(nul);
}

// Closing the input first lets a child that reads to the end of its input finish on its own,
// before the timed wait.
HostProcess::~HostProcess() {
    closeInput();
    if (process_ != nullptr) {
        if (::WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) ::TerminateProcess(process_, 99);
        closeHandle(process_);
    }
    closeHandle(output_);
}

// Little-endian length: a 300-byte text gets the prefix 2C 01 00 00.
std::string HostProcess::frame(const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    std::string out{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
    return out + text;
}

void HostProcess::send(const std::string& text) { sendRaw(frame(text)); }

// Writes go in steps of at most 1 MiB; a failed write, such as one to a child that has ended,
// stops silently.
void HostProcess::sendRaw(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        DWORD written = 0;
        const DWORD step = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        if (!::WriteFile(input_, bytes.data() + at, step, &written, nullptr)) return;
        at += written;
    }
}

void HostProcess::closeInput() { closeHandle(input_); }

// Without a waiting hook the read itself blocks; with one, the hook runs
// until output is there or the pipe is broken (the read then says so).
void HostProcess::awaitOutput() {
    DWORD available = 0;
    while (idle_ && ::PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) && available == 0) idle_();
}

// ReadFile on a pipe may return fewer bytes than asked, so this loops. A failure or a zero-byte
// read returns false.
bool HostProcess::readExactly(void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    while (size != 0) {
        awaitOutput();
        DWORD got = 0;
        if (!::ReadFile(output_, p, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20)), &got, nullptr) || got == 0)
            return false;
        p += got;
        size -= got;
    }
    return true;
}

bool HostProcess::read(std::string& text) {
    unsigned char prefix[4];
    if (!readExactly(prefix, 4)) return false;
    // prefix[3] is widened to size_t before it is shifted by 24, so the top byte keeps its value.
    const std::size_t n = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (std::size_t(prefix[3]) << 24);
    text.assign(n, '\0');
    return n == 0 || readExactly(&text[0], n);
}

std::string HostProcess::read() {
    std::string text;
    // A sentinel text instead of a failure, so a test that compares the text sees a mismatch.
    if (!read(text)) return "<output ended>";
    return text;
}

// Returns 1234 if the process never started or did not end within 30 seconds.
DWORD HostProcess::wait() {
    closeInput();
    DWORD code = 1234;
    if (process_ != nullptr && ::WaitForSingleObject(process_, 30000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process_, &code);
    return code;
}
