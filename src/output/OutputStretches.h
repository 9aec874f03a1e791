// A writer's output made in stretches on the cores the process may use and joined in order
// into what one thread makes: each stretch starts from the writer's first state, and where the
// state a stretch really begins in differs, its first steps are made again on the joining
// writer until the states meet (almost always after one element); from there its bytes are
// taken as they are. The PDF's content and the plot writers share this.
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

/// A stretch of steps made on its own: its output in the first size bytes of content, where
/// each step's output ends, the states its first kStatesKept steps leave and its end state.
template <class State, class Storage = std::string>
struct OutputStretch {
  static constexpr std::size_t kStatesKept = 64;
  Storage content;  // the rest past size is room
  std::size_t size = 0;
  std::vector<std::size_t> ends;
  std::vector<State> states;
  State end;
};

/// The stretch's first steps made again on the joining writer, whose state is now: redo(k) makes
/// the stretch's step k there and returns the state it leaves. Returns how many were made
/// (0 when the writer is in its first state); past the states kept, the whole stretch is.
template <class State, class Storage, class Redo>
std::size_t RedoUntilStatesMeet(const State& now, const OutputStretch<State, Storage>& s, Redo redo) {
  if (now == State{}) return 0;
  std::size_t made = 0;
  while (made < s.ends.size()) {
    const State after = redo(made);
    ++made;
    if (made <= s.states.size() && after == s.states[made - 1]) break;
  }
  return made;
}

/// Threads kept for one output, each making the stretches handed to it in turn: a thread
/// started for every stretch costs, on few cores, much of what the stretch's work gives, and a
/// kept thread keeps what it set up (its files read, its scratch storage) for the next one.
class StretchWorkers {
 public:
  /// A thread for each core the process may use.
  StretchWorkers() : StretchWorkers(UsableCores()) {}
  /// With no thread to be had, Run makes each stretch on the caller's thread.
  explicit StretchWorkers(std::size_t count) {
    threads_.reserve(count);
    try {
      for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { Serve(i); });
    } catch (const std::system_error&) {
      // The threads started serve alone.
    }
  }
  StretchWorkers(const StretchWorkers&) = delete;
  StretchWorkers& operator=(const StretchWorkers&) = delete;
  /// Makes what is still waiting, then ends the threads.
  ~StretchWorkers() {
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

/// Runs work, and returns what it returns, while gone is let go on a thread of its own: an
/// output's threads and storage take a good part of a millisecond to let go, which the flush of
/// its file, waiting on the disk, covers. With no thread to be had gone is let go first.
template <class T, class Work>
auto LetGoDuring(std::unique_ptr<T> gone, Work work) {
  std::thread letting;
  try {
    letting = std::thread([gone = std::move(gone)]() mutable { gone.reset(); });
  } catch (const std::system_error&) {
    // gone was let go as the attempt unwound.
  }
  auto result = work();
  if (letting.joinable()) letting.join();
  return result;
}

/// Steps [0, count) in stretches of length, up to inFlight (by default one per usable core) in
/// flight: start(from, to) starts one (on this thread, giving its future), join(stretch, first)
/// takes each in order on this thread and returns false to stop (no more are started or joined).
template <class Stretch, class Start, class Join>
void JoinStretchesInOrder(std::size_t count, std::size_t length, Start start, Join join,
                          std::size_t inFlight = UsableCores()) {
  std::deque<std::future<Stretch>> pending;
  std::size_t next = 0, joined = 0;
  bool going = true;
  auto launch = [&] {
    const std::size_t from = next;
    next = std::min(count, next + length);
    pending.push_back(start(from, next));
  };
  while (pending.size() < inFlight && next < count) launch();
  while (!pending.empty()) {
    Stretch s = pending.front().get();
    pending.pop_front();
    if (!going) continue;
    if (next < count) launch();
    const std::size_t first = joined;
    joined += s.ends.size();
    going = join(s, first);
  }
}

/// JoinStretchesInOrder with each stretch made on workers by make(worker, from, to, storage):
/// storage is the content of a stretch joined before (empty while there is none), so that a
/// page goes on in a few buffers instead of fresh memory; join(stretch, first) as there.
/// The first stretch is made on this thread, as worker number workers.Count(), once the next
/// are handed on: this thread would only wait for it, and a fresh thread takes up to a
/// millisecond to wake for its first task, which would hold back the output's first bytes.
template <class Stretch, class Make, class Join>
void JoinStretchesMadeOn(StretchWorkers& workers, std::size_t count, std::size_t length, Make make, Join join,
                         std::size_t inFlight) {
  std::vector<std::string> spare;
  JoinStretchesInOrder<Stretch>(
      count, length,
      [&](std::size_t from, std::size_t to) {
        std::string storage;
        if (!spare.empty()) storage = std::move(spare.back()), spare.pop_back();
        if (from == 0) {
          // Made when it is taken to be joined, after the stretches launched with it.
          return std::async(std::launch::deferred,
                            [make, from, to, storage = std::move(storage), here = workers.Count()]() mutable {
                              return make(here, from, to, std::move(storage));
                            });
        }
        return workers.Run([make, from, to, storage = std::move(storage)](std::size_t worker) mutable {
          return make(worker, from, to, std::move(storage));
        });
      },
      [&](Stretch& s, std::size_t first) {
        const bool going = join(s, first);
        spare.push_back(std::move(s.content));
        return going;
      },
      inFlight);
}

}  // namespace orvel
