// Glyph outlines through FreeType, flattened as the system flattens GDI outlines.
#include "importtext/TextGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "importtext/CodePages.h"
#include "importtext/FontFaces.h"
#include "importtext/ImportCaches.h"

namespace orvel {

namespace {

// Loads glyph outlines through FreeType, scales them to a common cell height, flattens their
// curves into closed polygons and measures strings from the results. ContainerOfTextGlyphs finds
// or creates one TzkTextGlyph per face and style; LoadedW must then load a string's characters
// before GetExtentW can measure them. Loading runs FreeType's decomposition callbacks into a
// TzkGlyph, closes its last contour, computes its box and runs, and finally replaces the
// horizontal extent by the advance. MapGlyphExtent applies a text's matrix afterwards, so one
// measured extent can serve several placements.
constexpr int kMaxFlattenDepth = 16;

// std::fmin and std::fmax as the C library computes them (of equal values the second; a NaN
// gives the other value), written out so the box loops compare in place of calling it.
inline float Fmin(float a, float b) { return b != b ? a : (a < b ? a : b); }
inline float Fmax(float a, float b) { return b != b ? a : (a > b ? a : b); }

TzkPoint2D Mid(TzkPoint2D a, TzkPoint2D b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// Outline decomposition into glyph units (font units scaled to the 5472-unit cell).
struct Decomposer {
  TzkGlyph* glyph;
  float scale;
  TzkPoint2D Pt(const FT_Vector* v) const { return {float(v->x * scale), float(v->y * scale)}; }
};

// The callbacks return 0 because any other value makes FT_Outline_Decompose stop.
int OnMove(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->glyph->MoveTo(d->Pt(to));
  return 0;
}
int OnLine(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->glyph->LineTo(d->Pt(to));
  return 0;
}
int OnConic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->glyph->CurveTo(d->Pt(control), d->Pt(to));
  return 0;
}
// Cubic records are skipped, as the system's outline reader skips them.
int OnCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 0; }

// Glyph units per font unit: ascent 1800 plus descent 480 gives 5472 / 2280 = 2.4, so an advance
// of 1000 font units becomes 2400.
float CellScale(FT_FaceRec_* face) {
  const FontFaceMetrics m = GetFaceMetrics(face);
  return float(kGlyphCellHeight / double(m.WinAscent + m.WinDescent));
}

// The Unicode character of a byte code in the system code page.
std::uint32_t ByteToChar(std::uint32_t code) {
  const char b = char(code);
  const std::u16string w = MultiByteToWide(kSystemCodePage, std::string_view(&b, 1));
  // A byte the code page cannot convert is used as the character code itself.
  return w.empty() ? code : w[0];
}

}  // namespace

// Starting a contour closes the one before it, so only the last contour needs a separate
// AddFirstPoint.
void TzkGlyph::MoveTo(TzkPoint2D P) {
  if (!Contours.empty()) AddFirstPoint();
  Contours.push_back({P});
}

void TzkGlyph::LineTo(TzkPoint2D P) {
  if (Contours.empty()) Contours.emplace_back();
  Contours.back().push_back(P);
}

void TzkGlyph::CurveTo(TzkPoint2D C, TzkPoint2D E) {
  // With no start point there is nothing to bend from, so only the end point is kept.
  if (Contours.empty() || Contours.back().empty()) {
    LineTo(E);
    return;
  }
  // The recursion adds only points inside the curve; the end point is added once, after it.
  Curve3DivRecursiveBezierPt(Contours.back().back(), C, E, 0);
  Contours.back().push_back(E);
}

void TzkGlyph::AddFirstPoint() {
  if (!Contours.empty() && !Contours.back().empty())
    Contours.back().push_back(Contours.back().front());
}

// Halves the curve until each piece is flat and adds one point per flat piece, its midpoint. For
// (0,0), (50,10), (100,0) two rounds of halving give four pieces, hence four points before CurveTo
// adds the end. Pieces beyond the depth limit add nothing.
void TzkGlyph::Curve3DivRecursiveBezierPt(TzkPoint2D P1, TzkPoint2D P2, TzkPoint2D P3,
                                          int Depth) {
  if (Depth > kMaxFlattenDepth) return;
  const TzkPoint2D P12 = Mid(P1, P2), P23 = Mid(P2, P3), P123 = Mid(P12, P23);
  const float dx = P3.X - P1.X, dy = P3.Y - P1.Y;
  // The cross product equals the chord length times the control point's distance from the chord.
  // The test below therefore accepts a distance of up to about 0.7 glyph units without a square
  // root or a division.
  const float c = std::fabs((P2.X - P3.X) * dy - (P2.Y - P3.Y) * dx);
  // A zero cross product does not prove flatness: with P1 = P3 = (0,0) and P2 = (100,0) it is 0,
  // yet the curve runs out and back. The other branch therefore asks how far P2 lies from the
  // middle of the chord; here the sum is 200, above 4, so the piece is split.
  if (c > 1e-30f) {
    if (c * c <= 0.5f * (dx * dx + dy * dy)) {
      Contours.back().push_back(P123);
      return;
    }
  } else if (std::fabs(2 * P2.X - P1.X - P3.X) + std::fabs(2 * P2.Y - P1.Y - P3.Y) <= 4) {
    Contours.back().push_back(P123);
    return;
  }
  // First half before second keeps the points in order along the curve.
  Curve3DivRecursiveBezierPt(P1, P12, P123, Depth + 1);
  Curve3DivRecursiveBezierPt(P123, P23, P3, Depth + 1);
}

