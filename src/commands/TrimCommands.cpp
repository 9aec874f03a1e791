// Trim, continuous trim and cut: one element shortened or lengthened to a boundary, or split
// there into two. Circles and arcs meet their boundaries on their full circles; the end that
// moves is the one nearer the click on the part of the element the window shows.
#include <cmath>
#include <optional>

#include "commands/EditOperands.h"
#include "commands/EditPageCommands.h"
#include "commands/EditSupport.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kShapesOfCurrentPage = 0x100E;   // lines, circles, arcs
constexpr std::int32_t kPointsAndShapesOfCurrentPage = 0x100F;
constexpr std::int32_t kPointsAndShapes = 0x0F;
constexpr std::int32_t kShapes = 0x0E;
/// A trimmed or cut element shorter than this (length, span, or distance from its ends).
constexpr double kEditTolerance = 0.00005;
/// How far the auxiliary line of a point boundary reaches (trim, cut).
constexpr double kTrimAuxiliaryLength = 100;
constexpr double kCutAuxiliaryLength = 10;

constexpr const char* kTrimParallelText = "この 直線 は 平行 で す。";
constexpr const char* kTrimImpossibleText = "調整不可能です。";
constexpr const char* kCutParallelText = "この直線とは平行です。";
constexpr const char* kCutImpossibleText = "切断不可能です。";
constexpr const char* kCapacityText = "要素量超過";

bool IsShape(int kind) { return kind == kEntityLine || kind == kEntityCircle || kind == kEntityArc; }

/// Where the element meets its boundary, or nullopt after the warning.
std::optional<Point2> TrimPoint(const EditOperands& o) {
  const EntityGeometry& e = o.elementGeometry;
  const EntityGeometry& b = o.boundaryGeometry;
  std::optional<Point2> p;
  if (o.elementKind == kEntityLine) {
    const Point2 e1 = LineStartOf(e), e2 = LineEndOf(e);
    switch (o.boundaryKind) {
      case kPointBoundary: {
        // The foot of the perpendicular from the point.
        const Point2 q = GeometryPoint(b);
        const UnitVectorResult u = UnitVector(e1, e2);
        p = LineLineIntersection(e1, e2, q, {q.x + kTrimAuxiliaryLength * u.uy, q.y - kTrimAuxiliaryLength * u.ux});
        break;
      }
      case kEntityLine:
        p = LineLineIntersection(e1, e2, LineStartOf(b), LineEndOf(b));
        if (!p) {
          ShowWarning(kTrimParallelText);
          return std::nullopt;
        }
        break;
      default:
        p = NearestIntersection(LineCircleIntersection(e1, e2, CentreOf(b), RadiusOf(b)), o.boundaryClick);
    }
  } else {
    const Point2 c = CentreOf(e);
    const double r = RadiusOf(e);
    switch (o.boundaryKind) {
      case kPointBoundary: {
        Point2 q = GeometryPoint(b);
        if (Distance(q, c) < kEditTolerance) q.x += kTrimAuxiliaryLength;
        p = NearestIntersection(LineCircleIntersection(q, c, c, r), o.boundaryClick);
        break;
      }
      case kEntityLine:
        p = NearestIntersection(LineCircleIntersection(LineStartOf(b), LineEndOf(b), c, r), o.boundaryClick);
        break;
      default:
        p = NearestIntersection(CircleCircleIntersection(CentreOf(b), RadiusOf(b), c, r), o.boundaryClick);
    }
  }
  if (!p) ShowWarning(kTrimImpossibleText);
  return p;
}

/// Writes the changed geometry after logging the old one in a group of its own, and shows it.
void RewriteElement(TChildForm& w, std::int32_t i, const EntityGeometry& g, int kind) {
  LogUndo(w, kUndoModified, i);
  CloseUndoGroup(w);
  EraseOnScreen(w, i);
  w.drawing().Geometry(i) = g;
  w.drawing().Header(i).SetType(kind);
  RedrawChanged(w, i);
}

/// Trims the element of the operands to its boundary; false after a warning.
bool TrimElement(TChildForm& w) {
  EditOperands& o = EditOperandsOf(w);
  const std::optional<Point2> p = TrimPoint(o);
  if (!p) return false;
  EntityGeometry g = o.elementGeometry;
  if (o.elementKind == kEntityLine) {
    const Point2 a = LineStartOf(g), b = LineEndOf(g);
    // The end nearer the click (on the visible part) moves to P.
    const bool endMoves = IsPickNearerLineEnd(w, o.elementClick, a, b);
    const Point2 s = endMoves ? a : *p, e = endMoves ? *p : b;
    if (Distance(s, e) < kEditTolerance) {
      ShowWarning(kTrimImpossibleText);
      return false;
    }
    SetLine(g, {s.x, s.y, e.x, e.y});
    RewriteElement(w, o.element, g, kEntityLine);
    return true;
  }
  ArcGeometry a = GetArc(g);
  if (o.elementKind == kEntityCircle) {
    // A circle is trimmed as an arc that leaves out a sliver at angle 0 on the side away
    // from the click.
    if (o.elementClick.y >= a.cy) {
      a.start = kEditTolerance;
      a.end = kTwoPi;
    } else {
      a.start = 0;
      a.end = kTwoPi - kEditTolerance;
    }
  }
  const double angle = AngleFrom({a.cx, a.cy}, *p);
  if (IsPickNearerArcEnd(w, o.elementClick, {a.cx, a.cy}, a.r, a.start, a.end)) a.end = angle;
  else a.start = angle;
  const double span = std::fabs(a.end - a.start);
  if (span < kEditTolerance || std::fabs(span - kTwoPi) < kEditTolerance) {
    ShowWarning(kTrimImpossibleText);
    return false;
  }
  NormalizeArcSpan(a.start, a.end);
  SetArc(g, a);
  RewriteElement(w, o.element, g, kEntityArc);
  return true;
}

