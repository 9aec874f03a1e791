// The output of a file writer, made in blocks. Writers append to a buffer; given a file (the
// temporary file of an atomic save), the buffer is handed on each time it has grown past a
// block at a point the writer marks as a boundary, so that the memory a large export needs
// follows the drawing, not the file. Without a file everything is kept, for callers that want
// the bytes themselves.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/AtomicSave.h"

namespace orvel {

class ChunkedOutput {
 public:
  /// Bytes handed on at a time.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 18;
  /// The first buffer of an output kept whole.
  static constexpr std::size_t kFirstBytes = 4096;

  /// Keeps everything; Take() returns it.
  ChunkedOutput() = default;
  /// Hands each full block to file (which must stay open while this writes).
  explicit ChunkedOutput(AtomicFileWriter& file) : file_(&file) {}
  /// Keeps everything, starting in storage (all of its size free, its bytes not kept).
  explicit ChunkedOutput(std::string storage) : buffer_(std::move(storage)) {}
  ChunkedOutput(const ChunkedOutput&) = delete;
  ChunkedOutput& operator=(const ChunkedOutput&) = delete;

  /// Space for n more bytes at the end; Advance() with the end of what was written there.
  char* Space(std::size_t n) {
    if (used_ + n > buffer_.size()) Grow(n);
    return buffer_.data() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void Append(std::string_view text) {
    char* p = Space(text.size());
    std::memcpy(p, text.data(), text.size());
    used_ += text.size();
  }
  void Append(char c) { *Space(1) = c, ++used_; }
  /// Appends whole parts made elsewhere, with a boundary after them: with a file, bytes of a
  /// block or more go to it as they are, after what is buffered, instead of being copied.
  void AppendParts(std::string_view bytes);

  /// The position of the end, valid until the next Boundary().
  std::size_t Mark() const { return used_; }
  /// Drops what was appended after mark.
  void Rewind(std::size_t mark) { used_ = mark < used_ ? mark : used_; }

  /// A point between two whole parts of the output: a full block is handed on here.
  void Boundary() {
    if (file_ != nullptr && used_ >= kBlockBytes) HandOn();
  }
  /// Whether the file refused a block handed on (what follows is dropped).
  bool Failed() const { return failed_; }
  /// Hands the rest on; false when the file could not take everything.
  bool Finish() {
    if (file_ != nullptr && used_ > 0) HandOn();
    return !failed_;
  }
  /// Everything appended (without a file) in the storage it lies in, its first used bytes; the
  /// rest is free, for another output to start in.
  std::string TakeStorage(std::size_t& used) {
    used = used_;
    used_ = 0;
    return std::move(buffer_);
  }
  /// Everything appended (without a file).
  std::string Take() {
    buffer_.resize(used_);
    used_ = 0;
    return std::move(buffer_);
  }

 private:
  void Grow(std::size_t n);
  void HandOn();

  AtomicFileWriter* file_ = nullptr;
  std::string buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

/// Writes lines, each ended by CR LF, as the whole content of path through the atomic save,
/// handed on in blocks rather than joined first.
AtomicSaveResult WriteLinesAtomically(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace orvel
