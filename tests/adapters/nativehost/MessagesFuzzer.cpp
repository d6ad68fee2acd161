// Frames in, frames out: whatever the page sends, the host neither crashes
// nor writes anything but whole frames of JSON objects within the browser's
// limit.

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "adapters/nativehost/FrameReader.h"
#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/LibException.h"
#include "adapters/nativehost/MessageLoop.h"
#include "adapters/nativehost/MessageType.h"
#include "adapters/nativehost/MsgWriter.h"
#include "adapters/nativehost/ObjectRegistry.h"
#include "adapters/nativehost/ScriptableClass.h"

namespace {

// Test object for the fuzzer. Its dispatchMethod fills methodNames_ on Register and answers Has
// from that set. Every other call is routed by currentMethod_, and the name argument is not used
// for that routing. The five methods cover returning a value, writing back a by-reference
// parameter, throwing lib_exception, sending a host call, adding a pending class name and erasing
// itself.
class FakeService : public ScriptableClass<FakeService> {
public:
    FakeService() {
        clsName_ = "AddInServiceEx";
        // Runs in the constructor so the names exist before any Has query. The null params and
        // result are never touched, because the Register branch returns first.
        dispatchMethod(Register, std::string(), nullptr, nullptr);
    }

protected:
    bool dispatchMethod(Operation op, const std::string& name, Json::Value* params, Json::Value* result) override {
        if (op == Register) {
            for (const char* n : {"echo", "fail", "hostCall", "register", "release"}) methodNames_.insert(n);
            return true;
        }
        if (op == Has) return methodNames_.count(name) != 0;
        const std::string& m = currentMethod_;
        if (m == "echo") {
            *result = params->size() > 0 ? (*params)[0] : Json::Value();
            if (params->size() > 1) (*params)[1] = "out";
        } else if (m == "fail") {
            throw lib_exception("Failed calling method");
        } else if (m == "hostCall") {
            sendHostCall("externalEvent", *params);
        } else if (m == "register") {
            addPendingClassName("A.B");
        } else if (m == "release") {
            // The object removes itself from the registry while its own call is still being
            // handled.
            ObjectRegistry::instance().erase(clsId_);
            *result = clsName_;  // still usable until the handling ends
        } else {
            return false;
        }
        return true;
    }
};

// Serves the fuzzer's bytes to the message loop as a ByteSource, so the frame reader has to put
// messages together across short reads.
class Bytes final : public ByteSource {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(void* buffer, std::size_t size) override {
        // Pieces of odd sizes, as a pipe hands them out.
        const std::size_t n = std::min({size, size_ - at_, std::size_t{7}});
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

// Runs one input through the message loop and sends the output to an in-memory stream. It then
// walks that output frame by frame: a 4-byte little-endian length, then that many bytes. Any short
// tail, oversized frame, text that is not a JSON object, or non-ASCII byte aborts, which the
// fuzzer reports as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static boost::asio::io_context context;
    char* out = nullptr;
    std::size_t outSize = 0;
    std::FILE* channel = open_memstream(&out, &outSize);
    MsgWriter::create(context, channel);
    Bytes input(data, size);
    runMessageLoop(input, [] { return ObjectRegistry::instance().create<FakeService>(); });
    // The registry is reset so the next input starts with no objects. The writer is destroyed and
    // the stream closed before out and outSize are read.
    ObjectRegistry::instance().resetForTest();
    MsgWriter::destroy();
    std::fclose(channel);

    for (std::size_t at = 0; at < outSize;) {
        if (outSize - at < 4) std::abort();
        const auto* p = reinterpret_cast<const unsigned char*>(out + at);
        // For example, bytes 05 00 00 00 give n = 5. p[3] is widened first so that shifting it by
        // 24 stays within size_t.
        const std::size_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (std::size_t(p[3]) << 24);
        // Subtracting 4 cannot wrap, because the check above guarantees at least 4 bytes remain.
        if (n > MaxUnchunkedLength || outSize - at - 4 < n) std::abort();
        Json::Value frame;
        if (!parseJson(std::string(out + at + 4, n), frame) || !frame.isObject()) std::abort();
        for (std::size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(out[at + 4 + i]) >= 0x80) std::abort();  // ASCII only
        at += 4 + n;
    }
    std::free(out);
    return 0;
}
