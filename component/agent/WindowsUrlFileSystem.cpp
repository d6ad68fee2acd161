/*
 * Gives UrlFileSystem the wide-character Windows calls: a file search tests that a path exists,
 * and a C stream reads its text.
 */
#include "component/agent/WindowsUrlFileSystem.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace agent {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WindowsUrlFileSystem::Exists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    const HANDLE found = FindFirstFileW(path.c_str(), &data);
    // The search handle is closed at once; only whether a match exists matters.
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return true;
}

std::optional<std::string> WindowsUrlFileSystem::ReadText(const std::wstring& path) {
    // Text mode turns CR LF into LF. The unique_ptr closes the file on every return.
    const std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"rt"));
    if (!file) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
    return text;
}

}  // namespace agent
