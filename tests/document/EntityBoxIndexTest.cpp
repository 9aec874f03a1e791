// The view's box index: the packed tree finds what a plain scan of its boxes finds; every
// renderer draws nothing when its record's box lies outside the window; and a full redraw that
// passes by what its box index leaves out draws the same pixels with the same calls in the same
// order, and leaves the same drawn bits, as the walk through every entity: on seeded random
// drawings of every kind (chains, symbols found and missing, annotations, damaged values) and
// views, after edits, undo and redo, pages moved, shown and switched, count changes, pool and
// symbol-file changes and a drawing loaded whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "WindowFixture.h"
#include "document/PackedRTree.h"
#include "document/DocumentTolerance.h"
#include "document/DrawingFile.h"
#include "document/EntityBoxes.h"
#include "document/EntityRender.h"
#include "document/PlaneGeometry.h"
#include "document/SymbolSource.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"

namespace orvel::test {
namespace entity_box_index_test {

using Rng = std::mt19937;

double Uniform(Rng& rng, double a, double b) {
  return std::uniform_real_distribution<double>(a, b)(rng);
}
int Pick(Rng& rng, int a, int b) {
  return std::uniform_int_distribution<int>(a, b)(rng);
}
bool Chance(Rng& rng, double p) {
  return Uniform(rng, 0, 1) < p;
}

/// Glyphs whose strokes reach past their cells to the far corners of the 127-unit stroke grid:
/// what a text would draw beyond the box its renderer tests first must never show.
class CornerGlyphs final : public StrokeGlyphSource {
 public:
  std::span<const std::uint8_t> Glyph(std::uint16_t) const override { return kStrokes; }
  std::uint16_t FullWidth(std::uint8_t b) const override {
    return static_cast<std::uint16_t>(0x8200 | b);
  }

