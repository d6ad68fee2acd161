#pragma once

// Cutting a message text that is too long for one frame into a series of
// Chunk messages ({"chunk", "count", "num", "query_id", "type": 17}). The
// page joins the "chunk" texts of "num" 1 to "count" and gets the text back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Characters `text` takes as a JSON string value, quotes excluded.
std::size_t escapedLength(const std::string& text);

// The serialised Chunk messages for `text`, in order. Pieces are cut by
// their escaped size, so every message fits in MaxUnchunkedLength however
// many characters need escaping, and one series covers the whole text.
std::vector<std::string> chunkMessages(const std::string& text, std::uint32_t queryId);
