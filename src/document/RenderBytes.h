// The renderers' view of one entity record of a drawing: its 4 header bytes and 64 geometry
// bytes, read field by field (doubles for shape kinds, 32-bit words for curves, hatching and
// annotations). Rubber bands render from a working copy of the bytes through the same view.
#pragma once

#include <cstdint>

#include "document/Drawing.h"
#include "platform/ByteOrder.h"

namespace orvel {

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
  double D(int i) const { return LoadF64(geometry + 8 * i); }
  /// Word i (w0-w15) as a float.
  float F(int i) const { return LoadF32(geometry + 4 * i); }
  /// Word i as an int32 (TextPool indices).
  std::int32_t I(int i) const { return LoadI32(geometry + 4 * i); }
};

inline EntityRecordView RecordOf(const Drawing& d, std::int32_t i) {
  return {d.Header(i).bytes.data(), d.Geometry(i).bytes.data()};
}

}  // namespace orvel