 private:
  static constexpr std::uint8_t kBytes[8] = {0x00, 0x80, 0x7F, 0x7F, 0x00, 0x7F, 0xFF, 0x00};
  static constexpr std::span<const std::uint8_t> kStrokes{kBytes, 8};
};

/// Symbol files by name, changed by replacing an entry.
class TestSymbols final : public SymbolSource {
 public:
  std::shared_ptr<const SymbolPrimitives> Load(std::string_view name) override {
    const auto it = files.find(std::string(name));
    return it == files.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<const SymbolPrimitives>> files;
};

std::shared_ptr<const SymbolPrimitives> RandomSymbol(Rng& rng) {
  auto prims = std::make_shared<SymbolPrimitives>();
  const int n = Pick(rng, 1, 5);
  for (int i = 0; i < n; ++i) {
    SymbolPrimitive p;
    p.kind = Pick(rng, 1, 4);  // 4: skipped by the renderer
    p.lineType = Pick(rng, 0, 6);
    p.width = Pick(rng, 0, 1);
    for (double& v : p.v) v = Uniform(rng, -12, 12);
    if (p.kind == 2) p.v[3] = 0, p.v[4] = kTwoPi;
    if (p.kind != 1) p.v[2] = Uniform(rng, 0.2, 6);
    prims->push_back(p);
  }
  return prims;
}

const char* const kSymbolNames[] = {"A.QMS", "B.QMS", "MISSING.QMS"};

/// Fills the string words of an annotation: a text of the pool, none, or now and then one past
/// the pool's end (a damaged file's).
void SetTexts(Drawing& d, Rng& rng, int kind, EntityGeometry& g) {
  for (int w : LayoutOfKind(kind).StringWords()) {
    const int c = Pick(rng, 0, 20);
    if (c == 0)
      g.SetI(w, -1);
    else if (c == 1)
      g.SetI(w, d.PoolCount() + Pick(rng, 0, 3));
    else
      g.SetI(w, Pick(rng, 0, d.PoolCount() - 1));
  }
}

/// Appends a chain of records of kind 6 or 7 filled with points or segments around (x, y).
void AddChain(Drawing& d, Rng& rng, int kind, double x, double y, double size) {
  const int records = Pick(rng, 1, 4);
  const int first = d.Count();
  if (first + records > d.Limits().entityLimit) return;
  for (int r = 0; r < records; ++r) {
    EntityHeader h;
    h.SetType(kind);
    h.SetPage(d.CurrentPage());
    h.SetChainCount(Pick(rng, r == 0 ? 2 : 0, kind == kEntityCurve ? 8 : 4));
    h.SetContinues(r + 1 < records);
    EntityGeometry g;
    for (int w = 0; w < 16; ++w)
      g.SetF(w, static_cast<float>((w % 16 < 8 ? x : y) + Uniform(rng, -size, size)));
    if (kind == kEntityHatching)
      for (int w = 0; w < 16; ++w)
        g.SetF(w, static_cast<float>(((w / 4) % 2 == 0 ? x : y) + Uniform(rng, -size, size)));
    d.Header(first + r) = h;
    d.Geometry(first + r) = g;
    d.State(first + r) = EntityState{};
  }
  d.SetCount(first + records);
}

/// A point of the world area 0..300 × 0..200 (and around it), or now and then of the window.
Point2 RandomPoint(Rng& rng, const DrawingView* window) {
  if (window && Chance(rng, 0.5)) {
    const ViewTransform& v = window->view;
    const double k = v.Factor();
    return {(Uniform(rng, 0, 2 * v.halfWidth) - v.CentreX()) / k,
            -(Uniform(rng, 0, 2 * v.halfHeight) - v.CentreY()) / k};
  }
  return {Uniform(rng, -20, 320), Uniform(rng, -20, 220)};
}

/// One entity of a random kind about a random point (a few far off or damaged).
void AddRandomEntity(Drawing& d, Rng& rng, const DrawingView* window = nullptr) {
  if (d.Count() + 4 >= d.Limits().entityLimit) return;
  const Point2 at = RandomPoint(rng, window);
  const double x = at.x, y = at.y;
  const double size = Chance(rng, 0.1) ? Uniform(rng, 50, 400) : Uniform(rng, 0.2, 12);
  const int before = d.Count();
  const int kind = Pick(rng, 0, 16);
  switch (kind) {
    case 0:
      d.AddPoint(false, x, y);
      break;
    case 1:
      d.AddLine(false, x, y, x + Uniform(rng, -size, size), y + Uniform(rng, -size, size));
      break;
    case 2:
      d.AddCircle(false, x, y, size);
      break;
    case 3: {
      const double s = Uniform(rng, -kTwoPi, kTwoPi);
      d.AddArc(false, x, y, size, s, s + Uniform(rng, 0.01, kTwoPi));
      break;
    }
    case 4:
      d.AddSymbol(kSymbolNames[Pick(rng, 0, 2)], false, x, y,
                  Chance(rng, 0.5) ? 0 : Uniform(rng, -7, 7), Uniform(rng, 0.3, 3));
      break;
    case 5: {
      const double s = Uniform(rng, 0, kTwoPi);
      d.AddEllipse(false, {x, y, Chance(rng, 0.3) ? 0 : Uniform(rng, -4, 4), size,
                           Uniform(rng, 0.1, size), s, s + Uniform(rng, 0.05, kTwoPi)});
      break;
    }
    case 6:
      AddChain(d, rng, kEntityCurve, x, y, size);
      break;
    case 7:
      AddChain(d, rng, kEntityHatching, x, y, size);
      break;
    case 8: {  // an arc the drawing store would refuse: start past end, or a span of turns
      if (d.AddArc(false, x, y, size, 0, 1) < 0) break;
      EntityGeometry& g = d.Geometry(d.Count() - 1);
      g.SetD(3, Uniform(rng, -20, 20));
      g.SetD(4, Uniform(rng, -20, 20));
      break;
    }
    case 9: {  // damaged values: not a number, or far beyond any window
      if (d.AddLine(false, x, y, x + 1, y + 1) < 0) break;
      EntityGeometry& g = d.Geometry(d.Count() - 1);
      g.SetD(Pick(rng, 0, 3), Chance(rng, 0.5) ? std::numeric_limits<double>::quiet_NaN() : 1e300);
      break;
    }
    case 10: {  // a kind without a renderer
      EntityGeometry g;
      if (d.AddText(kEntityNote, false, g) >= 0) d.Header(d.Count() - 1).SetType(Pick(rng, 8, 15));
      break;
    }
    default: {
      const bool dimension = kind <= 13;
      const int k = dimension ? Pick(rng, kEntityLinearDim, kEntityProgressiveYDim)
                              : Pick(rng, kEntityNote, kEntityBalloon);
      EntityGeometry g;
      for (int w = 0; w < 16; ++w)
        g.SetF(w, static_cast<float>((w % 2 == 0 ? x : y) + Uniform(rng, -size, size)));
      if (k == kEntityLinearDim) {
        const double a = Uniform(rng, 0, kTwoPi);
        g.SetF(6, static_cast<float>(std::cos(a))), g.SetF(7, static_cast<float>(std::sin(a)));
      }
      if (k == kEntityAngleDim || k == kEntityNote)
        g.SetF(k == kEntityNote ? 2 : 4, static_cast<float>(Uniform(rng, -7, 7)));
      if (k == kEntityNote) g.SetF(3, static_cast<float>(Uniform(rng, 0.5, 8)));
      if (k == kEntityRadiusDim || k == kEntityDiameterDim || k == kEntityBalloon)
        g.SetF(k == kEntityBalloon ? 4 : 4, static_cast<float>(Uniform(rng, 0.5, size)));
      SetTexts(d, rng, k, g);
      if (dimension)
        d.AddDimension(k, false, g);
      else
        d.AddText(k, false, g);
      break;
    }
  }
  for (int i = before; i < d.Count(); ++i) {
    EntityHeader& h = d.Header(i);
    h.SetPen(Pick(rng, 0, 15));
    if (h.Type() < 16) {
      h.SetLineType(Pick(rng, 0, 6));
      h.SetThick(Chance(rng, 0.3));
    } else {
      h.SetSlanted(Chance(rng, 0.4));
      if (h.Type() == kEntityRadiusDim) h.SetInsideRadius(Chance(rng, 0.5));
      if (h.Type() == kEntityAutoDim) h.SetLineType(Pick(rng, 0, 5));
    }
    if (i == before)
      h.SetPage(Pick(rng, 0, 3));
    else
      h.SetPage(d.Header(before).Page());
    EntityState& s = d.State(i);
    s.Set(EntityState::kTrapped, Chance(rng, 0.15));
    s.Set(EntityState::kDrawn, Chance(rng, 0.5));
    if (Chance(rng, 0.15)) s.SetContourMark(Pick(rng, 1, 2));
  }
}

void FillPool(Drawing& d, Rng& rng) {
  const char* const texts[] = {"12.5",         "R4",   "φ20", "A",
                               "漢字テキスト", "±0.1", "30°", "X=10 Y=20"};
  for (const char* t : texts) d.AddPoolString(Utf8ToCp932(t));
  for (int i = 0; i < 4; ++i)
    d.AddPoolString(std::string(static_cast<std::size_t>(Pick(rng, 1, 30)), 'W'));
}

/// A random view of the world area: zoomed from the whole area to 60 times, centred anywhere.
void RandomView(DrawingView& v, Rng& rng) {
  v.view.zoom = 0.7 * std::exp(Uniform(rng, 0, std::log(60.0)));
  const double k = v.view.Factor();
  const double cx = Uniform(rng, -40, 340), cy = Uniform(rng, -40, 240);
  v.view.panX = static_cast<std::int32_t>(-cx * k);
  v.view.panY = static_cast<std::int32_t>(cy * k);
}

/// The calls that put pixels on the canvas, each with the pen, brush and font it used (a line
/// with its start).
std::vector<std::string> PixelCalls(const std::vector<std::string>& calls) {
  std::string color, width, style, mode, brush, font, clip, pos = "MoveTo(0,0)";
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    const std::string name = c.substr(0, c.find('('));
    if (name == "SetPenColor")
      color = c;
    else if (name == "SetPenWidth")
      width = c;
    else if (name == "SetPenStyle")
      style = c;
    else if (name == "SetPenMode")
      mode = c;
    else if (name == "SetBrush")
      brush = c;
    else if (name == "SetFont")
      font = c;
    else if (name == "SetClipRect")
      clip = c;
    else if (name == "MoveTo")
      pos = c;
    else {
      // Only a line starts at the pen position.
      out.push_back(c + " " + (name == "LineTo" ? pos : "") + color + width + style + mode + brush +
                    font + clip);
      if (name == "LineTo") pos = c;
    }
  }
  return out;
}

struct Frame {
  std::vector<std::string> pixelCalls;
  std::size_t calls = 0;
  std::vector<std::uint8_t> flags;
  // The pen the redraw leaves for what is drawn after it.
  std::string pen;
};

/// A full redraw from the given entity states, culled by the box index or through every entity;
/// with atOnce the index is built on the first culled redraw, else as the window builds it.
Frame Redraw(DrawingView& v, Drawing& d, RecordingCanvas& canvas,
             const std::vector<EntityState>& states, bool cull, bool atOnce = true) {
  for (int i = 0; i < d.Count(); ++i) d.State(i) = states[static_cast<std::size_t>(i)];
  v.cullByBoxIndex = cull;
  v.boxIndexAtOnce = atOnce;
  canvas.ClearCalls();
  RedrawDrawing(v, d, true);
  Frame f;
  f.calls = canvas.Calls().size();
  f.pixelCalls = PixelCalls(canvas.Calls());
  for (int i = 0; i < d.Count(); ++i) f.flags.push_back(d.State(i).Flags());
  f.pen = std::to_string(canvas.PenColor()) + " " + std::to_string(canvas.PenWidth()) + " " +
          PenStyleName(canvas.GetPenStyle()) + " " + std::to_string(v.painter().penLineType());
  return f;
}

/// The first difference of two call lists, for the failure message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const std::size_t i = static_cast<std::size_t>(m.first - a.begin());
  return "call " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" +
         std::to_string(b.size()) + ": plain \"" + (m.first != a.end() ? *m.first : "") +
         "\", culled \"" + (m.second != b.end() ? *m.second : "") + "\"";
}

TEST(PackedRTree, FindsWhatAScanOfItsBoxesFinds) {
  Rng rng(7);
  for (int n : {0, 1, 15, 16, 17, 300, 5000}) {
    std::vector<PackedRTree::Leaf> leaves;
    for (int i = 0; i < n; ++i) {
      const float x = static_cast<float>(Uniform(rng, -1000, 1000)),
                  y = static_cast<float>(Uniform(rng, -10, 10));
      const float w =
          static_cast<float>(Chance(rng, 0.05) ? Uniform(rng, 0, 2000) : Uniform(rng, 0, 5));
      leaves.push_back({{x, y, x + w, y + static_cast<float>(Uniform(rng, 0, 3))}, 3 * i});
    }
    PackedRTree tree;
    tree.Build(leaves);
    ASSERT_EQ(tree.Size(), n);
    // Every third leaf given up, wherever the build put it.
    std::set<std::int32_t> givenUp;
    for (int i = 0; i < n; i += 3) {
      givenUp.insert(tree.LeafRecord(i));
      tree.GiveUp(i);
    }
    for (int q = 0; q < 50; ++q) {
      const float x = static_cast<float>(Uniform(rng, -1100, 1100)),
                  y = static_cast<float>(Uniform(rng, -12, 12));
      const FloatBox query{x, y, x + static_cast<float>(Uniform(rng, 0, 300)),
                           y + static_cast<float>(Uniform(rng, 0, 4))};
      std::vector<std::int32_t> found, expected;
      tree.Search(query, found);
      for (const PackedRTree::Leaf& l : leaves)
        if (!givenUp.count(l.record) && l.box.Meets(query)) expected.push_back(l.record);
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(found, expected) << n << " leaves, query " << q;
    }
  }
}

TEST(EntityBoxes, NoRendererDrawsAnythingWhenItsBoxLiesJustOutsideTheWindow) {
  // Each record taken as the first the redraw draws (continuation records of chains too), the
  // window put against each side of its box: nothing may reach the canvas.
  Rng rng(11);
  RenderFixture f(400, 300);
  CornerGlyphs glyphs;
  TestSymbols symbols;
  symbols.files["A.QMS"] = RandomSymbol(rng);
  symbols.files["B.QMS"] = RandomSymbol(rng);
  f.ctx().glyphs = &glyphs;
  f.ctx().symbols = &symbols;
  f.settings.slantFactor = 0.3;
  Drawing& d = f.drawing;
  FillPool(d, rng);
  for (int i = 0; i < 400; ++i) AddRandomEntity(d, rng);
  f.ctx().SetAnnotationSizes(1.7);
  const BoxContext context{f.ctx().sizes, &symbols};
  int checked = 0;
  for (int first = 0; first < d.Count();) {
    const int last = ChainWalkEnd(d, first);
    RunBoxes(d, first, last, context, [&](int i, const WorldBox& box) {
      if (box.unbounded || box.Empty()) return;
      for (int side = 0; side < 4; ++side) {
        f.view.view.zoom = 0.2 * std::exp(Uniform(rng, 0, std::log(100.0)));
        const double k = f.view.view.Factor(), gap = 2.5 / k;  // within the index's margin
        // The world point that lands on the window's centre, beyond the box's side.
        const double w = 200 / k, h = 150 / k;
        double cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
        if (side == 0) cx = box.maxX + gap + w;
        if (side == 1) cx = box.minX - gap - w;
        if (side == 2) cy = box.maxY + gap + h;
        if (side == 3) cy = box.minY - gap - h;
        if (!(std::fabs(cx * k) < 1e9 && std::fabs(cy * k) < 1e9)) continue;
        f.view.view.panX = static_cast<std::int32_t>(-cx * k);
        f.view.view.panY = static_cast<std::int32_t>(cy * k);
        f.canvas.ClearCalls();
        const int kind = d.Header(i).Type();
        f.painter().SelectPen(kind < 16 ? d.Header(i).LineType() : 0, 1,
                              kind < 16 && d.Header(i).Thick());
        f.canvas.ClearCalls();
        int n = i;
        const bool drawn = DrawEntityShape(f.ctx(), d, n, 1);
        EXPECT_FALSE(drawn) << "record " << i << " kind " << kind << " side " << side;
        EXPECT_EQ(PixelCalls(f.canvas.Calls()), std::vector<std::string>{})
            << "record " << i << " kind " << kind << " side " << side;
        ++checked;
      }
    });
    first = last + 1;
  }
  EXPECT_GT(checked, 1000);
}

TEST(EntityBoxIndex, AnEntityShowsOnceWhatItsBoxDependsOnBringsItIntoTheWindow) {
  // Boxes of symbols and texts depend on more than their records; a change of any of it that
  // brings an entity into the window must show it on the next redraw, as the plain walk does.
  struct Case {
    const char* name;
    std::function<int(Drawing&, TestSymbols&)> add;  // an entity just left of the window
    std::function<void(Drawing&, TestSymbols&)> change;
  };
  auto note = [](Drawing& d, std::int32_t text, float height) {
    EntityGeometry g;
    g.SetF(0, -60), g.SetF(1, -100), g.SetF(2, 0), g.SetF(3, height), g.SetI(4, text);
    return d.AddText(kEntityNote, false, g);
  };
  auto line = [](double length) {
    SymbolPrimitive p;
    p.kind = 1;
    p.v[2] = length;
    return std::make_shared<const SymbolPrimitives>(SymbolPrimitives{p});
  };
  const Case cases[] = {
      {"symbol file rewritten longer",
       [&](Drawing& d, TestSymbols& s) {
         s.files["S.QMS"] = line(5);
         return d.AddSymbol("S.QMS", false, -30, -100, 0, 1);
       },
       [&](Drawing&, TestSymbols& s) { s.files["S.QMS"] = line(50); }},
      {"symbol file gone: its name shows",
       [&](Drawing& d, TestSymbols& s) {
         s.files["LONG NAME OF A SYMBOL.QMS"] = line(1);
         const int i = d.AddSymbol("LONG NAME OF A SYMBOL.QMS", false, -8, -100, 0, 1);
         d.Page(0).dimensionScale = 2;
         return i;
       },
       [&](Drawing&, TestSymbols& s) { s.files.clear(); }},
      {"pool string replaced longer",
       [&](Drawing& d, TestSymbols&) { return note(d, d.AddPoolString("A"), 3.2f); },
       [&](Drawing& d, TestSymbols&) { d.ReplacePoolString(0, std::string(30, 'W')); }},
      {"page dimension scale raised",
       [&](Drawing& d, TestSymbols&) { return note(d, d.AddPoolString("AAAA"), 3); },
       [&](Drawing& d, TestSymbols&) { d.Page(0).dimensionScale = 10; }},
      {"text index past the pool's end given a string",
       [&](Drawing& d, TestSymbols&) { return note(d, d.PoolCount(), 3.2f); },
       [&](Drawing& d, TestSymbols&) { d.AddPoolString(std::string(30, 'W')); }},
  };
  for (const Case& c : cases) {
    RenderFixture f;
    TestSymbols symbols;
    f.ctx().symbols = &symbols;
    f.view.view.zoom = 1.0 / kPixelsPerMm;
    f.view.view.panX = -200, f.view.view.panY = -150;  // world origin at the top-left corner
    Drawing& d = f.drawing;
    ASSERT_GE(c.add(d, symbols), 0) << c.name;
    f.view.boxIndexAtOnce = true;
    const auto redraw = [&](bool cull) {
      f.view.cullByBoxIndex = cull;
      f.canvas.ClearCalls();
      RedrawDrawing(f.view, d, true);
      return PixelCalls(f.canvas.Calls());
    };
    redraw(true);
    const std::vector<std::string> before = redraw(false);
    c.change(d, symbols);
    const std::vector<std::string> plain = redraw(false);
    ASSERT_NE(plain, before) << c.name << ": the change does not bring the entity in";
    redraw(true);
    EXPECT_EQ(PixelCalls(f.canvas.Calls()), plain) << c.name;
  }
}

class CulledRedraw : public WindowTest {
 protected:
  void SetUp() override {
    limits = {3000, 2000};
    WindowTest::SetUp();
    // A smaller client area than the canvas: less to fill, and its top at -1 as after a resize.
    window->Resize(400, 300);
    DrawingView& v = window->view();
    v.context().glyphs = &glyphs;
    v.context().symbols = &symbols;
    v.glyphs = &glyphs;
  }

