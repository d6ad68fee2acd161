#pragma once

// The business-system list a script sees, made from the agent's whole
// GET_BS_LIST answer: "Business Systems {" CR LF, one "id: name" line per
// system, "}".

#include <string>
#include <string_view>

namespace agent {

std::string BusinessSystemList(std::string_view answer);

}  // namespace agent