namespace {

// Rounds up, so 20 points make 3 runs and 0 make none. ContourRunsMatch repeats this formula, so
// both must change together.
std::size_t RunCount(std::size_t Items) { return (Items + kGlyphRunLength - 1) / kGlyphRunLength; }

TzkPointRun WidenRun(TzkPointRun r, const TzkPointRun& o) {
  r.MinX = Fmin(r.MinX, o.MinX);
  r.MinY = Fmin(r.MinY, o.MinY);
  r.MaxX = Fmax(r.MaxX, o.MaxX);
  r.MaxY = Fmax(r.MaxY, o.MaxY);
  return r;
}

// Builds the levels bottom up: 100 points give 13 runs, then 2, then 1. Runs start at multiples of
// the run length, so a run's index tells which points it covers. An empty contour gets empty
// levels.
TzkContourRuns IndexContour(const std::vector<TzkPoint2D>& C) {
  TzkContourRuns runs;
  runs.Points = C.size();
  auto& first = runs.Levels[0];
  first.reserve(RunCount(C.size()));
  for (std::size_t i = 0; i < C.size(); i += kGlyphRunLength) {
    TzkPointRun r{C[i].X, C[i].Y, C[i].X, C[i].Y};
    for (std::size_t j = i + 1; j < std::min(C.size(), i + kGlyphRunLength); ++j)
      r = WidenRun(r, {C[j].X, C[j].Y, C[j].X, C[j].Y});
    first.push_back(r);
  }
  for (int level = 1; level < kGlyphRunLevels; ++level) {
    const auto& below = runs.Levels[level - 1];
    auto& here = runs.Levels[level];
    here.reserve(RunCount(below.size()));
    for (std::size_t i = 0; i < below.size(); i += kGlyphRunLength) {
      TzkPointRun r = below[i];
      for (std::size_t j = i + 1; j < std::min(below.size(), i + kGlyphRunLength); ++j)
        r = WidenRun(r, below[j]);
      here.push_back(r);
    }
  }
  return runs;
}

}  // namespace

// The first point seeds the box, since the zeros it starts with would otherwise count as a point.
// Without any points the four extents keep their values. Runs is rebuilt whole, in the order of
// Contours.
void TzkGlyph::CalcBox() {
  bool any = false;
  for (const auto& c : Contours)
    for (const TzkPoint2D& p : c) {
      if (!any) {
        Left = Right = p.X;
        Top = Bottom = p.Y;
        any = true;
      }
      Left = Fmin(Left, p.X);
      Right = Fmax(Right, p.X);
      Top = Fmax(Top, p.Y);
      Bottom = Fmin(Bottom, p.Y);
    }
  Runs.clear();
  Runs.reserve(Contours.size());
  for (const auto& c : Contours) Runs.push_back(IndexContour(c));
}

bool TzkGlyph::RunsMatch() const {
  // Must come first, as ContourRunsMatch indexes Runs without a check.
  if (Runs.size() != Contours.size()) return false;
  for (std::size_t i = 0; i < Contours.size(); ++i)
    if (!ContourRunsMatch(i)) return false;
  return true;
}

// All four corners are mapped because under a rotation any of them may become the outermost.
TFRect TzkGlyph::GetBox(const TFMatrix& M) const {
  TFRect r = cnstBadRect;
  for (float x : {Left, Right})
    for (float y : {Top, Bottom}) ExpandFRect(r, PtXMat({x, y, 0}, M));
  return r;
}

FT_FaceRec_* TzkTextGlyph::Face(const TmvExtFont& Font) const {
  return FindFontFace(Font.GetName(), (Font.GetStyle() & fmBold) != 0,
                      (Font.GetStyle() & fmItalic) != 0);
}