  /// Redraws through every entity and through the box index, from the same states, and
  /// compares; returns the calls the culling saved.
  std::size_t Compare(const std::string& when) {
    Drawing& d = drawing();
    DrawingView& v = window->view();
    std::vector<EntityState> states;
    for (int i = 0; i < d.Count(); ++i) states.push_back(d.State(i));
    const Frame plain = Redraw(v, d, headless->canvas, states, false);
    // Copied into the same buffer each time: a fresh picture would cost its pages again.
    plainImage = headless->canvas.Image();
    const Frame culled = Redraw(v, d, headless->canvas, states, true, indexAtOnce);
    EXPECT_TRUE(plain.pixelCalls == culled.pixelCalls)
        << when << ": " << FirstDifference(plain.pixelCalls, culled.pixelCalls);
    EXPECT_TRUE(plainImage == headless->canvas.Image()) << when;
    EXPECT_EQ(plain.flags, culled.flags) << when;
    EXPECT_EQ(plain.pen, culled.pen) << when;
    drawnSomewhere += std::count_if(plain.flags.begin(), plain.flags.end(),
                                    [](std::uint8_t s) { return (s & EntityState::kDrawn) != 0; });
    return plain.calls - culled.calls;
  }

  /// Logs the current record of an entity as modified, for an in-place edit to follow.
  void LogModified(int i) {
    LogUndoRaw(*window, kUndoGroupModified, i, drawing().Header(i), drawing().Geometry(i));
  }

