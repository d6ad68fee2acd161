// The read loop: frames in, whole or in pieces; what is ignored, what ends
// the loop, what the log holds.

#include "HostFixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "adapters/nativehost/FrameReader.h"
#include "adapters/nativehost/MessageLoop.h"
#include "tests/support/FileText.h"

namespace {

// Four length bytes, least significant first, as in the frame header.
std::string rawLength(std::uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
}

std::string frame(const std::string& text) { return rawLength(static_cast<std::uint32_t>(text.size())) + text; }

// Input that arrives `step` bytes at a time (pipes hand out what they have).
class MemorySource final : public ByteSource {
public:
    MemorySource(std::string data, std::size_t step) : data_(std::move(data)), step_(step) {}
    // Hands out at most step bytes per call, and 0 once all data is given out.
    std::size_t read(void* buffer, std::size_t size) override {
        const std::size_t n = std::min({size, step_, data_.size() - at_});
        std::memcpy(buffer, data_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool drained() const { return at_ == data_.size(); }

private:
    std::string data_;
    std::size_t step_;
    std::size_t at_ = 0;
};

const char kInit[] = R"({"type":0})";
const char kInitReply[] = R"({"retVal":true,"type":1})";

class Loop : public HostFixture {
protected:
    // Runs the loop over the whole input, creating services through the registry, and returns
    // every frame written. A step of SIZE_MAX delivers everything in one read.
    std::vector<std::string> run(const std::string& input, std::size_t step = SIZE_MAX) {
        MemorySource source(input, step);
        runMessageLoop(source, [] { return ObjectRegistry::instance().create<TestObject>(false, "AddInServiceEx"); });
        return frames();
    }
};

TEST_F(Loop, InitReplyIsExactlyTheseBytes) {
    const auto sent = run(frame(kInit));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kInitReply, sent[0]);
    // 24 is the exact length of kInitReply, so there is no trailing newline or whitespace.
    EXPECT_EQ(24u, sent[0].size());
    // Init creates exactly one service in the registry.
    EXPECT_EQ(1u, ObjectRegistry::instance().size());
}

TEST_F(Loop, BadFramesAreIgnoredAndTheHostGoesOn) {
    // Each of these gets no reply: non-objects, a missing or non-numeric type, cut-off JSON,
    // trailing text, an empty frame, an out-of-range type or cls_id, a negative or text cls_id, an
    // unknown type, and a release of an unknown id.
    const char* const bad[] = {
        "[1,2,3]",
        R"({"cls_id":0})",
        R"({"type":"0"})",
        R"({"type":null})",
        R"({"type":true})",
        R"({"type":0,"version":)",             // cut short after its type
        R"({"type":0} trailing)",
        "",
        R"({"type":1e30})",
        R"({"type":4294967296})",
        R"({"type":-2147483649})",
        R"({"type":2,"cls_id":-1,"method":"echo","params":[]})",
        R"({"type":2,"cls_id":"0","method":"echo","params":[]})",
        R"({"type":2,"cls_id":4294967296,"method":"echo","params":[]})",
        R"({"type":2,"cls_id":0,"method":"echo","params":[],"properties":{"a":1}})",  // not an array: skipped
        R"({"type":99})",
        R"({"type":10,"cls_id":12345})",
    };
    std::string input = frame(kInit);
    for (const char* text : bad) input += frame(text);
    // 5000 nested brackets are dropped like the other bad frames, with no reply.
    std::string deep(5000, '[');
    input += frame(R"({"type":0,"x":)" + deep + "}");
    // A version given as an array and a user agent given as an object still get an init reply;
    // only the texts are unusable.
    input += frame(R"({"type":0,"version":[1],"userAgent":{"a":1}})");
    input += frame(kInit);
    const auto sent = run(input);
    // The first init, the call with "properties" an object (the call goes on),
    // the init with unusable texts, the last init.
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ(kInitReply, sent[0]);
    EXPECT_EQ(3, json(sent[1])["type"].asInt());
    EXPECT_EQ(kInitReply, sent[2]);
    EXPECT_EQ(kInitReply, sent[3]);
}

TEST_F(Loop, ARealTypeIsTruncatedAndTextEndsAtTheFirstNul) {
    std::string withNul = R"({"type":0})";
    withNul += '\0';
    withNul += "garbage";
    // Type 2.9 counts as 2, so the call gets a type 3 reply. Bytes after the NUL are ignored, so
    // the last frame is a plain init.
    const auto sent = run(frame(kInit) + frame(R"({"type":2.9,"cls_id":0,"method":"echo","params":[1]})") + frame(withNul));
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(3, json(sent[1])["type"].asInt());
    EXPECT_EQ(kInitReply, sent[2]);
}

TEST_F(Loop, WholeOrByteByByteTheSameFrames) {
    std::string input = frame(kInit) + frame(R"({"type":2,"cls_id":0,"method":"echo","params":["x"],"query_id":1})") +
                        frame(R"({"type":4,"create":"AddInServiceEx"})");
    const auto whole = run(input);
    // Resetting the registry lets the second run start with the same object ids.
    ObjectRegistry::instance().resetForTest();
    const auto pieces = run(input, 1);
    EXPECT_EQ(3u, whole.size());
    // Feeding one byte at a time gives identical frames, so the reader assembles split lengths and
    // bodies.
    EXPECT_EQ(whole, pieces);
}

TEST_F(Loop, ExitEndsTheLoopAtOnce) {
    MemorySource source(frame(kInit) + frame(R"({"type":12})") + frame(kInit), SIZE_MAX);
    runMessageLoop(source, [] { return ObjectRegistry::instance().create<TestObject>(); });
    EXPECT_EQ(1u, frames().size());
    // Exit stops the loop before the trailing init is read, so input remains.
    EXPECT_FALSE(source.drained());
}

TEST_F(Loop, ShortOrHugeLengthsEndTheInputWithoutHarm) {
    // The tails are: a two-byte length; 0xFFFFFFFF with a short body; 0x7FFFFFFF with no body; and
    // 100 announced with only two bytes sent. Each time only the first init is answered and the
    // loop ends.
    for (const std::string& tail : {std::string("\x05\x00", 2), rawLength(0xFFFFFFFFu) + "{\"type\":0}",
                                    rawLength(0x7FFFFFFFu), rawLength(100) + "{}"}) {
        ObjectRegistry::instance().resetForTest();
        const auto sent = run(frame(kInit) + tail, 4096);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(kInitReply, sent[0]);
    }
}

TEST_F(Loop, InitSetsTheHostTexts) {
    run(frame(R"({"type":0,"version":"8.3.20","userAgent":"Mozilla/5.0 Chrome/120 Firefox/1"})"));
    // The version text is stored, and the user agent text decides the owner window class.
    EXPECT_EQ("8.3.20", AppVersionText);
    EXPECT_STREQ("MozillaWindowClass", OwnerWindowClass);
    // A numeric version is stored as its text, and an init without a user agent keeps the previous
    // one.
    run(frame(R"({"type":0,"version":5})"));
    EXPECT_EQ("5", AppVersionText);
    EXPECT_EQ("Mozilla/5.0 Chrome/120 Firefox/1", UserAgentText);  // kept without "userAgent"
    run(frame(R"({"type":0,"userAgent":"Chrome/1"})"));
    EXPECT_STREQ("Chrome_WidgetWin_1", OwnerWindowClass);
    // A null version clears the text, and a user agent that matches neither rule leaves the class
    // as it was.
    run(frame(R"({"type":0,"userAgent":"Safari","version":null})"));
    EXPECT_STREQ("Chrome_WidgetWin_1", OwnerWindowClass);
    EXPECT_EQ("", AppVersionText);
    EXPECT_EQ(4u, ObjectRegistry::instance().size());  // every Init makes a service
}

TEST_F(Loop, LogHasOneLinePerMessageAndNoValues) {
    const std::string path = ::testing::TempDir() + "orvashost-log-test.txt";
    { std::ofstream(path) << "old content\n"; }
    // Opening the log replaces its old content.
    MsgWriter::instance()->openLog(path);
    run(frame(kInit) +
        frame(R"({"type":2,"cls_id":0,"method":"echo","params":["PIN-1234",{"value":"CERT"}],"query_id":1})") +
        frame("not json"));
    MsgWriter::destroy();  // closes the log
    const std::string log = testsupport::fileText(path);
    EXPECT_EQ(std::string::npos, log.find("PIN-1234"));
    EXPECT_EQ(std::string::npos, log.find("CERT"));
    EXPECT_EQ(std::string::npos, log.find("old content"));
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t br; (br = log.find("\r\n", at)) != std::string::npos; at = br + 2)
        lines.push_back(log.substr(at, br - at));
    EXPECT_EQ(at, log.size());
    // The six lines are: the init in full, its reply with retVal withheld, the call with values
    // withheld, the call's reply, a size note for the 8 unreadable bytes, and an end note once
    // input runs out.
    ASSERT_EQ(6u, lines.size()) << log;
    EXPECT_EQ(kInit, lines[0]);
    EXPECT_EQ(R"({"retVal":"<withheld>","type":1})", lines[1]);
    EXPECT_NE(std::string::npos, lines[2].find("\"method\":\"echo\""));
    EXPECT_NE(std::string::npos, lines[3].find("\"type\":3"));
    EXPECT_EQ("<unreadable message of 8 bytes>", lines[4]);
    EXPECT_EQ("stdin closed", lines[5]);
    // The writer destroyed above is created again on the fixture's context and channel.
    MsgWriter::create(context_, channel_);
    std::remove(path.c_str());
}

}  // namespace
