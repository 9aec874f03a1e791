// EMF records of a preview page.
#include "output/EmfFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "output/OutputShapes.h"
#include "platform/Encoding.h"
#include "platform/AtomicSave.h"
#include "platform/ChunkedOutput.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

// Record types.
enum : std::uint32_t {
  kEmrHeader = 1, kEmrPolygon = 3, kEmrPolyline = 4, kEmrEof = 14, kEmrSetPixelV = 15,
  kEmrSetBkMode = 18, kEmrSetRop2 = 20, kEmrSetTextAlign = 22, kEmrSetTextColor = 24,
  kEmrMoveToEx = 27, kEmrIntersectClipRect = 30, kEmrSelectObject = 37, kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39, kEmrDeleteObject = 40, kEmrEllipse = 42, kEmrRectangle = 43,
  kEmrArc = 45, kEmrLineTo = 54, kEmrExtSelectClipRgn = 75, kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutW = 84,
};
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmfVersion = 0x00010000;
constexpr std::uint32_t kHeaderBytes = 108;           // with both header extensions
// Object table slots; 0 is the metafile itself.
constexpr std::uint32_t kPenSlot = 1, kBrushSlot = 2, kFontSlot = 3, kHandleCount = 4;
constexpr std::uint32_t kStockBlackPen = 0x80000007, kStockNullPen = 0x80000008;
constexpr std::uint32_t kStockWhiteBrush = 0x80000000, kStockSystemFont = 0x8000000D;
constexpr std::uint32_t kTransparent = 1;
constexpr std::uint32_t kRgnCopy = 5;
constexpr std::uint32_t kGmCompatible = 1;
constexpr std::uint32_t kShiftJisCharset = 128, kOutTtOnlyPrecis = 7, kProofQuality = 2, kFixedPitch = 1;
constexpr std::uint32_t kBoldWeight = 700;
constexpr std::size_t kFaceChars = 32;  // with its terminating zero

std::uint32_t PenStyleCode(PenStyle s) {
  switch (s) {
    case PenStyle::Solid: return 0;
    case PenStyle::Dash: return 1;
    case PenStyle::Dot: return 2;
    case PenStyle::DashDot: return 3;
    case PenStyle::DashDotDot: return 4;
    case PenStyle::Clear: return 5;
  }
  return 0;
}

std::uint32_t Rop2(PenMode m) {
  switch (m) {
    case PenMode::Copy: return 13;
    case PenMode::Xor: return 7;
    case PenMode::NotXor: return 10;
  }
  return 13;
}

/// UTF-8 (as iconv writes it) to UTF-16 code units; a malformed byte becomes '?'.
std::u16string Utf16(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) {
      out.push_back(u'?');
      ++i;
      continue;
    }
    char32_t c = n == 0 ? b : b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n) + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Where the header keeps the file's size and its number of records, filled in at the end.
constexpr std::size_t kSizeFieldAt = 48;

/// The header's size and record-count fields.
std::string SizeFields(std::uint32_t bytes, std::uint32_t records) {
  std::string fields;
  for (const std::uint32_t v : {bytes, records})
    for (int i = 0; i < 4; ++i) fields += static_cast<char>((v >> (8 * i)) & 0xFF);
  return fields;
}

class EmfCanvas final : public Canvas {
 public:
  /// Records go into out as they are made; the header's size and count are left for the
  /// caller to fill in from Size() and Records() after Finish().
  EmfCanvas(ChunkedOutput& out, int width, int height) : width_(width), height_(height), out_(out) {
    Header();
    Record(kEmrSetBkMode, {kTransparent});
    Record(kEmrSetTextAlign, {0});  // top-left, as TextOut's point is
  }

  std::uint32_t Size() const { return static_cast<std::uint32_t>(size_); }
  std::uint32_t Records() const { return records_; }

