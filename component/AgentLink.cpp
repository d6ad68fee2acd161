/*
 * Builds the single agent link every method body shares, created on first use. It pairs a WinSock
 * transport, whose pauses go through WaitMilliseconds, with the Windows search for the agent's URL
 * file.
 */
#include "component/AgentLink.h"

#include "component/Wait.h"
#include "component/agent/WindowsUrlFileSystem.h"
#include "component/agent/WinsockAgentTransport.h"

namespace component {
namespace {

class MethodTransport : public agent::WinsockAgentTransport {
public:
    void Pause(std::chrono::milliseconds duration) override {
        WaitMilliseconds(static_cast<unsigned>(duration.count()));
    }
};

}  // namespace

agent::AgentLink& MethodAgentLink() {
    static MethodTransport transport;
    static agent::WindowsUrlFileSystem files;
    static agent::AgentLink link{transport, files};
    return link;
}

}  // namespace component
