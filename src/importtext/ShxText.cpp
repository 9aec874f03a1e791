// SHX text strokes and measures: characters are split between the primary font and the big
// font (lead bytes in the big font's escape ranges), placed one after the other by the shape
// interpreter, and measured from the extents the interpreter caches per shape.
#include "importtext/ShxText.h"

#include <algorithm>
#include <vector>

#include "importtext/ModelText.h"

namespace orvel {

namespace {

constexpr std::uint16_t kQuestionMark = '?';
// Start value for the edges found by minimum and maximum in MeasureSHXText.
constexpr double kMeasureUnset = 100000;
// This factor and the next match the line positions drawn by TzkSHXFont::GetSymbol.
constexpr double kUnderlineDepth = 0.2;
constexpr double kOverlineHeight = 1.2;

// One character and the font it is meant for; a big-font code holds lead and trail byte together.
struct CharPair {
  bool big = false;
  std::uint16_t code = 0;
};

// Accepts null. An extended big font is refused, so its style's text goes to the primary font
// entirely.
bool UsableBig(const TzkSHXFont* Big) { return Big && Big->Loaded && !Big->Extended; }

// The font registered at Index, loaded again from Path when it did not load before; a font
// created on Path when none is there.
TzkSHXFont* StyleFont(TzkSHXFontList& L, int Index, const std::string& Path) {
  TzkSHXFont* f =
      Index >= 0 && Index < int(L.Fonts.size()) ? L.Fonts[std::size_t(Index)].second.get() : nullptr;
  if (!f) {
    auto made = std::make_unique<TzkSHXFont>(Path);
    f = made.get();
    // The list holds fonts by unique_ptr, so pointers handed out earlier stay valid when it grows.
    L.Fonts.emplace_back(Path, std::move(made));
    f->Load();
  } else if (!f->Loaded) {
    // A font that failed before is tried again on each use, so a file that appears later is picked
    // up.
    f->Name = Path;
    f->Load();
  }
  return f->Loaded ? f : nullptr;
}

// Resolves a style to its fonts, loading them if needed. It fails for an unknown style and also
// when a big font the style refers to cannot be loaded; Big is null only when the style has none.
bool FontsOfStyle(TzkSHXFontList& L, std::string_view Style, const TzkTextStyle*& St,
                  TzkSHXFont*& Primary, TzkSHXFont*& Big) {
  const int i = L.FindStyle(Style);
  if (i < 0) return false;
  St = L.Styles[std::size_t(i)].second.get();
  Primary = StyleFont(L, St->FontIndex, St->FontPath);
  if (!Primary) return false;
  Big = nullptr;
  if (St->BigFontIndex != -1) {
    Big = StyleFont(L, St->BigFontIndex, St->BigFontPath);
    if (!Big) return false;
  }
  return true;
}

// Finds a font by file name without a style. A name already listed returns its font at once;
// otherwise the file is searched for and the default font stands in when it is not found.
TzkSHXFont* FontOfFile(TzkSHXFontList& L, std::string_view File) {
  const int i = L.FindFont(File);
  if (i >= 0) return L.Fonts[std::size_t(i)].second.get();
  const std::string upper = UpperCase(File);
  std::string path = L.FindInSearchPath(upper);
  if (path.empty()) path = L.DefaultFontPath;
  auto f = std::make_unique<TzkSHXFont>(path);
  if (!f->Load()) return nullptr;
  // Listed under the requested name even when the default font was loaded, so the next lookup
  // finds it without another search. A font that fails to load is not listed.
  L.Fonts.emplace_back(upper, std::move(f));
  return L.Fonts.back().second.get();
}

// Character codes 1 to 4 switch underline and overline. True tells the caller that the code is
// used up and has no shape to place.
bool ApplyLineCode(std::uint16_t C, bool& Under, bool& Over) {
  switch (C) {
    case 1: Under = true; return true;
    case 2: Under = false; return true;
    case 3: Over = true; return true;
    case 4: Over = false; return true;
    default: return false;
  }
}

// Assigns each character to a font. Wide is used only when Text is empty. HasBig lets callers
// settle the primary font's scale before the first character is placed.
std::vector<CharPair> SplitSHXText(const TzkSHXFont* Big, std::string_view Text,
                                   std::u16string_view Wide, bool& HasBig) {
  std::vector<CharPair> pairs;
  HasBig = false;
  const bool usable = UsableBig(Big);
  if (!Text.empty()) {
    for (std::size_t i = 0; i < Text.size(); ++i) {
      const std::uint8_t b = std::uint8_t(Text[i]);
      // A lead byte needs a trail byte: with 0xB0 in range, 0xB0 0xA1 becomes the single code
      // 0xB0A1, while a 0xB0 at the very end goes to the primary font.
      if (usable && Big->BigFontInRange(b) && i + 1 < Text.size()) {
        pairs.push_back({true, std::uint16_t(b << 8 | std::uint8_t(Text[i + 1]))});
        ++i;
        HasBig = true;
      } else {
        pairs.push_back({false, b});
      }
    }
  } else {
    for (char16_t c : Wide) {
      // A wide character is already one code, so only its high byte is tested.
      const bool big = usable && Big->BigFontWordInRange(c);
      HasBig = HasBig || big;
      pairs.push_back({big, std::uint16_t(c)});
    }
  }
  return pairs;
}

// Brings primary characters to the height of the big font: Above 12 against 6 gives 2. A primary
// font with Above 0 is left unscaled, which avoids dividing by zero.
double BigFactor(const TzkSHXFont& Primary, const TzkSHXFont& Big) {
  return Primary.Above != 0 ? double(Big.Above) / Primary.Above : 1.0;
}

// Places the characters one after another, each starting at the pen the previous one left. The
// underline and overline switches stay in force until a later code changes them.
void StrokeSHXText(TzkSHXFont& Primary, TzkSHXFont* Big, std::string_view Text,
                   std::u16string_view Wide, bool Vertical, bool Flag2, double& PenX,
                   double& PenY, TzkSHXVertexList& List, bool& HasBig) {
  bool under = false, over = false, anyBig = false;
  const std::vector<CharPair> pairs = SplitSHXText(Big, Text, Wide, anyBig);
  // Primary characters are scaled to the big font only when a big character is present.
  const double f = anyBig ? BigFactor(Primary, *Big) : 1.0;
  HasBig = false;
  for (const CharPair& p : pairs) {
    double ex = PenX, ey = PenY;
    if (p.big) {
      HasBig = true;
      // A character missing from the big font becomes the primary font's question mark. If that
      // fails too, nothing is drawn and the pen stays.
      if (Big->GetSymbol(p.code, PenX, PenY, Vertical, Flag2, under, over, List, ex, ey) ||
          Primary.GetScaledSymbol(kQuestionMark, PenX, PenY, f, Vertical, Flag2, under, over,
                                  List, ex, ey)) {
        PenX = ex;
        PenY = ey;
      }
      continue;
    }
    // Tested for primary characters only, so big-font codes never switch the lines.
    if (ApplyLineCode(p.code, under, over)) continue;
    bool placed;
    if (anyBig) {
      placed = Primary.GetScaledSymbol(p.code, PenX, PenY, f, Vertical, Flag2, under, over, List,
                                       ex, ey) ||
               Primary.GetScaledSymbol(kQuestionMark, PenX, PenY, f, Vertical, Flag2, under,
                                       over, List, ex, ey);
    } else {
      // Without big characters the scale is 1, so the strokes go straight into List without the
      // intermediate copy.
      placed = Primary.GetSymbol(p.code, PenX, PenY, Vertical, Flag2, under, over, List, ex, ey) ||
               Primary.GetSymbol(kQuestionMark, PenX, PenY, Vertical, Flag2, under, over, List,
                                 ex, ey);
    }
    if (placed) {
      PenX = ex;
      PenY = ey;
    }
  }
}

// Reports the font's nominal heights, not the extent of the strokes; only Right depends on the
// text. The big font's values apply once it was used, since primary characters were then scaled to
// it.
void FillMeasures(const TzkSHXFont& Primary, const TzkSHXFont* Big, bool HasBig, double PenX,
                  TzkSHXTextMeasures& Out) {
  const TzkSHXFont& f = HasBig && Big ? *Big : Primary;
  Out.Above = f.Above;
  Out.Below = f.Below;
  Out.Left = 0;
  Out.Bottom = -f.Below;
  Out.Right = PenX;
  Out.Top = f.Above;
}

}  // namespace

// Measures text from the extents kept with each shape, splitting and scaling characters as
// StrokeSHXText does. Out is reset first, so empty text yields the default box.
void MeasureSHXText(TzkSHXFont& Primary, TzkSHXFont* Big, std::string_view Text,
                    std::u16string_view Wide, bool Vertical, TzkSHXTextBox& Out) {
  Out = TzkSHXTextBox{};
  if (Text.empty() && Wide.empty()) return;
  bool anyBig = false;
  const std::vector<CharPair> pairs = SplitSHXText(Big, Text, Wide, anyBig);
  const double F = anyBig ? BigFactor(Primary, *Big) : 1.0;
  bool under = false, over = false;
  double extent = 0;
  // Across the writing direction the box is a minimum and maximum over the characters, hence the
  // inverted start values; along it, advances are added up.
  if (Vertical) {
    Out.Left = kMeasureUnset;
    Out.Right = -kMeasureUnset;
  } else {
    Out.Bottom = kMeasureUnset;
    Out.Top = -kMeasureUnset;
  }
  const std::size_t n = pairs.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CharPair& p = pairs[i];
    if (!p.big && ApplyLineCode(p.code, under, over)) continue;
    TzkSHXFont* font = p.big && Big ? Big : &Primary;
    const double g = p.big && Big ? 1.0 : F;
    std::uint16_t code = p.code;
    int pos = font->FindSymbol(code, font->Kind == tkNormSHX);
    // A missing character is measured as the question mark that would be drawn for it, and skipped
    // if the primary font lacks that too.
    if (pos < 0) {
      font = &Primary;
      code = kQuestionMark;
      pos = font->FindSymbol(code, font->Kind == tkNormSHX);
      if (pos < 0) continue;
    }
    const TzkSHXShapeBuild* r = &font->Shapes[std::size_t(pos)].Build(Vertical);
    // The extent exists only after the shape was built in this orientation. Drawing it into a
    // scratch list triggers that; the strokes themselves are dropped.
    if (!r->Strokes) {
      TzkSHXVertexList scratch;
      double ex = 0, ey = 0;
      if (!font->GetSymbol(code, 0, 0, Vertical, false, false, false, scratch, ex, ey)) continue;
      r = &font->Shapes[std::size_t(pos)].Build(Vertical);
    }
    if (Vertical) {
      Out.Left = std::min({Out.Left, r->Left * g, r->Right * g});
      Out.Right = std::max({Out.Right, r->Left * g, r->Right * g});
      // Adds the pen's vertical advance: two characters that each end at -12 lower Bottom by 24.
      Out.Bottom += r->EndY * g;
      continue;
    }
    const double advance = r->EndX * g;
    // A lone character counts as first but not as last, so the width is its full advance.
    const bool first = i == 0, last = n > 1 && i + 1 == n;
    double spanStart = r->Left * g, spanEnd = r->Right * g;
    // A space draws nothing and would have no extent, so at either end of the text its advance is
    // used instead.
    if (p.code == ' ' && !p.big && (first || last)) {
      spanStart = 0;
      spanEnd = advance;
    }
    if (first) {
      Out.Left = spanStart;
      extent = advance;
    } else if (last) {
      // The last character adds its drawn right edge instead of its advance. Three characters
      // advancing 10 each, the last drawn up to 8, give 10 + 10 + 8 = 28.
      extent += spanEnd;
      Out.Right = extent;
    } else {
      extent += advance;
    }
    Out.Bottom = std::min(Out.Bottom, r->Bottom * g);
    Out.Top = std::max(Out.Top, r->Top * g);
    // The line may lie outside the strokes: with Above 10 and scale 1, Bottom becomes at most -2
    // under underlined text and Top at least 12 with an overline.
    if (under) Out.Bottom = std::min(Out.Bottom, -kUnderlineDepth * Primary.Above * g);
    if (over) Out.Top = std::max(Out.Top, kOverlineHeight * Primary.Above * g);
  }
  if (Vertical) {
    Out.Width = Out.Right - Out.Left;
  } else {
    Out.Width = extent;
  }
  Out.Height = Out.Top - Out.Bottom;
  const TzkSHXFont& f = anyBig && Big ? *Big : Primary;
  Out.Above = f.Above;
  Out.Below = f.Below;
}

