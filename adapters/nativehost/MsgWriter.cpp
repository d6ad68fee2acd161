/*
 * Keeps one writer per process in a function-local shared pointer, reached through create,
 * instance, logLine and destroy. Each outgoing text goes out as a 4-byte length prefix followed by
 * the text on the channel stream. The same text, with its values withheld, first goes as a line to
 * an optional log file. create must run before instance gives a writer, and until then logLine
 * does nothing.
 */
#include "adapters/nativehost/MsgWriter.h"

#include <cstdint>

#ifdef _WIN32
#include <share.h>
#endif

#include "adapters/nativehost/LogRedaction.h"

boost::asio::execution_context::id MsgWriter::id;

namespace {

std::shared_ptr<MsgWriter>& singleton() {
    static std::shared_ptr<MsgWriter> writer;
    return writer;
}

// On Windows the file is opened with _SH_DENYNO sharing, so other processes can open it too;
// elsewhere it is a plain truncating fopen.
std::FILE* openShared(const std::filesystem::path& path) {
#ifdef _WIN32
    // Others may read and write the file while the host has it open.
    return ::_wfsopen(path.c_str(), L"wb", _SH_DENYNO);
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

void MsgWriter::create(boost::asio::io_context& context, std::FILE* channel) {
    if (!singleton()) singleton() = std::make_shared<MsgWriter>(context, channel);
}

std::shared_ptr<MsgWriter> MsgWriter::instance() { return singleton(); }

void MsgWriter::logLine(const std::string& text) {
    if (const auto writer = singleton()) writer->log(text);
}

void MsgWriter::destroy() { singleton().reset(); }

// The work guard keeps privateContext_ from running out of work until stop resets it.
MsgWriter::MsgWriter(boost::asio::io_context& context, std::FILE* channel)
    : boost::asio::execution_context::service(context),
      workGuard_(boost::asio::make_work_guard(privateContext_)),
      channel_(channel) {}

// The channel is flushed and never closed here, but the log file is closed.
MsgWriter::~MsgWriter() {
    stop();
    if (logStream_ != nullptr) std::fclose(logStream_);
    if (channel_ != nullptr) std::fflush(channel_);
}

void MsgWriter::send(const std::string& text) {
    if (logStream_ != nullptr) log(withheldLogText(text));
    if (channel_ == nullptr) return;
    // The length is cast to 32 bits and written low byte first: a 300-byte text gives the prefix
    // 0x2C 0x01 0x00 0x00.
    const auto length = static_cast<std::uint32_t>(text.size());
    const unsigned char prefix[4] = {
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    std::fwrite(prefix, 1, sizeof prefix, channel_);
    std::fwrite(text.data(), 1, text.size(), channel_);
    std::fflush(channel_);
}

void MsgWriter::log(const std::string& text) {
    if (logStream_ == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), logStream_);
    std::fwrite("\r\n", 1, 2, logStream_);
    std::fflush(logStream_);
}

// The old log is closed first, so a failed open leaves logStream_ null and the log off.
void MsgWriter::openLog(const std::filesystem::path& path) {
    if (logStream_ != nullptr) {
        std::fclose(logStream_);
        logStream_ = nullptr;
    }
    logStream_ = openShared(path);
}

void MsgWriter::stop() {
    workGuard_.reset();
    privateContext_.stop();
}

// Called by the owning execution_context when it shuts down, so the private context stops along
// with it.
void MsgWriter::shutdown() { stop(); }