  void Finish() {
    Record(kEmrSelectObject, {kStockBlackPen});
    if (penMade_) Record(kEmrDeleteObject, {kPenSlot});
    Record(kEmrSelectObject, {kStockWhiteBrush});
    if (brushMade_) Record(kEmrDeleteObject, {kBrushSlot});
    Record(kEmrSelectObject, {kStockSystemFont});
    if (fontMade_) Record(kEmrDeleteObject, {kFontSlot});
    Record(kEmrEof, {0, 16, 20});
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetPenColor(ColorRef c) override { pen_.color = c; }
  void SetPenWidth(int w) override { pen_.width = w; }
  void SetPenStyle(PenStyle s) override { pen_.style = s; }
  void SetPenMode(PenMode m) override {
    if (m != mode_) Record(kEmrSetRop2, {Rop2(m)});
    mode_ = m;
  }
  ColorRef PenColor() const override { return pen_.color; }
  int PenWidth() const override { return pen_.width; }
  PenStyle GetPenStyle() const override { return pen_.style; }
  PenMode GetPenMode() const override { return mode_; }
  void SetBrush(ColorRef color, BrushStyle style) override { brush_ = {color, style}; }

  void MoveTo(int x, int y) override {
    pos_ = {x, y};
    Record(kEmrMoveToEx, {U(x), U(y)});
  }
  void LineTo(int x, int y) override {
    UsePen();
    pos_ = {x, y};
    Record(kEmrLineTo, {U(x), U(y)});
  }
  CanvasPoint PenPos() const override { return pos_; }
  void Polyline(std::span<const CanvasPoint> points) override { Poly(kEmrPolyline, points); }
  void Polygon(std::span<const CanvasPoint> points) override {
    UseBrush();
    Poly(kEmrPolygon, points);
  }
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override {
    UsePen();
    Record(kEmrArc, {U(x1), U(y1), U(x2), U(y2), U(x3), U(y3), U(x4), U(y4)});
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    UsePen();
    UseBrush();
    Record(kEmrEllipse, {U(x1), U(y1), U(x2), U(y2)});
  }
  void FillRect(const CanvasRect& r, ColorRef color) override {
    // A rectangle without outline in a brush of the colour; pen and brush come back after.
    const Brush keep = brush_;
    brush_ = {color, BrushStyle::Solid};
    UseBrush();
    Record(kEmrSelectObject, {kStockNullPen});
    Record(kEmrRectangle, {U(r.left), U(r.top), U(r.right + 1), U(r.bottom + 1)});
    Record(kEmrSelectObject, {penMade_ ? kPenSlot : kStockBlackPen});
    brush_ = keep;
  }
  void SetPixel(int x, int y, ColorRef color) override { Record(kEmrSetPixelV, {U(x), U(y), color}); }
  void SetFont(const CanvasFont& font) override { font_ = font; }
  CanvasFont Font() const override { return font_; }
  void TextOut(int x, int y, const std::string& cp932Text) override;
  CanvasPoint TextExtent(const std::string& cp932Text) const override { return {0, font_.heightPx}; }
  void SetClipRect(const std::optional<CanvasRect>& r) override {
    Record(kEmrExtSelectClipRgn, {0, kRgnCopy});  // back to the whole page
    if (r) Record(kEmrIntersectClipRect, {U(r->left), U(r->top), U(r->right), U(r->bottom)});
  }

 private:
  struct Pen {
    ColorRef color = kColorBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
  };
  struct Brush {
    ColorRef color = kColorWhite;
    BrushStyle style = BrushStyle::Solid;
    bool operator==(const Brush&) const = default;
  };

  static std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

  void Put8(std::uint8_t v) {
    out_.Append(static_cast<char>(v));
    ++size_;
    out_.Boundary();
  }
  void Put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Put8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  void Put16(std::uint16_t v) {
    Put8(static_cast<std::uint8_t>(v & 0xFF));
    Put8(static_cast<std::uint8_t>(v >> 8));
  }
  void Record(std::uint32_t type, std::initializer_list<std::uint32_t> words) {
    Put32(type);
    Put32(static_cast<std::uint32_t>(8 + 4 * words.size()));
    for (std::uint32_t w : words) Put32(w);
    ++records_;
  }

  void Header() {
    const std::uint32_t w = U(width_), h = U(height_);
    Put32(kEmrHeader);
    Put32(kHeaderBytes);
    for (std::uint32_t v : {0u, 0u, w - 1, h - 1}) Put32(v);            // bounds, device units
    for (std::uint32_t v : {0u, 0u, w * 10 - 1, h * 10 - 1}) Put32(v);  // frame, 0.01 mm
    Put32(kEmfSignature);
    Put32(kEmfVersion);
    Put32(0);  // file size, patched at the end
    Put32(0);  // record count, patched
    Put16(kHandleCount);
    Put16(0);
    Put32(0), Put32(0);   // no description
    Put32(0);             // no palette
    Put32(w), Put32(h);   // reference device in pixels
    Put32(w / 10), Put32(h / 10);  // and in millimetres
    Put32(0), Put32(0), Put32(0);  // no pixel format, no OpenGL
    Put32(w * 100), Put32(h * 100);  // reference device in micrometres
    ++records_;
  }

  void UsePen() {
    if (penMade_ && made_ == pen_) return;
    Record(kEmrSelectObject, {kStockBlackPen});
    if (penMade_) Record(kEmrDeleteObject, {kPenSlot});
    Record(kEmrCreatePen, {kPenSlot, PenStyleCode(pen_.style), U(std::max(pen_.width, 0)), 0, pen_.color});
    Record(kEmrSelectObject, {kPenSlot});
    made_ = pen_;
    penMade_ = true;
  }
  void UseBrush() {
    if (brushMade_ && madeBrush_ == brush_) return;
    Record(kEmrSelectObject, {kStockWhiteBrush});
    if (brushMade_) Record(kEmrDeleteObject, {kBrushSlot});
    Record(kEmrCreateBrushIndirect, {kBrushSlot, brush_.style == BrushStyle::Solid ? 0u : 1u, brush_.color, 0});
    Record(kEmrSelectObject, {kBrushSlot});
    madeBrush_ = brush_;
    brushMade_ = true;
  }
  void UseFont();

  void Poly(std::uint32_t type, std::span<const CanvasPoint> points) {
    if (points.empty()) return;
    UsePen();
    int l = std::numeric_limits<int>::max(), t = l, r = std::numeric_limits<int>::min(), b = r;
    for (const CanvasPoint& p : points) l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    Put32(type);
    Put32(static_cast<std::uint32_t>(28 + 8 * points.size()));
    for (int v : {l, t, r, b}) Put32(U(v));
    Put32(static_cast<std::uint32_t>(points.size()));
    for (const CanvasPoint& p : points) Put32(U(p.x)), Put32(U(p.y));
    ++records_;
  }

  int width_;
  int height_;
  Pen pen_, made_;
  bool penMade_ = false;
  Brush brush_, madeBrush_;
  bool brushMade_ = false;
  CanvasFont font_, madeFont_;
  bool fontMade_ = false;
  PenMode mode_ = PenMode::Copy;
  CanvasPoint pos_;
  ChunkedOutput& out_;
  std::size_t size_ = 0;
  std::uint32_t records_ = 0;
};

void EmfCanvas::UseFont() {
  if (fontMade_ && madeFont_ == font_) return;
  Record(kEmrSelectObject, {kStockSystemFont});
  if (fontMade_) Record(kEmrDeleteObject, {kFontSlot});
  std::u16string face = Utf16(font_.face);
  face.resize(kFaceChars - 1);
  Put32(kEmrExtCreateFontIndirectW);
  Put32(8 + 4 + 92);
  Put32(kFontSlot);
  Put32(U(font_.heightPx));
  Put32(0);                              // width: the face's own
  Put32(U(font_.escapementTenths));
  Put32(U(font_.escapementTenths));      // glyphs turned with the line
  Put32(font_.bold ? kBoldWeight : 0);
  Put8(font_.italic ? 1 : 0);
  Put8(0);  // underline
  Put8(0);  // strike-out
  Put8(static_cast<std::uint8_t>(kShiftJisCharset));
  Put8(static_cast<std::uint8_t>(kOutTtOnlyPrecis));
  Put8(0);  // clip precision
  Put8(static_cast<std::uint8_t>(kProofQuality));
  Put8(static_cast<std::uint8_t>(kFixedPitch));
  for (char16_t c : face) Put16(c);
  Put16(0);
  ++records_;
  Record(kEmrSelectObject, {kFontSlot});
  Record(kEmrSetTextColor, {font_.color});
  madeFont_ = font_;
  fontMade_ = true;
}

void EmfCanvas::TextOut(int x, int y, const std::string& cp932Text) {
  const std::u16string text = Utf16(Cp932ToUtf8(cp932Text));
  if (text.empty()) return;
  UseFont();
  const std::uint32_t chars = static_cast<std::uint32_t>(text.size());
  const std::uint32_t stringBytes = (2 * chars + 3) & ~3u;
  constexpr std::uint32_t kStringAt = 76;
  const std::uint32_t dxAt = kStringAt + stringBytes;
  Put32(kEmrExtTextOutW);
  Put32(dxAt + 4 * chars);
  for (std::uint32_t v : {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu}) Put32(v);  // bounds not given
  Put32(kGmCompatible);
  Put32(0), Put32(0);  // scales (unused in the compatible mode)
  Put32(U(x)), Put32(U(y));
  Put32(chars);
  Put32(kStringAt);
  Put32(0);  // options
  for (std::uint32_t v : {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu}) Put32(v);  // no clipping rectangle
  Put32(dxAt);
  for (char16_t c : text) Put16(c);
  if (chars % 2 != 0) Put16(0);
  // Each character one full-width cell of the font's height, as printed texts are.
  for (std::uint32_t i = 0; i < chars; ++i) Put32(U(font_.heightPx));
  ++records_;
}

}  // namespace

