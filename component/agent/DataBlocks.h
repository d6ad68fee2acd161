#pragma once

// Data travels to the agent as base64 in numbered blocks: a short text as
// one block in its canonical form, a long one in blocks of 4096 decoded
// bytes. Also the two-call base64 helpers the methods share.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace agent {

// Decodes with the component's base64: 0, or its code (502 for bad input).
int DecodeAll(std::string_view text, std::vector<unsigned char>* bytes);
// Encodes: 0, or the coder's code.
int EncodeAll(const unsigned char* bytes, std::size_t size, std::string* text);

// Calls `send(block text, number)` for each block, numbers from 1, the
// texts form-URL-encoded when `formEncode`. Answers 1, the first answer that
// is not 1, or the base64 coder's code.
int SendDataBlocks(std::string_view text, bool formEncode,
                   const std::function<int(std::string_view block, int number)>& send);

}  // namespace agent
