/*
 * Moves base64 text to the agent in numbered blocks by decoding it with the component's coder and
 * encoding it again for each block. DecodeAll and EncodeAll wrap the size-query calls of
 * DecodeBase64 and EncodeBase64. SendOne encodes one block, form-encodes it if asked, and hands it
 * to the caller's send callback. SendDataBlocks chooses one block or many from the text's length.
 */
#include "component/agent/DataBlocks.h"

#include <limits>

#include "component/ResultCode.h"
#include "component/agent/AgentOperations.h"
#include "component/agent/Base64.h"
#include "component/agent/FormUrlEncode.h"

namespace agent {
namespace {

// The form buffer gets 3 bytes per character plus one for the NUL, which is FormUrlEncode's stated
// need, and then shrinks to the count it returns.
int SendOne(const unsigned char* bytes, std::size_t size, int number, bool formEncode,
            const std::function<int(std::string_view, int)>& send) {
    std::string text;
    const int code = EncodeAll(bytes, size, &text);
    if (code != rc::RC_OK) return code;
    if (!formEncode) return send(text, number);
    std::string encoded(3 * text.size() + 1, '\0');
    encoded.resize(static_cast<std::size_t>(
        FormUrlEncode(&encoded[0], reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<std::int32_t>(text.size()))));
    return send(encoded, number);
}

}  // namespace

int DecodeAll(std::string_view text, std::vector<unsigned char>* bytes) {
    bytes->clear();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return rc::RC_INVALID_ARGUMENT;
    }
    const auto length = static_cast<std::int32_t>(text.size());
    // One call into room for the most the text can give (six bits a
    // character) and one byte more: a size left at that value means nothing
    // significant was found, so no bytes.
    const auto room = static_cast<std::int32_t>((6 * std::int64_t{length} + 7) / 8 + 1);
    bytes->resize(static_cast<std::size_t>(room));
    std::int32_t size = room;
    const int code = DecodeBase64(bytes->data(), &size, text.data(), length);
    // Any failure leaves bytes empty.
    bytes->resize(code == rc::RC_OK && size != room ? static_cast<std::size_t>(size) : 0);
    return code;
}

int EncodeAll(const unsigned char* bytes, std::size_t size, std::string* text) {
    text->clear();
    if (size == 0) return rc::RC_OK;
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return rc::RC_INVALID_ARGUMENT;
    const auto length = static_cast<std::int32_t>(size);
    std::int32_t needed = 0;
    // A null buffer with size 0 only asks for the needed size. Any answer other than the
    // need-buffer code, including 0, is passed back with the text empty.
    int code = EncodeBase64(nullptr, &needed, bytes, length);
    if (code != rc::RC_BASE64_NEED_BUFFER) return code;
    text->resize(static_cast<std::size_t>(needed));
    // On success this call overwrites needed with the text length, so the resize drops what
    // follows the text, such as the NUL.
    code = EncodeBase64(&(*text)[0], &needed, bytes, length);
    text->resize(code == rc::RC_OK ? static_cast<std::size_t>(needed) : 0);
    return code;
}

int SendDataBlocks(std::string_view text, bool formEncode,
                   const std::function<int(std::string_view block, int number)>& send) {
    std::vector<unsigned char> bytes;
    // A short text is decoded and sent again as block 1, so what goes out is the coder's own form
    // of the data.
    if (text.size() < kSingleBlockTextLimit) {
        const int code = DecodeAll(text, &bytes);
        if (code != rc::RC_OK) return code;
        return SendOne(bytes.data(), bytes.size(), 1, formEncode, send);
    }
    // A long text may carry its terminating NUL in its length.
    if (text.back() == '\0') text.remove_suffix(1);
    const int code = DecodeAll(text, &bytes);
    if (code != rc::RC_OK) return code;
    // Empty decoded data still sends one empty block, numbered 1.
    if (bytes.empty()) return SendOne(bytes.data(), 0, 1, formEncode, send);
    for (std::size_t offset = 0; offset < bytes.size(); offset += kDataBlockSize) {
        const std::size_t n = std::min(kDataBlockSize, bytes.size() - offset);
        // With 4096-byte blocks, 10000 bytes go out as blocks 1, 2 and 3 of 4096, 4096 and 1808
        // bytes.
        const int r = SendOne(bytes.data() + offset, n, static_cast<int>(offset / kDataBlockSize + 1), formEncode, send);
        // An answer other than 1 stops the loop, so no later block is sent.
        if (r != 1) return r;
    }
    return 1;
}

}  // namespace agent
