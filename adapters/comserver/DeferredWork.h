#pragma once

// Work that must wait until the code now on the stack has returned to the
// thread's message loop: it runs from a one-shot thread timer of the
// calling thread, on that thread, the next time it dispatches messages.

#include <functional>

// False when no timer could be started; the work is then dropped unrun.
bool deferToNextMessage(std::function<void()> work);
