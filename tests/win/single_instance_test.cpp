// The per-user single-instance mutex, with real kernel objects.
#include <gtest/gtest.h>

#include <memory>

#include "single_instance.h"

namespace vx::win {
namespace {

TEST(SingleInstance, TheSecondHolderSeesTheFirstUntilItEnds) {
    auto first = std::make_unique<SingleInstance>();
    EXPECT_FALSE(first->AnotherIsRunning());
    SingleInstance second;
    EXPECT_TRUE(second.AnotherIsRunning());
    first.reset();
    second = SingleInstance();  // the second copy also let go: nobody holds the name any more
    SingleInstance third;
    EXPECT_FALSE(third.AnotherIsRunning());
}

TEST(SingleInstance, TheUserIsNamedByTheSidText) {
    const std::string id = CurrentUserId();
    EXPECT_EQ(id.rfind("S-1-", 0), 0u) << id;
}

}  // namespace
}  // namespace vx::win
