// zlib's fastest deflate, step for step: the window of twice 32K slid down when the position
// nears its end, hash chains of 3-byte strings (15-bit hash) searched four deep for a match of
// at least 8 bytes, strings inside matches of up to 4 bytes inserted, a block ended every 16383
// symbols, and each block stored, coded with the fixed codes or with codes built for it,
// whichever zlib's count of bits picks. Only the mechanics differ from zlib's: bits are
// gathered in a 64-bit word and written as whole bytes eight at once, matches are compared
// eight bytes at a time and cut at the lookahead (zlib compares beyond it and cuts the result,
// which picks the same match), the hash of a string is made from its three bytes rather than
// rolled (with 15 bits and a shift of 5, zlib's rolled hash is just that), made for runs of
// positions ahead at once, and a block's match is sent from tables of its length's and its
// distance's bits made for the block.
#include "output/Level1Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace orvel {

// Named rather than anonymous: the library is compiled in unity batches, where another file's
// helpers of the same names would clash.
namespace level1_deflate {

constexpr unsigned kWSize = 1u << 15;
constexpr unsigned kWMask = kWSize - 1;
constexpr unsigned kWindowSize = 2 * kWSize;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr unsigned kMaxDist = kWSize - kMinLookahead;
// Bytes past the window a whole-word compare or a 4-byte hash load may read (never used).
constexpr unsigned kWindowSlack = 16;
constexpr unsigned kHashSize = 1u << 15;
constexpr unsigned kHashMask = kHashSize - 1;
// Level 1's settings.
constexpr unsigned kMaxChain = 4;
constexpr unsigned kNiceMatch = 8;
constexpr unsigned kMaxInsert = 4;
// zlib's symbol buffer (memory level 8) holds 16K symbols and ends a block one short of full.
constexpr unsigned kBlockSymbols = (1u << 14) - 1;

constexpr int kLiterals = 256;
constexpr int kLengthCodes = 29;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
constexpr int kEndBlock = 256;
constexpr int kRep3To6 = 16;
constexpr int kRepZero3To10 = 17;
constexpr int kRepZero11To138 = 18;

constexpr int kExtraLengthBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDistBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr std::uint8_t kBlOrder[kBlCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

unsigned ReverseBits(unsigned code, int len) {
  unsigned res = 0;
  do {
    res |= code & 1;
    code >>= 1, res <<= 1;
  } while (--len > 0);
  return res >> 1;
}

/// Codes of a tree from its lengths, shortest first and in symbol order within a length, bit
/// reversed for sending.
void AssignCodes(std::uint16_t* code, const std::uint16_t* len, int maxCode, const std::uint16_t* blCount) {
  std::uint16_t next[kMaxBits + 1];
  unsigned c = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    c = (c + blCount[bits - 1]) << 1;
    next[bits] = static_cast<std::uint16_t>(c);
  }
  for (int n = 0; n <= maxCode; ++n) {
    const int l = len[n];
    if (l == 0) continue;
    code[n] = static_cast<std::uint16_t>(ReverseBits(next[l]++, l));
  }
}

/// The fixed tables of deflate: codes of lengths and distances, their bases, the fixed trees.
struct DeflateTables {
  std::uint8_t lengthCode[kMaxMatch - kMinMatch + 1];
  std::uint8_t distCode[512];
  int baseLength[kLengthCodes];
  int baseDist[kDCodes];
  std::uint16_t staticLCode[kLCodes + 2];
  std::uint16_t staticLLen[kLCodes + 2];
  std::uint16_t staticDCode[kDCodes];
  std::uint16_t staticDLen[kDCodes];

