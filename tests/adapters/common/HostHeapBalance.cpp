// Linked into a test program: when all its tests have run, every block
// taken from the host heap (values handed to and from a component) has
// been given back, or the program fails.

#include <gtest/gtest.h>

#include "adapters/common/HostHeap.h"

namespace {

class HostHeapBalance : public ::testing::Environment {
public:
    void SetUp() override { before_ = hostHeapBlocksInUse(); }
    void TearDown() override {
        EXPECT_EQ(hostHeapBlocksInUse(), before_) << "host heap blocks taken by the tests and never given back";
    }

private:
    long before_ = 0;
};

::testing::Environment* const balance = ::testing::AddGlobalTestEnvironment(new HostHeapBalance);

}  // namespace
