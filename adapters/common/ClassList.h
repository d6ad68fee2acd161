#pragma once

// The "|"-separated list of class names a component library offers.

#include <vector>

#include "adapters/common/WideText.h"

// Empty items are kept (A||B gives A, "", B; "" gives one empty name) or
// skipped, as the host requires.
std::vector<WideString> splitClassList(const WideString& list, bool keepEmpty);