// Entry i of UnicodeCodes belongs to Glyphs[256 + i]. The search is linear, and null means the
// code was not loaded.
TzkGlyph* TzkTextGlyph::GetGlyphUni(std::uint32_t Code) const {
  for (std::size_t i = 0; i < UnicodeCodes.size(); ++i)
    if (UnicodeCodes[i] == Code) return Glyphs[256 + i].get();
  return nullptr;
}

TzkGlyph* TzkTextGlyph::GetGlyph(std::uint32_t Code, bool Wide) const {
  if (Code < 256) return Glyphs[Code].get();
  return GetGlyphUni(Code);
}

void TzkTextGlyph::AddGlyphW(const TmvExtFont& Font, bool Wide, std::uint32_t Code) {
  // Codes below 256 have their own positions (a byte code is read in the system code page);
  // higher codes follow in the order they are loaded.
  if (Code < 256 ? Glyphs[Code] != nullptr : GetGlyphUni(Code) != nullptr) return;
  // Stored even when there is no face or loading fails, so the code counts as present and is not
  // tried again; its extents are then zero.
  auto glyph = std::make_unique<TzkGlyph>();
  FT_FaceRec_* face = Face(Font);
  if (face) {
    const std::uint32_t ch = Wide ? Code : ByteToChar(Code);
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    // Without scaling FreeType reports font units, which is what CellScale expects.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
      const float scale = CellScale(face);
      // A space has no outline points; it skips this block but still gets its advance below.
      if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
        FT_Outline_Funcs funcs{OnMove, OnLine, OnConic, OnCubic, 0, 0};
        Decomposer d{glyph.get(), scale};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
        // No further MoveTo follows the last contour, so it is closed here, before the box and
        // runs count its points.
        glyph->AddFirstPoint();
        glyph->CalcBox();
      }
      // Replaces the ink extent set by CalcBox, so that glyphs set side by side are spaced by
      // their advances. This must stay after CalcBox.
      glyph->Left = 0;
      glyph->Right = float(std::lround(face->glyph->metrics.horiAdvance * scale));
    }
  }
  if (Code < 256) {
    Glyphs[Code] = std::move(glyph);
  } else {
    // Both lists grow together, which keeps the 256 offset used by GetGlyphUni valid.
    UnicodeCodes.push_back(Code);
    Glyphs.push_back(std::move(glyph));
  }
}

// Picks a reference character from the font's Panose bytes and divides the cell height by its
// height. With a scale of 2.4, a 'W' 1520 font units high measures 3648, so Koef is 1.5.
void TzkTextGlyph::InitKoef(const TmvExtFont& Font) {
  FT_FaceRec_* face = Face(Font);
  const FontFaceMetrics m = GetFaceMetrics(face);
  const float scale = face ? CellScale(face) : 1.0f;
  char ref = 'W';
  switch (m.Panose[0]) {
    case 2: ref = m.Panose[9] == 1 ? 'Q' : 'W'; break;
    case 3: ref = m.Panose[6] == 6 ? 'H' : 'W'; break;
    case 4: ref = m.Panose[6] == 7 ? 'X' : 'h'; break;
    case 5:
      if (m.Panose[6] == 1) {
        // This case uses the ascent in place of a character's height and loads no glyph.
        Koef = kGlyphCellHeight / (m.WinAscent * double(scale));
        return;
      }
      ref = 'h';
      break;
    default: break;
  }
  double height = 0;
  if (face) {
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ref));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0)
      height = face->glyph->metrics.height * double(scale);
  }
  // Falls back to the height of the flattened outline. The tiny minimum prevents a division by
  // zero and keeps Koef positive, so LoadedW does not compute it again.
  if (height == 0) {
    AddGlyph(Font, std::uint8_t(ref));
    const TzkGlyph* g = Glyphs[std::uint8_t(ref)].get();
    height = g ? g->Top - g->Bottom : 0;
    if (std::fabs(height) < 0.000001) height = 0.000001;
  }
  Koef = kGlyphCellHeight / height;
}

void TzkTextGlyph::LoadedW(std::string_view Text, std::u16string_view WideText,
                           const TmvExtFont& Font) {
  // A glyph of a byte code already loaded is passed over here, without the call.
  if (!WideText.empty()) {
    for (char16_t c : WideText)
      if (c >= 256 || !Glyphs[c]) AddGlyphW(Font, true, c);
  } else {
    for (char c : Text)
      if (!Glyphs[std::uint8_t(c)]) AddGlyph(Font, std::uint8_t(c));
  }
  // Koef starts at 0, so this runs once per glyph set, even for an empty text.
  if (Koef <= 0) InitKoef(Font);
}

