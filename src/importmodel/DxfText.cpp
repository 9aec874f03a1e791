// Single-line texts: code substitution, font choice, measuring and placement.
#include "importmodel/DxfText.h"

#include <cmath>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/Extrusion.h"
#include "importtext/CodePages.h"
#include "importtext/ModelText.h"
#include "importtext/TableFonts.h"
#include "importtext/TextGlyphs.h"

namespace orvel {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hexadecimal digits; an unreadable pair counts as 0.
char16_t Hex4(std::string_view s) {
  unsigned v = 0;
  for (int pair = 0; pair < 2; ++pair) {
    const int hi = HexDigit(s[std::size_t(2 * pair)]), lo = HexDigit(s[std::size_t(2 * pair + 1)]);
    v = (v << 8) | ((hi < 0 || lo < 0) ? 0u : unsigned(hi * 16 + lo));
  }
  return char16_t(v);
}

// The code page of the digit of a \M+ code (the double-byte code pages of AutoCAD).
int MifCodePage(char digit) {
  switch (digit) {
    case '1': return 932;
    case '2': return 950;
    case '3': return 949;
    case '4': return 1361;
    case '5': return 936;
    default: return 0;
  }
}

}  // namespace

std::u16string DrawingTextToWide(TzkDXFConverter* C, std::string_view Text) {
  const int cp = C ? C->GetCodePage() : 0;
  std::u16string w;
  if (cp != 0) w = StrToUnicode(cp, Text);
  if (w.empty()) w = MultiByteToWide(cp, Text);
  return w;
}

TzkDXFText::TzkDXFText() { Font.Color = kColorByLayer; }
TzkDXFText::~TzkDXFText() = default;

void TzkDXFText::SetTextValue(std::string_view S) {
  Text = ReplaceTextCodes(S);
  UnicodeText.clear();
}

void TzkDXFText::SetStyle(TzkDXFStyle* S) {
  if (!S) return;
  Style = S;
  std::string face = S->FaceName;
  const std::size_t dot = face.find('.');
  if (dot != std::string::npos) face = face.substr(0, dot);
  Font.SetName(face);
  IsTrueType = UpperCase(S->PrimaryFontFile).find(".TTF") != std::string::npos;
  if (MTextPart) {
    if (Oblique == 0) Oblique = S->ObliqueAngle;
    if (WidthFactor == 1) WidthFactor = S->WidthFactor;
  }
}

bool TzkDXFText::GetUpsideDown() const {
  const int flags = Generation | (Style ? Style->Generation : 0);
  return (flags & 4) != 0;
}

std::string TzkDXFText::GetFontName() const { return Style ? Style->PrimaryFontFile : Font.GetName(); }

std::string TzkDXFText::EntName() { return TzkDXFEntity::EntName() + " " + Text; }

void TzkDXFText::DoNewText(const std::string& S) {
  if (!loadedBy_ || S == Text) return;
  Text = S;
  Loaded(loadedBy_);
}

void TzkDXFText::AssignEntity(TzkDXFEntity* E) {
  TzkDXFCustomVertex::AssignEntity(E);
  auto* t = dynamic_cast<TzkDXFText*>(E);
  if (!t) return;
  Extrusion = t->Extrusion;
  Font = t->Font;
  HAlign = t->HAlign;
  Height = t->Height;
  MTextPart = t->MTextPart;
  Matrix = t->Matrix;
  Oblique = t->Oblique;
  Point1 = t->Point1;
  Rotation = t->Rotation;
  WidthFactor = t->WidthFactor;
  SetStyle(t->Style);
  SHXFontFile = t->SHXFontFile;
  Text = t->Text;
  Generation = t->Generation;
  LineWeight = t->LineWeight;
  VAlign = t->VAlign;
  MText.reset();
  SHXText.clear();
  SHXUnicodeText.clear();
}

void TzkDXFText::Invoke(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!IsInvoke(C)) return;
  if (MText) MText->Invoke(C, Proc, Data);
  else Proc(Data, this);
}

