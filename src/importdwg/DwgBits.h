// The bit cursor of DWG files R13 to R2004: header variables, classes and objects are packed
// without byte alignment, most numbers behind a 2-bit code that says how many bits follow.
// The whole file is held in memory and every read is a direct access at a computed address;
// the cursor is bounded: a read that would pass the end of the image raises EdwgError, so a
// truncated or damaged file can never make the reader leave its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "importtext/ImportGeometry.h"

namespace orvel {

/// DWG releases in file order; version tests compare in this order.
enum TdwgVersion { acR09, acR10, acR11, acR12, acR13, acR14, acR2000, acR2004 };

/// The error of the DWG readers; its text is shown to the user.
class EdwgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// sUnsupportedOldDWGVer, sUnsupportedNewDWGVer and sEncryptedByPassword come with the model.
/// Raised when a read would pass the end of the file image.
inline constexpr const char* sDwgTruncated = "The DWG file is damaged or truncated";

/// Values above this magnitude (and NaNs) read as 0.
inline constexpr double kDwgMaxDouble = 1e101;

/// A bit address into an in-memory image: byte address × 8 plus the bit number inside the
/// byte, bit 0 being the byte's 0x80 bit. Values spanning several bits are read most
/// significant bit first; multi-byte raw values are little-endian.
class TdwgBits {
 public:
  TdwgBits() = default;
  /// A cursor at byte Offset of Image (at the end when Offset lies beyond it).
  TdwgBits(std::span<const std::uint8_t> Image, std::uint64_t Offset);

  std::uint64_t Pos = 0;  // bit address
  std::span<const std::uint8_t> Image;

  std::uint64_t BitsLeft() const { return Pos < EndBit() ? EndBit() - Pos : 0; }
  std::uint64_t EndBit() const { return std::uint64_t(Image.size()) * 8; }
  /// Raises EdwgError unless N more bits lie inside the image.
  void Need(std::uint64_t N) const;
  /// Raises EdwgError unless Count items of at least MinBits each can still follow: counts
  /// read from the file are checked with this before anything is allocated for them.
  void NeedItems(std::uint64_t Count, std::uint64_t MinBits) const;

  int ReadBit();                                   // B
  int ReadBits2();                                 // BB
  void ReadBytes(std::uint8_t* Out, std::size_t N);
  std::uint8_t ReadRawChar();                      // RC
  std::int16_t ReadRawShort();                     // RS, sign-extended
  std::uint32_t ReadRawLong();                     // RL
  double ReadRawDouble();                          // RD, with the 1e101 rule
  std::int32_t ReadBitShort();                     // BS
  std::int32_t ReadBitLong();                      // BL
  double ReadBitDouble();                          // BD
  double ReadDefaultDouble(double Default);        // DD
  double ReadThickness(TdwgVersion V);             // BT
  void ReadExtrusion(TdwgVersion V, TFPoint& P);   // BE
  void Read2RawDouble(TFPoint& P);                 // 2RD, z := 0
  void Read3RawDouble(TFPoint& P);                 // 3RD
  void Read2BitDouble(TFPoint& P);                 // 2BD, z := 0
  void Read3BitDouble(TFPoint& P);                 // 3BD
  /// T: bytes in the file's code page, unconverted, up to a terminating zero; a negative
  /// length gives "".
  std::string ReadText();
  /// H: Code gets the 4-bit reference code; relative codes (6, 8, 10, 12) are resolved
  /// against Reference. Only the last four value bytes count.
  std::uint32_t ReadHandle(int& Code, std::uint32_t Reference);
  /// Skips a handle.
  void SkipHandle() {
    int code;
    ReadHandle(code, 0);
  }
  void SkipBits(std::uint64_t N);
  void BackBits(std::uint64_t N) { Pos = N > Pos ? 0 : Pos - N; }

 private:
  std::uint8_t ByteAt(std::uint64_t Bit) const;
};

/// The 1e101 rule: magnitudes above kDwgMaxDouble, infinities and NaN become 0.
double DwgSaneDouble(double D);

/// A byte walk over the byte-aligned object map; P stops at End.
struct TdwgBytes {
  const std::uint8_t* P;
  const std::uint8_t* End;
};
/// MC, unsigned: 7 bits per byte while the 0x80 bit is set; groups beyond 32 bits dropped.
std::uint32_t ReadModularChar(TdwgBytes& B);
/// MC, signed: the last byte gives 6 bits and its 0x40 bit the sign.
std::int32_t ReadSignedModularChar(TdwgBytes& B);

}  // namespace orvel