// Expects the string's glyphs to be loaded already: a missing one is skipped and does not move the
// pen. With advances of 2400 and 1200 the second glyph spans 2400 to 3600, and Right ends at 3600.
TzkGlyphExtent TzkTextGlyph::GetExtentW(std::string_view Text,
                                        std::u16string_view WideText) const {
  // Starts inside out, so the first glyph replaces every limit and a string without glyphs stays
  // recognisable by Right < Left.
  float left = 1e20f, bottom = 1e20f, right = -1e20f, top = -1e20f;
  float pen = 0;
  auto add = [&](const TzkGlyph* g) {
    if (!g) return;
    left = Fmin(left, g->Left + pen);
    right = Fmax(right, g->Right + pen);
    top = Fmax(top, g->Top);
    bottom = Fmin(bottom, g->Bottom);
    pen += g->Right - g->Left;
  };
  // A byte code's glyph is looked up in place: a call per character would set the running
  // extent aside and back each time (every character of every text measured passes here).
  const std::unique_ptr<TzkGlyph>* const byCode = Glyphs.data();
  if (!WideText.empty()) {
    for (char16_t c : WideText) add(c < 256 ? byCode[c].get() : GetGlyphUni(c));
  } else {
    // A char may be signed; the cast turns -23 into index 233.
    for (char c : Text) add(byCode[std::uint8_t(c)].get());
  }
  return {left, bottom, right, top};
}

TFRect MapGlyphExtent(const TzkGlyphExtent& E, const TFMatrix& M) {
  // Mapping the inside-out extent would give a huge box instead of an empty one.
  if (E.Right < E.Left) return cnstBadRect;
  TFRect r{E.Left, E.Top, 0, E.Right, E.Bottom, 0};
  TransRectCorners(r, M);
  r.Z1 = r.Z2 = M.M[3][2];
  return r;
}

// Frees outlines and runs but keeps the extents, so strings can still be measured. The glyphs stay
// present, so LoadedW does not fetch their outlines again.
void TzkTextGlyph::ClearPointsInGplyphs() {
  for (auto& g : Glyphs)
    if (g) g->ClearPoints();
}

// Looks up the name first and opens the face only on a miss. A name leading to a known face is
// remembered; a failed search is not, because the face may be added later.
int TzkContainerOfTextGlyphs::IndexOf(std::string_view Name, TmvFontStyles Style) {
  std::pair<std::string, TmvFontStyles> key{std::string(Name), Style};
  if (const auto it = byName_.find(key); it != byName_.end()) return it->second;
  FT_FaceRec_* face =
      FindFontFace(Name, (Style & fmBold) != 0, (Style & fmItalic) != 0);
  const auto it = byFace_.find({face, Style});
  if (it == byFace_.end()) return -1;
  byName_.emplace(std::move(key), it->second);
  return it->second;
}

// The glyph set is held by pointer, so the result stays valid while cells are added, until Clear.
TzkTextGlyph* TzkContainerOfTextGlyphs::GetTextGlyph(int Index) const {
  if (Index < 0 || Index >= int(cells_.size())) return nullptr;
  return cells_[std::size_t(Index)].TextGlyph.get();
}

TzkTextGlyph* TzkContainerOfTextGlyphs::AddTextGlyphsByFont(const TmvExtFont& Font) {
  if (const int index = IndexOf(Font.GetName(), Font.GetStyle()); index >= 0)
    return cells_[std::size_t(index)].TextGlyph.get();
  FT_FaceRec_* face = FindFontFace(Font.GetName(), (Font.GetStyle() & fmBold) != 0,
                                   (Font.GetStyle() & fmItalic) != 0);
  // Taken before the cell is appended, so it is the position the new cell will get.
  const int index = int(cells_.size());
  byFace_.emplace(std::pair{face, Font.GetStyle()}, index);
  byName_.emplace(std::pair{Font.GetName(), Font.GetStyle()}, index);
  Cell c;
  c.Name = Font.GetName();
  c.Style = Font.GetStyle();
  c.TextGlyph = std::make_unique<TzkTextGlyph>();
  // An empty text loads no string, but makes LoadedW compute Koef.
  c.TextGlyph->Loaded({}, Font);
  cells_.push_back(std::move(c));
  return cells_.back().TextGlyph.get();
}

// The maps hold positions in cells_, so all three are emptied together. Glyph set pointers handed
// out earlier become invalid.
void TzkContainerOfTextGlyphs::Clear() {
  cells_.clear();
  byFace_.clear();
  byName_.clear();
}

// The count does not drop below zero; a Release without a matching Reference also empties the
// cache.
void TzkContainerOfTextGlyphs::Release() {
  if (refCount_ > 0) --refCount_;
  if (refCount_ <= 0) Clear();
}

TzkContainerOfTextGlyphs& ContainerOfTextGlyphs() {
  AwaitImportCaches();
  static TzkContainerOfTextGlyphs container;
  return container;
}

}  // namespace orvel
