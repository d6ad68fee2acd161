#include "adapters/nativehost/StdChannel.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

std::FILE* takePrivateChannel() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::fflush(stdout);
    const int channelFd = _dup(_fileno(stdout));
    std::FILE* channel = channelFd >= 0 ? _fdopen(channelFd, "ab") : nullptr;
    if (channel != nullptr) _setmode(channelFd, _O_BINARY);

    // Descriptors 1 and 2 are reopened on the null device rather than just
    // closed: a closed descriptor number would be handed to the next file
    // anyone opens, and the handles behind them would be stale.
    const int nul = _open("NUL", _O_WRONLY | _O_BINARY);
    if (nul >= 0) {
        _dup2(nul, 1);
        _dup2(nul, 2);
        _close(nul);
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    return channel;
}
