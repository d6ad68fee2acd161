#pragma once

// The agent's URL file as the agent emulator wants it (its default id), for
// Windows tests; they write it on drive Q:, which the test prefix maps to a
// folder of the build.

#include <cstdio>

namespace testsupport {

// False when the file cannot be made.
inline bool writeEmulatorUrlFile(const wchar_t* path) {
    std::FILE* f = _wfopen(path, L"wb");
    if (f == nullptr) return false;
    std::fputs("[InternetShortcut]\r\nURL=http://localhost:28016/kalvorlocal/kalv-7f3a9c/\r\n", f);
    std::fclose(f);
    return true;
}

}  // namespace testsupport
