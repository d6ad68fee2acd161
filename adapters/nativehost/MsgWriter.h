#pragma once

// The outgoing side of the channel: frames to the browser on a private copy
// of standard output, and the optional log file. One per process.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class MsgWriter : public boost::asio::execution_context::service {
public:
    static boost::asio::execution_context::id id;

    // Makes the process's writer on `channel` (which it then owns); a second
    // call does nothing.
    static void create(boost::asio::io_context& context, std::FILE* channel);
    static std::shared_ptr<MsgWriter> instance();
    // One line in the process's log, when there is a writer and its log is
    // on.
    static void logLine(const std::string& text);
    // Drops the process's writer (program end, and between test cases).
    static void destroy();

    MsgWriter(boost::asio::io_context& context, std::FILE* channel);
    ~MsgWriter() override;
    MsgWriter(const MsgWriter&) = delete;
    MsgWriter& operator=(const MsgWriter&) = delete;

    // One frame: 4-byte little-endian length, the text, a flush. The text
    // is logged first, its values withheld.
    void send(const std::string& text);
    // One line in the log when it is on.
    void log(const std::string& text);
    // Opens (truncating) the log; a file that cannot be opened leaves it off.
    void openLog(const std::filesystem::path& path);
    bool logIsOn() const { return logStream_ != nullptr; }
    void stop();

private:
    void shutdown() override;

    boost::asio::io_context privateContext_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> workGuard_;
    std::FILE* logStream_ = nullptr;
    std::FILE* channel_;
};
