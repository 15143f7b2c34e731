// Tests that do not use the engine fixture still create autoreleased objects; without a frame
// loop nothing drains the pool, and the leak checker would report them at exit.
#include <gtest/gtest.h>

#include "engine/base/ref.h"

namespace {

class DrainAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { eng::AutoreleasePool::drain(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainAfterEachTest);
    return true;
}();

}  // namespace
