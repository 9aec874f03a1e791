// The per-drawing records besides the entity arrays: PageRecord (44 bytes, 256 per drawing),
// DrawingInfo (1024 bytes), StoredView (24 bytes, five per drawing), the local origin and the
// hole search area. Each record with a byte form encodes and decodes it field by field; the
// fixed text buffers of DrawingInfo are held as Shift-JIS strings and cut on a character
// boundary to what their buffer can hold.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orvel {

inline constexpr int kPageCount = 256;

enum PaperSize : std::uint8_t { kPaperA0 = 0, kPaperA1, kPaperA2, kPaperA3, kPaperA4 };
enum PaperOrientation : std::uint8_t { kLandscape = 0, kPortrait = 1 };

struct PageRecord {
  static constexpr int kBytes = 44;
  std::uint8_t paper = kPaperA4;
  std::uint8_t orientation = kPortrait;
  std::array<std::uint8_t, 2> pad{};
  double titleBaseX = 0;
  double titleBaseY = 0;
  double drawingScale = 1.0;
  double dimensionScale = 1.0;
  std::int32_t titleFrameName = -1;  // TextPool index, -1 none
  std::int32_t pageName = -1;        // TextPool index, -1 none

  void Encode(std::span<std::uint8_t, kBytes> out) const;
  static PageRecord Decode(std::span<const std::uint8_t, kBytes> in);
  friend bool operator==(const PageRecord&, const PageRecord&) = default;
};

/// Title, author, dates, memo and format number of a drawing; 1024 bytes in the file.
struct DrawingInfo {
  static constexpr int kBytes = 1024;
  static constexpr int kTitleBytes = 64;
  static constexpr int kAuthorBytes = 32;
  static constexpr int kMemoBytes = 512;
  static constexpr int kReservedBytes = 396;
  /// The format number every file written carries; 0 marks the old format.
  static constexpr std::int32_t kCurrentFormat = 6;

  std::string title;   // Shift-JIS, at most 63 bytes
  std::string author;  // at most 31 bytes
  double created = 0;  // days since 1899-12-30, fraction = time of day
  double updated = 0;
  std::string memo;    // at most 511 bytes
  std::array<std::uint8_t, kReservedBytes> reserved{};
  std::int32_t formatNumber = 0;

  /// Stores the texts cut on a character boundary to what their buffers hold.
  void SetTitle(std::string_view t);
  void SetAuthor(std::string_view t);
  void SetMemo(std::string_view t);

  void Encode(std::span<std::uint8_t, kBytes> out) const;
  static DrawingInfo Decode(std::span<const std::uint8_t, kBytes> in);
  friend bool operator==(const DrawingInfo&, const DrawingInfo&) = default;
};

/// A stored view: pan in pixels and zoom.
struct StoredView {
  static constexpr int kBytes = 24;
  double panX = 0;
  double panY = 0;
  double zoom = 1.0;

  void Encode(std::span<std::uint8_t, kBytes> out) const;
  static StoredView Decode(std::span<const std::uint8_t, kBytes> in);
  friend bool operator==(const StoredView&, const StoredView&) = default;
};
inline constexpr int kStoredViewCount = 5;

/// Local coordinate origin added to typed coordinate pairs while active.
struct LocalOrigin {
  bool active = false;
  double x = 0;
  double y = 0;
};

/// Area searched by hole machining.
struct HoleSearchArea {
  double minX = -50000, maxX = 50000, minY = -50000, maxY = 50000;
};

}  // namespace orvel
