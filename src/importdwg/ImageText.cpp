// The text painter of the DXF picture. A text is drawn as SHX strokes (while SHX fonts are
// switched on), as filled glyph outlines when the drawing's matrix mirrors, stretches or
// slants it, as plain text placed character by character at the glyph advances when it stands
// upright at a uniform scale, and as a filled box, a line or a rectangle when it is too small
// to read.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "importdwg/DeviceRound.h"
#include "importdwg/DxfImage.h"
#include "importdwg/GlyphRings.h"
#include "importdwg/ScanFill.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfText.h"
#include "importtext/CodePages.h"
#include "importtext/FontFaces.h"
#include "importtext/ModelText.h"
#include "importtext/ShxText.h"
#include "importtext/TextGlyphs.h"
#include "platform/SystemFacts.h"

namespace orvel {

namespace {

constexpr double kPlainScaleTolerance = 1e-6;
constexpr double kUniformScaleSlack = 0.15;
constexpr int kBulgeSteps = 47;

int TextRoundToInt(double V) { return int(RoundHalfEven(V)); }

CanvasPoint Device(const TFPoint& P, const TFMatrix& M) {
  const TFPoint d = PtXMat(P, M);
  return {TextRoundToInt(d.X), TextRoundToInt(d.Y)};
}

// A matrix that only scales, the same in X and Y up to 15 %, with Y turned over as on the
// device.
bool IsPlainScale(const TFMatrix& M) {
  const auto& m = M.M;
  if (!(m[0][0] > kPlainScaleTolerance && m[1][1] < kPlainScaleTolerance)) return false;
  if (std::fabs(m[1][1]) <= kPlainScaleTolerance) {
    if (std::fabs(m[0][0]) > kPlainScaleTolerance) return false;
  } else if (std::fabs(std::fabs(m[0][0] / m[1][1]) - 1) > kUniformScaleSlack) {
    return false;
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (r != c && std::fabs(m[r][c]) > kPlainScaleTolerance) return false;
  return true;
}

bool BlankText(std::string_view S) { return TrimView(S).empty(); }
bool BlankWide(std::u16string_view S) {
  return std::all_of(S.begin(), S.end(), [](char16_t c) { return c <= u' '; });
}

// The text's characters as codes into Codes (its storage kept from text to text): the wide
// text when not empty, else the bytes.
void TextCodes(std::string_view Text, std::u16string_view Wide, std::vector<std::uint32_t>& Codes) {
  if (!Wide.empty()) {
    Codes.assign(Wide.begin(), Wide.end());
  } else {
    Codes.resize(Text.size());
    std::transform(Text.begin(), Text.end(), Codes.begin(), [](char c) { return std::uint8_t(c); });
  }
}

// The CP932 bytes of one character.
std::string CharBytes(std::uint32_t Code, bool Wide) {
  if (!Wide) return std::string(1, char(Code));
  const char16_t w = char16_t(Code);
  return WideToAnsi(std::u16string_view(&w, 1));
}

constexpr std::size_t kMaxKeptTextRows = 4096;
// Rows are made ahead of a redraw when the texts of the last one wrote at least so many ring
// points (what filling them costs, which a walk and a thread more are worth), on at most so
// many cores, each taking at least so many texts.
constexpr std::size_t kAheadRingPoints = std::size_t(1) << 15;
constexpr unsigned kAheadCores = 4;
constexpr std::size_t kAheadTextsPerCore = 4;

bool SameMatrix(const TFMatrix& A, const TFMatrix& B) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!(A.M[r][c] == B.M[r][c])) return false;
  return true;
}

}  // namespace

bool TzkDXFImage::SameRows(const GlyphTextRows& Kept, const TFMatrix& M, const CanvasRect& Bounds,
                           const void* Glyphs, const std::vector<std::uint32_t>& Codes) {
  return Kept.glyphs == Glyphs && Kept.glyphs != nullptr && SameMatrix(Kept.matrix, M) &&
         Kept.bounds.left == Bounds.left && Kept.bounds.top == Bounds.top &&
         Kept.bounds.right == Bounds.right && Kept.bounds.bottom == Bounds.bottom &&
         Kept.codes == Codes;
}

