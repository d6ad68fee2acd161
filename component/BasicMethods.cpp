/*
 * Implements the version and picture-loading methods. Each places a block from the host's memory
 * manager into the call's result record. A failed file open is reported to the host with errno's
 * text and a code built from errno.
 */
#include "component/BasicMethods.h"

#include <share.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "component/HostMemory.h"
#include "component/MethodCall.h"

namespace component {

#ifdef _WIN64
const wchar_t kVersionText[] = L"1.3.2.3 x64";
#else
const wchar_t kVersionText[] = L"1.3.2.3 x86";
#endif

namespace {

struct FileCloser {
    // Closes the file on every return from LoadPictureMethod.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

void ReportOpenFailure(MethodCall& call, int error) {
    const char* message = std::strerror(error);
    std::wstring description;
    // This first call only counts the wide characters; a result of -1 means the text cannot be
    // converted, which leaves the description empty.
    const std::size_t units = std::mbstowcs(nullptr, message, 0);
    if (units != static_cast<std::size_t>(-1)) {
        description.assign(units, L'\0');
        // units + 1 lets the terminating NUL be written into the slot std::wstring keeps past
        // size().
        std::mbstowcs(description.data(), message, units + 1);
    }
    // A positive errno becomes 0x8007 followed by its low 16 bits; for example, ENOENT (2) gives
    // 0x80070002. Any other value passes through unchanged.
    const std::int32_t code =
        error > 0 ? static_cast<std::int32_t>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu))
                  : error;
    call.object().AddErrorToHost(description.c_str(), code);
}

}  // namespace

bool LoadPictureMethod(MethodCall& call) {
    errno = 0;
    // _SH_DENYNO opens the file without denying other readers or writers.
    FileHandle file(_fsopen(call.text(0).c_str(), "rb", _SH_DENYNO));
    if (!file) {
        ReportOpenFailure(call, errno);
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file.get());
    // An empty file and an ftell failure (-1) both return false without reporting an error to the
    // host.
    if (size <= 0) return false;
    auto* block = static_cast<char*>(AllocateForHost(call.memoryManager(), size));
    if (block == nullptr) return false;
    std::fseek(file.get(), 0, SEEK_SET);
    const std::size_t read = std::fread(block, 1, static_cast<std::size_t>(size), file.get());
    tVariant& result = call.resultRecord();
    result.pstrVal = block;
    // strLen takes the number of bytes actually read, which can be fewer than were allocated.
    result.strLen = static_cast<std::uint32_t>(read);
    result.vt = VTYPE_BLOB;
    return true;
}

bool VersionMethod(MethodCall& call) {
    constexpr std::size_t units = sizeof(kVersionText) / sizeof(kVersionText[0]) - 1;
    auto* block = static_cast<WCHAR_T*>(AllocateForHost(call.memoryManager(), units * sizeof(WCHAR_T)));
    if (block == nullptr) return false;
    std::memcpy(block, kVersionText, units * sizeof(WCHAR_T));
    tVariant& result = call.resultRecord();
    result.pwstrVal = block;
    result.wstrLen = units;
    result.vt = VTYPE_PWSTR;
    return true;
}

}  // namespace component
