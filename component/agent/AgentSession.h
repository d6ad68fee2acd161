#pragma once

// The agent session texts a component object keeps: the agent's id from its
// URL file, then the session id of the latest login. Both NUL-terminated.

namespace agent {

struct AgentSession {
    static constexpr int kTextSize = 35;  // at most 34 characters and the NUL
    char urlId[kTextSize];
    char sessionId[kTextSize];
};

}  // namespace agent