  DeflateTables() {
    int length = 0, code = 0;
    for (code = 0; code < kLengthCodes - 1; ++code) {
      baseLength[code] = length;
      for (int n = 0; n < (1 << kExtraLengthBits[code]); ++n) lengthCode[length++] = static_cast<std::uint8_t>(code);
    }
    // Length 258 has a code of its own, not the last of code 27's; with no extra bits its
    // base is itself, so that the length less its base is zero, as sent with the code.
    lengthCode[length - 1] = static_cast<std::uint8_t>(code);
    baseLength[kLengthCodes - 1] = kMaxMatch - kMinMatch;
    int dist = 0;
    for (code = 0; code < 16; ++code) {
      baseDist[code] = dist;
      for (int n = 0; n < (1 << kExtraDistBits[code]); ++n) distCode[dist++] = static_cast<std::uint8_t>(code);
    }
    dist >>= 7;
    for (; code < kDCodes; ++code) {
      baseDist[code] = dist << 7;
      for (int n = 0; n < (1 << (kExtraDistBits[code] - 7)); ++n) distCode[256 + dist++] = static_cast<std::uint8_t>(code);
    }
    std::uint16_t blCount[kMaxBits + 1] = {};
    int n = 0;
    while (n <= 143) staticLLen[n++] = 8, blCount[8]++;
    while (n <= 255) staticLLen[n++] = 9, blCount[9]++;
    while (n <= 279) staticLLen[n++] = 7, blCount[7]++;
    while (n <= 287) staticLLen[n++] = 8, blCount[8]++;
    AssignCodes(staticLCode, staticLLen, kLCodes + 1, blCount);
    for (n = 0; n < kDCodes; ++n) {
      staticDLen[n] = 5;
      staticDCode[n] = static_cast<std::uint16_t>(ReverseBits(static_cast<unsigned>(n), 5));
    }
  }
  int DistCode(unsigned dist) const { return distCode[dist < 256 ? dist : 256 + (dist >> 7)]; }
};

const DeflateTables& Tables() {
  static const DeflateTables tables;
  return tables;
}

/// One Huffman tree being built: frequencies, then lengths and codes; Dad links while built.
struct Tree {
  std::uint16_t freq[kHeapSize];
  std::uint16_t dad[kHeapSize];
  std::uint16_t len[kHeapSize];
  std::uint16_t code[kHeapSize];
  int maxCode = 0;
};

/// What a tree's kind fixes: the fixed tree's lengths (none for the bit-length tree), extra
/// bits from extraBase on, the number of symbols and the longest code.
struct TreeKind {
  const std::uint16_t* staticLen;
  const int* extraBits;
  int extraBase;
  int elems;
  int maxLength;
};

/// The stream being compressed: zlib's deflate state, less what level 1 never uses.
struct Engine {
  const DeflateTables& t = Tables();
  // The window with room past its end for word reads, the chains and heads of the hash.
  std::unique_ptr<std::uint8_t[]> window{new std::uint8_t[kWindowSize + kWindowSlack]()};
  std::unique_ptr<std::uint16_t[]> prev{new std::uint16_t[kWSize]()};
  std::unique_ptr<std::uint16_t[]> head{new std::uint16_t[kHashSize]()};
  unsigned strstart = 0, lookahead = 0;
  long blockStart = 0;
  const std::uint8_t* in = nullptr;
  std::size_t availIn = 0;
  // The hashes of the strings at the positions before hashedEnd, the last kHashRing of them,
  // each at its position modulo kHashRing: made a run at a time, ahead of the position.
  static constexpr unsigned kHashRun = 256;
  static constexpr unsigned kHashRing = 2 * kHashRun;
  std::uint16_t hashRing[kHashRing];
  unsigned hashedEnd = 0;

  // The block's symbols: a literal byte, or a match as kMatchFlag | (distance - 1) << 13 |
  // the distance's code << 8 | length - 3, its code found once when it is counted.
  static constexpr std::uint32_t kMatchFlag = 1u << 31;
  std::unique_ptr<std::uint32_t[]> symbols{new std::uint32_t[kBlockSymbols + 1]};
  unsigned symbolCount = 0;
  Tree ltree, dtree, bltree;
  int heap[kHeapSize];
  int heapLen = 0, heapMax = 0;
  std::uint8_t depth[kHeapSize];
  std::uint16_t blCount[kMaxBits + 1];
  std::uint64_t optLen = 0, staticLen = 0;

  // Output: bits gathered from the low end of a word, written as whole bytes.
  char* out = nullptr;
  std::size_t capacity = 0, written = 0;
  std::uint64_t bitBuffer = 0;
  unsigned bitCount = 0;
  bool failed = false;

  void InitBlock() {
    std::fill_n(ltree.freq, kLCodes, 0);
    std::fill_n(dtree.freq, kDCodes, 0);
    std::fill_n(bltree.freq, kBlCodes, 0);
    ltree.freq[kEndBlock] = 1;
    optLen = staticLen = 0;
    symbolCount = 0;
  }