  /// One random change of the kind a user, a command, the journal or a file makes.
  std::string Change(Rng& rng, Drawing& other) {
    Drawing& d = drawing();
    DrawingView& v = window->view();
    const int n = d.Count();
    const int i = n > 0 ? Pick(rng, 0, n - 1) : 0;
    switch (Pick(rng, 0, 15)) {
      case 0: {  // entities moved in place, with their old records in the journal
        for (int k = 0, m = Pick(rng, 1, 6); k < m && n > 0; ++k) {
          const int j = Pick(rng, 0, n - 1);
          LogModified(j);
          EntityGeometry& g = d.Geometry(j);
          // Its first point moved to a random point, into the window half the time.
          const bool doubles = d.Header(j).Type() <= kEntityEllipse;
          const Point2 to = RandomPoint(rng, &v);
          const double dx = to.x - (doubles ? g.D(0) : g.F(0)),
                       dy = to.y - (doubles ? g.D(1) : g.F(1));
          if (doubles) {
            g.SetD(0, g.D(0) + dx), g.SetD(1, g.D(1) + dy);
            if (d.Header(j).Type() == kEntityLine) g.SetD(2, g.D(2) + dx), g.SetD(3, g.D(3) + dy);
          } else {
            for (int w = 0; w < 6; ++w)
              g.SetF(w, static_cast<float>(g.F(w) + (w % 2 == 0 ? dx : dy)));
          }
        }
        CloseUndoGroup(*window);
        return "moved";
      }
      case 1:
        if (n == 0) return "none";
        LogModified(i);
        d.Header(i).SetPage(Pick(rng, 0, 3));
        CloseUndoGroup(*window);
        return "page of an entity";
      case 2:
        if (n == 0) return "none";
        LogUndo(*window, kUndoDeleted, i);
        for (int j = i; j <= d.ChainEnd(i); ++j) d.State(j).Set(EntityState::kErased, true);
        CloseUndoGroup(*window);
        return "erased";
      case 3: {
        const int before = d.Count();
        for (int k = 0, m = Pick(rng, 1, 8); k < m; ++k) AddRandomEntity(d, rng, &v);
        for (int j = before; j < d.Count(); ++j) LogUndo(*window, kUndoGroupAdded, j);
        CloseUndoGroup(*window);
        return "appended";
      }
      case 4:
      case 5:
        UndoLastGroup(*window);
        return "undo";
      case 6:
        RedoLastGroup(*window);
        return "redo";
      case 7:
        d.SetCurrentPage(Pick(rng, 0, 3));
        d.Page(d.CurrentPage()).dimensionScale = Pick(rng, 1, 3) * 0.75;
        return "current page";
      case 8:
        d.SetPageShown(Pick(rng, 0, 3), Chance(rng, 0.6));
        return "page shown";
      case 9:
        d.ReplacePoolString(Pick(rng, 0, d.PoolCount() - 1),
                            std::string(static_cast<std::size_t>(Pick(rng, 1, 20)), 'M'));
        return "pool string";
      case 10:
        symbols.files[kSymbolNames[Pick(rng, 0, 1)]] = RandomSymbol(rng);
        if (Chance(rng, 0.3)) symbols.files.erase(kSymbolNames[Pick(rng, 0, 1)]);
        return "symbol file";
      case 11: {
        // A chain's first record highlighted (being moved): the redraw starts at its second.
        v.highlightedEntity = -1;
        for (int j = 0; j < n && v.highlightedEntity < 0; ++j)
          if (IsChainKind(d.Header(j).Type()) && d.Header(j).Continues() && Chance(rng, 0.3))
            v.highlightedEntity = j;
        return "highlighted";
      }
      case 12:
        headless->render.notesShown = Chance(rng, 0.7);
        headless->render.dimensionsShown = Chance(rng, 0.7);
        headless->render.backPageOwnColors = Chance(rng, 0.5);
        headless->render.slantFactor = Uniform(rng, -0.4, 0.4);
        headless->render.textBoxDisp = Chance(rng, 0.5);
        return "settings";
      case 13: {
        // Records at the end dropped and written again, as the chain commands fill slots.
        const int drop = std::min(n, Pick(rng, 1, 4));
        d.SetCount(n - drop);
        const Point2 at = RandomPoint(rng, &v);
        AddChain(d, rng, Chance(rng, 0.5) ? kEntityCurve : kEntityHatching, at.x, at.y,
                 Uniform(rng, 1, 30));
        return "count";
      }
      case 14: {
        // Another drawing loaded whole.
        const std::vector<std::uint8_t> bytes = EncodeDrawing(other);
        DecodeDrawing(d, bytes);
        ResetUndoLog(*window);
        v.highlightedEntity = -1;
        return "loaded";
      }
      default:
        RandomView(v, rng);
        return "view";
    }
  }

