#pragma once

// A transport that records what the requests post and answers from a
// script: the agent layer's bodies and answer handling, without a socket.

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "component/agent/AgentTransport.h"

namespace agenttest {

struct Posted {
    std::string path;
    std::string body;
    std::optional<std::string> header;
};

class FakeAgentTransport : public agent::AgentTransport {
public:
    // Answers given in turn; when they run out, `fallback` with status 200.
    std::deque<std::string> answers;
    std::string fallback = "retcode=\"1\"";
    int sendResult = 1;  // 0: a status other than 200
    int socketError = 0;
    int logoutResult = 1;
    int logouts = 0;
    std::vector<long long> pauses;
    std::vector<Posted> posted;

    int SendRequest(const char* pathElement, std::string_view body, char* answer, std::int32_t* length,
                    const char* extraHeader) override {
        posted.push_back({pathElement, std::string(body),
                          extraHeader ? std::optional<std::string>(extraHeader) : std::nullopt});
        std::string text = fallback;
        if (!answers.empty()) {
            text = answers.front();
            answers.pop_front();
        }
        if (sendResult != 1) return sendResult;
        http::Response response;
        response.status = 200;
        response.body.assign(text.begin(), text.end());
        return agent::StoreAnswer(response, answer, length);
    }
    int SendLogout() override {
        ++logouts;
        return logoutResult;
    }
    int LastSocketError() override { return socketError; }
    void Pause(std::chrono::milliseconds d) override { pauses.push_back(d.count()); }

    std::vector<std::string> Bodies() const {
        std::vector<std::string> out;
        for (const Posted& p : posted) out.push_back(p.body);
        return out;
    }
};

}  // namespace agenttest