std::size_t TzkDXFImage::MakeGlyphTextRows(GlyphTextWork& Work, const TzkTextGlyph& Glyphs,
                                    const std::vector<std::uint32_t>& Codes, bool Wide,
                                    const TFMatrix& M, const CanvasRect& Bounds, GlyphTextRows& Kept) {
  // Outlines follow the matrix exactly.
  GlyphRingMapper mapper(M);
  PolygonScanner& scanner = Work.scanner;
  scanner.Clear();
  // The text's glyphs are mapped in one call straight into the scanner's buffer and their rings
  // added at once.
  std::vector<const TzkGlyph*>& glyphs = Work.glyphs;
  std::vector<float>& pens = Work.pens;
  std::vector<std::size_t>& ringEnds = Work.ringEnds;
  glyphs.clear();
  pens.clear();
  ringEnds.clear();
  float penX = 0;
  std::size_t points = 0;
  for (std::uint32_t c : Codes) {
    const TzkGlyph* g = Glyphs.GetGlyph(c, Wide);
    if (!g) continue;
    glyphs.push_back(g);
    pens.push_back(penX);
    for (const std::vector<TzkPoint2D>& contour : g->Contours) points += contour.size();
    penX += g->Right - g->Left;
  }
  CanvasPoint* buffer = scanner.RingBuffer(points + kGlyphBufferPadding);
  const std::size_t written = mapper.MapGlyphsForFill(glyphs, pens, buffer, ringEnds);
  scanner.AddBufferedRings(written, ringEnds);
  Kept.matrix = M;
  Kept.bounds = Bounds;
  Kept.glyphs = &Glyphs;
  Kept.codes = Codes;
  Kept.advance = penX;
  Kept.rows.clear();
  // Spans come row by row, left to right; the same span on the next row extends the
  // rectangle above instead of adding one (the fill is opaque, so the pixels agree). The
  // rectangles open on the row above and those of this row are listed with their ends, so that
  // a span is matched without looking the rectangle up.
  std::vector<GlyphTextWork::OpenRect>& above = Work.rowsAbove;
  std::vector<GlyphTextWork::OpenRect>& here = Work.rowsHere;
  above.clear();
  here.clear();
  int rowY = Bounds.top - 2;
  std::size_t open = 0;
  scanner.ScanRuns(FillRule::NonZero, Bounds, [&](int y, int x0, int x1) __attribute__((always_inline)) {
    if (y != rowY) {
      above.clear();
      if (y == rowY + 1) above.swap(here);
      here.clear();
      rowY = y;
      open = 0;
    }
    while (open < above.size() && above[open].left < x0) ++open;
    if (open < above.size() && above[open].left == x0 && above[open].right == x1) {
      const std::size_t k = above[open++].index;
      Kept.rows[k].bottom = y + 1;
      here.push_back({x0, x1, k});
      return;
    }
    here.push_back({x0, x1, Kept.rows.size()});
    Kept.rows.push_back({x0, y, x1, y + 1});
  });
  return written;
}

