// Little-endian field reads of the entity records as the renderers see them: the 4-byte
// entity header and the 64-byte geometry block (doubles for shape kinds, 32-bit words for
// curves, hatching and annotations). The renderers read the record bytes directly so that
// they draw exactly what the arrays and the files hold.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace orvel {

inline constexpr int kEntityHeaderBytes = 4;
inline constexpr int kEntityGeometryBytes = 64;

inline double ReadLeDouble(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return std::bit_cast<double>(v);
}
inline std::uint32_t ReadLeU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t ReadLeI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(ReadLeU32(p));
}
inline float ReadLeFloat(const std::uint8_t* p) { return std::bit_cast<float>(ReadLeU32(p)); }

inline void WriteLeU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void WriteLeDouble(std::uint8_t* p, double d) {
  const auto v = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void WriteLeFloat(std::uint8_t* p, float f) { WriteLeU32(p, std::bit_cast<std::uint32_t>(f)); }

/// Read-only view of one entity record: header bytes and geometry bytes.
struct EntityRecordView {
  const std::uint8_t* header = nullptr;    // 4 bytes
  const std::uint8_t* geometry = nullptr;  // 64 bytes

  int Kind() const { return header[0]; }
  int Page() const { return header[1]; }
  int LineType() const { return header[2] & 0x07; }
  int Pen() const { return (header[2] >> 3) & 0x0F; }
  bool Slant() const { return (header[2] & 0x80) != 0; }
  int ChainCount() const { return header[3] & 0x0F; }
  bool Continues() const { return (header[3] & 0x30) != 0; }
  bool InsideRadius() const { return (header[3] & 0x40) != 0; }
  bool Thick() const { return (header[3] & 0x80) != 0; }

  /// Double field i of a shape kind (bytes 8i .. 8i+7).
  double D(int i) const { return ReadLeDouble(geometry + 8 * i); }
  /// Word i (w0-w15) as a float.
  float F(int i) const { return ReadLeFloat(geometry + 4 * i); }
  /// Word i as an int32 (TextPool indices).
  std::int32_t I(int i) const { return ReadLeI32(geometry + 4 * i); }
};

/// EntityState byte 0 bits.
inline constexpr std::uint8_t kStateTrapped = 0x01;
inline constexpr std::uint8_t kStateDrawn = 0x02;
inline constexpr std::uint8_t kStateErased = 0x04;
inline constexpr std::uint8_t kStateContourMask = 0x18;

}  // namespace orvel
