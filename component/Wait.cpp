/*
 * Sends each wait to a process-wide handler when one is set, and otherwise to Sleep.
 * SetWaitHandler swaps the handler and answers the old one.
 */
#include "component/Wait.h"

#include <windows.h>

#include <utility>

namespace component {

namespace {

WaitHandler& Handler() {
    static WaitHandler handler;
    return handler;
}

}  // namespace

void WaitMilliseconds(unsigned milliseconds) {
    if (Handler()) {
        Handler()(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

WaitHandler SetWaitHandler(WaitHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace component
