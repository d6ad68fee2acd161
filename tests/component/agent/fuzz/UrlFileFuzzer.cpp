// The agent's URL file as outside input: any text found at any of the
// searched places either gives an id fit for the agent's URL path, kept
// within the session's text, or one of the discovery codes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "component/ResultCode.h"
#include "component/agent/AgentDiscovery.h"
#include "component/agent/RequestExchange.h"

namespace {

class OneFile : public agent::UrlFileSystem {
public:
    OneFile(std::size_t place, std::optional<std::string> text) : place_(place), text_(std::move(text)) {}
    bool Exists(const std::wstring& path) override {
        (void)path;
        return searched_++ == place_;
    }
    std::optional<std::string> ReadText(const std::wstring& path) override {
        (void)path;
        return text_;
    }

private:
    std::size_t place_;
    std::size_t searched_ = 0;
    std::optional<std::string> text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte: which of the 50 places holds the file (none beyond),
    // and whether it can be read.
    const std::size_t place = data[0] & 0x3F;
    std::optional<std::string> text;
    if ((data[0] & 0x40) == 0) text = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    OneFile files(place, text);
    agent::AgentSession session;
    std::memset(&session, 'x', sizeof session);
    int code = 0;
    try {
        code = agent::LocateAgentUrlFile(files, session);
    } catch (int thrown) {
        code = thrown;
    }
    if (code == rc::RC_URL_FILE_NOT_FOUND) {
        if (place < 50 && text) std::abort();
        return 0;
    }
    if (place >= 50 || !text) std::abort();
    if (code == rc::RC_URL_FILE_NO_ID) return 0;
    if (code != 0) std::abort();
    const void* end = std::memchr(session.urlId, '\0', sizeof session.urlId);
    if (end == nullptr) std::abort();
    const std::string_view id(session.urlId);
    if (id.empty() || !agent::IsUrlSafeId(id)) std::abort();
    // The id comes from the file's second line.
    const std::size_t firstEnd = text->find('\n');
    if (firstEnd == std::string::npos) std::abort();
    const std::string_view second = std::string_view(*text).substr(firstEnd + 1);
    const std::string_view whole = agent::AgentIdOfLine(second.substr(0, second.find('\n')));
    if (whole.substr(0, id.size()) != id) std::abort();
    return 0;
}
