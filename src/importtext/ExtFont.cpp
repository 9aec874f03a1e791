// The extended font class and the rectangle helpers.
#include "importtext/ExtFont.h"

#include <cstring>

#include "importtext/FontFaces.h"

namespace orvel {

// Turns a font's style bits, name and packed values into the record a font engine takes. The base
// class derives width, slope and weight from the style; the extended class starts from that record
// and lets each non-zero stored value replace the derived one. Text and values share one name
// buffer, so each setter writes only its own bytes. SetStyle keeps at most one of upward and
// downward, and the rectangle helpers at the end stand apart from fonts.
void TmvFont::SetStyle(TmvFontStyles S) {
  if ((S & fmUpward) && (S & fmDownward)) {
    // A request for both directions switches: an upward font becomes downward and the reverse.
    if (style_ & fmUpward) S &= ~fmUpward;
    else if (style_ & fmDownward) S &= ~fmDownward;
    // Still both when the font had no direction to drop, so it gets neither.
    if ((S & fmUpward) && (S & fmDownward)) S &= ~(fmUpward | fmDownward);
  }
  if (S != style_) style_ = S;
}

std::int32_t TmvFont::CondensedWidth() const {
  const std::string name(name_.data(), strnlen(name_.data(), kFontNameChars));
  const FontFaceMetrics m = GetFaceMetrics(
      FindFontFace(name, (style_ & fmBold) != 0, (style_ & fmItalic) != 0));
  const long long W = m.AvgCharWidth, H = m.WinAscent + m.WinDescent;
  // The metrics are all zero when no face was found; width 0 is returned instead of dividing by
  // zero.
  if (H == 0) return 0;
  const long long h = Height < 0 ? -Height : Height;
  // 3 * H / 2 is half the divisor, so the quotient rounds to nearest: h = 11, W = 1000, H = 2000
  // gives 25000 / 6000 = 4 for an exact 3.67.
  return std::int32_t((2 * h * W + 3 * H / 2) / (3 * H));
}

TmvLogFont TmvFont::GetLogFont() const {
  TmvLogFont lf;
  lf.lfHeight = Height;
  lf.lfWidth = (style_ & fmCondensed) ? CondensedWidth() : 0;
  const std::int32_t esc = (style_ & fmUpward) ? 900 : (style_ & fmDownward) ? 2700 : 0;
  lf.lfEscapement = lf.lfOrientation = esc;
  lf.lfWeight = (style_ & fmBold) ? 700 : 400;
  lf.lfItalic = (style_ & fmItalic) ? 1 : 0;
  lf.lfUnderline = (style_ & fmUnderline) ? 1 : 0;
  lf.lfStrikeOut = (style_ & fmStrikeOut) ? 1 : 0;
  lf.lfCharSet = Charset;
  lf.lfPitchAndFamily = Pitch == TFontPitch::Variable ? 2 : Pitch == TFontPitch::Fixed ? 1 : 0;
  lf.lfFaceName.assign(name_.data(), strnlen(name_.data(), kFontNameBytes));
  return lf;
}

std::string TmvExtFont::GetName() const {
  return std::string(name_.data(), strnlen(name_.data(), kFontNameChars + 1));
}

void TmvExtFont::SetName(std::string_view Text) {
  const std::size_t n = Text.size() < std::size_t(kFontNameChars) ? Text.size() : kFontNameChars;
  // Clears the text and its NUL only; the values start at the next byte.
  std::memset(name_.data(), 0, kFontNameChars + 1);
  std::memcpy(name_.data(), Text.data(), n);
}

std::uint16_t TmvExtFont::GetExtValue(int Index) const {
  // Values lie low byte first from byte 23; Index must be 0 to 3, as value 3 fills the last bytes,
  // 29 and 30.
  const int at = kFontNameChars + 1 + 2 * Index;
  return std::uint16_t(static_cast<unsigned char>(name_[at]) |
                       (static_cast<unsigned char>(name_[at + 1]) << 8));
}

void TmvExtFont::SetExtValue(int Index, std::uint16_t Value) {
  if (Index < 0 || Index > 3 || GetExtValue(Index) == Value) return;
  // Must be read before the write below, which would make the two values differ.
  const bool moveOrientation = Index == 2 && GetExtValue(2) == GetExtValue(3);
  auto put = [&](int i) {
    const int at = kFontNameChars + 1 + 2 * i;
    name_[at] = char(Value & 0xFF);
    name_[at + 1] = char(Value >> 8);
  };
  put(Index);
  if (moveOrientation) put(3);
}

void TmvExtFont::SetEscapement(int V) {
  // The remainder keeps its sign, -3700 becoming -100, and fits 16 bits.
  if (V >= 3600 || V <= -3600) V %= 3600;
  SetExtValue(2, std::uint16_t(std::int16_t(V)));
}

void TmvExtFont::SetOrient(int V) {
  if (V >= 3600 || V <= -3600) V %= 3600;
  SetExtValue(3, std::uint16_t(std::int16_t(V)));
}

TmvLogFont TmvExtFont::GetLogFont() const {
  TmvExtFont plain = *this;
  // A stored width wins anyway, so this spares the face lookup of CondensedWidth.
  if (GetWidth() != 0) plain.style_ &= ~fmCondensed;
  // The qualified call avoids virtual dispatch, which would come back here.
  TmvLogFont lf = plain.TmvFont::GetLogFont();
  lf.lfFaceName = GetName();
  if (GetWidth() != 0) lf.lfWidth = GetWidth();
  if (GetWeight() != 0) lf.lfWeight = GetWeight();
  if (GetEscapement() != 0) lf.lfEscapement = GetEscapement();
  if (GetOrient() != 0) lf.lfOrientation = GetOrient();
  // Negative angles become their positive equal: -900 gives 2700.
  if (lf.lfEscapement < 0) lf.lfEscapement += 3600;
  if (lf.lfOrientation < 0) lf.lfOrientation += 3600;
  return lf;
}

std::uint32_t RoundToPowerOf2(std::uint32_t N) {
  // The loop's bound stops the shift before it overflows to 0; an N above 0x80000000 yields
  // 0x80000000.
  std::uint32_t p = 1;
  while (p < N && p < 0x80000000u) p <<= 1;
  return p;
}

void NormRect(TzkIntRect& R) {
  if (R.Right < R.Left) std::swap(R.Left, R.Right);
  if (R.Bottom < R.Top) std::swap(R.Top, R.Bottom);
}

// The tests are independent, so an inverted start such as cnstBad2DRect takes its first point on
// all four sides.
void ExpandRect(TzkIntRect& R, int X, int Y) {
  if (X < R.Left) R.Left = X;
  if (X > R.Right) R.Right = X;
  if (Y < R.Top) R.Top = Y;
  if (Y > R.Bottom) R.Bottom = Y;
}

}  // namespace orvel