/// The boundary a pick gives in the trim's step 2: a point is a point boundary; with Shift a
/// circle or an arc is the point boundary at its centre.
void TakeTrimBoundary(TChildForm& w, const CommandEvent& event) {
  const Point2 click = event.point;
  const Drawing& d = w.drawing();
  EditOperands& o = EditOperandsOf(w);
  const int kind = d.Header(event.pickedEntity).Type();
  if ((kind == kEntityCircle || kind == kEntityArc) && w.screen().ShiftHeld()) {
    TakePointBoundary(o, CentreOf(d.Geometry(event.pickedEntity)), click);
    return;
  }
  TakeBoundary(o, d, event.pickedEntity, click);
}

/// The cut point, or nullopt after the warning.
std::optional<Point2> CutPoint(EditOperands& o) {
  const EntityGeometry& e = o.elementGeometry;
  const bool elementLine = o.elementKind == kEntityLine;
  Point2 b1 = LineStartOf(o.boundaryGeometry), b2 = LineEndOf(o.boundaryGeometry);
  bool boundaryLine = o.boundaryKind == kEntityLine;
  if (o.boundaryKind == kPointBoundary) {
    // A point boundary is a line: across the element line, or from the centre to the point.
    Point2 q = GeometryPoint(o.boundaryGeometry);
    if (elementLine) {
      const UnitVectorResult u = UnitVector(LineStartOf(e), LineEndOf(e));
      b1 = q;
      b2 = {q.x + kCutAuxiliaryLength * u.uy, q.y - kCutAuxiliaryLength * u.ux};
    } else {
      if (Distance(q, CentreOf(e)) < kEditTolerance) q.x += kCutAuxiliaryLength;
      b1 = CentreOf(e);
      b2 = q;
    }
    boundaryLine = true;
  }
  std::optional<Point2> p;
  if (elementLine && boundaryLine) {
    p = LineLineIntersection(LineStartOf(e), LineEndOf(e), b1, b2);
    if (!p) {
      ShowWarning(kCutParallelText);
      return std::nullopt;
    }
  } else if (elementLine) {
    p = NearestIntersection(LineCircleIntersection(LineStartOf(e), LineEndOf(e), CentreOf(o.boundaryGeometry),
                                                   RadiusOf(o.boundaryGeometry)),
                            o.boundaryClick);
  } else if (boundaryLine) {
    p = NearestIntersection(LineCircleIntersection(b1, b2, CentreOf(e), RadiusOf(e)), o.boundaryClick);
  } else {
    p = NearestIntersection(CircleCircleIntersection(CentreOf(o.boundaryGeometry), RadiusOf(o.boundaryGeometry),
                                                     CentreOf(e), RadiusOf(e)),
                            o.boundaryClick);
  }
  if (!p) ShowWarning(kCutImpossibleText);
  return p;
}

/// The span a cut works on: a circle's is 0 .. 2π.
ArcGeometry CutSpan(const EditOperands& o) {
  ArcGeometry a = GetArc(o.elementGeometry);
  if (o.elementKind == kEntityCircle) {
    a.start = 0;
    a.end = kTwoPi;
  }
  return a;
}

bool CutPointInside(const EditOperands& o, Point2 p) {
  if (o.elementKind == kEntityLine) {
    const Point2 a = LineStartOf(o.elementGeometry), b = LineEndOf(o.elementGeometry);
    return IsFootInsideSegment(a, b, p) && Distance(p, a) > kEditTolerance && Distance(p, b) > kEditTolerance;
  }
  const ArcGeometry a = CutSpan(o);
  const Point2 c{a.cx, a.cy};
  return IsInArcSpan(c, a.start, a.end, p) &&
         Distance(p, PointAtPseudoAngle(c, a.r, AngleToPseudoAngle(a.start))) > kEditTolerance &&
         Distance(p, PointAtPseudoAngle(c, a.r, AngleToPseudoAngle(a.end))) > kEditTolerance;
}