  CornerGlyphs glyphs;
  TestSymbols symbols;
  RgbImage plainImage{1, 1};
  long drawnSomewhere = 0;
  bool indexAtOnce = true;

  /// Random drawings, changes and views, each view redrawn both ways and compared; adds the
  /// calls the culling saved to saved.
  void CompareThroughChanges(std::uint32_t seeds, std::size_t& saved);
};

void CulledRedraw::CompareThroughChanges(std::uint32_t seeds, std::size_t& saved) {
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    Rng rng(seed);
    symbols.files.clear();
    symbols.files["A.QMS"] = RandomSymbol(rng);
    symbols.files["B.QMS"] = RandomSymbol(rng);
    Drawing& d = drawing();
    d.Reset();
    ResetUndoLog(*window);
    for (int p = 1; p <= 3; ++p) d.InitPage(p);
    d.SetCurrentPage(0);
    FillPool(d, rng);
    for (int i = 0; i < 250; ++i) AddRandomEntity(d, rng);
    Drawing other(limits);
    ASSERT_TRUE(other.Allocate());
    FillPool(other, rng);
    for (int p = 1; p <= 3; ++p) other.InitPage(p);
    for (int i = 0; i < 150; ++i) AddRandomEntity(other, rng);
    window->view().highlightedEntity = -1;
    RandomView(window->view(), rng);
    saved += Compare("seed " + std::to_string(seed) + " start");
    for (int step = 0; step < 14; ++step) {
      const std::string what = Change(rng, other);
      for (int view = 0; view < 2; ++view) {
        if (view > 0) RandomView(window->view(), rng);
        saved +=
            Compare("seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what);
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(CulledRedraw, DrawsWhatTheWalkThroughEveryEntityDraws) {
  std::size_t saved = 0;
  CompareThroughChanges(6, saved);
  EXPECT_GT(saved, 0u) << "the box index left nothing out";
  EXPECT_GT(drawnSomewhere, 0) << "no view showed anything";
}

TEST_F(CulledRedraw, DrawsTheSameWhenTheIndexIsBuiltAndDroppedAsTheWindowsGo) {
  // The index built only for windows showing a small part, and dropped when a change would
  // box most entities anew while the window shows most of them.
  indexAtOnce = false;
  std::size_t saved = 0;
  CompareThroughChanges(6, saved);
  EXPECT_GT(saved, 0u) << "the box index was never used";
  EXPECT_GT(drawnSomewhere, 0) << "no view showed anything";
}

TEST(EntityBoxIndex, IsBuiltOnceAWindowShowsASmallPartOfTheDrawing) {
  RenderFixture f(400, 300);
  Drawing& d = f.drawing;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 25; ++col) d.AddLine(false, col * 12, row * 8, col * 12 + 5, row * 8 + 3);
  ZoomExtents(f.view, d);
  RedrawDrawing(f.view, d, true);
  RedrawDrawing(f.view, d, true);
  EXPECT_EQ(f.view.EntitiesInView(d), nullptr) << "built for a window showing everything";
  SetZoom(f.view.view, f.view.view.zoom * 20);
  RedrawDrawing(f.view, d, true);
  const std::uint8_t* in = f.view.EntitiesInView(d);
  ASSERT_NE(in, nullptr) << "not built for a window showing a small part";
  const auto marked = std::count(in, in + d.Count(), std::uint8_t{1});
  EXPECT_GT(marked, 0);
  EXPECT_LT(marked, d.Count() / 4);
  // Once built it stays in use, the whole drawing shown again.
  ZoomExtents(f.view, d);
  RedrawDrawing(f.view, d, true);
  in = f.view.EntitiesInView(d);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(std::count(in, in + d.Count(), std::uint8_t{1}), d.Count());
}

}  // namespace entity_box_index_test
}  // namespace orvel::test
