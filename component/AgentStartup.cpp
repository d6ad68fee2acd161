/*
 * Makes sure the agent runs: if it does not answer, the drive letters are searched for its URL
 * file's folder, its start program is run, and the code waits for it. IsAgentListening retries
 * connections within the attempt limit and an optional deadline. SilentStart orders the steps:
 * sockets, event, first connection check, folder search, start, then a wait that depends on the
 * edition. Every effect on the machine and every pause goes through AgentStartupSystem and
 * StartupClock.
 */
#include "component/AgentStartup.h"

#include <stdexcept>

namespace startup {

std::string LocalFolder(char letter) {
    return std::string(1, letter) + ":/";
}

std::string RemoteFolder(char letter) {
    return std::string("\\\\tsclient\\") + letter + "\\";
}

bool IsAgentListening(AgentStartupSystem& system, StartupClock& clock, const StartupLimits& limits,
                      std::optional<std::uint64_t> deadline) {
    for (int attempt = 0; attempt < limits.attempts; ++attempt) {
        // The deadline is checked before each attempt, so a clock reading equal to the deadline
        // already stops; an attempt begun just before it may still connect.
        if (deadline && clock.NowMilliseconds() >= *deadline) return false;
        switch (system.ConnectToAgent()) {
            case ConnectAttempt::kConnected:
                return true;
            case ConnectAttempt::kNoSocket:
                continue;  // nothing was tried: the next attempt at once
            case ConnectAttempt::kRefused:
                // Only a refused connection pauses. With the default 60 attempts of 1000 ms, that
                // is at most about a minute of pauses.
                clock.Pause(limits.pauseMilliseconds);
                break;
        }
    }
    return false;
}

namespace {

std::optional<std::string> FindAgentFolder(AgentStartupSystem& system) {
    for (const char* letter = kDriveLetters; *letter; ++letter) {
        // For each letter the local folder is tried before the remote one, so "D:/" comes before
        // the tsclient share and drive C comes last.
        for (const std::string& folder : {LocalFolder(*letter), RemoteFolder(*letter)}) {
            if (system.OpenUrlFile(folder)) return folder;
        }
    }
    return std::nullopt;
}

}  // namespace

int SilentStart(AgentStartupSystem& system, StartupClock& clock, const StartupLimits& limits,
                bool& standardAgentEdition) {
    if (!system.StartSockets()) throw std::runtime_error(kSocketsFailedText);

    bool haveEvent = system.OpenAgentEvent();
    // An existing event together with a listening agent ends the call before any folder search.
    if (haveEvent && IsAgentListening(system, clock, limits)) return 0;

    const std::optional<std::string> folder = FindAgentFolder(system);
    if (!folder) throw std::runtime_error(kNoUrlFileText);

    system.StartAgentProgram(*folder);
    // The marker file can only clear the flag; otherwise the caller's value stands.
    if (system.FileReadable(*folder + kTokenEditionMarker)) standardAgentEdition = false;

    if (standardAgentEdition) {
        // A pause follows every event probe, the successful one included.
        for (int attempt = 0; !haveEvent && attempt < limits.attempts; ++attempt) {
            haveEvent = system.OpenAgentEvent();
            clock.Pause(limits.pauseMilliseconds);
        }
        if (haveEvent && IsAgentListening(system, clock, limits)) return 0;
        throw std::runtime_error(kStandardNotStartedText);
    }

    // The token edition's deadline is counted from here, after the start program has been run.
    const std::uint64_t deadline = clock.NowMilliseconds() + limits.tokenDeadlineMilliseconds;
    if (IsAgentListening(system, clock, limits, deadline)) return 0;
    throw std::runtime_error(kTokenNotStartedText);
}

}  // namespace startup
