// Orvashost: the native-messaging host the browser extension starts. Frames
// of JSON on standard input, frames of JSON on standard output.

// Asio brings WinSock 2 in first; windows.h must come after it.
#include <boost/asio/io_context.hpp>

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "adapters/nativehost/AddInServiceEx.h"
#include "adapters/nativehost/FrameReader.h"
#include "adapters/nativehost/HostFiles.h"
#include "adapters/nativehost/MessageLoop.h"
#include "adapters/nativehost/MsgWriter.h"
#include "adapters/nativehost/ObjectRegistry.h"
#include "adapters/nativehost/StdChannel.h"

namespace {

class StdinSource final : public ByteSource {
public:
    std::size_t read(void* buffer, std::size_t size) override {
        return std::fread(buffer, 1, size, stdin);
    }
};

// The log is used only when its file exists already: TMP/Orvashost.exe.txt.
void openLogWhenPresent(MsgWriter& writer) {
    const wchar_t* tmp = ::_wgetenv(L"TMP");
    if (tmp == nullptr || *tmp == 0) return;
    std::filesystem::path path(tmp);
    path += L"/";
    path += OwnModuleFileName;
    path += ".txt";
    std::error_code error;
    if (std::filesystem::exists(path, error)) writer.openLog(path);
}

}  // namespace

int main(int argc, char** /*argv*/) {
    if (argc < 2) return 1;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        boost::asio::io_context context;
        MsgWriter::create(context, takePrivateChannel());
        const auto writer = MsgWriter::instance();
        openLogWhenPresent(*writer);
        writer->log("Working...");

        StdinSource input;
        runMessageLoop(input, [] { return ObjectRegistry::instance().create<AddInServiceEx>(); });
    }
    return 0;
}
