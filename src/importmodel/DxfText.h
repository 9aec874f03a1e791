// Single-line texts of an imported drawing (TEXT, and the base of attribute definitions,
// attributes and the parts of multi-line texts). Loaded derives the font, the start point of
// the baseline in world coordinates, the text matrix that maps glyph outlines into the drawing
// and the world box, measured with the TrueType glyph service. A TEXT holding underline,
// overline or diameter codes becomes a multi-line text and is drawn and iterated through it.
#pragma once

#include <memory>
#include <string>

#include "importmodel/DxfEntity.h"
#include "importtext/ExtFont.h"
#include "importtext/TextGlyphs.h"

namespace orvel {

class TzkDXFMText;
class TzkDXFStyle;
class TzkTextGlyph;

/// The "unset" value of a second alignment point (−0x5555 × 2^32).
inline constexpr double kUnsetCoordinate = -93823560581120.0;

enum TzkDXFTextPos { csNone, csFraction, csDenominator, csWord, csHiWord, csLowWord };

/// Layout state of one part of a multi-line text.
struct TzkTextParse {
  double XAdvance = 0;
  double YOffset = 0;
  double FirstIndent = 0, LeftIndent = 0, TabPosition = 0;
  TzkDXFTextPos Stack = csNone;
};

/// Drawing text (bytes in the drawing's code page) as wide text.
std::u16string DrawingTextToWide(TzkDXFConverter* C, std::string_view Text);

class TzkDXFText : public TzkDXFCustomVertex {
 public:
  TzkDXFText();
  ~TzkDXFText() override;

  TFRect Box = cnstBadRect;
  TmvExtFont Font;
  std::uint8_t HAlign = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  double Height = 0;
  bool MTextPart = false;
  bool IsSHXBox = false;
  std::unique_ptr<TzkDXFMText> MText;
  float Oblique = 0;
  std::unique_ptr<TzkTextParse> ParseState;
  TFPoint Point1{kUnsetCoordinate, kUnsetCoordinate, 0};
  float Rotation = 0;
  float WidthFactor = 1;
  TFPoint Extrusion{0, 0, 1};
  TFPoint StartPoint;
  std::string SHXFontFile;
  std::string SHXText;
  TFMatrix Matrix;
  std::u16string SHXUnicodeText;
  TzkDXFStyle* Style = nullptr;
  std::string Text;
  std::uint8_t Generation = 0;  // 2 backward, 4 upside down
  float LineWeight = 0;
  std::uint8_t VAlign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top (4, 5 in multi-line parts)
  bool IsTrueType = false;
  std::u16string UnicodeText;

  const char* ClassName() const override { return "TzkDXFText"; }
  TFRect GetBox() override { return Box; }
  std::int32_t GetColor() const override { return Font.Color; }
  void SetColor(std::int32_t C) override { Font.Color = C; }
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  std::string EntName() override;
  double GetThickness() const override { return LineWeight; }
  void SetLWeight(double W) override {
    if (LineWeight == 0) LineWeight = float(W / 100);
  }
  /// Base point and offset of the alignment for a width W and height H.
  virtual void GetBase(double W, double H, TFPoint& Base, TFPoint& Offset) const;

  /// Stores S after the %% code substitutions.
  void SetTextValue(std::string_view S);
  void SetStyle(TzkDXFStyle* S);
  void SetOblique(double Degrees) { Oblique = float(Degrees); }
  void SetGeneration(std::uint8_t Flags) { Generation = Flags; }
  bool HasSecond() const { return Point1.X != kUnsetCoordinate && Point1.Y != kUnsetCoordinate; }
  bool GetBackward() const { return (Generation & 2) != 0; }
  bool GetUpsideDown() const;
  int GetGeneration() const { return 2 * GetBackward() + 4 * GetUpsideDown(); }
  std::string GetFontName() const;
  const TFMatrix& GetMatrix() const { return Matrix; }
  const TFMatrix& SHXMatrix() const { return Matrix; }
  bool GetIsUnicodeText() const { return !UnicodeText.empty(); }
  /// Stores S unchanged and derives the text again when it differs (only once loaded).
  void DoNewText(const std::string& S);
  /// Moves a loaded part of a multi-line text, first loaded at the origin, to P and places it
  /// there exactly as loading it again would (its glyphs are not measured again). False, with
  /// nothing changed, when the text was not measured so: then it must be loaded.
  bool MovePart(TzkDXFConverter* Converter, const TFPoint& P);
  static int Sign(double X) { return X < 0 ? -1 : (X > 0 ? 1 : 0); }

 protected:
  TzkDXFConverter* loadedBy_ = nullptr;
  /// Places StartPoint for width W and signed height Hs (may change alignment fields).
  void Expand(double W, double Hs, int XSign, int ZSign);
  void ApplyRotation();
  /// Resolves %%nnn, \U+XXXX and \M+nXXXX codes into UnicodeText.
  void ResolveCodes();
  /// Places StartPoint from the measured width and makes the final Matrix and Box.
  void Place();

 private:
  // The measurement of the last load, for Place: the glyph set and the text's glyph extent,
  // the glyph matrix before the rotation, the unscaled width and the mirror signs.
  TzkTextGlyph* measuredGlyphs_ = nullptr;
  TzkGlyphExtent glyphExtent_;
  TFMatrix glyphMatrix_;
  double measuredWidth_ = 0;
  int xSign_ = 1, ySign_ = 1, zSign_ = -1;
};

}  // namespace orvel
