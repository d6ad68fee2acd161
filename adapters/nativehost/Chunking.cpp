#include "adapters/nativehost/Chunking.h"

#include <cmath>
#include <stdexcept>

#include "adapters/nativehost/JsonText.h"
#include "adapters/nativehost/MessageType.h"

namespace {

Json::Value chunkMessage(const std::string& piece, std::uint32_t count, std::uint32_t num,
                         std::uint32_t queryId) {
    Json::Value message(Json::objectValue);
    message["chunk"] = piece;
    message["count"] = count;
    message["num"] = num;
    message["query_id"] = queryId;
    message["type"] = static_cast<int>(MessageType::Chunk);
    return message;
}

// What one byte of an ASCII text takes inside a JSON string as the writer
// escapes it. A byte above 0x7F is counted at the most any UTF-8 byte can
// take (a lone byte becomes \ufffd).
std::size_t escapedSize(unsigned char c) {
    switch (c) {
    case '"':
    case '\\':
    case '\b':
    case '\f':
    case '\n':
    case '\r':
    case '\t':
        return 2;
    default:
        return c < 0x20 || c >= 0x80 ? 6 : 1;
    }
}

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t escapedLength(const std::string& text) {
    // Host texts are ASCII, where each byte's escape is fixed; anything else
    // is measured by the writer itself.
    std::size_t ascii = 0;
    bool plain = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            plain = false;
            break;
        }
        ascii += escapedSize(static_cast<unsigned char>(c));
    }
    if (plain) return ascii;
    Json::Value empty(Json::objectValue);
    empty["chunk"] = "";
    Json::Value full(Json::objectValue);
    full["chunk"] = text;
    return compactJson(full).size() - compactJson(empty).size();
}

std::vector<std::string> chunkMessages(const std::string& text, std::uint32_t queryId) {
    const std::size_t length = text.size();
    if (length == 0) return {compactJson(chunkMessage("", 1, 1, queryId))};
    const std::size_t escaped = escapedLength(text);
    // The header is measured as for a series of the expected count; the
    // room left in ChunkBudget for the longer "num" and "count" of the real
    // series is far more than their digits.
    const double rawPerChunk = static_cast<double>(length) / static_cast<double>(escaped) * ChunkBudget;
    const auto expectedCount = static_cast<std::uint32_t>(std::ceil(escaped / rawPerChunk));
    const std::size_t header = compactJson(chunkMessage("", expectedCount, 0, queryId)).size();
    const std::size_t budget = ChunkBudget - header;

    std::vector<std::size_t> cuts{0};
    std::size_t taken = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t size = escapedSize(static_cast<unsigned char>(text[i]));
        if (taken + size > budget) {
            std::size_t cut = i;
            // Never split a UTF-8 sequence (host texts are ASCII; this is
            // only a guard).
            for (int back = 0; back < 3 && cut > cuts.back() + 1 &&
                               isContinuationByte(static_cast<unsigned char>(text[cut]));
                 ++back)
                --cut;
            cuts.push_back(cut);
            taken = 0;
            i = cut - 1;
            continue;
        }
        taken += size;
    }
    cuts.push_back(length);

    const auto count = static_cast<std::uint32_t>(cuts.size() - 1);
    std::vector<std::string> messages;
    messages.reserve(count);
    for (std::uint32_t n = 0; n < count; ++n) {
        messages.push_back(compactJson(
            chunkMessage(text.substr(cuts[n], cuts[n + 1] - cuts[n]), count, n + 1, queryId)));
        if (messages.back().size() > MaxUnchunkedLength)
            throw std::logic_error("chunk message over the frame limit");
    }
    return messages;
}
