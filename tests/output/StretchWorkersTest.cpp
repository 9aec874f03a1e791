// The threads an output keeps for its stretches: every task handed to them is made once, on a
// thread numbered below their count (so per-thread state is never shared), and tasks still
// waiting when the workers end are made before the threads stop.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "output/OutputStretches.h"

namespace orvel::test {
namespace stretch_workers_test {

TEST(StretchWorkersTest, EachTaskRunsOnceOnAThreadNumberedBelowTheCount) {
  for (const std::size_t threads : {1u, 2u, 5u}) {
    SCOPED_TRACE(threads);
    StretchWorkers workers(threads);
    ASSERT_EQ(workers.Count(), threads);
    std::mutex mutex;
    std::set<std::size_t> seen;  // worker numbers
    std::vector<std::future<int>> results;
    for (int k = 0; k < 200; ++k) {
      results.push_back(workers.Run([&, k](std::size_t worker) {
        std::lock_guard lock(mutex);
        seen.insert(worker);
        return k * k;
      }));
    }
    for (int k = 0; k < 200; ++k) EXPECT_EQ(results[static_cast<std::size_t>(k)].get(), k * k);
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(*seen.rbegin(), threads);
  }
}

TEST(StretchWorkersTest, TasksStillWaitingAreMadeBeforeTheThreadsEnd) {
  std::atomic<int> made{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  {
    StretchWorkers workers(1);
    workers.Run([&](std::size_t) {
      released.wait();
      return ++made;
    });
    for (int k = 0; k < 10; ++k) workers.Run([&](std::size_t) { return ++made; });
    release.set_value();
  }
  EXPECT_EQ(made.load(), 11);
}

}  // namespace stretch_workers_test
}  // namespace orvel::test
