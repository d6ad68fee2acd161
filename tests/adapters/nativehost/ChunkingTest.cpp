// Long answers travel as one Chunk series whose frames all fit the browser's
// limit and whose pieces join back to the message text byte for byte.

#include "HostFixture.h"

#include "adapters/nativehost/Chunking.h"
#include "adapters/nativehost/MessageType.h"

namespace {

class Chunks : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        object_ = ObjectRegistry::instance().create<TestObject>();
    }
    // Sends `text` through the object and joins what arrives.
    std::string roundTrip(const std::string& text, std::size_t* frameCount = nullptr) {
        object_->send(text);
        const auto sent = frames();
        if (frameCount != nullptr) *frameCount = sent.size();
        if (sent.size() == 1 && sent[0].size() <= MaxUnchunkedLength && sent[0] == text) return sent[0];
        std::string joined;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_LE(sent[i].size(), MaxUnchunkedLength);
            const Json::Value chunk = json(sent[i]);
            EXPECT_EQ(17, chunk["type"].asInt());
            EXPECT_EQ(sent.size(), chunk["count"].asUInt());
            EXPECT_EQ(i + 1, chunk["num"].asUInt());
            EXPECT_EQ(object_->queryId(), chunk["query_id"].asUInt());
            joined += chunk["chunk"].asString();
        }
        return joined;
    }
    TestObject* object_ = nullptr;
};

TEST_F(Chunks, ExactlyTheLimitIsOneFrameOneMoreIsASeries) {
    const std::string atLimit(MaxUnchunkedLength, 'a');
    std::size_t count = 0;
    EXPECT_EQ(atLimit, roundTrip(atLimit, &count));
    EXPECT_EQ(1u, count);
    const std::string over(MaxUnchunkedLength + 1, 'b');
    EXPECT_EQ(over, roundTrip(over, &count));
    EXPECT_EQ(2u, count);
}

TEST_F(Chunks, PlainTextPiecesFillTheBudget) {
    std::string text(3 * 1024 * 1024, 'x');
    text.back() = 'Z';  // the last bytes must arrive too
    object_->send(text);
    const auto sent = frames();
    ASSERT_EQ(4u, sent.size());
    const std::size_t header = std::string(R"({"chunk":"","count":4,"num":0,"query_id":0,"type":17})").size();
    EXPECT_EQ(ChunkBudget - header, json(sent[0])["chunk"].asString().size());
    std::string joined;
    for (const auto& f : sent) joined += json(f)["chunk"].asString();
    EXPECT_EQ(text, joined);
}

TEST_F(Chunks, HeavilyEscapedTextStaysWithinTheLimitInOneSeries) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string mixed;
    for (std::size_t i = 0; mixed.size() < 3 * 1024 * 1024; ++i) mixed += (i % 7 == 0) ? "ab\"\\" : "plain text ";
    std::string skewed(1200 * 1024, 'p');  // plain first, then all escapes:
    skewed += std::string(1200 * 1024, '"');  // a piece escapes far more than the whole
    const Case cases[] = {
        {"quotes", std::string(3 * 1024 * 1024, '"')},
        {"backslashes", std::string(3 * 1024 * 1024 + 7, '\\')},
        {"mixed", mixed},
        {"skewed", skewed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, roundTrip(c.text));
    }
}

TEST_F(Chunks, EscapedLengthCountsWhatTheWriterEscapes) {
    EXPECT_EQ(0u, escapedLength(""));
    EXPECT_EQ(3u, escapedLength("abc"));
    EXPECT_EQ(2u + 2 + 2 + 6, escapedLength("\"\\\n\x01"));
    EXPECT_EQ(6u, escapedLength("\xd0\x9f"));  // non-ASCII as \u escapes
    // Every ASCII byte as the writer itself escapes it.
    for (int c = 0; c < 0x80; ++c) {
        const std::string one(1, static_cast<char>(c));
        Json::Value value(one);
        EXPECT_EQ(compactJson(value).size() - 2, escapedLength(one)) << c;
    }
}

TEST_F(Chunks, SeriesCarryTheObjectsQueryId) {
    Json::Value call = json(R"({"type":2,"cls_id":0,"method":"echo","params":[],"query_id":4000000000})");
    object_->onMessage(call);
    frames();
    ASSERT_EQ(4000000000u, object_->queryId());
    const std::string text(MaxUnchunkedLength + 10, 'q');
    EXPECT_EQ(text, roundTrip(text));  // checks every chunk's query_id
}

}  // namespace