void TzkDXFImage::MakeTextRowsAhead(const CanvasRect& View) {
  const std::size_t lastWritten = textRingPoints_;
  textRingPoints_ = 0;
  const bool sameView = SameMatrix(lastViewMatrix_, Iterate.Matrix) && lastView_.left == View.left &&
                        lastView_.top == View.top && lastView_.right == View.right &&
                        lastView_.bottom == View.bottom;
  lastViewMatrix_ = Iterate.Matrix;
  lastView_ = View;
  if (sameView || lastWritten < kAheadRingPoints || SnapOnly || ExportingMetafile || !TextVisible) return;
  const unsigned cores = std::min(UsableCores(), kAheadCores);
  if (cores < 2) return;
  // The walk draws nothing; what it moves is put back, also when it raises.
  struct Restore {
    TzkDXFImage& self;
    TzkCADIterate iterate;
    bool rotated, expand;
    ColorRef font;
    ~Restore() {
      self.gathering_ = false;
      self.Iterate = iterate;
      self.IsRotatedMatrix = rotated;
      self.converter_->ExpandInserts = expand;
      self.fontColor_ = font;
      for (GlyphTextJob& job : self.textJobs_) job.kept->aheadJob = -1;
      self.textJobs_.clear();
    }
  } restore{*this, Iterate, IsRotatedMatrix, converter_->ExpandInserts, fontColor_};
  textJobs_.clear();
  gathering_ = true;
  gatherFailed_ = false;
  current_->Iterate(converter_, DrawEntityProc, this);
  gathering_ = false;
  if (gatherFailed_ || textJobs_.empty()) return;
  std::atomic<std::size_t> next{0};
  auto make = [this, &next](GlyphTextWork& Work) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < textJobs_.size();) {
      GlyphTextJob& job = textJobs_[i];
      if (job.drop) continue;
      try {
        job.written = MakeGlyphTextRows(Work, *job.glyphs, job.codes, job.wide, job.matrix, job.bounds, *job.kept);
      } catch (...) {
        // Not kept: the drawing walk makes it again and meets the fault itself.
        job.kept->glyphs = nullptr;
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(cores - 1, textJobs_.size() / kAheadTextsPerCore);
  if (aheadWork_.size() < helpers) aheadWork_.resize(helpers);
  std::vector<std::thread> threads;
  for (std::size_t h = 0; h < helpers; ++h) {
    try {
      threads.emplace_back(make, std::ref(aheadWork_[h]));
    } catch (const std::system_error&) {
      break;  // the cores there are do the rest
    }
  }
  make(glyphWork_);
  for (std::thread& t : threads) t.join();
  for (const GlyphTextJob& job : textJobs_) textRingPoints_ += job.drop ? 0 : job.written;
}

void TzkDXFImage::DrawText(TzkDXFEntity* E) {
  if (!TextVisible) return;
  auto* T = static_cast<TzkDXFText*>(E);
  const TzkCADIterate saved = Iterate;
  struct RestoreIterate {
    TzkCADIterate& target;
    const TzkCADIterate& value;
    ~RestoreIterate() { target = value; }
  } restore{Iterate, saved};
  const TFPoint P = PtXMat(T->StartPoint, Iterate.Matrix);
  if (T->WidthFactor == 0) return;
  if (BlankText(T->Text) && BlankWide(T->UnicodeText)) return;
  TextParms(Iterate);
  if (Iterate.XScale == 0) return;
  ApplyText();
  const bool ttfStyle = T->Style && FindNoCase(T->Style->PrimaryFontFile, ".TTF") != std::string::npos;
  if (bUseSHXFonts && !ttfStyle && T->IsSHXBox) {
    if (gathering_) return;
    if (DrawSHXStrokes(T, Iterate.Matrix)) return;
    DrawGlyphText(T, false, P);
    return;
  }
  DrawGlyphText(T, true, P);
}

bool TzkDXFImage::DrawSHXStrokes(TzkDXFText* T, const TFMatrix& Device) {
  TzkSHXFontList* fonts = converter_->GetSHXFonts();
  if (!fonts) return false;
  std::string prefix;
  if (T->Font.GetStyle() & fmUnderline) prefix += '\x01';
  if (T->Font.GetStyle() & fmStrikeOut) prefix += '\x03';
  // The model keeps the text itself when it made no separate SHX string: a unicode font takes
  // its wide form, other fonts its bytes.
  const bool own = !T->SHXText.empty() || !T->SHXUnicodeText.empty();
  const std::string fontFile =
      !T->SHXFontFile.empty() ? T->SHXFontFile : (T->Style ? T->Style->PrimaryFontFile : std::string());
  const bool unicode = !own && !T->UnicodeText.empty() && IsUnicodeSHX(*fonts, fontFile);
  const std::string& shx = own ? T->SHXText : (unicode ? std::string() : T->Text);
  const std::u16string& wideShx = own ? T->SHXUnicodeText : T->UnicodeText;
  std::string text;
  std::u16string wide;
  if (!shx.empty()) {
    text = prefix + shx;
  } else {
    wide = std::u16string(prefix.begin(), prefix.end()) + wideShx;
  }
  TzkSHXVertexList strokes;
  TzkSHXTextMeasures m;
  if (!T->SHXFontFile.empty()) {
    DrawSHXText(*fonts, T->SHXFontFile, text, wide, false, T->GetBackward(), strokes, m);
  } else if (T->Style) {
    GetSHXText(*fonts, T->Style->Name, text, wide, strokes, m);
  }
  if (strokes.empty() || m.Above == 0) return false;
  // The text matrix maps glyph units; without that scale it maps drawing units.
  const double glyphScale = std::hypot(T->Matrix.M[0][0], T->Matrix.M[0][1], T->Matrix.M[0][2]) /
                            std::fabs(double(T->WidthFactor));
  TFMatrix M = T->SHXMatrix();
  if (glyphScale > 0 && std::isfinite(glyphScale))
    M = MatXMat(StdMat({1 / glyphScale, 1 / glyphScale, 1}, cnstFPointZero), M);
  M = MatXMat(M, Device);
  const double k = T->Height / m.Above;
  canvas_->SetPenColor(fontColor_);
  ApplyPen(T);
  auto place = [&](double x, double y) { return ::orvel::Device({x * k, y * k, 0}, M); };
  CanvasPoint pen = place(strokes[0].X, strokes[0].Y);
  for (std::size_t i = 1; i < strokes.size(); ++i) {
    const TzkSHXVertex& a = strokes[i - 1];
    const TzkSHXVertex& b = strokes[i];
    const CanvasPoint to = place(b.X, b.Y);
    if (!b.PenDown) {
      pen = to;
      continue;
    }
    if (b.Bulge == 0) {
      const CanvasPoint seg[] = {pen, to};
      canvas_->Polyline(seg);
    } else {
      // The arc from a to b in 47 steps about its centre.
      const double c = (1 / b.Bulge - b.Bulge) / 2;
      const double cx = (a.X + b.X - (b.Y - a.Y) * c) / 2, cy = (a.Y + b.Y + c * (b.X - a.X)) / 2;
      const double step = 2 * (2 * std::atan(b.Bulge)) / kBulgeSteps;
      std::vector<CanvasPoint> arc{pen};
      double px = a.X - cx, py = a.Y - cy;
      for (int s = 0; s < kBulgeSteps; ++s) {
        const double nx = px * std::cos(step) - py * std::sin(step);
        const double ny = px * std::sin(step) + py * std::cos(step);
        px = nx;
        py = ny;
        arc.push_back(place(cx + px, cy + py));
      }
      canvas_->Polyline(arc);
    }
    pen = to;
  }
  return true;
}

void TzkDXFImage::DrawTextLines(TzkDXFText* T, TzkTextGlyph& Glyphs, double Advance,
                                const TFMatrix& M) {
  const TmvFontStyles style = T->Font.GetStyle();
  if (!(style & (fmUnderline | fmStrikeOut))) return;
  // The underline lies at the foot of "y", the strike-out midway up to the top of "Q".
  Glyphs.AddGlyph(T->Font, 'y');
  Glyphs.AddGlyph(T->Font, 'Q');
  const TzkGlyph* y = Glyphs.GetGlyph('y', false);
  const TzkGlyph* q = Glyphs.GetGlyph('Q', false);
  const double foot = y ? y->Bottom : 0, top = q ? q->Top : 0;
  canvas_->SetPenColor(fontColor_);
  canvas_->SetPenWidth(1);
  auto line = [&](double h) {
    const CanvasPoint seg[] = {Device({0, h, 0}, M), Device({Advance, h, 0}, M)};
    canvas_->Polyline(seg);
  };
  if (style & fmUnderline) line(foot);
  if (style & fmStrikeOut) line((top + foot) / 2);
}

void TzkDXFImage::DrawGlyphText(TzkDXFText* T, bool AllowGlyphs, const TFPoint& P) {
  const std::u16string& wide = T->UnicodeText;
  const bool attdef = typeid(*T) == typeid(TzkDXFAttdef);
  const double yScale = std::fabs(double(Iterate.YScale));
  int height = std::abs(TextRoundToInt(std::fabs(T->Height) * fWinTextHeightFactor * yScale));
  if (height < 1) height = 1;
  const double escapement = attdef ? T->Rotation : T->Rotation - Iterate.Angle;
  TzkTextGlyph* glyphs = nullptr;
  if (AllowGlyphs && !ExportingMetafile) {
    TzkContainerOfTextGlyphs& cache = ContainerOfTextGlyphs();
    glyphs = cache.GetTextGlyph(cache.IndexOf(T->Font.GetName(), T->Font.GetStyle()));
  }
  const TFMatrix M = MatXMat(T->GetMatrix(), Iterate.Matrix);
  std::vector<std::uint32_t>& codes = textCodes_;
  TextCodes(T->Text, wide, codes);
  const bool isWide = !wide.empty();
  // The canvas font of the text, for the routes that hand it to text output.
  auto textFont = [&] {
    CanvasFont font = canvas_->Font();
    font.face = T->Font.GetName();
    font.color = fontColor_;
    font.bold = (T->Font.GetStyle() & fmBold) != 0;
    font.italic = (T->Font.GetStyle() & fmItalic) != 0;
    return font;
  };
  if (glyphs) {
    // A glyph already loaded for a byte code is passed over without the call.
    for (std::uint32_t c : codes)
      if (c >= 256 || !glyphs->Glyphs[c]) glyphs->AddGlyphW(T->Font, isWide, c);
    const int cell = std::abs(TextRoundToInt(glyphs->Koef * T->Height * yScale));
    if (height > 1 && cell > 1) {
      const bool plain = IsPlainScale(M) && !T->GetUpsideDown() && !T->GetBackward() &&
                         std::fabs(T->WidthFactor - 1) <= kPlainScaleTolerance;
      if (!plain) {
        CanvasRect bounds{0, 0, canvas_->Width(), canvas_->Height()};
        if (clip_) bounds = *clip_;
        GlyphTextRows& kept = glyphTextRows_[T];
        if (!SameRows(kept, M, bounds, glyphs, codes)) {
          if (gathering_) {
            // Made ahead, unless the text is drawn more than once in the view.
            if (kept.aheadJob >= 0) {
              textJobs_[std::size_t(kept.aheadJob)].drop = true;
              return;
            }
            kept.aheadJob = int(textJobs_.size());
            textJobs_.push_back({glyphs, codes, isWide, M, bounds, &kept, false, 0});
            return;
          }
          textRingPoints_ += MakeGlyphTextRows(glyphWork_, *glyphs, codes, isWide, M, bounds, kept);
        }
        if (gathering_) return;
        canvas_->FillRects(kept.rows, fontColor_);
        const float advance = kept.advance;
        // Large texts on the screen are not worth their rows' memory.
        if (kept.rows.size() > kMaxKeptTextRows) glyphTextRows_.erase(T);
        DrawTextLines(T, *glyphs, advance, M);
        return;
      }
      if (gathering_) return;
      // Upright at a uniform scale: each character at its glyph advance, baseline at P.
      CanvasFont font = textFont();
      font.heightPx = cell;
      font.escapementTenths = 0;
      canvas_->SetFont(font);
      const FontFaceMetrics fm = GetFaceMetrics(FindFontFace(font.face, font.bold, font.italic));
      const double ascent = fm.WinAscent + fm.WinDescent > 0
                                ? double(fm.WinAscent) / (fm.WinAscent + fm.WinDescent)
                                : 0.8;
      double x = RoundHalfEven(P.X), carry = 0;
      const int top = TextRoundToInt(P.Y - ascent * cell);
      for (std::uint32_t c : codes) {
        const TzkGlyph* g = glyphs->GetGlyph(c, isWide);
        const double a = g ? PtXMat({g->Right - g->Left, 0, 0}, M).X - PtXMat({0, 0, 0}, M).X : 0;
        canvas_->TextOut(int(x), top, CharBytes(c, isWide));
        double whole = std::floor(a);
        carry += a - whole;
        if (carry > 0.99) {
          carry -= 1;
          whole += 1;
        }
        x += whole;
      }
      float advance = 0;
      for (std::uint32_t c : codes)
        if (const TzkGlyph* g = glyphs->GetGlyph(c, isWide)) advance += g->Right - g->Left;
      DrawTextLines(T, *glyphs, advance, M);
      return;
    }
    if (gathering_) return;
    const TFRect box = glyphs->GetBoxW(T->Text, wide, TFMatrix{});
    if (!IsBadRect(box)) {
      const std::vector<CanvasPoint> quad = {
          Device({box.Left, box.Top, 0}, M), Device({box.Right, box.Top, 0}, M),
          Device({box.Right, box.Bottom, 0}, M), Device({box.Left, box.Bottom, 0}, M)};
      canvas_->SetBrush(fontColor_, BrushStyle::Solid);
      canvas_->SetPenColor(fontColor_);
      canvas_->Polygon(quad);
      canvas_->SetBrush(fontColor_, BrushStyle::Clear);
    }
    return;
  }
  if (gathering_) return;
  if (height > 1 || ExportingMetafile) {
    CanvasFont font = textFont();
    font.heightPx = height;
    font.escapementTenths = TextRoundToInt(escapement * 10);
    canvas_->SetFont(font);
    const std::string bytes = isWide ? WideToAnsi(wide) : T->Text;
    canvas_->TextOut(TextRoundToInt(P.X), TextRoundToInt(P.Y - 0.8 * height), bytes);
    return;
  }
  // Too small to read: its box as a rectangle outline, or a line along its escapement.
  const TFRect& b = T->Box;
  if (IsBadRect(b)) return;
  const TzkIntRect r = GetRect(b);
  const CanvasPoint o{TextRoundToInt(P.X), TextRoundToInt(P.Y)};
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  const int e = TextRoundToInt(escapement * 10);
  if (e != 0) {
    const double rad = Radian(e / 10.0);
    const CanvasPoint line[] = {o, {o.x + TextRoundToInt(std::cos(rad) * w), o.y - TextRoundToInt(std::sin(rad) * h)}};
    canvas_->Polyline(line);
  } else {
    const CanvasPoint frame[] = {o, {o.x + w, o.y}, {o.x + w, o.y + h}, {o.x, o.y + h}, o};
    canvas_->Polyline(frame);
  }
}

}  // namespace orvel
