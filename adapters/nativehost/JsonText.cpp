/*
 * Writes JSON in the host's compact wire form and parses page texts with one shared reader that is
 * configured once. The number readers check the range before narrowing, and the member helpers
 * treat a non-object as having no members.
 */
#include "adapters/nativehost/JsonText.h"

#include <cmath>
#include <limits>
#include <memory>

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif

std::string compactJson(const Json::Value& value) {
    // FastWriter's escaping and member order are the wire format.
    Json::FastWriter writer;
    // Without this the writer ends the text with a line feed.
    writer.omitEndingLineFeed();
    return writer.write(value);
}

bool parseJson(const std::string& text, Json::Value& out) { return parseJson(text.data(), text.size(), out); }

bool parseJson(const char* text, std::size_t size, Json::Value& out) {
    // Comments are allowed as the library's reader allows them by default;
    // anything after the value makes the text incomplete. Nesting deeper
    // than the stack limit throws.
    static const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        builder["collectComments"] = false;
        builder["failIfExtra"] = true;
        builder["stackLimit"] = 1000;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    try {
        Json::Value value;
        if (!reader->parse(text, text + size, &value, nullptr)) return false;
        // out changes only on success; on failure it keeps its prior value.
        out.swap(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

template <typename T>
bool readNumber(const Json::Value& value, T& out) {
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    switch (value.type()) {
    case Json::intValue: {
        // Example: -5 passes for int32, but for uint32 it fails the lower-bound check.
        const Json::LargestInt v = value.asLargestInt();
        if (v < static_cast<Json::LargestInt>(std::numeric_limits<T>::min()) ||
            v > static_cast<Json::LargestInt>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    }
    case Json::uintValue: {
        const Json::LargestUInt v = value.asLargestUInt();
        // Only the upper bound can fail here, as the value is never negative.
        if (v > static_cast<Json::LargestUInt>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    case Json::realValue: {
        // Truncation is toward zero: -2.7 reads as -2, and 3e9 fits uint32 but fails int32.
        const double t = std::trunc(value.asDouble());
        if (!(t >= lo && t <= hi)) return false;  // NaN fails here too
        out = static_cast<T>(t);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

bool readInt32(const Json::Value& value, std::int32_t& out) { return readNumber(value, out); }

bool readUInt32(const Json::Value& value, std::uint32_t& out) { return readNumber(value, out); }

const Json::Value* findMember(const Json::Value& object, const char* name) {
    if (!object.isObject()) return nullptr;
    // The lookup uses an explicit length, and a member is found whatever it holds, null included.
    return object.find(name, name + std::char_traits<char>::length(name));
}

bool isEmptyJson(const Json::Value& value) {
    // 0, false and "" are not empty; only null, [] and {} are.
    return value.isNull() || ((value.isArray() || value.isObject()) && value.empty());
}

const Json::Value* presentMember(const Json::Value& object, const char* name) {
    const Json::Value* member = findMember(object, name);
    if (member == nullptr || isEmptyJson(*member)) return nullptr;
    return member;
}
