// The view side of a drawing window: its transform and client rectangle, the grid and
// insertion-mark switches, the painter and render context that all drawing of the window goes
// through, the rubber band, the local-origin mark, the window and off-screen canvases, and the
// hooks through which the CAM run, the point-input list and the temporary markers draw their
// overlays during a full redraw. RedrawDrawing repaints the whole window from the drawing and
// renews every entity's drawn bit, drawing only the entities that the view's box index finds
// reaching the window; ZoomExtents fits the view to the page and the entities.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/RenderContext.h"
#include "document/Drawing.h"
#include "document/RubberBand.h"
#include "document/TitleFrameFile.h"
#include "document/ViewPainter.h"

namespace orvel {

class EntityBoxIndex;
struct FoundRound;

/// Paper long and short side in millimetres by paper code (0 A0 .. 4 A4; others as A4).
void PaperSides(int paper, double& longSide, double& shortSide);

class DrawingView final {
 public:
  DrawingView(Canvas& windowCanvas, const RenderSettings& settings);
  ~DrawingView();
  DrawingView(const DrawingView&) = delete;
  DrawingView& operator=(const DrawingView&) = delete;

  /// The drawing this window shows.
  void AttachDrawing(Drawing& drawing) { drawing_ = &drawing; }
  /// Draws entity index in pen (kOwnPen: its own) on the window's canvas.
  bool DrawEntity(int index, int pen);

  /// Client area size in pixels: sets the clip rectangle and the half sizes.
  void SetClientSize(int width, int height);

  ViewTransform view;
  ViewClipRect clip;
  bool gridShown = false;
  int highlightedEntity = -1;
  RubberBand rubber;
  /// The world point of the last right click or typed pair (rubber bands are redrawn there).
  WorldPoint cursorPoint;
  /// A transparent operation runs (only its rectangle band is redrawn).
  bool subModeRuns = false;

  // Program-wide services the window draws with (not owned).
  const StrokeGlyphSource* glyphs = nullptr;
  SymbolSource* symbols = nullptr;
  TitleFrameFolder* titles = nullptr;

  // Off-screen road: the image canvas and the copy of its top-left client part to the window.
  Canvas* offscreen = nullptr;
  std::function<void(int width, int height)> presentOffscreen;

  // Overlays drawn by other subsystems during a redraw; empty until they exist.
  std::function<void(RenderContext&)> camOverlay;
  std::function<void(RenderContext&)> pointInputOverlay;
  std::function<void(RenderContext&)> tempMarkers;

  /// Whether a full redraw passes by the entities whose boxes lie outside the window (false:
  /// every entity goes through its renderer, the plain walk the box index is checked against).
  bool cullByBoxIndex = true;
  /// Whether the box index is built on the first culled redraw; otherwise only once a window
  /// shows a small part of what the redraws before it drew (boxing every entity costs about
  /// half a redraw of all of them, which a window showing most of them never wins back).
  bool boxIndexAtOnce = false;
  /// What EntitiesInView says of an entity.
  static constexpr std::uint8_t kOutOfView = 0;
  static constexpr std::uint8_t kInView = 1;
  /// A circle or arc that draws nothing in the window when drawn as a polyline (its pen thick,
  /// or its line type 5 or above), and may draw as a single canvas arc otherwise.
  static constexpr std::uint8_t kAwayIfPolyline = 2;
  /// One byte per entity, kInView for those of the shown pages whose boxes may reach the window
  /// (kept until the next call), kAwayIfPolyline or kOutOfView for the circles and arcs among
  /// them whose outlines keep clear of it; null while cullByBoxIndex is off and while there is
  /// no box index worth building.
  const std::uint8_t* EntitiesInView(Drawing& doc);
  /// What the last full redraw put through the renderers (entities, chains counted once) and
  /// how many of those drew something.
  void NoteRedrawn(int walked, int drawn);

  Canvas& windowCanvas() const { return *window_; }
  /// The context every drawing of this window uses; its canvas is the window's own except
  /// during a full redraw.
  RenderContext& context() { return ctx_; }
  ViewPainter& painter() { return painter_; }
  int clientWidth() const { return width_; }
  int clientHeight() const { return height_; }

 private:
  Canvas* window_;
  Drawing* drawing_ = nullptr;
  int width_ = 0, height_ = 0;
  ViewPainter painter_;
  RenderContext ctx_;
  std::unique_ptr<EntityBoxIndex> boxes_;
  std::vector<std::uint8_t> inView_;
  std::vector<std::int32_t> inViewList_;
  std::vector<FoundRound> roundsInView_;
  // The last full redraw: the share of its entities that drew, and its window's world area
  // (0: none yet).
  double lastShown_ = 1;
  double lastArea_ = 0;
  double windowArea_ = 0;
};

/// Repaints the window (direct: on the window canvas; else on the off-screen image, copied at
/// the end) and renews the drawn bit of every entity drawn. Returns the window canvas.
Canvas& RedrawDrawing(DrawingView& v, Drawing& doc, bool direct);
/// The current page's paper frame and title frame in pen.
void DrawTitleFrame(DrawingView& v, const Drawing& doc, int pen);
/// The two-arrow mark of the local origin; with erase, in the screen colour.
void DrawLocalOriginMark(DrawingView& v, Drawing& doc, bool erase);
/// Fits pan and zoom to the current page's paper frame and every live entity of a shown page.
void ZoomExtents(DrawingView& v, const Drawing& doc);

}  // namespace orvel