// Strokes text in a style's fonts with the pen starting at (0, 0), so the vertices appended to
// List are relative to the text origin. On failure List and Out are untouched.
bool GetSHXText(TzkSHXFontList& Fonts, std::string_view Style, std::string_view Text,
                std::u16string_view Wide, TzkSHXVertexList& List, TzkSHXTextMeasures& Out) {
  const TzkTextStyle* st = nullptr;
  TzkSHXFont *primary = nullptr, *big = nullptr;
  if (!FontsOfStyle(Fonts, Style, st, primary, big)) return false;
  double x = 0, y = 0;
  bool hasBig = false;
  StrokeSHXText(*primary, big, Text, Wide, st->Vertical, st->Backward || st->UpsideDown, x, y,
                List, hasBig);
  FillMeasures(*primary, big, hasBig, x, Out);
  return true;
}

// As GetSHXText, but by font file and without a big font, so each byte of Text is one character.
bool DrawSHXText(TzkSHXFontList& Fonts, std::string_view FontFile, std::string_view Text,
                 std::u16string_view Wide, bool Vertical, bool Backward, TzkSHXVertexList& List,
                 TzkSHXTextMeasures& Out) {
  TzkSHXFont* font = FontOfFile(Fonts, FontFile);
  if (!font) return false;
  double x = 0, y = 0;
  bool hasBig = false;
  StrokeSHXText(*font, nullptr, Text, Wide, Vertical, Backward, x, y, List, hasBig);
  FillMeasures(*font, nullptr, hasBig, x, Out);
  return true;
}