std::string EmfPageBytes(const PreviewPage& page) {
  ChunkedOutput out;
  EmfCanvas emf(out, page.Width(), page.Height());
  page.Play(emf, 1.0);
  emf.Finish();
  std::string bytes = out.Take();
  bytes.replace(kSizeFieldAt, 8, SizeFields(emf.Size(), emf.Records()));
  return bytes;
}

bool SavePageAsEmf(const PreviewPage& page, const std::string& path) {
  // The records go to the file as they are made; the header's size fields last.
  AtomicFileWriter file;
  AtomicSaveResult saved = file.Open(path);
  if (saved) {
    ChunkedOutput out(file);
    EmfCanvas emf(out, page.Width(), page.Height());
    page.Play(emf, 1.0);
    emf.Finish();
    out.Finish();
    file.WriteAt(kSizeFieldAt, SizeFields(emf.Size(), emf.Records()));
    saved = file.Commit();
  }
  if (saved) {
    // What the page was drawn without is said once its file is there.
    if (page.skippedElements > 0) ShowWarning(CountedText(kOutOfRangeSkippedFormat, page.skippedElements));
    return true;
  }
  std::string text = kEmfNotWrittenFormat;
  text.replace(text.find("%s"), 2, path + "\n" + saved.error);
  ShowWarning(text);
  return false;
}

}  // namespace orvel