/// Splits the element at the cut point into itself and a copy in the next slot; false after
/// a warning, with nothing changed.
bool CutElement(TChildForm& w) {
  EditOperands& o = EditOperandsOf(w);
  const std::optional<Point2> p = CutPoint(o);
  if (!p) return false;
  if (!CutPointInside(o, *p)) {
    ShowWarning(kCutImpossibleText);
    return false;
  }
  Drawing& d = w.drawing();
  if (d.Count() >= d.Limits().entityLimit) {
    ShowWarning(kCapacityText);
    return false;
  }
  const std::int32_t n = o.element;
  LogUndo(w, kUndoModified, n);
  CloseUndoGroup(w);
  const std::int32_t copy = d.Count();
  d.Header(copy) = d.Header(n);
  d.Geometry(copy) = d.Geometry(n);
  d.State(copy) = d.State(n);
  if (o.elementKind == kEntityLine) {
    LineGeometry first = GetLine(o.elementGeometry), second = first;
    first.x2 = p->x;
    first.y2 = p->y;
    second.x1 = p->x;
    second.y1 = p->y;
    SetLine(d.Geometry(n), first);
    SetLine(d.Geometry(copy), second);
  } else {
    ArcGeometry first = CutSpan(o), second = first;
    double a = AngleFrom({first.cx, first.cy}, *p);
    if (a > first.end) a -= kTwoPi;
    first.end = a;
    second.start = a;
    SetArc(d.Geometry(n), first);
    SetArc(d.Geometry(copy), second);
    d.Header(n).SetType(kEntityArc);
    d.Header(copy).SetType(kEntityArc);
  }
  d.SetCount(copy + 1);
  LogUndo(w, kUndoAdded, copy);
  CloseUndoGroup(w);
  // The cut shows as a small gap until the next redraw.
  ViewPainter& painter = w.context().painter;
  const EntityHeader& h = d.Header(n);
  if (o.elementKind == kEntityLine) painter.SelectPen(h.LineType(), kScreenPen, h.Thick() ? 1 : 0);
  else painter.SelectPen(kLineSolid, kScreenPen, 1);
  painter.DrawPoint(p->x, p->y);
  w.screen().Invalidate();
  return true;
}

/// Steps 0 and 1 of trim and cut: the element and its click, then the boundary's prompt and
/// masks. True when the event was one of them.
bool ElementSteps(TChildForm& w, const CommandEvent& event, const char* first, const char* second) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareEditStep(w, first, kShapesOfCurrentPage, 0);
    session.step = 1;
    return true;
  }
  if (session.step != 1) return false;
  if (!IsEntityPick(event.kind)) return true;
  TakeElement(EditOperandsOf(w), w.drawing(), event.pickedEntity, event.point);
  DeclareEditStep(w, second, kPointsAndShapes, kInputRightClick);
  session.step = 2;
  return true;
}

}  // namespace

void TrimCommand(TChildForm& w, const CommandEvent& event) {
  if (ElementSteps(w, event, "調整要素を選択して下さい。", "調整基準要素を選択して下さい。")) return;
  if (w.session().step != 2) return;
  if (event == kEventRightClick) TakePointBoundary(EditOperandsOf(w), event.point, event.point);
  else if (IsEntityPick(event.kind)) TakeTrimBoundary(w, event);
  else return;
  if (TrimElement(w)) StartCommand(w, -1);
}

void ContinuousTrimCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareEditStep(w, "連続調整基準要素を選択して下さい。", kShapes, 0);
      session.step = 1;
      return;
    case 1:
      if (!IsEntityPick(event.kind)) return;
      TakeBoundary(EditOperandsOf(w), w.drawing(), event.pickedEntity, event.point);
      DeclareEditStep(w, "調整要素を選択して下さい。", kPointsAndShapesOfCurrentPage, kInputRightClick);
      session.step = 2;
      return;
    case 2:
      // Element after element is trimmed to the same boundary; a point or a right click here
      // does nothing at all.
      if (event == kEventRightClick) return;
      if (!IsEntityPick(event.kind)) return;
      if (!IsShape(w.drawing().Header(event.pickedEntity).Type())) return;
      TakeElement(EditOperandsOf(w), w.drawing(), event.pickedEntity, event.point);
      TrimElement(w);
      return;
    default: return;
  }
}

void CutCommand(TChildForm& w, const CommandEvent& event) {
  if (ElementSteps(w, event, "切断する要素を選択して下さい。", "切断基準要素を選択して下さい。")) return;
  if (w.session().step != 2) return;
  EditOperands& o = EditOperandsOf(w);
  if (event == kEventRightClick) {
    TakePointBoundary(o, event.point, event.point);
  } else if (IsEntityPick(event.kind)) {
    const Drawing& d = w.drawing();
    if (d.Header(event.pickedEntity).Type() == kEntityPoint) {
      // The picked point is the boundary and the click.
      const Point2 q = GeometryPoint(d.Geometry(event.pickedEntity));
      TakePointBoundary(o, q, q);
    } else {
      TakeBoundary(o, d, event.pickedEntity, event.point);
    }
  } else {
    return;
  }
  if (CutElement(w)) StartCommand(w, -1);
}

}  // namespace orvel
