/*
 * Finds the agent's URL file by trying the drives in kUrlFileDrives order, reads the file's second
 * line and stores the id cut from that line in session.urlId. Every failure leaves by throwing an
 * int result code rather than by returning.
 */
#include "component/agent/AgentDiscovery.h"

#include <cstring>

#include "component/ResultCode.h"
#include "component/agent/RequestExchange.h"

namespace agent {
namespace {

std::optional<std::wstring> FindUrlFile(UrlFileSystem& files) {
    for (const char letter : kUrlFileDrives) {
        const wchar_t x = static_cast<wchar_t>(letter);
        const std::wstring local = std::wstring(1, x) + L":\\Quorvane.url";
        if (files.Exists(local)) return local;
        const std::wstring remote = L"\\\\tsclient\\" + std::wstring(1, x) + L"\\Quorvane.url";
        if (files.Exists(remote)) return remote;
    }
    return std::nullopt;
}

std::optional<std::string_view> SecondLine(std::string_view text) {
    const std::size_t firstEnd = text.find('\n');
    // A text without '\n', or whose only '\n' is its last character, has no second line. "a\n\nb"
    // gives an empty line, which the caller then rejects with 602.
    if (firstEnd == std::string_view::npos || firstEnd + 1 == text.size()) return std::nullopt;
    std::string_view line = text.substr(firstEnd + 1);
    return line.substr(0, line.find('\n'));
}

}  // namespace

std::string_view AgentIdOfLine(std::string_view line) {
    const std::size_t h = line.rfind('/');
    if (h == std::string_view::npos) return line;  // no '/': the whole line
    if (h == 0) return line.substr(1);             // a lone leading '/': what follows it
    const std::size_t g = line.rfind('/', h - 1);
    if (g == std::string_view::npos) return line.substr(0, h);  // one '/': what precedes it
    return line.substr(g + 1, h - g - 1);
}

int LocateAgentUrlFile(UrlFileSystem& files, AgentSession& session) {
    const std::optional<std::wstring> path = FindUrlFile(files);
    if (!path) throw static_cast<int>(rc::RC_URL_FILE_NOT_FOUND);
    const std::optional<std::string> text = files.ReadText(*path);
    if (!text) throw static_cast<int>(rc::RC_URL_FILE_NOT_FOUND);
    const std::optional<std::string_view> line = SecondLine(*text);
    if (!line) throw static_cast<int>(rc::RC_URL_FILE_NO_ID);
    const std::string_view id = AgentIdOfLine(*line);
    if (id.empty() || !IsUrlSafeId(id)) throw static_cast<int>(rc::RC_URL_FILE_NO_ID);
    // An id longer than 34 characters is cut to 34, so the NUL still fits the 35-byte field.
    const std::size_t kept = std::min<std::size_t>(id.size(), AgentSession::kTextSize - 1);
    std::memcpy(session.urlId, id.data(), kept);
    session.urlId[kept] = '\0';
    return 0;
}

}  // namespace agent
