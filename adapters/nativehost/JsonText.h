#pragma once

// The wire form of the host's JSON: compact, keys in ascending byte order,
// every character above U+007F and every control character escaped, no line
// end. And the checked readers of numbers the page sends.

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/json.h>

std::string compactJson(const Json::Value& value);

// Parses one whole text; false when the text is not one complete JSON
// value (or nests too deep), `out` then holds nothing usable.
bool parseJson(const std::string& text, Json::Value& out);
// The same for `size` bytes at `text`, read no further.
bool parseJson(const char* text, std::size_t size, Json::Value& out);

// A JSON number (int, uint or real) read as 32-bit signed: a real is
// truncated toward zero. False for other types and numbers out of range.
bool readInt32(const Json::Value& value, std::int32_t& out);
// The same for 32-bit unsigned.
bool readUInt32(const Json::Value& value, std::uint32_t& out);

// The object's member by name, or null when the value is no object or has
// no such member (whatever the member holds).
const Json::Value* findMember(const Json::Value& object, const char* name);
// Null, an empty array or an empty object: what the protocol calls absent.
bool isEmptyJson(const Json::Value& value);
// The object's member when it is present in the protocol's sense, else null.
const Json::Value* presentMember(const Json::Value& object, const char* name);
