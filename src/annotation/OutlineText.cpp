// Outline text into line entities.
#include "annotation/OutlineText.h"

#include "document/ChildForm.h"
#include "document/Drawing.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

OutlinePoint Add(OutlinePoint a, OutlinePoint b) { return {a.x + b.x, a.y + b.y}; }
OutlinePoint Mid(OutlinePoint a, OutlinePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

struct Tracer {
  std::vector<StrokeSegment>& out;
  OutlinePoint at;  // the current point, offset applied

  void LineTo(OutlinePoint p) {
    out.push_back({at.x, at.y, p.x, p.y});
    at = p;
  }
  // The quadratic piece from the current point over b to e, as kQuadraticSegments lines.
  void Quadratic(OutlinePoint b, OutlinePoint e) {
    const OutlinePoint a = at;
    for (int k = 1; k <= kQuadraticSegments; ++k) {
      const double t = static_cast<double>(k) / kQuadraticSegments, u = 1 - t;
      LineTo(k == kQuadraticSegments ? e
                                     : OutlinePoint{u * u * a.x + 2 * t * u * b.x + t * t * e.x,
                                                    u * u * a.y + 2 * t * u * b.y + t * t * e.y});
    }
  }
  void Cubic(OutlinePoint b, OutlinePoint c, OutlinePoint e) {
    const OutlinePoint a = at;
    for (int k = 1; k <= kCubicSegments; ++k) {
      const double t = static_cast<double>(k) / kCubicSegments, u = 1 - t;
      const double wa = u * u * u, wb = 3 * u * u * t, wc = 3 * u * t * t, we = t * t * t;
      LineTo(k == kCubicSegments ? e
                                 : OutlinePoint{wa * a.x + wb * b.x + wc * c.x + we * e.x,
                                                wa * a.y + wb * b.y + wc * c.y + we * e.y});
    }
  }
};

std::string Utf8Of(char32_t c) {
  std::string out;
  auto cont = [&](int shift) { out += static_cast<char>(0x80 | ((c >> shift) & 0x3F)); };
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    cont(0);
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    cont(6), cont(0);
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    cont(12), cont(6), cont(0);
  }
  return out;
}

}  // namespace

std::vector<StrokeSegment> GlyphSegments(const GlyphOutline& glyph, OutlinePoint offset) {
  std::vector<StrokeSegment> out;
  for (const OutlinePolygon& polygon : glyph.polygons) {
    const OutlinePoint start = Add(offset, polygon.start);
    Tracer t{out, start};
    for (const OutlineCurve& curve : polygon.curves) {
      const std::vector<OutlinePoint>& q = curve.points;
      switch (curve.kind) {
        case OutlineCurve::Kind::Line:
          for (OutlinePoint p : q) t.LineTo(Add(offset, p));
          break;
        case OutlineCurve::Kind::QSpline:
          for (std::size_t i = 0; i + 1 < q.size(); ++i) {
            const OutlinePoint end = i + 2 == q.size() ? q[i + 1] : Mid(q[i], q[i + 1]);
            t.Quadratic(Add(offset, q[i]), Add(offset, end));
          }
          break;
        case OutlineCurve::Kind::Cubic:
          for (std::size_t i = 0; i + 2 < q.size(); i += 3)
            t.Cubic(Add(offset, q[i]), Add(offset, q[i + 1]), Add(offset, q[i + 2]));
          break;
      }
    }
    if (!(t.at == start)) t.LineTo(start);
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    bool whole = n != 0 && i + n <= s.size();
    for (int k = 1; whole && k < n; ++k) {
      const unsigned char cont = static_cast<unsigned char>(s[i + k]);
      whole = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    out.push_back(whole ? c : U'\uFFFD');
    i += whole ? n : 1;
  }
  return out;
}

OutlineTextResult AppendOutlineText(TChildForm& w, std::u32string_view text,
                                    OutlineGlyphSource& font) {
  OutlineTextResult r;
  OutlinePoint offset;
  // A text of more lines than the drawing holds stops at the limit, saying so once.
  const CapacityReportOnce capacity;
  for (char32_t c : text) {
    if (capacity.Reported()) return r;
    const std::optional<GlyphOutline> glyph = font.Glyph(c);
    if (!glyph) {
      r.failed = c;
      return r;
    }
    if (r.converted == 0) offset = glyph->origin;
    for (const StrokeSegment& s : GlyphSegments(*glyph, offset))
      if (w.drawing().AddLine(true, s.x1, s.y1, s.x2, s.y2) >= 0) ++r.lines;
    offset = Add(offset, glyph->advance);
    ++r.converted;
  }
  r.complete = true;
  return r;
}

bool ConvertOutlineText(std::string_view utf8, OutlineGlyphSource& font,
                        const std::function<TChildForm*()>& newWindow) {
  if (utf8.empty()) {
    TheUi().Beep();
    return false;
  }
  TChildForm* w = newWindow();
  if (w == nullptr) return false;
  w->drawing().InitPage(0);
  const std::u32string text = DecodeUtf8(utf8);
  const OutlineTextResult r = AppendOutlineText(*w, text, font);
  if (r.complete) return true;
  if (!r.failed) return false;  // cut at the drawing's limit, which was said
  // A character that gives no outline is named, not dropped without a word.
  ShowWarning("「" + Utf8Of(*r.failed) + "」のアウトラインを取得できません。");
  return false;
}

}  // namespace orvel
