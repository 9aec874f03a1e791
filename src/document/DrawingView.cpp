// Full redraw, title frame, local-origin mark and zoom to extents of a drawing window.
#include "document/DrawingView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "document/EntityBoxIndex.h"
#include "document/EntityRender.h"
#include "document/Picking.h"
#include "document/RenderBytes.h"
#include "document/WorldText.h"
#include "platform/EntityKind.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

constexpr double kPaperLong[5] = {1189, 841, 594, 420, 297};
constexpr double kPaperShort[5] = {841, 594, 420, 297, 210};
// The fit box is the paper grown by this margin on each size.
constexpr double kExtentsPaperMargin = 2.5;
constexpr double kExtentsFill = 0.98;
constexpr int kOriginArrowShaft = 17, kOriginArrowTip = 30, kOriginArrowHalf = 3;

// Room around the window when asking the box index what may reach it: the mapping's half-pixel
// rounding and the truncation to pixels move a primitive's points by less than this.
constexpr double kCullMarginPixels = 4;
// The box index is built for a window that likely shows less than this share of the entities.
constexpr double kBoxIndexShownShare = 0.25;
// Two units in the last place of a single-precision box edge, relative to its size.
constexpr double kFloatRounding = 0x1p-22;

double SafeScale(double g) { return g > 0 && std::isfinite(g) ? g : 1.0; }

/// The pen the redraw selects for an entity it draws.
struct EntityPen {
  int lineType = 0;
  int pen = 0;
  int wide = 0;
  int symbolPen = 0;  // the pen its renderer draws symbol records in
};

EntityPen PenOf(const RenderSettings& s, const EntityRecordView& r, std::uint8_t state,
                bool currentPage) {
  int pen;
  if (currentPage) pen = (state & EntityState::kTrapped) ? kPenTrap : r.Pen();
  else pen = s.backPageOwnColors ? r.Pen() : kPenBackPage;
  const int kind = r.Kind();
  const int mark = (state & EntityState::kContourMask) >> 3;
  if ((kind == 1 || kind == 3) && (mark == 1 || mark == 2))
    return {kLineSolid, mark == 1 ? kPenSeek : kPenHit, r.Thick() ? 1 : 0, pen};
  if (kind < 16) return {r.LineType(), pen, r.Thick() ? 1 : 0, pen};
  return {kLineSolid, pen, 0, pen};
}

/// Whether a circle or arc drawn with the pen is a polyline whatever its size (else a small
/// one is a single canvas arc).
bool DrawnAsPolyline(const EntityPen& pen) { return pen.wide || pen.lineType >= kLineOldThick; }

/// The world rectangle the painter's window shows, with the margin.
WorldBox WindowWorldBox(const ViewPainter& p) {
  const ViewTransform& v = p.view();
  const ViewClipRect& c = p.clip();
  const double k = v.Factor(), m = kCullMarginPixels;
  WorldBox box;
  box.Add((c.left - m - v.CentreX()) / k, -(c.bottom + m - v.CentreY()) / k);
  box.Add((c.right + m - v.CentreX()) / k, -(c.top - m - v.CentreY()) / k);
  return box;
}

/// The last entity a walk passed by for lying outside the window (index -1: none since the
/// last one drawn), whose pen the redraw leaves selected as drawing it would have.
struct SkippedEntity {
  int index = -1;
  bool currentPage = false;
};

/// What the walk does with an entity of a kind.
enum class KindWalk : std::uint8_t {
  Pass,     // no renderer: left as it is
  Hidden,   // a hidden dimension or note: its drawn bit cleared
  Draw,     // through its renderer
  DrawChain // through its renderer, its continuation records with it
};

