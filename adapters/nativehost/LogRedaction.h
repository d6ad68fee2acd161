#pragma once

// What the log file may hold of a message: its members as they stand, except
// the values of "params", "retVal", "value", "properties" and "chunk", which
// can carry a PIN, a signature or a certificate.

#include <string>

std::string withheldLogText(const std::string& messageText);
