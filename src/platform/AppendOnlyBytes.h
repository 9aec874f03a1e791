// Bytes written once, in order, and read back in order: a large output kept whole until it is
// saved, in rooms of the heap while it is small and then in LargeRoom's rooms of huge pages.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/LargeRoom.h"

namespace orvel {

class AppendOnlyBytes {
 public:
  /// Bytes held in the heap, in rooms doubling from kFirstRoom, before the mapped rooms.
  static constexpr std::size_t kHeapBytes = std::size_t{1} << 17;
  static constexpr std::size_t kFirstRoom = std::size_t{1} << 16;
  /// The size of a mapped room: whole huge pages.
  static constexpr std::size_t kMappedRoom = std::size_t{8} << 20;

  AppendOnlyBytes() = default;
  AppendOnlyBytes(const AppendOnlyBytes&) = delete;
  AppendOnlyBytes& operator=(const AppendOnlyBytes&) = delete;

  void Append(std::string_view bytes);
  std::size_t Size() const { return size_; }

  /// Reading starts again at position (at most Size()).
  void Seek(std::size_t position);
  std::size_t Position() const { return position_; }
  /// Copies up to n bytes from the reading position to out and moves past them; returns how
  /// many there were.
  std::size_t Read(char* out, std::size_t n);
  /// The bytes from the reading position to the end of the room they lie in, without copying,
  /// and moves past them; empty at the end.
  std::string_view ReadInPlace();

 private:
  struct Room {
    LargeRoom data;
    std::size_t used = 0;
  };
  void AddRoom();

  std::vector<Room> rooms_;
  std::size_t size_ = 0;
  std::size_t position_ = 0;  // of reading: the room and the offset in it
  std::size_t room_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace orvel