/// Draws the entities of either the other shown pages or the current page, as the redraw does.
/// With inView, an entity it does not mark in view is one whose renderer would draw nothing in
/// the window (a circle or arc marked away if drawn as a polyline, when its pen makes it one):
/// it is passed by with its drawn bit cleared, as the renderer's answer would have it, and noted
/// in skipped until an entity is drawn after it. Passing by is most of a walk over a large
/// drawing in a small window, so it reads only the entity's kind, page and flags.
void DrawPageEntities(DrawingView& v, Drawing& doc, bool currentPage, const std::uint8_t* inView,
                      SkippedEntity& skipped, int& walked, int& drawnCount) {
  RenderContext& ctx = v.context();
  ViewPainter& p = ctx.painter;
  const RenderSettings& s = p.settings();
  const Drawing& entities = doc;
  const int current = doc.CurrentPage();
  // Pages and kinds are one header byte each: their answers are looked up.
  std::array<bool, 256> pageWalked{};
  bool anyPage = false;
  for (int page = 0; page < kPageCount; ++page) {
    pageWalked[page] = doc.PageShown(page) && (page == current) == currentPage;
    anyPage = anyPage || pageWalked[page];
  }
  std::array<KindWalk, 256> kindWalk{};
  for (int kind = 0; kind < 256; ++kind) {
    if ((IsDimensionKind(kind) && !s.dimensionsShown) || (IsTextKind(kind) && !s.notesShown))
      kindWalk[kind] = KindWalk::Hidden;
    else if (!KindHasRenderer(kind))
      kindWalk[kind] = KindWalk::Pass;
    else
      kindWalk[kind] = IsChainKind(kind) ? KindWalk::DrawChain : KindWalk::Draw;
  }
  constexpr std::uint8_t kDrawnBit = EntityState::kDrawn;
  const int highlighted = currentPage ? v.highlightedEntity : -1;
  // A walk that no shown page takes part in would pass by every entity.
  const int count = anyPage ? doc.Count() : 0;
  if (count == 0) return;
  // Kept in locals through the walk, the arrays' addresses too: a store of a flag byte might
  // change any of them as far as the compiler can tell, and each entity would load them again.
  int walkedHere = 0, drawnHere = 0, skippedHere = skipped.index;
  bool skippedOnCurrent = skipped.currentPage;
  const EntityHeader* headers = &entities.Header(0);
  EntityState* states = &doc.State(0);
  // Without a box index nothing is passed by: every entity reads the one mark "in view".
  static constexpr std::uint8_t kAllInView[1] = {DrawingView::kInView};
  const std::uint8_t* mark = inView ? inView : kAllInView;
  const std::size_t markStep = inView ? 1 : 0;
  constexpr std::uint8_t kErasedOrDrawn = EntityState::kErased | kDrawnBit;
  // Most of a walk in a small window: an entity out of view and not drawn before, which is
  // passed by with nothing to change. One test, without a branch for each of its parts.
  const auto passedBy = [&](int i) {
    const EntityHeader& h = headers[i];
    return (mark[markStep * static_cast<std::size_t>(i)] == DrawingView::kOutOfView) &
           pageWalked[h.Page()] & (kindWalk[h.Type()] == KindWalk::Draw) &
           ((states[i].Flags() & kErasedOrDrawn) == 0) & (i != highlighted);
  };
  for (int i = 0; i < count; ++i) {
    if (passedBy(i)) {
      // A run of them, in a loop that keeps nothing else.
      int last = i;
      while (last + 1 < count && passedBy(last + 1)) ++last;
      walkedHere += last - i + 1;
      skippedHere = last;
      skippedOnCurrent = currentPage;
      i = last;
      continue;
    }
    const EntityHeader& h = headers[i];
    if (!pageWalked[h.Page()]) continue;
    EntityState& st = states[i];
    const std::uint8_t state = st.Flags();
    if (state & EntityState::kErased) continue;
    const KindWalk walk = kindWalk[h.Type()];
    if (walk == KindWalk::Pass || i == highlighted) continue;
    if (walk == KindWalk::Hidden) {
      st.Set(kDrawnBit, false);
      continue;
    }
    ++walkedHere;
    const std::uint8_t seen = mark[markStep * static_cast<std::size_t>(i)];
    if (seen != DrawingView::kInView &&
        (seen == DrawingView::kOutOfView ||
         DrawnAsPolyline(PenOf(s, RecordOf(doc, i), state, currentPage)))) {
      if (state & kDrawnBit) st.Set(kDrawnBit, false);
      skippedHere = i;
      skippedOnCurrent = currentPage;
      if (walk == KindWalk::DrawChain) i = ChainWalkEnd(doc, i);
      continue;
    }
    skippedHere = -1;
    const EntityPen pen = PenOf(s, RecordOf(doc, i), state, currentPage);
    p.SelectPen(pen.lineType, pen.pen, pen.wide);
    const int first = i;
    const bool drawn = DrawEntityShape(ctx, doc, i, pen.symbolPen);
    states[first].Set(kDrawnBit, drawn);
    if (drawn) ++drawnHere;
  }
  walked += walkedHere;
  drawnCount += drawnHere;
  skipped = {skippedHere, skippedOnCurrent};
}

}  // namespace

void PaperSides(int paper, double& longSide, double& shortSide) {
  if (paper < 0 || paper > 4) paper = 4;
  longSide = kPaperLong[paper];
  shortSide = kPaperShort[paper];
}

