// View centre, zoom window and local origin: the transparent view operations.
#include "document/ViewCommands.h"

#include <cmath>

#include "document/ChildForm.h"
#include "document/CommandSteps.h"
#include "document/RunState.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

// Typed X,Y pair, right click; 0x400 is set by the system and read by nothing.
constexpr std::int32_t kViewPointFlags = 0x406;
// Typed X,Y pair, right click and Ctrl+click intersection.
constexpr std::int32_t kOriginFlags = 0x0E;
// Points, lines, circles, arcs, symbols, ellipses.
constexpr std::int32_t kOriginPickMask = 0x3F;
constexpr std::int32_t kAbsolutePairFlag = 0x10000;

// The operation's first step: what it asks for, then its point step.
void AskForPoint(TChildForm& w, const char* prompt, std::int32_t mask,
                 std::int32_t flags) {
  DeclareStep(w, prompt, mask, flags);
  w.session().subModeStep = 1;
}

// The zoom window's first corner, kept between its two clicks.
struct ZoomWindowState {
  Point2 corner;
};

/// Pan that brings the screen point (px, py) to the window centre.
void CentreOn(ViewTransform& v, double px, double py) {
  v.panX = TruncPixel(v.panX + v.halfWidth - px);
  v.panY = TruncPixel(v.panY + v.halfHeight - py);
}

}  // namespace

void SetViewCentre(TChildForm& w, const CommandEvent& event) {
  if (w.session().subModeStep == 0) {
    AskForPoint(w, kViewCentrePrompt, 0, kViewPointFlags);
    return;
  }
  ViewTransform& v = w.transform();
  const ScreenPoint p = WorldToScreen(v, event.point.x, event.point.y);
  w.input().PushViewHistory();
  CentreOn(v, p.x, p.y);
  w.Redraw(true);
  LeaveSubMode(w);
}

void ZoomWindow(TChildForm& w, const CommandEvent& event) {
  CommandSession& s = w.session();
  Point2& zoomWindowCorner = s.StepState<ZoomWindowState>().corner;
  switch (s.subModeStep) {
    case 0:
      AskForPoint(w, kZoomCorner1Prompt, 0, kViewPointFlags);
      return;
    case 1:
      zoomWindowCorner = event.point;
      SetPrompt(w, kZoomCorner2Prompt);
      w.AnchorSubModeRectangle(zoomWindowCorner);
      s.subModeStep = 2;
      return;
    default: break;
  }
  ViewTransform& v = w.transform();
  ScreenPoint a = WorldToScreen(v, zoomWindowCorner.x, zoomWindowCorner.y);
  ScreenPoint b = WorldToScreen(v, event.point.x, event.point.y);
  const int width = std::abs(TruncPixel(a.x - b.x));
  const int height = std::abs(TruncPixel(a.y - b.y));
  if (a.x == b.x || a.y == b.y || width == 0 || height == 0) {
    TheUi().Beep();  // no area in whole pixels: ask for the second corner again
    return;
  }
  const double cx = (a.x + b.x) / 2;
  const double cy = (a.y + b.y) / 2;
  const double fx = 2.0 * v.halfWidth / width;
  const double fy = 2.0 * v.halfHeight / height;
  // The smaller factor, so the whole rectangle shows; the vertical one on a tie.
  const double zoom = fx >= fy ? v.zoom * fy : v.zoom * fx;
  w.EraseSubModeRubberBand();
  w.input().PushViewHistory();
  CentreOn(v, cx, cy);
  if (SetZoom(v, zoom)) {
    w.Redraw(true);
    w.ShowScale();
  }
  LeaveSubMode(w);
}

void SetLocalOrigin(TChildForm& w, const CommandEvent& event) {
  if (w.session().subModeStep == 0) {
    AskForPoint(w, kLocalOriginPrompt, kOriginPickMask, kOriginFlags);
    return;
  }
  if (!IsPointEvent(event)) return;  // keeps waiting, without a beep
  const Point2 p = TakenPoint(w, event);
  if (p.x == 0.0 && p.y == 0.0) {
    w.link().ShowLocalOriginTool(false);  // an origin at 0,0 is no origin
  } else {
    w.link().ShowLocalOriginTool(true);
    LocalOrigin& origin = w.drawing().Origin();
    origin.x = p.x;
    origin.y = p.y;
    origin.active = true;
    w.DrawLocalOriginMark();
  }
  LeaveSubMode(w);
}

Point2 TypedPairToCursorPoint(const LocalOrigin& origin, std::int32_t inputFlags, Point2 typed) {
  if (!origin.active || (inputFlags & kAbsolutePairFlag)) return typed;
  return {typed.x + origin.x, typed.y + origin.y};
}

}  // namespace orvel