  void Reset() {
    std::fill_n(head.get(), kHashSize, 0);
    hashedEnd = 0;
    strstart = lookahead = 0;
    blockStart = 0;
    bitBuffer = 0, bitCount = 0;
    written = 0;
    failed = false;
    InitBlock();
  }

  // ---- bits

  void SendBits(unsigned value, unsigned length) {
    bitBuffer |= static_cast<std::uint64_t>(value) << bitCount;
    bitCount += length;
    if (bitCount >= 32) Drain();
  }
  /// Adds up to 57 bits to a buffer holding at most 7 without writing them.
  void GatherBits(std::uint64_t value, unsigned length) {
    bitBuffer |= value << bitCount;
    bitCount += length;
  }
  /// Writes the whole bytes gathered, eight bytes at once (Room keeps eight bytes beyond the
  /// block's end), leaving at most 7 bits.
  void Drain() {
    std::uint64_t word = bitBuffer;
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out + written, &word, 8);
    written += bitCount >> 3;
    bitBuffer = (bitCount & ~7u) == 64 ? 0 : bitBuffer >> (bitCount & ~7u);
    bitCount &= 7;
  }
  /// Pads to a byte boundary and writes what is gathered.
  void Windup() {
    while (bitCount > 0) {
      out[written++] = static_cast<char>(bitBuffer & 0xFF);
      bitBuffer >>= 8;
      bitCount = bitCount > 8 ? bitCount - 8 : 0;
    }
    bitBuffer = 0;
  }
  void PutShort(unsigned v) {
    out[written++] = static_cast<char>(v & 0xFF);
    out[written++] = static_cast<char>((v >> 8) & 0xFF);
  }
  /// Whether n more bytes (and those gathered) fit the room; once not, nothing more is written.
  bool Room(std::size_t n) {
    if (!failed && written + (bitCount + 7) / 8 + n + 8 > capacity) failed = true;
    return !failed;
  }

  // ---- trees

  bool Smaller(const Tree& tree, int n, int m) const {
    return tree.freq[n] < tree.freq[m] || (tree.freq[n] == tree.freq[m] && depth[n] <= depth[m]);
  }
  void DownHeap(const Tree& tree, int k) {
    const int v = heap[k];
    int j = k << 1;
    while (j <= heapLen) {
      if (j < heapLen && Smaller(tree, heap[j + 1], heap[j])) ++j;
      if (Smaller(tree, v, heap[j])) break;
      heap[k] = heap[j];
      k = j;
      j <<= 1;
    }
    heap[k] = v;
  }

  void GenBitLengths(Tree& tree, const TreeKind& kind) {
    const int maxCode = tree.maxCode;
    int overflow = 0;
    std::fill_n(blCount, kMaxBits + 1, 0);
    tree.len[heap[heapMax]] = 0;
    int h;
    for (h = heapMax + 1; h < kHeapSize; ++h) {
      const int n = heap[h];
      int bits = tree.len[tree.dad[n]] + 1;
      if (bits > kind.maxLength) bits = kind.maxLength, ++overflow;
      tree.len[n] = static_cast<std::uint16_t>(bits);
      if (n > maxCode) continue;
      blCount[bits]++;
      int xbits = 0;
      if (n >= kind.extraBase) xbits = kind.extraBits[n - kind.extraBase];
      const std::uint16_t f = tree.freq[n];
      optLen += static_cast<std::uint64_t>(f) * static_cast<unsigned>(bits + xbits);
      if (kind.staticLen) staticLen += static_cast<std::uint64_t>(f) * static_cast<unsigned>(kind.staticLen[n] + xbits);
    }
    if (overflow == 0) return;
    do {
      int bits = kind.maxLength - 1;
      while (blCount[bits] == 0) --bits;
      blCount[bits]--;
      blCount[bits + 1] += 2;
      blCount[kind.maxLength]--;
      overflow -= 2;
    } while (overflow > 0);
    for (int bits = kind.maxLength; bits != 0; --bits) {
      int n = blCount[bits];
      while (n != 0) {
        const int m = heap[--h];
        if (m > maxCode) continue;
        if (tree.len[m] != static_cast<unsigned>(bits)) {
          optLen += (static_cast<std::uint64_t>(bits) - tree.len[m]) * tree.freq[m];
          tree.len[m] = static_cast<std::uint16_t>(bits);
        }
        --n;
      }
    }
  }

