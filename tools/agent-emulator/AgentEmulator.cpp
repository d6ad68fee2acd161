/*
 * Runs a loopback HTTP server that reads each request's head and Content-Length body, asks ReplyTo
 * for a reply, serializes it in the chosen framing and sends it, possibly cut short, one byte per
 * send, or followed by repeated endless bytes. ReplyTo tries the hook, then the first scripted
 * reply with a matching key, then the emulated agent. Settings, scripts, the request record and
 * deliveries share mutex_, which Handle takes only briefly so the observer runs unlocked. Start
 * serves on its own thread; Listen then ServeOne serves on the caller's thread, and ServeOne
 * refuses while that thread runs.
 */
#include "tools/agent-emulator/AgentEmulator.h"

#include <boost/asio.hpp>

#include <cctype>
#include <cstdlib>

namespace emulator {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Unlisted statuses still get a non-empty reason phrase on the status line.
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Case-insensitive comparison, so a Content-Length header is found in any letter case; different
// lengths never match.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The request line and headers up to the empty line; false when the peer
// went away first.
bool ReadRequest(tcp::socket& socket, RecordedRequest* request) {
    asio::streambuf buffer;
    boost::system::error_code ec;
    // The returned offset is just past the blank line; the streambuf may already hold body bytes
    // read along with the head, so everything buffered is copied out and split there.
    const std::size_t headEnd = asio::read_until(socket, buffer, "\r\n\r\n", ec);
    if (ec) return false;
    std::string all(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
    const std::string head = all.substr(0, headEnd - 4);
    std::string body = all.substr(headEnd);

    std::size_t lineStart = 0;
    std::size_t contentLength = 0;
    bool first = true;
    // The <= reads the last line, which never ends in \r\n because the terminator was cut off;
    // lineStart then passes the size and the loop ends.
    while (lineStart <= head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            // With one space sp2 is npos and the path is the rest of the line; with no space the
            // whole line is the method and the path is empty.
            const std::size_t sp1 = line.find(' ');
            const std::size_t sp2 = line.find(' ', sp1 + 1);
            request->method = line.substr(0, sp1);
            request->path = sp1 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
            continue;
        }
        request->headers.push_back(line);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && SameLetters(line.substr(0, colon), "Content-Length")) {
            // A later Content-Length header overrides an earlier one.
            contentLength = std::strtoul(line.c_str() + colon + 1, nullptr, 10);
        }
    }
    // Reads only the body bytes not already buffered; any extra buffered bytes past the length are
    // cut by the resize below.
    if (body.size() < contentLength) {
        const std::size_t missing = contentLength - body.size();
        std::string rest(missing, '\0');
        asio::read(socket, asio::buffer(&rest[0], missing), ec);
        if (ec) return false;
        body += rest;
    }
    body.resize(contentLength);
    request->body = std::move(body);
    return true;
}