DrawingView::DrawingView(Canvas& windowCanvas, const RenderSettings& settings)
    : window_(&windowCanvas), painter_(windowCanvas, view, clip, settings), ctx_(painter_) {
  ctx_.SetAnnotationSizes(1.0);
}

DrawingView::~DrawingView() = default;

const std::uint8_t* DrawingView::EntitiesInView(Drawing& doc) {
  const WorldBox window = WindowWorldBox(painter_);
  windowArea_ = (window.maxX - window.minX) * (window.maxY - window.minY);
  if (!cullByBoxIndex) return nullptr;
  // The share of the entities this window may show, guessed from the last redraw: what drew
  // then, scaled down by how much smaller the window is now.
  const double shown =
      lastArea_ > 0 ? lastShown_ * std::min(1.0, windowArea_ / lastArea_) : 1.0;
  const bool worthBuilding = boxIndexAtOnce || shown < kBoxIndexShownShare;
  if (!boxes_) boxes_ = std::make_unique<EntityBoxIndex>();
  if (!boxes_->Built() && !worthBuilding) return nullptr;
  if (!boxes_->Update(doc, {ctx_.sizes, ctx_.symbols}, worthBuilding)) return nullptr;
  for (const std::int32_t i : inViewList_) inView_[static_cast<std::size_t>(i)] = kOutOfView;
  inViewList_.clear();
  roundsInView_.clear();
  if (inView_.size() < static_cast<std::size_t>(doc.Count()))
    inView_.resize(static_cast<std::size_t>(doc.Count()), kOutOfView);
  for (int page = 0; page < kPageCount; ++page)
    if (doc.PageShown(page)) boxes_->Query(page, window, inViewList_, roundsInView_);
  for (const std::int32_t i : inViewList_) inView_[static_cast<std::size_t>(i)] = kInView;
  // A large circle's or arc's box holds much more than its outline, which mostly passes far
  // from a small window. A circle's box tells where its outline runs; an arc's record is read
  // here, in a short loop whose reads overlap, rather than one by one as the walk meets them.
  const Drawing& records = doc;
  for (const FoundRound& c : roundsInView_) {
    CircleOutline outline;
    if (c.arc) {
      const EntityRecordView r = RecordOf(records, c.record);
      outline = painter_.ArcOutlineOf(r.D(0), r.D(1), r.D(2), r.D(3), r.D(4));
    } else {
      const FloatBox& b = c.box;
      const double rounding =
          std::max({std::fabs(b.minX), std::fabs(b.minY), std::fabs(b.maxX), std::fabs(b.maxY)}) *
          kFloatRounding;
      outline = painter_.CircleOutlineOf(b.minX, b.minY, b.maxX, b.maxY, rounding);
    }
    switch (outline) {
      case CircleOutline::MayReach: break;
      case CircleOutline::AwayIfPolyline:
        inView_[static_cast<std::size_t>(c.record)] = kAwayIfPolyline;
        break;
      case CircleOutline::Away: inView_[static_cast<std::size_t>(c.record)] = kOutOfView; break;
    }
  }
  return inView_.data();
}

void DrawingView::NoteRedrawn(int walked, int drawn) {
  if (walked == 0 || !(windowArea_ > 0) || !std::isfinite(windowArea_)) {
    lastArea_ = 0;
    return;
  }
  lastShown_ = static_cast<double>(drawn) / walked;
  lastArea_ = windowArea_;
}

bool DrawingView::DrawEntity(int index, int pen) {
  if (!drawing_ || !drawing_->IsEntity(index)) return false;
  return orvel::DrawEntity(ctx_, *drawing_, index,
                           pen == kOwnPen ? RecordOf(*drawing_, index).Pen() : pen);
}

void DrawingView::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  clip = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  painter_.SetClip(clip);
  view.halfWidth = static_cast<std::int32_t>(width * 0.5);
  view.halfHeight = static_cast<std::int32_t>(height * 0.5);
}

