// The three per-entity records of a drawing: the 4-byte EntityHeader, the 64-byte
// EntityGeometry and the 4-byte EntityState. Each holds exactly the bytes the drawing file,
// the clipboard file and the undo journal hold, so storing is a copy; typed accessors read
// and write the fields of each entity kind little-endian.
#pragma once

#include "platform/EntityKind.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/ByteOrder.h"

namespace orvel {

/// Entity kinds (byte 0 of the header). 0-15 shapes, 16-31 dimensions, 32-47 notes.
enum EntityType : std::uint8_t {
  kEntityPoint = 0,
  kEntityLine = 1,
  kEntityCircle = 2,
  kEntityArc = 3,
  kEntitySymbol = 4,
  kEntityEllipse = 5,
  kEntityCurve = 6,
  kEntityHatching = 7,
  kEntityLinearDim = 16,
  kEntityChamferDim = 17,
  kEntityRadiusDim = 18,
  kEntityDiameterDim = 19,
  kEntityAngleDim = 20,
  kEntityCoordinateDim = 21,
  kEntityAutoDim = 22,
  kEntityProgressiveXDim = 23,
  kEntityProgressiveYDim = 24,
  kEntityNote = 32,
  kEntityLeaderNote = 33,
  kEntityArrow = 34,
  kEntityArrowOneBend = 35,
  kEntityArrowTwoBends = 36,
  kEntityBalloon = 37,
  kPageMarker = 255,  // only in the drawing file
};

/// Kinds whose entity spans consecutive records (curve, hatching).
constexpr bool IsChainKind(int kind) { return kind == kEntityCurve || kind == kEntityHatching; }

/// Line types of header byte 2 bits 0-2.
enum LineType : int {
  kLineSolid = 0,
  kLineDashed = 1,
  kLineDotted = 2,
  kLineDashDot = 3,
  kLineDashDotDot = 4,
  kLineOldThick = 5,  // only in files of format number 0
  kLineConstruction = 6,
};

struct EntityHeader {
  std::array<std::uint8_t, 4> bytes{};

  int Type() const { return bytes[0]; }
  void SetType(int t) { bytes[0] = static_cast<std::uint8_t>(t); }
  int Page() const { return bytes[1]; }
  void SetPage(int p) { bytes[1] = static_cast<std::uint8_t>(p); }
  int LineType() const { return bytes[2] & 0x07; }
  void SetLineType(int lt) { bytes[2] = static_cast<std::uint8_t>((bytes[2] & ~0x07) | (lt & 0x07)); }
  int Pen() const { return (bytes[2] >> 3) & 0x0F; }
  void SetPen(int pen) {
    bytes[2] = static_cast<std::uint8_t>((bytes[2] & ~0x78) | ((pen & 0x0F) << 3));
  }
  /// Annotation kinds: slanted text.
  bool Slanted() const { return (bytes[2] & 0x80) != 0; }
  void SetSlanted(bool on) { bytes[2] = static_cast<std::uint8_t>((bytes[2] & 0x7F) | (on ? 0x80 : 0)); }
  /// Curve and hatching records: points or segments held in this record.
  int ChainCount() const { return bytes[3] & 0x0F; }
  void SetChainCount(int n) { bytes[3] = static_cast<std::uint8_t>((bytes[3] & ~0x0F) | (n & 0x0F)); }
  /// Curve and hatching records: the entity continues in the next slot.
  bool Continues() const { return (bytes[3] & 0x30) != 0; }
  void SetContinues(bool on) { bytes[3] = static_cast<std::uint8_t>((bytes[3] & ~0x30) | (on ? 0x10 : 0)); }
  /// Radius dimension: inside variant.
  bool InsideRadius() const { return (bytes[3] & 0x40) != 0; }
  void SetInsideRadius(bool on) { bytes[3] = static_cast<std::uint8_t>((bytes[3] & 0xBF) | (on ? 0x40 : 0)); }
  /// Shape kinds: drawn with the thick (two-pixel) pen.
  bool Thick() const { return (bytes[3] & 0x80) != 0; }
  void SetThick(bool on) { bytes[3] = static_cast<std::uint8_t>((bytes[3] & 0x7F) | (on ? 0x80 : 0)); }

  friend bool operator==(const EntityHeader&, const EntityHeader&) = default;
};

/// 64 bytes interpreted by the entity kind: shape kinds 0-5 as doubles, the others as
/// sixteen 32-bit words holding floats, int32 values, doubles split over two words and
/// int32 text-pool indices (-1 = none).
struct EntityGeometry {
  static constexpr int kBytes = 64;
  std::array<std::uint8_t, kBytes> bytes{};

