// agent-emulator: plays the Kalvorine agent on 127.0.0.1:28016 until stopped
// with Ctrl-C, printing one line per request.
//   agent-emulator [--url-file PATH] [--pin PIN] [--devcfg TEXT] [--statuses 1,3,2] [--quiet on]
// --url-file writes the agent's URL file (for instance into a drive root of a
// Wine prefix) so that the component finds this emulator.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "tools/agent-emulator/AgentEmulator.h"

namespace {

int Usage() {
    std::cerr << "usage: agent-emulator [--url-file PATH] [--pin PIN] [--devcfg TEXT] [--statuses N,N,...] [--quiet on]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    emulator::AgentConfig config;
    std::string urlFile;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (arg == "--url-file") {
            urlFile = value;
        } else if (arg == "--pin") {
            config.pin = value;
        } else if (arg == "--quiet") {
            quiet = value == "on";  // no line per request, no record kept (benchmarks)
        } else if (arg == "--devcfg") {
            config.devcfg = value;
        } else if (arg == "--statuses") {
            config.statusProgression.clear();
            std::istringstream in(value);
            std::string item;
            while (std::getline(in, item, ',')) config.statusProgression.push_back(std::atoi(item.c_str()));
            if (config.statusProgression.empty()) return Usage();
        } else {
            return Usage();
        }
    }
    const std::string urlId = config.urlId;
    if (!urlFile.empty()) {
        std::ofstream out(urlFile, std::ios::binary);
        out << "[InternetShortcut]\r\nURL=http://localhost:28016/kalvorlocal/" << urlId << "/\r\n";
        if (!out) {
            std::cerr << "agent-emulator: cannot write " << urlFile << "\n";
            return 1;
        }
    }

    emulator::AgentEmulator agent(std::move(config));
    agent.OnServed([&agent, quiet](const emulator::RecordedRequest& r, const emulator::Reply& reply) {
        if (quiet) {
            agent.ClearRequests();
            return;
        }
        const std::string what = r.method == "GET" ? r.path : r.Id();
        std::cout << r.method << " " << r.path << " " << what << " -> " << reply.status << " "
                  << reply.body.substr(0, 60) << std::endl;
    });
    try {
        agent.Start();
    } catch (const std::exception& e) {
        std::cerr << "agent-emulator: cannot listen on 127.0.0.1:28016: " << e.what() << "\n";
        return 1;
    }
    std::cout << "Kalvorine agent emulator on 127.0.0.1:28016, agent id " << urlId << std::endl;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