// Raw sends the body alone with no head; the other framings add a status line and Connection:
// close, and headSize gets the head's length so a cut can count only what follows it.
std::string Serialize(const Reply& reply, Framing framing, std::size_t chunkSize, std::size_t* headSize) {
    if (framing == Framing::Raw) {
        *headSize = 0;
        return reply.body;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    if (framing == Framing::Length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (framing == Framing::Chunked) out += "Transfer-Encoding: chunked\r\n";
    out += "Connection: close\r\n\r\n";
    *headSize = out.size();
    if (framing != Framing::Chunked) return out + reply.body;
    // A 2500-byte body with chunkSize 1000 gives chunks sized 3e8, 3e8 and 1f4 in hex, then the
    // zero chunk.
    for (std::size_t at = 0; at < reply.body.size(); at += chunkSize) {
        const std::string piece = reply.body.substr(at, chunkSize);
        char size[20];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        out.append(size).append("\r\n").append(piece).append("\r\n");
    }
    return out + "0\r\n\r\n";
}

// Writes `bytes` whole or one byte per send, adding what went to *sent.
void Send(tcp::socket& socket, std::string_view bytes, bool oneByte, std::size_t* sent,
          boost::system::error_code& ec) {
    if (!oneByte) {
        *sent += asio::write(socket, asio::buffer(bytes.data(), bytes.size()), ec);
        return;
    }
    // Stops at the first failed write, so *sent counts only bytes the system took.
    for (std::size_t i = 0; i < bytes.size() && !ec; ++i) *sent += asio::write(socket, asio::buffer(&bytes[i], 1), ec);
}

}  // namespace

// Owns the io_context and acceptor; Handle serves exactly one connection: read, reply, send,
// close, then record the delivery and call the observer.
struct AgentEmulator::Server {
    asio::io_context io;
    tcp::acceptor acceptor{io};

    void Handle(tcp::socket& socket, AgentEmulator& self) {
        RecordedRequest request;
        if (!ReadRequest(socket, &request)) return;
        const Reply reply = self.ReplyTo(request);
        Framing framing;
        bool oneByte;
        std::size_t chunkSize;
        {
            std::lock_guard<std::mutex> lock(self.mutex_);
            // A scripted reply's own framing and one-byte choice win over the emulator-wide
            // settings.
            framing = reply.framing.value_or(self.framing_);
            oneByte = reply.oneBytePerSend.value_or(self.oneBytePerSend_);
            chunkSize = self.chunkSize_;
        }
        std::size_t headSize = 0;
        std::string bytes = Serialize(reply, framing, chunkSize, &headSize);
        // cutAfter counts bytes after the head: a 60-byte head with cutAfter 10 sends 70 bytes; a
        // cut at or past the full length sends everything.
        if (reply.cutAfter && headSize + *reply.cutAfter < bytes.size()) bytes.resize(headSize + *reply.cutAfter);
        boost::system::error_code ec;
        // Disables Nagle's algorithm so each one-byte send leaves on its own; failing to set it is
        // ignored by clearing ec.
        if (oneByte) socket.set_option(tcp::no_delay(true), ec);
        ec.clear();
        Delivery delivery;
        Send(socket, bytes, oneByte, &delivery.bytes, ec);
        // A write fails once the client has closed; that ends an endless reply.
        while (!ec && !reply.endless.empty() && delivery.bytes < kEndlessCap) {
            Send(socket, reply.endless, oneByte, &delivery.bytes, ec);
        }
        delivery.clientClosed = static_cast<bool>(ec);
        // clientClosed is fixed before shutdown and close reuse ec, so their errors don't change
        // it.
        socket.shutdown(tcp::socket::shutdown_send, ec);
        socket.close(ec);
        // Copied under the lock and called after it is released, so the observer may call the
        // emulator's locking methods without deadlock.
        std::function<void(const RecordedRequest&, const Reply&)> observer;
        {
            std::lock_guard<std::mutex> lock(self.mutex_);
            self.deliveries_.push_back(delivery);
            observer = self.observer_;
        }
        if (observer) observer(request, reply);
    }
};

AgentEmulator::AgentEmulator(AgentConfig config, unsigned short port) : port_(port), agent_(std::move(config)) {}

AgentEmulator::~AgentEmulator() { Stop(); }

// A second Start while serving does nothing; after Listen, the existing acceptor is reused.
void AgentEmulator::Start() {
    if (thread_.joinable()) return;
    Listen();
    thread_ = std::thread([this] { Serve(); });
}

void AgentEmulator::Listen() {
    if (server_) return;
    server_ = std::make_unique<Server>();
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port_);
    server_->acceptor.open(endpoint.protocol());
#ifndef _WIN32
    // Lets a restarted emulator listen while old connections linger; on
    // Windows the same option would let two servers share the port.
    server_->acceptor.set_option(tcp::acceptor::reuse_address(true));
#endif
    server_->acceptor.bind(endpoint);
    server_->acceptor.listen();
    // Cleared so a Serve loop started after an earlier Stop runs again.
    stopping_ = false;
}