  void BuildTree(Tree& tree, const TreeKind& kind) {
    const int elems = kind.elems;
    int maxCode = -1;
    heapLen = 0, heapMax = kHeapSize;
    for (int n = 0; n < elems; ++n) {
      if (tree.freq[n] != 0) {
        heap[++heapLen] = maxCode = n;
        depth[n] = 0;
      } else {
        tree.len[n] = 0;
      }
    }
    // At least two codes, as zlib forces them (and counts them in the block's bits).
    while (heapLen < 2) {
      const int node = heap[++heapLen] = (maxCode < 2 ? ++maxCode : 0);
      tree.freq[node] = 1;
      depth[node] = 0;
      optLen--;
      if (kind.staticLen) staticLen -= kind.staticLen[node];
    }
    tree.maxCode = maxCode;
    for (int n = heapLen / 2; n >= 1; --n) DownHeap(tree, n);
    int node = elems;
    do {
      const int n = heap[1];
      heap[1] = heap[heapLen--];
      DownHeap(tree, 1);
      const int m = heap[1];
      heap[--heapMax] = n;
      heap[--heapMax] = m;
      tree.freq[node] = static_cast<std::uint16_t>(tree.freq[n] + tree.freq[m]);
      depth[node] = static_cast<std::uint8_t>((depth[n] >= depth[m] ? depth[n] : depth[m]) + 1);
      tree.dad[n] = tree.dad[m] = static_cast<std::uint16_t>(node);
      heap[1] = node++;
      DownHeap(tree, 1);
    } while (heapLen >= 2);
    heap[--heapMax] = heap[1];
    GenBitLengths(tree, kind);
    AssignCodes(tree.code, tree.len, maxCode, blCount);
  }

  /// Runs of code lengths as the bit-length alphabet codes them: scanning counts them, sending
  /// writes them.
  template <bool kSend>
  void WalkLengths(Tree& tree, int maxCode) {
    int prevLen = -1, nextLen = tree.len[0], count = 0, maxCount = 7, minCount = 4;
    if (nextLen == 0) maxCount = 138, minCount = 3;
    if (!kSend) tree.len[maxCode + 1] = 0xFFFF;  // guard
    for (int n = 0; n <= maxCode; ++n) {
      const int curLen = nextLen;
      nextLen = tree.len[n + 1];
      if (++count < maxCount && curLen == nextLen) continue;
      if (count < minCount) {
        if (kSend) {
          do SendCode(bltree, curLen);
          while (--count != 0);
        } else {
          bltree.freq[curLen] = static_cast<std::uint16_t>(bltree.freq[curLen] + count);
        }
      } else if (curLen != 0) {
        if (curLen != prevLen) {
          if (kSend) SendCode(bltree, curLen), --count;
          else bltree.freq[curLen]++;
        }
        if (kSend) SendCode(bltree, kRep3To6), SendBits(static_cast<unsigned>(count - 3), 2);
        else bltree.freq[kRep3To6]++;
      } else if (count <= 10) {
        if (kSend) SendCode(bltree, kRepZero3To10), SendBits(static_cast<unsigned>(count - 3), 3);
        else bltree.freq[kRepZero3To10]++;
      } else {
        if (kSend) SendCode(bltree, kRepZero11To138), SendBits(static_cast<unsigned>(count - 11), 7);
        else bltree.freq[kRepZero11To138]++;
      }
      count = 0;
      prevLen = curLen;
      if (nextLen == 0) maxCount = 138, minCount = 3;
      else if (curLen == nextLen) maxCount = 6, minCount = 3;
      else maxCount = 7, minCount = 4;
    }
  }

  void SendCode(const Tree& tree, int c) { SendBits(tree.code[c], tree.len[c]); }

  int BuildBlTree() {
    WalkLengths<false>(ltree, ltree.maxCode);
    WalkLengths<false>(dtree, dtree.maxCode);
    BuildTree(bltree, TreeKind{nullptr, kExtraBlBits, 0, kBlCodes, kMaxBlBits});
    int maxBlIndex;
    for (maxBlIndex = kBlCodes - 1; maxBlIndex >= 3; --maxBlIndex)
      if (bltree.len[kBlOrder[maxBlIndex]] != 0) break;
    optLen += 3 * (static_cast<std::uint64_t>(maxBlIndex) + 1) + 5 + 5 + 4;
    return maxBlIndex;
  }

