// The interval flag: its thread raises it again after it was lowered, a flag without an
// interval is raised only by hand, and a long interval does not hold up its end.
#include <gtest/gtest.h>

#include <thread>

#include "platform/IntervalFlag.h"

namespace orvel {
namespace interval_flag_test {

TEST(IntervalFlag, ItsThreadRaisesItAgainAfterItWasLowered) {
  IntervalFlag flag(1);
  for (int round = 0; round < 3; ++round) {
    while (!flag.Raised()) std::this_thread::yield();
    flag.Lower();
  }
  SUCCEED() << "raised three times";
}

TEST(IntervalFlag, WithoutAnIntervalOnlyRaiseRaisesIt) {
  IntervalFlag flag(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(flag.Raised());
  flag.Raise();
  EXPECT_TRUE(flag.Raised());
  flag.Lower();
  EXPECT_FALSE(flag.Raised());
}

// A restart lowers the flag and the thread goes on raising it afterwards, whether it was
// waiting for its interval or had raised the flag.
TEST(IntervalFlag, ARestartLowersItAndItsThreadRaisesItAgain) {
  IntervalFlag flag(1);
  for (int round = 0; round < 3; ++round) {
    while (!flag.Raised()) std::this_thread::yield();
    flag.Restart();
    flag.Restart();
    while (!flag.Raised()) std::this_thread::yield();
  }
  IntervalFlag idle(3600 * 1000);
  idle.Raise();
  idle.Restart();
  EXPECT_FALSE(idle.Raised()) << "lowered, and no interval has passed since";
}

TEST(IntervalFlag, ALongIntervalEndsAtOnce) {
  // An end that waited for the interval would hold the test for an hour.
  for (int i = 0; i < 3; ++i) {
    IntervalFlag flag(3600 * 1000);
    EXPECT_FALSE(flag.Raised());
  }
}

}  // namespace interval_flag_test
}  // namespace orvel
