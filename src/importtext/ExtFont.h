// The font object of imported texts: a face name with style bits and a colour, plus the four
// values that make a rotated, condensed or explicitly sized font (character width, weight,
// escapement and orientation). As in the system's font class, those four values live inside
// the 31-character font name after the readable name (at most 22 characters and a NUL), so
// fonts that differ only in them are different fonts. GetLogFont gives the record a font
// engine needs. Also the small rectangle helpers of the picture classes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "importtext/ImportGeometry.h"

namespace orvel {

/// Style bits (bit positions of one byte).
enum TmvFontStyle : std::uint8_t {
  fmBold = 1 << 0,
  fmItalic = 1 << 1,
  fmUnderline = 1 << 2,
  fmStrikeOut = 1 << 3,
  fmCondensed = 1 << 4,
  fmUpward = 1 << 5,
  fmDownward = 1 << 6,
};
using TmvFontStyles = std::uint8_t;

enum class TFontPitch { Default, Variable, Fixed };

/// The font record handed to a font engine (the fields of a Windows LOGFONT).
struct TmvLogFont {
  std::int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 400;
  std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  std::string lfFaceName;
};

/// Characters of the readable name kept in the font name.
inline constexpr int kFontNameChars = 22;
inline constexpr int kFontNameBytes = 31;

class TmvFont {
 public:
  virtual ~TmvFont() = default;
  std::int32_t Height = 0;
  std::uint8_t Charset = 1;  // default charset
  std::int32_t Color = 0;
  TFontPitch Pitch = TFontPitch::Default;

  TmvFontStyles GetStyle() const { return style_; }
  /// Upward and downward together: the one the font already has is dropped; both when
  /// neither or both were set.
  void SetStyle(TmvFontStyles S);
  virtual TmvLogFont GetLogFont() const;

 protected:
  std::array<char, kFontNameBytes> name_{};  // readable name, NUL, then the four values
  TmvFontStyles style_ = 0;
  /// Two thirds of the natural character width for the font's height, from the face metrics.
  std::int32_t CondensedWidth() const;
};

class TmvExtFont : public TmvFont {
 public:
  TmvExtFont() { SetName("Arial"); }
  std::string GetName() const;
  /// The text cut to 22 characters; the four values stay.
  void SetName(std::string_view Text);
  std::uint16_t GetWidth() const { return std::uint16_t(GetExtValue(0)); }
  std::uint16_t GetWeight() const { return std::uint16_t(GetExtValue(1)); }
  std::int16_t GetEscapement() const { return std::int16_t(GetExtValue(2)); }
  std::int16_t GetOrient() const { return std::int16_t(GetExtValue(3)); }
  void SetWidth(std::uint16_t V) { SetExtValue(0, V); }
  void SetWeight(std::uint16_t V) { SetExtValue(1, V); }
  /// Tenths of a degree, reduced to below ±3600; moves Orientation along when it was equal.
  void SetEscapement(int V);
  void SetOrient(int V);
  bool IsOrientStored() const { return GetOrient() != GetEscapement(); }
  std::uint16_t GetExtValue(int Index) const;
  void SetExtValue(int Index, std::uint16_t Value);
  void Assign(const TmvExtFont& Other) { *this = Other; }
  TmvLogFont GetLogFont() const override;
};

/// The smallest power of two not below N (1 for N up to 1).
std::uint32_t RoundToPowerOf2(std::uint32_t N);
/// Exchanges left and right when right < left, top and bottom when bottom < top.
void NormRect(TzkIntRect& R);
/// Grows R to hold the point.
void ExpandRect(TzkIntRect& R, int X, int Y);
/// The rectangle (0, 0, Width, Height).
inline TzkIntRect ImgRect(int Width, int Height) { return {0, 0, Width, Height}; }

}  // namespace orvel