  void SendAllTrees(int lcodes, int dcodes, int blcodes) {
    SendBits(static_cast<unsigned>(lcodes - 257), 5);
    SendBits(static_cast<unsigned>(dcodes - 1), 5);
    SendBits(static_cast<unsigned>(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; ++rank) SendBits(bltree.len[kBlOrder[rank]], 3);
    WalkLengths<true>(ltree, lcodes - 1);
    WalkLengths<true>(dtree, dcodes - 1);
  }

  /// Sends the block's symbols with the given codes. The codes of a match's length and its extra
  /// bits are made one string of bits per length beforehand, the distance's extra bits put in
  /// by one shift and add per distance code, so that a match is gathered whole (at most 48
  /// bits) and written by one drain.
  void CompressSymbols(const std::uint16_t* lcode, const std::uint16_t* llen, const std::uint16_t* dcode,
                       const std::uint16_t* dlen) {
    // A code the block does not use may have a length of any value (the guard its scan leaves
    // past the last code, one of an earlier block): its entry, never read, is only kept from
    // shifting by more than a word.
    std::uint32_t lengthBits[kMaxMatch - kMinMatch + 1];
    std::uint8_t lengthCount[kMaxMatch - kMinMatch + 1];
    for (unsigned lc = 0; lc <= kMaxMatch - kMinMatch; ++lc) {
      const int code = t.lengthCode[lc];
      const unsigned len = std::min<unsigned>(llen[code + kLiterals + 1], kMaxBits);
      lengthBits[lc] = lcode[code + kLiterals + 1] | ((lc - static_cast<unsigned>(t.baseLength[code])) << len);
      lengthCount[lc] = static_cast<std::uint8_t>(len + static_cast<unsigned>(kExtraLengthBits[code]));
    }
    // code | (distance - base) << length, as distance << length plus what the code adds.
    std::uint64_t distanceAdd[kDCodes];
    std::uint8_t distanceShift[kDCodes], distanceCount[kDCodes];
    for (int dc = 0; dc < kDCodes; ++dc) {
      const unsigned len = std::min<unsigned>(dlen[dc], kMaxBits);
      distanceAdd[dc] = dcode[dc] - (static_cast<std::uint64_t>(t.baseDist[dc]) << len);
      distanceShift[dc] = static_cast<std::uint8_t>(len);
      distanceCount[dc] = static_cast<std::uint8_t>(len + static_cast<unsigned>(kExtraDistBits[dc]));
    }
    Drain();
    std::uint64_t buffer = bitBuffer;
    unsigned count = bitCount;
    char* to = out + written;
    // In locals: the bytes written through to could otherwise be taken to change them.
    const std::uint32_t* const syms = symbols.get();
    const unsigned symCount = symbolCount;
    for (unsigned i = 0; i < symCount; ++i) {
      const std::uint32_t sym = syms[i];
      std::uint64_t bits;
      unsigned n;
      if (sym < kMatchFlag) {
        bits = lcode[sym], n = llen[sym];
      } else {
        const unsigned lc = sym & 0xFF, dc = (sym >> 8) & 0x1F;
        const std::uint64_t distance = (sym >> 13) & 0x7FFF;
        bits = lengthBits[lc] | (((distance << distanceShift[dc]) + distanceAdd[dc]) << lengthCount[lc]);
        n = lengthCount[lc] + distanceCount[dc];
      }
      // At most 7 bits are held and 48 added: the buffer never fills.
      buffer |= bits << count;
      count += n;
      std::uint64_t word = buffer;
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      std::memcpy(to, &word, 8);
      to += count >> 3;
      buffer >>= count & ~7u;
      count &= 7;
    }
    written = static_cast<std::size_t>(to - out);
    bitBuffer = buffer, bitCount = count;
    SendBits(lcode[kEndBlock], llen[kEndBlock]);
  }

  void StoredBlock(const std::uint8_t* buf, unsigned long storedLen, bool last) {
    if (!Room(storedLen + 8)) return;
    SendBits(last ? 1u : 0u, 3);
    Windup();
    PutShort(static_cast<std::uint16_t>(storedLen));
    PutShort(static_cast<std::uint16_t>(~storedLen));
    if (storedLen) std::memcpy(out + written, buf, storedLen);
    written += storedLen;
  }

  void FlushBlock(bool last) {
    const std::uint8_t* buf = blockStart >= 0 ? window.get() + blockStart : nullptr;
    const auto storedLen = static_cast<unsigned long>(static_cast<long>(strstart) - blockStart);
    BuildTree(ltree, TreeKind{t.staticLLen, kExtraLengthBits, kLiterals + 1, kLCodes, kMaxBits});
    BuildTree(dtree, TreeKind{t.staticDLen, kExtraDistBits, 0, kDCodes, kMaxBits});
    const int maxBlIndex = BuildBlTree();
    std::uint64_t optLenBytes = (optLen + 3 + 7) >> 3;
    const std::uint64_t staticLenBytes = (staticLen + 3 + 7) >> 3;
    if (staticLenBytes <= optLenBytes) optLenBytes = staticLenBytes;
    if (storedLen + 4 <= optLenBytes && buf != nullptr) {
      StoredBlock(buf, storedLen, last);
    } else if (staticLenBytes == optLenBytes) {
      if (Room(staticLenBytes)) {
        SendBits((1u << 1) + (last ? 1u : 0u), 3);
        CompressSymbols(t.staticLCode, t.staticLLen, t.staticDCode, t.staticDLen);
      }
    } else if (Room(optLenBytes)) {
      SendBits((2u << 1) + (last ? 1u : 0u), 3);
      SendAllTrees(ltree.maxCode + 1, dtree.maxCode + 1, maxBlIndex + 1);
      CompressSymbols(ltree.code, ltree.len, dtree.code, dtree.len);
    }
    InitBlock();
    if (last && !failed) Windup();
    blockStart = strstart;
  }

  // ---- matching

  /// The eight bytes at p, the first in the lowest bits.
  static std::uint64_t LoadWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }

  /// zlib's hash of the string whose three bytes are the low ones of word: with 15 bits and a
  /// shift of 5, its rolled hash is the first byte's low 5 bits, then the second's, then the
  /// third's, each shifted 5 bits less.
  static unsigned Hash3(std::uint64_t word) {
    const auto v = static_cast<unsigned>(word);
    return ((v << 10) & 0x7C00) ^ ((v >> 3) & 0x1FE0) ^ ((v >> 16) & 0xFF);
  }

  /// Hash3 of the strings at the kHashRun positions from p, into out: a loop the compiler
  /// makes vector operations of.
  static void HashRun(const std::uint8_t* p, std::uint16_t* __restrict out) {
    for (unsigned i = 0; i < kHashRun; ++i)
      out[i] = static_cast<std::uint16_t>(((p[i] & 0x1Fu) << 10) ^ (static_cast<unsigned>(p[i + 1]) << 5) ^ p[i + 2]);
  }

  /// Makes the hashes of the strings at pos to pos + 3 ready in the ring. Called with a whole
  /// match's bytes ahead of pos: the runs made end within them.
  void HashAhead(unsigned pos) {
    // The last byte a run reads lies before pos + kMinLookahead; a slide keeps the ring's places.
    static_assert((kMaxInsert - 1) + (kHashRun - 1) + (kMinMatch - 1) < kMinLookahead && kWSize % kHashRing == 0);
    if (hashedEnd + kHashRun <= pos) hashedEnd = pos & ~(kHashRun - 1);  // a long match jumped past
    while (pos + kMaxInsert - 1 >= hashedEnd) {
      HashRun(window.get() + hashedEnd, hashRing + (hashedEnd & (kHashRing - 1)));
      hashedEnd += kHashRun;
    }
  }