void DrawTitleFrame(DrawingView& v, const Drawing& doc, int pen) {
  RenderContext& ctx = v.context();
  ViewPainter& p = ctx.painter;
  const PageRecord& page = doc.Page(doc.CurrentPage());
  const double g = SafeScale(page.drawingScale);
  double a, b;
  PaperSides(page.paper, a, b);
  const double bx = page.titleBaseX, by = page.titleBaseY;
  const double cx = page.orientation == 0 ? bx + a / g : bx + b / g;
  const double cy = page.orientation == 0 ? by + b / g : by + a / g;
  p.canvas().SetPenMode(PenMode::Copy);
  p.SelectPen(kLineDotted, pen, 0);
  p.DrawRectangle(bx, by, cx, cy);

  if (!v.titles || page.titleFrameName == -1) return;
  const auto frame = v.titles->Load(doc.GetPoolString(page.titleFrameName));
  if (!frame) return;
  const double f = 1.0 / g;
  const double dimScale = SafeScale(page.dimensionScale);
  for (const TitleFrameRecord& r : frame->records) {
    int lineType = r.LineType();
    int thick = r.Thick() ? 1 : 0;
    if (lineType == kLineOldThick) {
      lineType = kLineSolid;
      thick = 1;
    }
    switch (r.Kind()) {
      case 1:
        p.SelectPen(lineType, pen, thick);
        p.DrawLine(bx + f * r.d[0], by + f * r.d[1], bx + f * r.d[2], by + f * r.d[3]);
        break;
      case 2:
        p.SelectPen(lineType, pen, thick);
        p.DrawCircle(bx + f * r.d[0], by + f * r.d[1], f * r.d[2]);
        break;
      case 3:
        p.SelectPen(lineType, pen, thick);
        p.DrawArc(bx + f * r.d[0], by + f * r.d[1], f * r.d[2], r.d[3], r.d[4]);
        break;
      case 32:
        p.SelectPen(lineType, pen, thick);
        if (r.textSlot == -1) break;
        p.SelectPen(kLineSolid, pen, 0);
        // The renderer multiplies by the dimension scale; the frame's notes scale with the
        // drawing scale only.
        DrawWorldText(ctx, r.Slant(), r.text, bx + f * r.note[0], by + f * r.note[1], r.note[2],
                      r.note[3] / (dimScale * g));
        break;
      default: p.SelectPen(lineType, pen, thick); break;
    }
  }
}

void DrawLocalOriginMark(DrawingView& v, Drawing& doc, bool erase) {
  ViewPainter& p = v.painter();
  const LocalOrigin& origin = doc.Origin();
  const ScreenPoint o = p.Map(origin.x, origin.y);
  const double X = TruncPixel(o.x), Y = TruncPixel(o.y);
  const int s = kOriginArrowShaft, t = kOriginArrowTip, h = kOriginArrowHalf;
  p.SelectPen(kLineSolid, erase ? kPenScreen : 2, 0);
  p.DrawClippedSegment(X, Y, X, Y - s);
  p.DrawClippedSegment(X - h, Y - s, X, Y - t);
  p.DrawClippedSegment(X + h, Y - s, X, Y - t);
  p.DrawClippedSegment(X - h, Y - s, X + h, Y - s);
  p.SelectPen(kLineSolid, erase ? kPenScreen : 3, 0);
  p.DrawClippedSegment(X, Y, X + s, Y);
  p.DrawClippedSegment(X + s, Y - h, X + t, Y);
  p.DrawClippedSegment(X + s, Y + h, X + t, Y);
  p.DrawClippedSegment(X + s, Y - h, X + s, Y + h);
}

Canvas& RedrawDrawing(DrawingView& v, Drawing& doc, bool direct) {
  RenderContext& ctx = v.context();
  ViewPainter& p = ctx.painter;
  const PageRecord& page = doc.Page(doc.CurrentPage());
  ctx.SetAnnotationSizes(page.dimensionScale);
  const ColorRef screen = p.PenColorOf(kPenScreen);
  Canvas& window = v.windowCanvas();
  window.SetPenMode(PenMode::Copy);
  window.SetBrush(screen, BrushStyle::Solid);
  Canvas* target = &window;
  if (direct || !v.offscreen) {
    TheUi().SetBusyCursor(true);
    window.FillRect({0, 0, v.clientWidth(), v.clientHeight()}, screen);
  } else {
    target = v.offscreen;
    target->SetPenMode(PenMode::Copy);
    target->SetBrush(screen, BrushStyle::Solid);
    target->FillRect({0, 0, target->Width(), target->Height()}, screen);
  }
  p.SetCanvas(*target);

  DrawTitleFrame(v, doc, kPenTitle);
  if (v.gridShown) p.DrawGrid();
  const std::uint8_t* inView = v.EntitiesInView(doc);
  SkippedEntity skipped;
  int walked = 0, drawn = 0;
  DrawPageEntities(v, doc, false, inView, skipped, walked, drawn);
  DrawPageEntities(v, doc, true, inView, skipped, walked, drawn);
  v.NoteRedrawn(walked, drawn);
  // The walk ended on entities passed by: what follows finds the pen that drawing them leaves.
  if (skipped.index >= 0) {
    const EntityPen pen = PenOf(p.settings(), RecordOf(doc, skipped.index),
                                doc.State(skipped.index).Flags(), skipped.currentPage);
    p.SelectPen(pen.lineType, pen.pen, pen.wide);
  }
  if (doc.Origin().active) DrawLocalOriginMark(v, doc, false);
  if (v.camOverlay) v.camOverlay(ctx);
  if (v.pointInputOverlay) v.pointInputOverlay(ctx);
  v.rubber.Redraw(ctx, doc, v.cursorPoint, v.subModeRuns);
  if (v.tempMarkers) v.tempMarkers(ctx);

  if (target != &window) {
    if (v.presentOffscreen) v.presentOffscreen(v.clientWidth(), v.clientHeight());
  } else {
    TheUi().SetBusyCursor(false);
  }
  p.SetCanvas(window);
  return window;
}

