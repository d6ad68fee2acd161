#pragma once

// SilentStart: makes sure the Kalvorine agent runs. When it does not answer,
// the agent's folder is found by its URL file on the local and the
// remote-desktop drives, its start program is run silently, and the call
// waits until the agent accepts connections. The machine and the clock are
// behind interfaces so that the search and the waits can be tested.

#include <cstdint>
#include <optional>
#include <string>

namespace startup {

// Drive letters in search order: C last, A never.
constexpr char kDriveLetters[] = "DEFGHQWRTYUIOPSJKLZXVBNMC";
constexpr char kUrlFileName[] = "Quorvane.url";
constexpr char kStartProgramName[] = "start.exe";
constexpr char kStartParameters[] = "/silent";
constexpr char kTokenEditionMarker[] = "tkengine.dll";
constexpr char kAgentEventName[] = "ZentravoxTLSStart.exe-singlestart-event";

// The failures, as the message box shows them (Windows-1251 text).
constexpr char kSocketsFailedText[] = "Error initialize windows communication system";
// "Не удалось получить доступ к файлу Ovlin."
constexpr char kNoUrlFileText[] =
    "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xEF\xEE\xEB\xF3\xF7\xE8\xF2\xFC "
    "\xE4\xEE\xF1\xF2\xF3\xEF \xEA \xF4\xE0\xE9\xEB\xF3 Ovlin.";
// "Не удалось запустить Ovlin."
constexpr char kStandardNotStartedText[] =
    "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xE7\xE0\xEF\xF3\xF1\xF2\xE8\xF2\xFC Ovlin.";
// "Не удалось запустить Ovlin Token."
constexpr char kTokenNotStartedText[] =
    "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xE7\xE0\xEF\xF3\xF1\xF2\xE8\xF2\xFC Ovlin Token.";

// The two folders of a drive letter, in the order they are tried.
std::string LocalFolder(char letter);   // "D:/"
std::string RemoteFolder(char letter);  // "\\tsclient\D\"

enum class ConnectAttempt { kConnected, kNoSocket, kRefused };

// What SilentStart does to the machine. An implementation keeps what it
// opens (sockets started, the event, the URL file) and releases it when it
// is destroyed, whichever way the call ends.
class AgentStartupSystem {
public:
    virtual ~AgentStartupSystem() = default;
    virtual bool StartSockets() = 0;
    // True when the agent's named event exists; the handle is kept.
    virtual bool OpenAgentEvent() = 0;
    // One TCP connection to the agent's port on 127.0.0.1.
    virtual ConnectAttempt ConnectToAgent() = 0;
    // True when the folder's URL file opens for reading; it is kept open.
    virtual bool OpenUrlFile(const std::string& folder) = 0;
    virtual bool FileReadable(const std::string& path) = 0;
    // Runs the folder's start program; its outcome is not looked at.
    virtual void StartAgentProgram(const std::string& folder) = 0;
};

class StartupClock {
public:
    virtual ~StartupClock() = default;
    virtual void Pause(std::uint32_t milliseconds) = 0;
    virtual std::uint64_t NowMilliseconds() = 0;
};

struct StartupLimits {
    int attempts = 60;
    std::uint32_t pauseMilliseconds = 1000;
    // The token edition has one overall deadline for coming up.
    std::uint64_t tokenDeadlineMilliseconds = 60000;
};

// Whether a connection to the agent can be made within limits.attempts
// attempts, pausing after each refused one; when a deadline is given, no
// attempt is made after it has passed.
bool IsAgentListening(AgentStartupSystem& system, StartupClock& clock, const StartupLimits& limits,
                      std::optional<std::uint64_t> deadline = std::nullopt);

// Answers 0 when the agent accepts connections at the end; every failure is
// thrown as a std::runtime_error with one of the texts above. Clears
// standardAgentEdition when the agent's folder holds the token marker.
int SilentStart(AgentStartupSystem& system, StartupClock& clock, const StartupLimits& limits,
                bool& standardAgentEdition);

}  // namespace startup
