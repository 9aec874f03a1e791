// The DWG bit cursor: every code read at an aligned cursor and after 1 to 7 leading bits,
// the 1e101 rule, default doubles, handles with relative codes, modular chars, and reads
// that would pass the end of the image.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "DwgTestFile.h"
#include "importdwg/DwgBits.h"

namespace orvel {
namespace dwg_bits_test {

using test::BitWriter;

// One code of the format as a write and read pair. The results of the different reads are all held
// as double, which represents the integers used here exactly, so one table can hold shorts, longs,
// doubles, text sizes and handles.
struct Case {
  const char* name;
  std::function<void(BitWriter&)> write;
  std::function<double(TdwgBits&)> read;
  double expected;
  // Includes the code's own prefix, not just the value: BS 01 FF takes 2 + 8 = 10 bits. It leaves
  // out the leading bits the test puts before the value.
  std::uint64_t bits;  // consumed
};

double Inf() { return std::numeric_limits<double>::infinity(); }

const std::vector<Case>& Cases() {
  // Built on the first call and kept for the whole run, so the reference returned stays valid.
  static const std::vector<Case> cases = {
      {"BS 01 FF is 255", [](BitWriter& w) { w.BB(1).RC(0xFF); },
       [](TdwgBits& c) { return c.ReadBitShort(); }, 255, 10},
      {"BS 00 FFFF is -1", [](BitWriter& w) { w.BB(0).RS(0xFFFF); },
       [](TdwgBits& c) { return c.ReadBitShort(); }, -1, 18},
      {"BS 10 is 0", [](BitWriter& w) { w.BB(2); },
       [](TdwgBits& c) { return c.ReadBitShort(); }, 0, 2},
      {"BS 11 is 256", [](BitWriter& w) { w.BB(3); },
       [](TdwgBits& c) { return c.ReadBitShort(); }, 256, 2},
      {"BL 00 reads 32 bits", [](BitWriter& w) { w.BB(0).RL(0x12345678); },
       [](TdwgBits& c) { return c.ReadBitLong(); }, 0x12345678, 34},
      {"BL 01 reads a byte", [](BitWriter& w) { w.BB(1).RC(200); },
       [](TdwgBits& c) { return c.ReadBitLong(); }, 200, 10},
      {"BL 11 is 0", [](BitWriter& w) { w.BB(3); },
       [](TdwgBits& c) { return c.ReadBitLong(); }, 0, 2},
      {"BD 00 reads a double", [](BitWriter& w) { w.BB(0).RD(-2.5); },
       [](TdwgBits& c) { return c.ReadBitDouble(); }, -2.5, 66},
      {"BD 01 is 1", [](BitWriter& w) { w.BB(1); },
       [](TdwgBits& c) { return c.ReadBitDouble(); }, 1.0, 2},
      {"BD 11 is 0", [](BitWriter& w) { w.BB(3); },
       [](TdwgBits& c) { return c.ReadBitDouble(); }, 0.0, 2},
      {"RD 2e101 is 0", [](BitWriter& w) { w.RD(2e101); },
       [](TdwgBits& c) { return c.ReadRawDouble(); }, 0.0, 64},
      {"RD -1e102 is 0", [](BitWriter& w) { w.RD(-1e102); },
       [](TdwgBits& c) { return c.ReadRawDouble(); }, 0.0, 64},
      {"RD infinity is 0", [](BitWriter& w) { w.RD(Inf()); },
       [](TdwgBits& c) { return c.ReadRawDouble(); }, 0.0, 64},
      {"RD NaN is 0", [](BitWriter& w) { w.RD(std::nan("")); },
       [](TdwgBits& c) { return c.ReadRawDouble(); }, 0.0, 64},
      {"RD 1e101 passes", [](BitWriter& w) { w.RD(1e101); },
       [](TdwgBits& c) { return c.ReadRawDouble(); }, 1e101, 64},
      {"DD 00 is the default", [](BitWriter& w) { w.BB(0); },
       [](TdwgBits& c) { return c.ReadDefaultDouble(7.25); }, 7.25, 2},
      {"DD 11 reads a double", [](BitWriter& w) { w.BB(3).RD(3.5); },
       [](TdwgBits& c) { return c.ReadDefaultDouble(7.25); }, 3.5, 66},
      // 1.0 is 00 00 00 00 00 00 F0 3F; bytes 4-5 := 01 02, 0-3 := 04 03 02 01.
      {"DD 10 keeps bytes 6-7 of the default",
       [](BitWriter& w) { w.BB(2).RC(0x01).RC(0x02).RL(0x01020304); },
       [](TdwgBits& c) { return c.ReadDefaultDouble(1.0); },
       [] {
         // Traced from 1.0 = 0x3FF0000000000000: the bytes 01 and 02 go to bits 32-39 and 40-47
         // and make 0x0201, the long fills the low 32 bits, and 0x3FF0 stays from the default. The
         // cost is 2 + 8 + 8 + 32 = 50 bits.
         const std::uint64_t u = 0x3FF0020101020304ull;
         double d;
         std::memcpy(&d, &u, 8);
         return d;
       }(),
       50},
      {"DD 01 replaces the low half", [](BitWriter& w) { w.BB(1).RL(1); },
       [](TdwgBits& c) { return c.ReadDefaultDouble(1.0); },
       [] {
         // The upper half 0x3FF00000 stays from the default 1.0 and the long 1 becomes the lower
         // half, for 2 + 32 = 34 bits.
         const std::uint64_t u = 0x3FF0000000000001ull;
         double d;
         std::memcpy(&d, &u, 8);
         return d;
       }(),
       34},
      {"BT on R13 is a BD", [](BitWriter& w) { w.BB(0).RD(4.0); },
       [](TdwgBits& c) { return c.ReadThickness(acR13); }, 4.0, 66},
      {"BT on R2000 with 1 is 0", [](BitWriter& w) { w.B(1); },
       [](TdwgBits& c) { return c.ReadThickness(acR2000); }, 0.0, 1},
      {"BT on R2000 with 0 reads a BD", [](BitWriter& w) { w.B(0).BB(1); },
       [](TdwgBits& c) { return c.ReadThickness(acR2000); }, 1.0, 3},
      {"BE on R2000 with 1 is the Z axis", [](BitWriter& w) { w.B(1); },
       [](TdwgBits& c) {
         // Starts at values the Z axis does not have, so a coordinate the read left alone would
         // show: untouched, the point would give 555 instead of 1.
         TFPoint p{5, 5, 5};
         c.ReadExtrusion(acR2000, p);
         return p.X * 100 + p.Y * 10 + p.Z;
       },
       1, 1},
      {"BE on R14 is a 3BD", [](BitWriter& w) { w.BB(1).BB(2).BB(2); },
       [](TdwgBits& c) {
         TFPoint p;
         c.ReadExtrusion(acR14, p);
         // Gives each coordinate its own decimal digit so that one number checks the whole point:
         // (1, 0, 0) is 100. R14 has no leading flag bit, hence three 2-bit codes and 6 bits.
         return p.X * 100 + p.Y * 10 + p.Z;
       },
       100, 6},
      {"T of length 0 is 2 bits", [](BitWriter& w) { w.BB(2); },
       [](TdwgBits& c) { return double(c.ReadText().size()); }, 0, 2},
      {"T with a negative length reads nothing", [](BitWriter& w) { w.BB(0).RS(-3); },
       [](TdwgBits& c) { return double(c.ReadText().size()); }, 0, 18},
      {"T stops at a terminating zero", [](BitWriter& w) { w.T(std::string("AB\0", 3)); },
       [](TdwgBits& c) { return double(c.ReadText().size()); }, 2, 34},
      {"H 51 2A is code 5 value 42", [](BitWriter& w) { w.RC(0x51).RC(0x2A); },
       [](TdwgBits& c) {
         // The high half of 0x51 is the code and the low half the count of value bytes. Code 5 is
         // absolute, so the reference 100 plays no part: 5 * 1000 + 42 = 5042.
         int code;
         const std::uint32_t v = c.ReadHandle(code, 100);
         return code * 1000.0 + v;
       },
       5042, 16},
      {"H 60 is reference + 1", [](BitWriter& w) { w.RC(0x60); },
       [](TdwgBits& c) {
         // Code 6 with a count of 0: the handle is 100 + 1 and no byte follows the first.
         int code;
         return double(c.ReadHandle(code, 100));
       },
       101, 8},
      {"H 81 03 is reference - 1", [](BitWriter& w) { w.RC(0x81).RC(0x03); },
       [](TdwgBits& c) {
         // Code 8 steps back by one whatever value follows, yet the announced byte 03 must still
         // be consumed, or the next read would start 8 bits early.
         int code;
         return double(c.ReadHandle(code, 100));
       },
       99, 16},
      {"H A1 03 is reference + 3", [](BitWriter& w) { w.RC(0xA1).RC(0x03); },
       [](TdwgBits& c) {
         int code;
         return double(c.ReadHandle(code, 100));
       },
       103, 16},
      {"H C1 03 is reference - 3", [](BitWriter& w) { w.RC(0xC1).RC(0x03); },
       [](TdwgBits& c) {
         int code;
         return double(c.ReadHandle(code, 100));
       },
       97, 16},
      {"H of 6 bytes keeps the last four",
       [](BitWriter& w) { w.RC(0x46).RC(0xAA).RC(0xBB).RC(1).RC(2).RC(3).RC(4); },
       [](TdwgBits& c) {
         // The handle is 32 bits wide, so AA and BB drop out at the top while all six value bytes
         // are still passed: 8 + 48 = 56 bits.
         int code;
         return double(c.ReadHandle(code, 0));
       },
       double(0x01020304), 56},
  };
  return cases;
}

TEST(DwgBits, EveryCodeReadsAlignedAndAfterEachBitOffset) {
  for (const Case& k : Cases())
    for (int lead = 0; lead < 8; ++lead) {
      BitWriter w;
      // Alternating zeros and ones, so that a read starting at the wrong bit is likely to meet a
      // different pattern.
      for (int i = 0; i < lead; ++i) w.B(i & 1);
      k.write(w);
      w.RC(0xA5);  // something after the value
      TdwgBits c(w.Bytes(), 0);
      c.SkipBits(std::uint64_t(lead));
      const double got = k.read(c);
      EXPECT_EQ(got, k.expected) << k.name << " after " << lead << " bits";
      // A value can come out right while the cursor stops in the wrong place, which would shift
      // every later field of an object.
      EXPECT_EQ(c.Pos, std::uint64_t(lead) + k.bits) << k.name << " after " << lead << " bits";
    }
}

TEST(DwgBits, RawDoubleAtBitThreeTakesBitsOfANinthByte) {
  BitWriter w;
  w.B(1).B(0).B(1).RD(123.456);
  // 3 + 64 = 67 bits need nine bytes, so the last three bits of the double lie in the ninth.
  ASSERT_EQ(w.Bytes().size(), 9u);
  TdwgBits c(w.Bytes(), 0);
  c.SkipBits(3);
  EXPECT_EQ(c.ReadRawDouble(), 123.456);
}

TEST(DwgBits, ReadsPastTheEndRaiseInsteadOfLeavingTheImage) {
  // Sixteen bits in all: the raw long wants 32, the raw double 64, the skip goes one too far, and
  // the text needs 2 + 16 for its length alone.
  const std::vector<std::uint8_t> bytes = {0x00, 0x12};
  const std::vector<std::function<void(TdwgBits&)>> reads = {
      [](TdwgBits& c) { c.ReadRawLong(); },
      [](TdwgBits& c) { c.ReadRawDouble(); },
      [](TdwgBits& c) { c.SkipBits(17); },
      [](TdwgBits& c) { c.ReadText(); },  // BS 00 then a length of 0x48..: no such bytes
      [](TdwgBits& c) {
        int code;
        c.ReadHandle(code, 0);  // 0x00 then 0x12: two value bytes announced... one exists
        // The first call used up 0x00, which announces no value bytes. This one takes 0x12, code 1
        // with two value bytes, and the image has ended.
        c.ReadHandle(code, 0);
      },
  };
  for (std::size_t i = 0; i < reads.size(); ++i) {
    TdwgBits c(bytes, 0);
    EXPECT_THROW(reads[i](c), EdwgError) << "read " << i;
  }
  // Placing a cursor beyond the end is allowed; the error comes with the first read.
  TdwgBits beyond(bytes, 100);
  EXPECT_THROW(beyond.ReadBit(), EdwgError);
  TdwgBits c(bytes, 0);
  // Items are measured in bits: 10 * 2 = 20 exceeds the 16 there, while 8 * 2 fills them exactly
  // and passes.
  EXPECT_THROW(c.NeedItems(10, 2), EdwgError);
  EXPECT_NO_THROW(c.NeedItems(8, 2));
}

TEST(DwgBits, ModularChars) {
  struct M {
    std::vector<std::uint8_t> bytes;
    bool isSigned;
    // Wide enough for both the unsigned 0xFFFFFFFF and the negative values.
    std::int64_t expected;
  };
  // Seven bits a byte, lowest first, with 0x80 meaning another follows: 81 01 is 1 + (1 << 7) =
  // 129. In a signed value 0x40 of the last byte is the sign, so 81 41 is -129 and 3F, or 63, is
  // the largest positive single byte.
  const std::vector<M> cases = {
      {{0x81, 0x01}, false, 129}, {{0x05}, false, 5},       {{0x41}, true, -1},
      {{0x81, 0x41}, true, -129}, {{0x3F}, true, 63},       {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, false, 0xFFFFFFFF},
  };
  for (const M& m : cases) {
    TdwgBytes b{m.bytes.data(), m.bytes.data() + m.bytes.size()};
    const std::int64_t got = m.isSigned ? std::int64_t(ReadSignedModularChar(b))
                                        : std::int64_t(ReadModularChar(b));
    EXPECT_EQ(got, m.expected);
    // The read moves P itself, so the next value in the map starts right after this one.
    EXPECT_EQ(b.P, b.End);
  }
  // A value cut off by the end of the map stops there.
  const std::uint8_t cut[] = {0x81};
  TdwgBytes b{cut, cut + 1};
  // Unlike the bit cursor this raises nothing: 0x81 promises another byte, and the seven bits
  // already read are returned.
  EXPECT_EQ(ReadModularChar(b), 1u);
  EXPECT_EQ(b.P, b.End);
}

}  // namespace dwg_bits_test
}  // namespace orvel