void ZoomExtents(DrawingView& v, const Drawing& doc) {
  const PageRecord& page = doc.Page(doc.CurrentPage());
  const double g = SafeScale(page.drawingScale);
  double a, b;
  PaperSides(page.paper, a, b);
  double w = (a + kExtentsPaperMargin) / g, h = (b + kExtentsPaperMargin) / g;
  if (page.orientation != 0) std::swap(w, h);
  double minX = page.titleBaseX, minY = page.titleBaseY, maxX = page.titleBaseX + w, maxY = page.titleBaseY + h;
  auto add = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  const int count = doc.Count();
  for (int i = 0; i < count; ++i) {
    if (doc.State(i).Erased()) continue;
    const EntityRecordView r = RecordOf(doc, i);
    if (!doc.PageShown(r.Page())) continue;
    const int kind = r.Kind();
    switch (kind) {
      case 0:
      case 4: add(r.D(0), r.D(1)); break;
      case 1:
        add(r.D(0), r.D(1));
        add(r.D(2), r.D(3));
        break;
      case 2:
        add(r.D(0) - r.D(2), r.D(1) - r.D(2));
        add(r.D(0) + r.D(2), r.D(1) + r.D(2));
        break;
      case 3: {
        const double cx = r.D(0), cy = r.D(1), rad = r.D(2), s = r.D(3), e = r.D(4);
        add(cx + rad * std::cos(s), cy + rad * std::sin(s));
        add(cx + rad * std::cos(e), cy + rad * std::sin(e));
        const ArcExtremes x = ArcPassedExtremes(s, e);
        if (x.left) add(cx - rad, cy);
        if (x.right) add(cx + rad, cy);
        if (x.bottom) add(cx, cy - rad);
        if (x.top) add(cx, cy + rad);
        break;
      }
      case 5:
        add(r.D(0) - r.D(3), r.D(1) - r.D(3));
        add(r.D(0) + r.D(3), r.D(1) + r.D(3));
        break;
      case 6:
      case 7:
        // Each record of a chain is visited in turn; all its points widen the box.
        for (int k = 0; k < (kind == 6 ? std::min(r.ChainCount(), 8) : 0); ++k)
          add(r.F(k), r.F(8 + k));
        for (int k = 0; k < (kind == 7 ? std::min(r.ChainCount(), 4) : 0); ++k) {
          add(r.F(k), r.F(4 + k));
          add(r.F(8 + k), r.F(12 + k));
        }
        break;
      default:
        if ((kind >= 16 && kind <= 24) || (kind >= 32 && kind <= 37)) add(r.F(0), r.F(1));
        break;
    }
  }
  const double bw = maxX - minX, bh = maxY - minY;
  const double cw = (v.clip.right - v.clip.left) * kMmPerPixel;
  // The height runs from the client rectangle's top (0), not from the clip top, which a
  // resize sets to -1: measured from there the fit would be one pixel too tall.
  constexpr double kClientTop = 0.0;
  const double ch = (v.clip.bottom - kClientTop) * kMmPerPixel;
  if (!(cw > 0 && ch > 0 && bw > 0 && bh > 0)) return;
  const double zoom = bh / ch >= bw / cw ? kExtentsFill * ch / bh : kExtentsFill * cw / bw;
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  v.view.zoom = zoom;
  v.view.panX = TruncPixel(-cx * zoom * kPixelsPerMm);
  v.view.panY = TruncPixel(cy * zoom * kPixelsPerMm - 2);
}

}  // namespace orvel
