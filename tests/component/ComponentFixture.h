#pragma once

// A CPellucore made in the test's own process (the static library), wired to
// a TestHost, destroyed through its destructor slot as a host does.

#include <memory>

#include "component/CPellucore.h"
#include "tests/component/TestHost.h"

namespace testhost {

struct DestroyThroughSlot {
    void operator()(CPellucore* object) const {
        static_cast<IInitDoneBase*>(object)->DeletingDestructor(1);
    }
};
using ObjectPtr = std::unique_ptr<CPellucore, DestroyThroughSlot>;

inline ObjectPtr MakeObject() { return ObjectPtr(new CPellucore()); }

// An object after Init and setMemManager with `host`.
inline ObjectPtr MakeConnectedObject(TestHost& host) {
    ObjectPtr object = MakeObject();
    object->Init(host.connection());
    object->setMemManager(host.memoryManager());
    return object;
}

}  // namespace testhost