  /// The i-th double (offset 8·i), i in 0..7.
  double D(int i) const { return LoadF64(&bytes[8 * i]); }
  void SetD(int i, double v) { StoreF64(&bytes[8 * i], v); }
  /// Word w (offset 4·w), w in 0..15, as float, int32, or a double over words w and w+1.
  float F(int w) const { return LoadF32(&bytes[4 * w]); }
  void SetF(int w, float v) { StoreF32(&bytes[4 * w], v); }
  std::int32_t I(int w) const { return LoadI32(&bytes[4 * w]); }
  void SetI(int w, std::int32_t v) { StoreI32(&bytes[4 * w], v); }
  double DW(int w) const { return LoadF64(&bytes[4 * w]); }
  void SetDW(int w, double v) { StoreF64(&bytes[4 * w], v); }

  friend bool operator==(const EntityGeometry&, const EntityGeometry&) = default;
};

/// Byte 0 of the 4-byte state; bytes 1-3 carry nothing.
struct EntityState {
  static constexpr std::uint8_t kTrapped = 0x01;
  static constexpr std::uint8_t kDrawn = 0x02;
  static constexpr std::uint8_t kErased = 0x04;
  static constexpr std::uint8_t kContourMask = 0x18;  // bits 3-4
  static constexpr std::uint8_t kTempMark = 0x20;
  std::array<std::uint8_t, 4> bytes{};

  std::uint8_t Flags() const { return bytes[0]; }
  void SetFlags(std::uint8_t f) { bytes[0] = f; }
  bool Has(std::uint8_t bit) const { return (bytes[0] & bit) != 0; }
  void Set(std::uint8_t bit, bool on) {
    bytes[0] = static_cast<std::uint8_t>(on ? (bytes[0] | bit) : (bytes[0] & ~bit));
  }
  bool Erased() const { return Has(kErased); }
  /// Contour-search mark, 0 none, 1 seek colour, 2 hit colour.
  int ContourMark() const { return (bytes[0] >> 3) & 0x03; }
  void SetContourMark(int m) {
    bytes[0] = static_cast<std::uint8_t>((bytes[0] & ~kContourMask) | ((m & 0x03) << 3));
  }
};

/// Where a kind keeps its strings and how many leading geometry bytes the files store.
struct KindLayout {
  bool known = false;      // the kind has an entry in the file table
  int storedBytes = 0;     // leading geometry bytes stored in the drawing file
  int stringSlotCount = 0;
  std::array<int, 3> stringWords{};  // word indices (byte offset / 4) of the string slots
  std::span<const int> StringWords() const { return {stringWords.data(), static_cast<std::size_t>(stringSlotCount)}; }
};

/// The file layout of a kind; unknown kinds (8-15, 25-31, 38-254) store nothing.
KindLayout LayoutOfKind(int kind);

// Typed views of the shape kinds (doubles) --------------------------------------------

struct PointGeometry { double x = 0, y = 0; };
struct LineGeometry { double x1 = 0, y1 = 0, x2 = 0, y2 = 0; };
/// Circle (start 0, end 2π) and arc (counter-clockwise from start to end).
struct ArcGeometry { double cx = 0, cy = 0, r = 0, start = 0, end = 0; };
struct SymbolGeometry { double x = 0, y = 0, angle = 0, scale = 1; std::int32_t name = -1; };
/// A point at parameter t is centre + R(rotation)·(a·cos t, b·sin t).
struct EllipseGeometry {
  double cx = 0, cy = 0, rotation = 0, a = 0, b = 0, start = 0, end = 0;
};

PointGeometry GetPoint(const EntityGeometry& g);
void SetPoint(EntityGeometry& g, const PointGeometry& p);
LineGeometry GetLine(const EntityGeometry& g);
void SetLine(EntityGeometry& g, const LineGeometry& l);
ArcGeometry GetArc(const EntityGeometry& g);
void SetArc(EntityGeometry& g, const ArcGeometry& a);
SymbolGeometry GetSymbol(const EntityGeometry& g);
void SetSymbol(EntityGeometry& g, const SymbolGeometry& s);
EllipseGeometry GetEllipse(const EntityGeometry& g);
void SetEllipse(EntityGeometry& g, const EllipseGeometry& e);

/// Curve record point i (0-7): x in word i, y in word 8 + i.
struct FloatPoint { float x = 0, y = 0; };
inline FloatPoint GetCurvePoint(const EntityGeometry& g, int i) { return {g.F(i), g.F(8 + i)}; }
inline void SetCurvePoint(EntityGeometry& g, int i, FloatPoint p) { g.SetF(i, p.x); g.SetF(8 + i, p.y); }
/// Hatching record segment i (0-3): x1 w0-3, y1 w4-7, x2 w8-11, y2 w12-15.
struct FloatSegment { float x1 = 0, y1 = 0, x2 = 0, y2 = 0; };
inline FloatSegment GetHatchSegment(const EntityGeometry& g, int i) {
  return {g.F(i), g.F(4 + i), g.F(8 + i), g.F(12 + i)};
}
inline void SetHatchSegment(EntityGeometry& g, int i, const FloatSegment& s) {
  g.SetF(i, s.x1); g.SetF(4 + i, s.y1); g.SetF(8 + i, s.x2); g.SetF(12 + i, s.y2);
}

}  // namespace orvel
