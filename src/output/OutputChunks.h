// A writer's output made in chunks on the cores the process may use and joined in order into
// what one thread makes: each chunk starts from the writer's first state, and where the state
// a chunk really begins in differs, its first steps are made again on the joining writer until
// the states meet (almost always after one element); from there its bytes are taken as they
// are. The PDF's content, the plot writers and the DXF writer share this.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/SystemFacts.h"

namespace orvel {

/// A chunk of steps made on its own: its output in the first size bytes of content, where
/// each step's output ends, the states its first kStatesKept steps leave and its end state.
template <class State>
struct OutputChunk {
  static constexpr std::size_t kStatesKept = 64;
  std::string content;  // past size: unused capacity
  std::size_t size = 0;
  std::vector<std::size_t> ends;
  std::vector<State> states;
  State end;
};

/// The chunk's first steps made again on the joining writer, whose state is now: redo(k) makes
/// the chunk's step k there and returns the state it leaves. Returns how many were made (0 when
/// the writer is in its first state); past the states kept, the whole chunk is.
template <class State, class Redo>
std::size_t RedoUntilStatesMeet(const State& now, const OutputChunk<State>& c, Redo redo) {
  if (now == State{}) return 0;
  std::size_t made = 0;
  while (made < c.ends.size()) {
    const State after = redo(made);
    ++made;
    if (made <= c.states.size() && after == c.states[made - 1]) break;
  }
  return made;
}

/// A pool of threads for one output, each making the tasks handed to it in turn, so that a
/// thread keeps what it set up (its files read) for its next chunk.
class ChunkWorkers {
 public:
  /// A thread for each core the process may use.
  ChunkWorkers() : ChunkWorkers(UsableCores()) {}
  /// With no thread to be had, Run makes each task on the caller's thread.
  explicit ChunkWorkers(std::size_t count) {
    threads_.reserve(count);
    try {
      for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { Serve(i); });
    } catch (const std::system_error&) {
      // The threads started serve alone.
    }
  }
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;
  /// Makes what is still waiting, then ends the threads.
  ~ChunkWorkers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  /// The threads' count (at least one: with none, the caller's thread is counted).
  std::size_t Count() const { return std::max<std::size_t>(threads_.size(), 1); }

  /// Runs make(worker) on the first free thread, worker being that thread's number (from 0,
  /// below Count()), for state a caller keeps per thread.
  template <class Make>
  auto Run(Make make) -> std::future<decltype(make(std::size_t{}))> {
    using Result = decltype(make(std::size_t{}));
    auto task = std::make_shared<std::packaged_task<Result(std::size_t)>>(std::move(make));
    std::future<Result> result = task->get_future();
    if (threads_.empty()) {
      (*task)(0);
      return result;
    }
    {
      std::lock_guard lock(mutex_);
      waiting_.emplace_back([task](std::size_t worker) { (*task)(worker); });
    }
    wake_.notify_one();
    return result;
  }

 private:
  void Serve(std::size_t worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      std::function<void(std::size_t)> task = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      task(worker);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(std::size_t)>> waiting_;
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: they start once the rest is set up
};

/// Steps [0, count) in chunks of length, up to inFlight (by default one per usable core) in
/// flight: start(from, to) starts one (on this thread, giving its future), join(chunk, first)
/// takes each in order on this thread and returns false to stop (no more are started or joined).
template <class Chunk, class Start, class Join>
void JoinChunksInOrder(std::size_t count, std::size_t length, Start start, Join join,
                       std::size_t inFlight = UsableCores()) {
  std::deque<std::future<Chunk>> pending;
  std::size_t next = 0, joined = 0;
  bool going = true;
  auto launch = [&] {
    const std::size_t from = next;
    next = std::min(count, next + length);
    pending.push_back(start(from, next));
  };
  while (pending.size() < inFlight && next < count) launch();
  while (!pending.empty()) {
    Chunk c = pending.front().get();
    pending.pop_front();
    if (!going) continue;
    if (next < count) launch();
    const std::size_t first = joined;
    joined += c.ends.size();
    going = join(c, first);
  }
}

/// The storage a chunk is handed as it is: a writer's own, or one joined before.
struct StorageAsGiven {
  std::string operator()(std::size_t, std::size_t, std::string storage) const { return storage; }
};

/// Storage of at least bytesPerStep for each step of a chunk: one joined before, grown here
/// when it is smaller.
struct StorageForSteps {
  std::size_t bytesPerStep;
  std::string operator()(std::size_t from, std::size_t to, std::string storage) const {
    if (storage.size() < (to - from) * bytesPerStep) storage.resize((to - from) * bytesPerStep);
    return storage;
  }
};

/// JoinChunksInOrder with each chunk made on workers by make(worker, from, to, storage):
/// storage is the content of a chunk joined before (empty while there is none), so that a page
/// goes on in a few buffers instead of fresh memory; join(chunk, first) as there. The first
/// chunk is made on this thread, as worker number workers.Count(), once the next are handed
/// on: this thread would only wait for it. storageFor(from, to, storage) gives each chunk its
/// storage on this thread before it is handed on, so that a buffer it allocates is this
/// thread's (glibc keeps what a worker allocated in that worker's arena once it is freed).
template <class Chunk, class Make, class Join, class Storage = StorageAsGiven>
void JoinChunksMadeOn(ChunkWorkers& workers, std::size_t count, std::size_t length, Make make, Join join,
                      std::size_t inFlight, Storage storageFor = {}) {
  std::vector<std::string> spare;
  JoinChunksInOrder<Chunk>(
      count, length,
      [&](std::size_t from, std::size_t to) {
        std::string storage;
        if (!spare.empty()) storage = std::move(spare.back()), spare.pop_back();
        storage = storageFor(from, to, std::move(storage));
        if (from == 0) {
          // Made when it is taken to be joined, after the chunks launched with it.
          return std::async(std::launch::deferred,
                            [make, from, to, storage = std::move(storage), here = workers.Count()]() mutable {
                              return make(here, from, to, std::move(storage));
                            });
        }
        return workers.Run([make, from, to, storage = std::move(storage)](std::size_t worker) mutable {
          return make(worker, from, to, std::move(storage));
        });
      },
      [&](Chunk& c, std::size_t first) {
        const bool going = join(c, first);
        spare.push_back(std::move(c.content));
        return going;
      },
      inFlight);
}

}  // namespace orvel