void TzkDXFText::GetBase(double W, double H, TFPoint& Base, TFPoint& Offset) const {
  Base = (HAlign != 0 || VAlign != 0) ? Point1 : Point;
  Offset = {};
  if (HAlign == 1 || HAlign == 4) Offset.X = -W / 2;
  else if (HAlign == 2) Offset.X = -W;
  if ((HAlign == 3 || HAlign == 5) && W > 0) Base = Point;
  if (VAlign == 0) Offset.Y = 0.8 * H;
  else if (VAlign == 1) Offset.Y = H;
  else if (VAlign == 2) Offset.Y = H / 2;
  if (HAlign == 4) Offset.Y = H / 2;
}

void TzkDXFText::ApplyRotation() {
  if (!IsSHXBox && GetBackward() && GetUpsideDown())
    Rotation = Rotation > 180 ? Rotation - 180 : Rotation + 180;
}

void TzkDXFText::ResolveCodes() {
  std::string_view s = Text;
  std::size_t from = 0;
  bool any = false;
  std::u16string out;
  auto appendBytes = [&](std::string_view bytes) {
    if (!bytes.empty()) out += DrawingTextToWide(loadedBy_, bytes);
  };
  // The next place of each kind of code, looked for again only once passed: each search
  // starts past the last, so the text is read once for each kind however many codes it holds.
  static constexpr std::string_view kCodes[3] = {"%%", "\\U+", "\\M+"};
  std::size_t next[3] = {0, 0, 0};
  bool known[3] = {false, false, false};
  for (;;) {
    std::size_t best = std::string_view::npos;
    int kind = 0;
    for (int k = 0; k < 3; ++k) {
      if (!known[k] || (next[k] != std::string_view::npos && next[k] < from)) {
        next[k] = k == 0 ? s.find(kCodes[k], from) : FindNoCase(s, kCodes[k], from);
        known[k] = true;
      }
      if (next[k] < best) {
        best = next[k];
        kind = k;
      }
    }
    if (best == std::string_view::npos) break;
    if (kind == 0) {
      std::size_t digits = 0;
      while (digits < 3 && best + 2 + digits < s.size() && s[best + 2 + digits] >= '0' &&
             s[best + 2 + digits] <= '9')
        ++digits;
      any = true;
      appendBytes(s.substr(from, best - from));
      if (digits > 0) {
        int code = 0;
        for (std::size_t i = 0; i < digits; ++i) code = code * 10 + (s[best + 2 + i] - '0');
        out.push_back(char16_t(code));
      }
      from = best + 2 + digits;
    } else {
      const std::size_t need = kind == 1 ? 7 : 8;
      if (best + need > s.size()) break;  // too near the end to be complete
      any = true;
      appendBytes(s.substr(from, best - from));
      if (kind == 1) {
        out.push_back(Hex4(s.substr(best + 3, 4)));
      } else {
        const char16_t code = Hex4(s.substr(best + 4, 4));
        const int cp = MifCodePage(s[best + 3]);
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        const std::u16string w =
            cp ? MultiByteToWide(cp, std::string_view(bytes, code > 0xFF ? 2 : 1)) : u"";
        if (w.empty()) out.push_back(code);
        else out += w;
      }
      from = best + need;
    }
  }
  if (!any) return;
  appendBytes(s.substr(from));
  UnicodeText = out;
}

