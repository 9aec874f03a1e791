// Room to write into, not filled first. Each 4 KB page of fresh memory costs a fault on its
// first touch, on some machines more than writing the page, so a room of a megabyte or more is
// mapped apart in whole huge pages, which the kernel is asked to back with huge pages (one
// fault per 2 MB) where it offers them; elsewhere it is ordinary memory. A smaller room comes
// from the heap. Mapped rooms let go are kept, up to kKeptBytes in all, for the next rooms of
// their size: taken again they need no fresh pages, which the kernel must clear first (an
// export lets go of tens of megabytes that its next stretch, or the next export, takes
// again). A kept room is marked free, so that the kernel takes its pages back when memory
// runs short.
#pragma once

#include <cstddef>
#include <utility>

namespace orvel {

class LargeRoom {
 public:
  /// Rooms from this size on are mapped apart.
  static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
  /// Mapped rooms let go are kept up to this many bytes in all.
  static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;
  /// The bytes of the rooms kept now.
  static std::size_t KeptBytes();

  LargeRoom() = default;
  /// At least bytes of room (a mapped room is rounded up to whole huge pages).
  explicit LargeRoom(std::size_t bytes);
  LargeRoom(LargeRoom&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), mapped_(o.mapped_) {}
  LargeRoom& operator=(LargeRoom&& o) noexcept {
    if (this != &o) {
      Release();
      data_ = std::exchange(o.data_, nullptr), size_ = std::exchange(o.size_, 0), mapped_ = o.mapped_;
    }
    return *this;
  }
  LargeRoom(const LargeRoom&) = delete;
  LargeRoom& operator=(const LargeRoom&) = delete;
  ~LargeRoom() { Release(); }

  char* get() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace orvel
