#pragma once

// A loopback HTTP/1.1 server that plays the Kalvorine agent on
// 127.0.0.1:28016, on a thread of its own (Start) or on its owner's thread
// (Listen, then ServeOne while the owner waits). Tests script its replies
// and assert on its record of every request; the agent-emulator program
// runs it for a demo.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/agent-emulator/EmulatedAgent.h"

namespace emulator {

// How much of a reply went out: every byte that the system took to send,
// and whether sending ended because the client had closed the connection.
struct Delivery {
    std::size_t bytes = 0;
    bool clientClosed = false;
};

class AgentEmulator {
public:
    static constexpr unsigned short kPort = 28016;

    explicit AgentEmulator(AgentConfig config = AgentConfig(), unsigned short port = kPort);
    ~AgentEmulator();
    AgentEmulator(const AgentEmulator&) = delete;
    AgentEmulator& operator=(const AgentEmulator&) = delete;

    // Listens on 127.0.0.1 only and serves on a thread of its own; throws
    // when the port cannot be had.
    void Start();
    // Listens as Start does but serves only inside ServeOne, on the caller's
    // thread: for a process that must stay single-threaded (a 32-bit one
    // under the i386 emulator) and serves while it waits for a program that
    // talks to the agent.
    void Listen();
    // After Listen: serves one connection when one comes within `wait`;
    // answers whether it did.
    bool ServeOne(std::chrono::milliseconds wait);
    void Stop();

    // How replies are framed unless a scripted reply says otherwise.
    void SetFraming(Framing framing);
    void SetOneBytePerSend(bool on);
    void SetChunkSize(std::size_t size);

    // The next request with this key gets `reply` instead of the agent's
    // answer. The key is the request's id item, or the path of a GET.
    void ReplyOnce(std::string key, Reply reply);
    // Asked first for every request; an empty answer lets the agent reply.
    void Intercept(std::function<std::optional<Reply>(const RecordedRequest&)> hook);
    // Changes the agent's configuration between requests.
    void Configure(const std::function<void(AgentConfig&)>& change);

    std::vector<RecordedRequest> Requests() const;
    std::vector<std::string> RequestIds() const;  // the id item, or the path of a GET
    void ClearRequests();  // and the deliveries
    // One for each reply, in order, recorded once the connection is closed.
    std::vector<Delivery> Deliveries() const;

    // Called after each request with its reply, outside the lock (the
    // program prints a line per request with it).
    void OnServed(std::function<void(const RecordedRequest&, const Reply&)> observer);

private:
    struct Server;
    void Serve();
    Reply ReplyTo(const RecordedRequest& request);

    unsigned short port_;
    mutable std::mutex mutex_;
    EmulatedAgent agent_;
    Framing framing_ = Framing::Length;
    bool oneBytePerSend_ = false;
    std::size_t chunkSize_ = 1000;
    std::deque<std::pair<std::string, Reply>> scripted_;
    std::function<std::optional<Reply>(const RecordedRequest&)> hook_;
    std::function<void(const RecordedRequest&, const Reply&)> observer_;
    std::vector<RecordedRequest> record_;
    std::vector<Delivery> deliveries_;
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

}  // namespace emulator