bool AgentEmulator::ServeOne(std::chrono::milliseconds wait) {
    // Refuses without Listen, or while a Start thread owns the acceptor.
    if (!server_ || thread_.joinable()) return false;
    const auto handle = server_->acceptor.native_handle();
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(handle, &ready);
    timeval timeout{};
    // 1500 ms becomes 1 s and 500000 µs.
    timeout.tv_sec = static_cast<long>(wait.count() / 1000);
    timeout.tv_usec = static_cast<long>(wait.count() % 1000 * 1000);
    // Returns 1 only when a connection is waiting, so the accept below won't block; a timeout or
    // an error gives false.
    if (::select(static_cast<int>(handle) + 1, &ready, nullptr, nullptr, &timeout) != 1) return false;
    tcp::socket socket(server_->io);
    boost::system::error_code ec;
    server_->acceptor.accept(socket, ec);
    if (ec) return false;
    server_->Handle(socket, *this);
    return true;
}

void AgentEmulator::Stop() {
    if (!thread_.joinable()) {
        server_.reset();
        return;
    }
    // Set before the wake-up connection so Serve, once its accept returns, leaves instead of
    // handling that connection.
    stopping_ = true;
    {
        // A blocking accept is woken by a connection of our own.
        tcp::socket wake(server_->io);
        boost::system::error_code ec;
        wake.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_), ec);
    }
    thread_.join();
    server_.reset();
}

void AgentEmulator::Serve() {
    while (!stopping_) {
        tcp::socket socket(server_->io);
        boost::system::error_code ec;
        server_->acceptor.accept(socket, ec);
        // bad_descriptor means the acceptor is gone; other accept errors are retried.
        if (stopping_ || ec == asio::error::bad_descriptor) break;
        if (ec) continue;
        server_->Handle(socket, *this);
    }
}

Reply AgentEmulator::ReplyTo(const RecordedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    record_.push_back(request);
    // GET requests are keyed by path and others by Id(), the same rule RequestIds uses.
    const std::string key = request.method == "GET" ? request.path : request.Id();
    // Called with the lock held, so the hook must not call the emulator's locking methods.
    if (hook_) {
        if (std::optional<Reply> reply = hook_(request)) return *reply;
    }
    // A scripted reply is used once: the first with a matching key is moved out and erased, so
    // several replies for one key answer successive requests in the order they were added.
    for (auto it = scripted_.begin(); it != scripted_.end(); ++it) {
        if (it->first == key) {
            Reply reply = std::move(it->second);
            scripted_.erase(it);
            return reply;
        }
    }
    return agent_.Answer(request);
}

void AgentEmulator::SetFraming(Framing framing) {
    std::lock_guard<std::mutex> lock(mutex_);
    framing_ = framing;
}

void AgentEmulator::SetOneBytePerSend(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    oneBytePerSend_ = on;
}

void AgentEmulator::SetChunkSize(std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero becomes 1, since Serialize steps through the body by chunkSize and a zero step would
    // never end.
    chunkSize_ = size == 0 ? 1 : size;
}

void AgentEmulator::ReplyOnce(std::string key, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripted_.emplace_back(std::move(key), std::move(reply));
}

void AgentEmulator::Intercept(std::function<std::optional<Reply>(const RecordedRequest&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

void AgentEmulator::Configure(const std::function<void(AgentConfig&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Runs under the same lock ReplyTo holds while the agent answers, so a change never lands
    // mid-request.
    change(agent_.config());
}

void AgentEmulator::OnServed(std::function<void(const RecordedRequest&, const Reply&)> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

std::vector<RecordedRequest> AgentEmulator::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

std::vector<std::string> AgentEmulator::RequestIds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> ids;
    for (const RecordedRequest& r : record_) ids.push_back(r.method == "GET" ? r.path : r.Id());
    return ids;
}

void AgentEmulator::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    record_.clear();
    deliveries_.clear();
}

std::vector<Delivery> AgentEmulator::Deliveries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
}

}  // namespace emulator