void TzkDXFText::Expand(double W, double Hs, int XSign, int ZSign) {
  StartPoint = {};
  TFPoint base = (HAlign != 0 || VAlign != 0) ? Point1 : Point;
  double ox = 0;
  if (HAlign == 1 || HAlign == 4) ox = W * ZSign * WidthFactor / 2;
  else if (HAlign == 2 && !(W < 0 && XSign > 0)) ox = W * ZSign * WidthFactor;
  if (W > 0 && (HAlign == 3 || HAlign == 5)) {
    base = Point;
    const double h = std::hypot(Point1.X - Point.X, Point1.Y - Point.Y) / W;
    if (HAlign == 3) {
      // Aligned: the whole text is scaled, its width factor kept, until its width (W at width
      // factor 1) spans the points.
      const double s = std::fabs(WidthFactor) > 1e-6 ? h / WidthFactor : h;
      Height *= s;
      Hs *= s;
    } else {
      // Fitted: only the width is stretched; the height stays.
      WidthFactor = float(h);
    }
    // Both run along the line between their points.
    if (VAlign == 0) {
      const double dx = Point1.X - Point.X, dy = Point1.Y - Point.Y;
      if (dx != 0 && dy != 0) Rotation = float(Degree(std::atan2(dy, dx)));
      else if (dy != 0) Rotation = dy < 0 ? 270.0f : 90.0f;
      else Rotation = 0;
    }
    ApplyRotation();
  }
  double oy = 0;
  if (VAlign == 1) oy = Hs / 3;
  else if (VAlign == 2) oy = -Hs / 2;
  else if (VAlign == 3) oy = -Hs;
  if (HAlign == 4) oy = -Height / 2;
  const TFPoint r = RotateFPoint({ox, oy, 0}, Rotation);
  StartPoint = {base.X + r.X, base.Y + r.Y, base.Z};
  if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(StartPoint, Extrusion);
}