// The orientation comes from the style, where DrawSHXTextBox takes it from its caller.
bool GetSHXTextBox(TzkSHXFontList& Fonts, std::string_view Style, std::string_view Text,
                   std::u16string_view Wide, bool, TzkSHXTextBox& Out) {
  const TzkTextStyle* st = nullptr;
  TzkSHXFont *primary = nullptr, *big = nullptr;
  if (!FontsOfStyle(Fonts, Style, st, primary, big)) return false;
  MeasureSHXText(*primary, big, Text, Wide, st->Vertical, Out);
  return true;
}

bool DrawSHXTextBox(TzkSHXFontList& Fonts, std::string_view FontFile, std::string_view Text,
                    std::u16string_view Wide, bool Vertical, TzkSHXTextBox& Out) {
  TzkSHXFont* font = FontOfFile(Fonts, FontFile);
  if (!font) return false;
  MeasureSHXText(*font, nullptr, Text, Wide, Vertical, Out);
  return true;
}

bool IsUnicodeSHX(TzkSHXFontList& Fonts, std::string_view FontFile) {
  // Drawing a single dot makes FontOfFile load and list the font; strokes and measures are
  // discarded. If the file is not found, the default font is listed under this name and its kind
  // decides the answer.
  if (Fonts.FindFont(FontFile) < 0) {
    TzkSHXVertexList scratch;
    TzkSHXTextMeasures m;
    DrawSHXText(Fonts, FontFile, ".", {}, false, false, scratch, m);
  }
  const int i = Fonts.FindFont(FontFile);
  return i >= 0 && Fonts.Fonts[std::size_t(i)].second->Kind == tkUnicodeSHX;
}

// A LineFeed of 0 means the font has none set. The height then comes from the drawn extent of
// character 10, or of the question mark if that is missing, and is worked out anew on each call.
double TzkSHXFont::GetLineFeed() {
  if (LineFeed != 0) return LineFeed;
  TzkSHXTextBox box;
  MeasureSHXText(*this, nullptr, "\n", {}, false, box);
  return box.Height;
}

}  // namespace orvel
