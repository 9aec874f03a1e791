// Raw deflate at the fastest level, made as zlib makes it. The PDF's content is compressed in
// pieces over the cores; most of a page's export is that compression, so it is done here with
// a 64-bit bit buffer, whole-word match compares and no stream bookkeeping, while every choice
// (hash chains, matches, where blocks end, block kinds, Huffman codes) is zlib's own, so that
// the file's bytes are those zlib wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace orvel {

/// Compresses one raw deflate stream exactly as zlib 1.2.13 does with deflateInit2(level 1,
/// Z_DEFLATED, window bits -15, memory level 8, Z_DEFAULT_STRATEGY), fed the same parts with
/// Z_NO_FLUSH and ended with Z_SYNC_FLUSH or Z_FINISH (its output room never running out).
/// One object compresses many streams in turn; each starts with Start.
class Level1Deflate {
 public:
  Level1Deflate();
  ~Level1Deflate();
  Level1Deflate(const Level1Deflate&) = delete;
  Level1Deflate& operator=(const Level1Deflate&) = delete;

  /// Whether the zlib this process runs with is the version these bytes were proven against;
  /// when it is not, compress with zlib itself so that no output changes unnoticed.
  static bool MatchesLinkedZlib();

  /// Starts a new stream whose bytes go to out, which has room for capacity bytes (zlib's
  /// deflateBound of the input and a few bytes more).
  void Start(char* out, std::size_t capacity);
  /// The next part of the input, as one deflate(Z_NO_FLUSH) call with these bytes.
  void Add(std::string_view bytes);
  /// Ends the stream as deflate(Z_FINISH) when last, else as deflate(Z_SYNC_FLUSH); the
  /// number of bytes written, or SIZE_MAX when they did not fit the room given.
  std::size_t Finish(bool last);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace orvel