void TzkDXFText::Loaded(TzkDXFConverter* C) {
  Converter = C;
  loadedBy_ = C;
  IsSHXBox = false;
  measuredGlyphs_ = nullptr;
  if (!Style && C) SetStyle(C->StyleByName("STANDARD"));
  if (C) C->ScanOEM(Text);
  if (C && C->ImportMode == imImport) {
    Text = ReplaceAnsi(Text, "%%127", "?");
    Text = ReplaceAnsi(Text, "%%128", "\x88");
    Text = ReplaceAnsi(Text, "%%176", "\xB0");
    Text = ReplaceAnsi(Text, "%%179", "?");
    Text = ReplaceAnsi(Text, "%%220", "U");
  }
  bool formatting = Text.find("\\U+2205") != std::string::npos;
  if (!MTextPart)
    for (char c : Text)
      if (c >= 1 && c <= 4) formatting = true;
  if (formatting && C) {
    // Switches and the diameter sign are laid out by a multi-line text.
    ApplyRotation();
    MText = std::make_unique<TzkDXFMText>();
    if (C->OnCreate) C->OnCreate(MText.get());
    MText->Style = Style;
    MText->Scale = {WidthFactor, 1, 1};
    if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(Point, Extrusion);
    MText->Point = Point;
    MText->Extrusion = Extrusion;
    MText->SetAngle(Rotation);
    MText->SetColor(Font.Color);
    MText->Height = Height;
    MText->Attachment = 10;
    MText->Text = Text;
    MText->Layer = Layer;
    MText->PaperSpace = PaperSpace;
    MText->LineWeight = LineWeight;
    MText->Converter = C;
    C->Loads(MText.get());
    Box = MText->GetBox();
    return;
  }
  MText.reset();
  ResolveCodes();
  if (!HasSecond()) HAlign = VAlign = 0;
  if (!Layer && C) Layer = C->LayerByName("0");
  Box = cnstBadRect;
  if (Text.empty() && UnicodeText.empty()) return;
  if (!MTextPart && TrimView(Text).empty() && UnicodeText.empty()) return;
  if (UnicodeText.empty() && !(Text == "\xC6" && Font.GetName() == "Symbol")) {
    UnicodeText = DrawingTextToWide(C, Text);
    if (C && C->ImportMode == imImport && !UnicodeText.empty()) {
      Text = WideToAnsi(UnicodeText);
      UnicodeText.clear();
    }
  }
  // The face: TrueType fonts by their name, everything else (SHX, raster) drawn with Arial.
  const std::string file = MTextPart ? Font.GetName() : (Style ? Style->PrimaryFontFile : "");
  const std::string upper = UpperCase(file);
  if (file.empty()) {
    Font.SetName("Arial");
  } else if (upper.find(".TTF") == std::string::npos) {
    if (upper.find(".FON") != std::string::npos || !MTextPart) Font.SetName("Arial");
  } else if (C && C->TableFonts) {
    const std::string name = C->TableFonts->GetFontName(file);
    if (!name.empty()) {
      TmvFontStyles st = Font.GetStyle();
      if (name.find(" Italic") != std::string::npos) st |= fmItalic;
      if (name.find(" Bold") != std::string::npos) st |= fmBold;
      Font.SetStyle(st);
      Font.SetName(Style && !Style->FaceName.empty() ? Style->FaceName : ClearStyleInFontName(name));
    }
  }
  // "^ " stands for a caret: the blanks after carets go, in one pass.
  if (Text.find("^ ") != std::string::npos) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < Text.size(); ++i)
      if (!(Text[i] == ' ' && kept > 0 && Text[kept - 1] == '^')) Text[kept++] = Text[i];
    Text.resize(kept);
  }
  TzkContainerOfTextGlyphs& cache = ContainerOfTextGlyphs();
  int index = cache.IndexOf(Font.GetName(), Font.GetStyle());
  TzkTextGlyph* glyphs = index >= 0 ? cache.GetTextGlyph(index) : cache.AddTextGlyphsByFont(Font);
  glyphs->LoadedW(Text, UnicodeText, Font);
  const bool styleBack = Style && Style->GetBackward(), textBack = GetBackward();
  const int xSign = (styleBack || textBack) ? -1 : 1;
  const int zSign = (styleBack && !textBack) ? 1 : -1;
  const int ySign = GetUpsideDown() ? -1 : 1;
  IsSHXBox = true;
  // Glyph units to the text's own size, slant and width.
  auto glyphMatrix = [&] {
    const double k = Height * glyphs->Koef / kGlyphCellHeight;
    TFMatrix m;
    if (Oblique != 0) {
      const double shear = std::tan(Radian(Oblique)) / WidthFactor;
      if (std::isfinite(shear)) m.M[1][0] = shear;
    }
    return MatXMat(m, StdMat({k * WidthFactor, k, 1}, cnstFPointZero));
  };
  Matrix = glyphMatrix();
  glyphExtent_ = glyphs->GetExtentW(Text, UnicodeText);
  Box = MapGlyphExtent(glyphExtent_, Matrix);
  double w = IsBadRect(Box) ? 0 : Box.Right - Box.Left;
  if (std::fabs(WidthFactor) > 1e-6) w /= WidthFactor;
  Expand(xSign * w, ySign * Height, xSign, zSign);
  // An aligned or fitted text was just scaled to its points: it is drawn at that size.
  if ((HAlign == 3 || HAlign == 5) && xSign * w > 0) Matrix = glyphMatrix();
  measuredGlyphs_ = glyphs;
  glyphMatrix_ = Matrix;
  measuredWidth_ = w;
  xSign_ = xSign;
  ySign_ = ySign;
  zSign_ = zSign;
  Place();
}

void TzkDXFText::Place() {
  Matrix = MatXMat(glyphMatrix_, MatFromExtr(Extrusion, Rotation));
  Matrix = MatXMat(Matrix, StdMat({double(xSign_), double(ySign_), 1}, StartPoint));
  Box = MapGlyphExtent(glyphExtent_, Matrix);
}

bool TzkDXFText::MovePart(TzkDXFConverter* C, const TFPoint& P) {
  // Aligned and fitted texts change their fields as they are placed: they are loaded again.
  if (!MTextPart || !measuredGlyphs_ || !IsSHXBox || MText || HAlign == 3 || HAlign == 5 ||
      Point.X != 0 || Point.Y != 0 || Point.Z != 0 || !C || C != loadedBy_)
    return false;
  Point = Point1 = P;
  // What loading again would do besides: count the bytes for the code-page guess and the load.
  C->ScanOEM(Text);
  ++C->LoadedCount;
  Expand(xSign_ * measuredWidth_, ySign_ * Height, xSign_, zSign_);
  Place();
  return true;
}

}  // namespace orvel
