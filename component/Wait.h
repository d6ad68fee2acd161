#pragma once

// Blocking waits of the component go through here, so tests replace them
// instead of sleeping for seconds.

#include <functional>

namespace component {

// Sleeps for `milliseconds`, or calls the test's handler instead.
void WaitMilliseconds(unsigned milliseconds);

using WaitHandler = std::function<void(unsigned milliseconds)>;

// Replaces the wait; an empty handler restores Sleep. Answers the previous one.
WaitHandler SetWaitHandler(WaitHandler handler);

}  // namespace component