  static unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
    unsigned n = 0;
    while (n < limit) {
      const std::uint64_t x = LoadWord(a + n), y = LoadWord(b + n);
      if (x != y) return std::min(limit, n + static_cast<unsigned>(std::countr_zero(x ^ y) >> 3));
      n += 8;
    }
    return limit;
  }

  struct Match {
    unsigned length;
    unsigned start;
  };
  /// zlib's longest_match for level 1 at pos with ahead bytes of lookahead: the first longest
  /// of at most four strings on the chain from cur (a length under 3 is no match).
  Match LongestMatch(unsigned pos, unsigned ahead, unsigned cur) const {
    unsigned chain = kMaxChain;
    const std::uint8_t* base = window.get();
    const std::uint8_t* scan = base + pos;
    Match best{kMinMatch - 1, 0};
    const unsigned nice = std::min(kNiceMatch, ahead);
    const unsigned limitLength = std::min(kMaxMatch, ahead);
    const unsigned limit = pos > kMaxDist ? pos - kMaxDist : 0;
    do {
      // zlib passes over a string whose bytes differ at best or before; here its length is
      // simply not more than best.
      const unsigned len = CommonLength(scan, base + cur, limitLength);
      if (len > best.length) {
        best = {len, cur};
        if (len >= nice) break;
      }
    } while ((cur = prev[cur & kWMask]) > limit && --chain != 0);
    return best;
  }

  /// LongestMatch with a whole match's bytes ahead, as all but the stream's last positions have:
  /// the first eight bytes decide every string but one that matches them all, which is nice
  /// enough to end the search, so each string costs one word compare. x is the word at pos.
  Match LongestMatchAhead(unsigned pos, std::uint64_t x, unsigned cur) const {
    static_assert(kNiceMatch == 8, "one word decides a string shorter than nice");
    const std::uint8_t* base = window.get();
    const unsigned limit = pos > kMaxDist ? pos - kMaxDist : 0;
    // The best as length << 16 | start: the chain runs to older strings, so of equal lengths
    // the first found has the greatest start, and the greatest key is zlib's choice.
    std::uint32_t best = (kMinMatch - 1) << 16;
#pragma GCC unroll 4
    for (unsigned chain = 0; chain < kMaxChain; ++chain) {
      const std::uint64_t y = LoadWord(base + cur);
      if (x == y) return {8 + CommonLength(base + pos + 8, base + cur + 8, kMaxMatch - 8), cur};
      best = std::max(best, (static_cast<std::uint32_t>(std::countr_zero(x ^ y)) >> 3) << 16 | cur);
      cur = prev[cur & kWMask];
      if (cur <= limit) break;
    }
    return {best >> 16, best & 0xFFFF};
  }

  // ---- the window

  void SlideHash() {
    for (unsigned n = 0; n < kHashSize; ++n) head[n] = static_cast<std::uint16_t>(head[n] >= kWSize ? head[n] - kWSize : 0);
    for (unsigned n = 0; n < kWSize; ++n) prev[n] = static_cast<std::uint16_t>(prev[n] >= kWSize ? prev[n] - kWSize : 0);
  }

  void FillWindow() {
    do {
      unsigned more = kWindowSize - lookahead - strstart;
      if (strstart >= kWSize + kMaxDist) {
        std::memcpy(window.get(), window.get() + kWSize, kWSize - more);
        strstart -= kWSize;
        blockStart -= static_cast<long>(kWSize);
        hashedEnd = hashedEnd >= kWSize ? hashedEnd - kWSize : 0;  // the ring's places stay
        SlideHash();
        more += kWSize;
      }
      if (availIn == 0) break;
      const auto n = static_cast<unsigned>(std::min<std::size_t>(availIn, more));
      std::memcpy(window.get() + strstart + lookahead, in, n);
      in += n, availIn -= n;
      lookahead += n;
    } while (lookahead < kMinLookahead && availIn != 0);
  }

  /// deflate_fast: flushing false stops when the input runs short (more may come); true
  /// compresses to the end of the input and flushes the block in hand. The position, the
  /// lookahead and the symbol count live in locals here, where stores of symbols and chain
  /// links cannot be taken to change them.
  void Compress(bool flushing, bool last) {
    std::uint8_t* const win = window.get();
    std::uint16_t* const chains = prev.get();
    std::uint16_t* const heads = head.get();
    std::uint32_t* const syms = symbols.get();
    const DeflateTables& tables = t;
    unsigned pos = strstart, ahead = lookahead, count = symbolCount;
    // Puts the string at at in front of its hash's chain; the string that was there.
    auto link = [&](unsigned at, unsigned hash) {
      const unsigned before = heads[hash];
      chains[at & kWMask] = static_cast<std::uint16_t>(before);
      heads[hash] = static_cast<std::uint16_t>(at);
      return before;
    };
    auto putMatch = [&](Match match) {
      const unsigned distance = pos - match.start - 1, lc = match.length - kMinMatch;
      const unsigned dc = tables.DistCode(distance);
      syms[count++] = kMatchFlag | distance << 13 | dc << 8 | lc;
      ltree.freq[tables.lengthCode[lc] + kLiterals + 1]++;
      dtree.freq[dc]++;
      ahead -= match.length;
    };
    auto putLiteral = [&](unsigned c) {
      syms[count++] = c;
      ltree.freq[c]++;
      --ahead;
      ++pos;
    };
    auto store = [&] { strstart = pos, lookahead = ahead, symbolCount = count; };
    for (;;) {
      if (ahead < kMinLookahead) {
        store();
        FillWindow();
        pos = strstart, ahead = lookahead;
        if (ahead < kMinLookahead && !flushing) return;
        if (ahead == 0) break;
      }
      if (ahead >= kMinLookahead) {
        // The next eight bytes decide the match; the hashes of this string and of those a
        // short match covers are ready in the ring.
        const std::uint64_t word = LoadWord(win + pos);
        if (pos + kMaxInsert - 1 >= hashedEnd) HashAhead(pos);
        auto hashAt = [&](unsigned at) { return hashRing[at & (kHashRing - 1)]; };
        const unsigned hashHead = link(pos, hashAt(pos));
        Match match{0, 0};
        if (hashHead != 0 && pos - hashHead <= kMaxDist) match = LongestMatchAhead(pos, word, hashHead);
        if (match.length >= kMinMatch) {
          putMatch(match);
          // The strings inside a short match go into the chains too. Most matches are that
          // short; each of their two lengths moves on by a constant, so that the next position
          // is known once the branch is predicted rather than when the compares are done.
          static_assert(kMaxInsert == 4 && kMinMatch == 3);
          if (match.length == 3) {
            link(pos + 1, hashAt(pos + 1));
            link(pos + 2, hashAt(pos + 2));
            pos += 3;
          } else if (match.length == 4) {
            link(pos + 1, hashAt(pos + 1));
            link(pos + 2, hashAt(pos + 2));
            link(pos + 3, hashAt(pos + 3));
            pos += 4;
          } else {
            pos += match.length;
          }
        } else {
          putLiteral(static_cast<unsigned>(word & 0xFF));
        }
      } else {
        // The stream's last bytes: matches cut at its end, no hash of a string that runs past it.
        unsigned hashHead = 0;
        if (ahead >= kMinMatch) hashHead = link(pos, Hash3(LoadWord(win + pos)));
        Match match{0, 0};
        if (hashHead != 0 && pos - hashHead <= kMaxDist) match = LongestMatch(pos, ahead, hashHead);
        if (match.length >= kMinMatch) {
          putMatch(match);
          if (match.length <= kMaxInsert && ahead >= kMinMatch)
            for (unsigned k = 1; k < match.length; ++k) link(pos + k, Hash3(LoadWord(win + pos + k)));
          pos += match.length;
        } else {
          putLiteral(win[pos]);
        }
      }
      if (count == kBlockSymbols) {
        store();
        FlushBlock(false);
        count = 0;
      }
    }
    store();
    if (last) {
      FlushBlock(true);
      return;
    }
    if (symbolCount) FlushBlock(false);
    StoredBlock(nullptr, 0, false);
  }
};

}  // namespace level1_deflate

struct Level1Deflate::State : level1_deflate::Engine {};

Level1Deflate::Level1Deflate() : s_(std::make_unique<State>()) {}
Level1Deflate::~Level1Deflate() = default;

bool Level1Deflate::MatchesLinkedZlib() { return std::strcmp(zlibVersion(), "1.2.13") == 0; }

void Level1Deflate::Start(char* out, std::size_t capacity) {
  s_->Reset();
  s_->out = out;
  s_->capacity = capacity;
}

void Level1Deflate::Add(std::string_view bytes) {
  if (bytes.empty()) return;
  s_->in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  s_->availIn = bytes.size();
  s_->Compress(false, false);
}

std::size_t Level1Deflate::Finish(bool last) {
  s_->availIn = 0;
  s_->Compress(true, last);
  return s_->failed ? SIZE_MAX : s_->written;
}

}  // namespace orvel
