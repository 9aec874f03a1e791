// A writer's output made in stretches on the cores the process may use and joined in order
// into what one thread makes: each stretch starts from the writer's first state, and where the
// state a stretch really begins in differs, its first steps are made again on the joining
// writer until the states meet (almost always after one element); from there its bytes are
// taken as they are. The PDF's content and the plot writers share this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <future>
#include <string>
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

/// Steps [0, count) in stretches of length, up to one per usable core in flight: start(from, to)
/// starts one (on this thread, giving its future), join(stretch, first) takes each in order on
/// this thread and returns false to stop (no more are started or joined).
template <class Stretch, class Start, class Join>
void JoinStretchesInOrder(std::size_t count, std::size_t length, Start start, Join join) {
  const std::size_t inFlight = UsableCores();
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

}  // namespace orvel
