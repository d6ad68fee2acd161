#pragma once

// Finding the agent's id: its URL file "Quorvane.url" lies in the root of a
// local drive or of a remote-desktop client drive (\\tsclient\X\), and the
// file's second line is a URL whose last path segment is the id.

#include <optional>
#include <string>
#include <string_view>

#include "component/agent/AgentSession.h"

namespace agent {

// Drive letters in the order they are searched; A is never tried.
constexpr std::string_view kUrlFileDrives = "CDEFGHQWRTYUIOPSJKLZXVBNM";

class UrlFileSystem {
public:
    virtual ~UrlFileSystem() = default;
    // Whether a file of exactly this name exists; a failing search is "no".
    virtual bool Exists(const std::wstring& path) = 0;
    // The file's text (CR LF read as LF), or nothing when it cannot be opened.
    virtual std::optional<std::string> ReadText(const std::wstring& path) = 0;
};

// The text between the last two '/' of a line (see the rules in the source).
std::string_view AgentIdOfLine(std::string_view line);

// Stores the id in session.urlId (its first 34 characters) and answers 0.
// Throws the int 601 when no file is found or it cannot be read, 602 when its
// second line gives no id or one with characters unfit for a URL path.
int LocateAgentUrlFile(UrlFileSystem& files, AgentSession& session);

}  // namespace agent
