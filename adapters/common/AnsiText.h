#pragma once

// Narrow texts that a component hands out are in the ANSI code page.

#include <cstddef>

#include "adapters/common/WideText.h"

void ansiToWide(const char* text, std::size_t length, WideString& out);
