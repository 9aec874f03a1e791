// The threads an output keeps for its chunks: every task handed to them is made once, on a
// thread numbered below their count (so per-thread state is never shared), and tasks still
// waiting when the workers end are made before the threads stop. The loop that joins chunks
// keeps as many in flight as asked, and joins them in order; made on the workers, the first
// chunk is made on the joining thread once the next are handed on; each chunk's storage is
// given on the joining thread, from the content of a chunk joined before once there is one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "output/OutputChunks.h"

namespace orvel::test {
namespace chunk_workers_test {

TEST(ChunkWorkersTest, EachTaskRunsOnceOnAThreadNumberedBelowTheCount) {
  for (const std::size_t threads : {1u, 2u, 5u}) {
    SCOPED_TRACE(threads);
    ChunkWorkers workers(threads);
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

TEST(ChunkWorkersTest, TasksStillWaitingAreMadeBeforeTheThreadsEnd) {
  std::atomic<int> made{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  {
    ChunkWorkers workers(1);
    workers.Run([&](std::size_t) {
      released.wait();
      return ++made;
    });
    for (int k = 0; k < 10; ++k) workers.Run([&](std::size_t) { return ++made; });
    release.set_value();
  }
  EXPECT_EQ(made.load(), 11);
}

struct CountChunk {
  std::vector<std::size_t> ends;  // one per step, as the chunk records have
  std::size_t from = 0;
};

TEST(ChunkWorkersTest, JoiningKeepsTheChunksAskedForInFlightAndJoinsThemInOrder) {
  const std::size_t inFlight = UsableCores() + 2;
  ChunkWorkers workers(2);
  std::size_t started = 0, joined = 0, most = 0, nextFirst = 0;
  JoinChunksInOrder<CountChunk>(
      1000, 7,
      [&](std::size_t from, std::size_t to) {
        ++started;
        most = std::max(most, started - joined);
        return workers.Run([from, to](std::size_t) {
          CountChunk s;
          s.ends.resize(to - from);
          s.from = from;
          return s;
        });
      },
      [&](CountChunk& s, std::size_t first) {
        EXPECT_EQ(first, nextFirst);
        EXPECT_EQ(s.from, first);
        nextFirst += s.ends.size();
        ++joined;
        return true;
      },
      inFlight);
  EXPECT_EQ(nextFirst, 1000u);
  // The next chunk starts as one is taken to be joined: that one besides those in flight.
  EXPECT_EQ(most, inFlight + 1);
}

struct TextChunk {
  std::string content;
  std::vector<std::size_t> ends;
  std::size_t from = 0;
};

TEST(ChunkWorkersTest, MadeOnWorkersTheFirstChunkIsMadeHereWhileTheNextAreMadeThere) {
  ChunkWorkers workers(2);
  const std::thread::id here = std::this_thread::get_id();
  std::promise<void> secondStarted;
  std::shared_future<void> secondHasStarted = secondStarted.get_future().share();
  std::mutex mutex;
  std::vector<std::size_t> madeHere;  // the chunks made on this thread, by their first step
  std::set<std::size_t> workerNumbers;  // those the other chunks were made as
  std::size_t nextFirst = 0;
  JoinChunksMadeOn<TextChunk>(
      workers, 100, 10,
      [&](std::size_t worker, std::size_t from, std::size_t to, std::string storage) {
        if (from == 10) secondStarted.set_value();
        // The first is made here only once the next is under way on a worker.
        if (from == 0) {
          EXPECT_EQ(secondHasStarted.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        }
        {
          std::lock_guard lock(mutex);
          if (std::this_thread::get_id() == here) {
            madeHere.push_back(from);
            EXPECT_EQ(worker, workers.Count());
          } else {
            workerNumbers.insert(worker);
          }
        }
        TextChunk s;
        s.content = std::move(storage);
        s.ends.resize(to - from);
        s.from = from;
        return s;
      },
      [&](TextChunk& s, std::size_t first) {
        EXPECT_EQ(s.from, first);
        nextFirst += s.ends.size();
        return true;
      },
      4);
  EXPECT_EQ(nextFirst, 100u);
  EXPECT_EQ(madeHere, std::vector<std::size_t>{0});
  ASSERT_FALSE(workerNumbers.empty());
  EXPECT_LT(*workerNumbers.rbegin(), workers.Count());
}

// A chunk's storage is given on the joining thread, so that the buffers of an output are
// allocated (and freed) there and none stays with a worker's arena: storageFor runs on the
// joining thread for every chunk before it is handed on, with the content of a chunk joined
// before once there is one, and the chunk is made in the very storage it returned.
TEST(ChunkWorkersTest, EachChunksStorageIsGivenOnTheJoiningThread) {
  ChunkWorkers workers(2);
  const std::thread::id here = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<std::size_t> given;         // the chunks given storage, by their first step
  std::set<const char*> handedOn;         // the storage given, where it lies
  std::size_t reused = 0, joinedContent = 0, nextFirst = 0;
  std::set<const char*> joinedStorage;  // the content of every chunk joined, where it lies
  JoinChunksMadeOn<TextChunk>(
      workers, 100, 10,
      [&](std::size_t, std::size_t from, std::size_t to, std::string storage) {
        TextChunk s;
        {
          std::lock_guard lock(mutex);
          EXPECT_TRUE(handedOn.count(storage.data()) == 1) << "chunk " << from;
        }
        EXPECT_EQ(storage.substr(0, 6), "given ") << "chunk " << from;
        s.content = std::move(storage);
        s.ends.resize(to - from);
        s.from = from;
        return s;
      },
      [&](TextChunk& s, std::size_t first) {
        EXPECT_EQ(s.from, first);
        nextFirst += s.ends.size();
        joinedStorage.insert(s.content.data());
        ++joinedContent;
        return true;
      },
      3,
      [&](std::size_t from, std::size_t, std::string storage) {
        EXPECT_EQ(std::this_thread::get_id(), here);
        given.push_back(from);
        if (!storage.empty()) {
          // The storage of a chunk joined before.
          EXPECT_EQ(joinedStorage.count(storage.data()), 1u);
          ++reused;
        } else {
          storage.reserve(64);
        }
        storage.assign("given " + std::to_string(from));
        std::lock_guard lock(mutex);
        handedOn.insert(storage.data());
        return storage;
      });
  EXPECT_EQ(nextFirst, 100u);
  EXPECT_EQ(joinedContent, 10u);
  std::vector<std::size_t> expected;
  for (std::size_t from = 0; from < 100; from += 10) expected.push_back(from);
  EXPECT_EQ(given, expected);
  // With three in flight, every chunk after the fourth goes on in a storage joined before.
  EXPECT_GE(reused, 6u);
}

}  // namespace chunk_workers_test
}  // namespace orvel::test
