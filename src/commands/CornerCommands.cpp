// Corner, chamfer and fillet: two lines, circles or arcs of the current page joined at their
// corner, cut off by a straight chamfer or rounded by an arc. Chamfer and fillet offer every
// solution as markers; the click nearest one takes it. The elements are rewritten in place
// (TrimLineInPlace, TrimArcInPlace); the new line or arc and the rewritten elements make two
// undo groups, the elements' last, so the first undo gives them back.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "commands/EditOperands.h"
#include "commands/EditPageCommands.h"
#include "commands/EditSupport.h"
#include "commands/TangentCircleSolvers.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kCornerShapesOfPage = 0x100E;
/// Sizes and radii are taken from this to this (mm).
constexpr double kMinCornerSize = 0.00005;
constexpr double kMaxCornerSize = 1000;
/// A chamfer's reference point moves this many sizes off its line when a circle takes part.
constexpr double kChamferReferenceShift = 3;
/// The point that tells the two lines' sides lies this many sizes out along the chamfer.
constexpr double kChamferLinePick = 100;
enum CornerStep : int { kFirstStep = 1, kSecondStep = 2, kSizeStep = 3, kChoiceStep = 4 };

constexpr const char* kNoCornerText = "交点が存在しません。";

bool IsLine(std::uint8_t kind) { return kind == kEntityLine; }

// --- Chamfer candidates -----------------------------------------------------------------

struct ChamferCandidate {
  Point2 a, b;   // the chamfer's end on the first and on the second element
  Point2 m;      // the reference point: the midpoint, moved off the line when circles take part
  double distance = 0;
};

struct ChamferCandidates {
  static constexpr int kMax = 8;
  std::array<ChamferCandidate, kMax> items{};
  int count = 0;
  void Add(Point2 a, Point2 b) {
    if (count < kMax) items[static_cast<std::size_t>(count++)] = {a, b, {}, 0};
  }
};

/// The points at distance s from t on a line, or on a circle, in the primitive's order.
Intersections OnLine(Point2 p1, Point2 p2, Point2 t, double s) { return LineCircleIntersection(p1, p2, t, s); }
Intersections OnCircle(Point2 c, double r, Point2 t, double s) { return CircleCircleIntersection(c, r, t, s); }

std::array<Point2, 2> Points(const Intersections& x) { return {x.first, x.second}; }

/// Every pair of a point of x with a point of y, x's first: (x1, y1), (x1, y2), (x2, y1), (x2, y2).
void AddAllPairs(ChamferCandidates& out, const Intersections& x, const Intersections& y, bool xFirst) {
  for (int i = 0; i < x.count; ++i)
    for (int j = 0; j < y.count; ++j) {
      const Point2 p = Points(x)[static_cast<std::size_t>(i)], q = Points(y)[static_cast<std::size_t>(j)];
      if (xFirst) out.Add(p, q);
      else out.Add(q, p);
    }
}

/// Pairs (x1, y(k1)) and (x2, y(k2)) where both exist.
void AddPairs(ChamferCandidates& out, const Intersections& x, const Intersections& y, int k1, int k2,
              bool xFirst) {
  const int ks[2] = {k1, k2};
  for (int i = 0; i < 2; ++i) {
    if (i >= x.count || ks[i] >= y.count) continue;
    const Point2 p = Points(x)[static_cast<std::size_t>(i)], q = Points(y)[static_cast<std::size_t>(ks[i])];
    if (xFirst) out.Add(p, q);
    else out.Add(q, p);
  }
}

void ChamferCandidatesLineLine(ChamferCandidates& out, Point2 p1, Point2 p2, Point2 q1, Point2 q2, double s) {
  const auto t = LineLineIntersection(p1, p2, q1, q2);
  if (!t) return;
  AddAllPairs(out, OnLine(p1, p2, *t, s), OnLine(q1, q2, *t, s), true);
}

/// A line and a circle; lineFirst tells which of them is the first element.
void ChamferCandidatesLineCircleEither(ChamferCandidates& out, Point2 p1, Point2 p2, Point2 c, double r,
                                       double s, bool lineFirst) {
  const Intersections meet = LineCircleIntersection(p1, p2, c, r);
  if (meet.count == 0) return;
  if (meet.count == 1) {
    // Touching: the line's points are taken as if it ran with the circle on its right.
    if (DistanceToLine(p1, p2, c) > 0) std::swap(p1, p2);
    AddPairs(out, OnLine(p1, p2, meet.first, s), OnCircle(c, r, meet.first, s), 0, 1, lineFirst);
    return;
  }
  for (const Point2 t : Points(meet)) AddAllPairs(out, OnLine(p1, p2, t, s), OnCircle(c, r, t, s), lineFirst);
}

void ChamferCandidatesLineCircle(ChamferCandidates& out, Point2 p1, Point2 p2, Point2 c, double r, double s) {
  ChamferCandidatesLineCircleEither(out, p1, p2, c, r, s, true);
}

void ChamferCandidatesCircleLine(ChamferCandidates& out, Point2 c, double r, Point2 p1, Point2 p2, double s) {
  ChamferCandidatesLineCircleEither(out, p1, p2, c, r, s, false);
}

void ChamferCandidatesCircleCircle(ChamferCandidates& out, Point2 c1, double r1, Point2 c2, double r2, double s) {
  const Intersections meet = CircleCircleIntersection(c1, r1, c2, r2);
  if (meet.count == 0) return;
  if (meet.count == 1) {
    AddPairs(out, OnCircle(c1, r1, meet.first, s), OnCircle(c2, r2, meet.first, s), 1, 0, true);
    return;
  }
  for (const Point2 t : Points(meet)) AddAllPairs(out, OnCircle(c1, r1, t, s), OnCircle(c2, r2, t, s), true);
}

/// Fills the chamfer candidates of the two operands for size s.
void ComputeChamfers(ChamferCandidates& chamfers, const EditOperands& o, double s) {
  chamfers.count = 0;
  const EntityGeometry& e = o.elementGeometry;
  const EntityGeometry& b = o.boundaryGeometry;
  const bool eLine = IsLine(o.elementKind), bLine = IsLine(o.boundaryKind);
  if (eLine && bLine) ChamferCandidatesLineLine(chamfers, LineStartOf(e), LineEndOf(e), LineStartOf(b), LineEndOf(b), s);
  else if (eLine) ChamferCandidatesLineCircle(chamfers, LineStartOf(e), LineEndOf(e), CentreOf(b), RadiusOf(b), s);
  else if (bLine) ChamferCandidatesCircleLine(chamfers, CentreOf(e), RadiusOf(e), LineStartOf(b), LineEndOf(b), s);
  else ChamferCandidatesCircleCircle(chamfers, CentreOf(e), RadiusOf(e), CentreOf(b), RadiusOf(b), s);
}

/// Bubble sort by ascending distance: an item moves behind its successor only when strictly
/// farther, so equal distances keep their order.
template <class T>
void SortByDistance(T* items, int count) {
  for (int pass = 0; pass + 1 < count; ++pass)
    for (int i = 0; i + 1 < count - pass; ++i)
      if (items[i].distance > items[i + 1].distance) std::swap(items[i], items[i + 1]);
}

// --- Shared steps ---------------------------------------------------------------------------

/// What a run of chamfer or fillet keeps: the candidates offered.
struct CornerState {
  ChamferCandidates chamfers;
  TangentCenters fillets;
};

/// The last chamfer size and fillet radius, each the next default.
struct RememberedCornerSizes {
  double chamferSize = 10.0;
  double filletRadius = 10.0;
};

CornerState& CornerStateOf(TChildForm& w) { return w.session().StepState<CornerState>(); }
RememberedCornerSizes& CornerSizesOf(TChildForm& w) {
  return w.session().Remembered<RememberedCornerSizes>();
}

/// Rewrites one operand towards the point n, keeping the side of pick (a circle or arc also
/// by its own click).
void RewriteOperand(TChildForm& w, std::int32_t index, bool line, Point2 pick, Point2 click, Point2 n) {
  Picker& picker = w.picker();
  if (line) picker.TrimLineInPlace(index, w.drawing().Geometry(index), n, pick);
  else picker.TrimArcInPlace(index, w.drawing().Geometry(index), n, click, pick);
}

/// The appended line or arc in one group, then the two elements as they were picked in a
/// second; each group is closed only when it holds a record.
void LogCornerResult(TChildForm& w, std::int32_t added) {
  const EditOperands& o = EditOperandsOf(w);
  if (LogUndo(w, kUndoAdded, added)) CloseUndoGroup(w);
  const bool first = LogUndoRaw(w, kUndoGroupModified, o.element, o.elementHeader, o.elementGeometry);
  const bool second = LogUndoRaw(w, kUndoGroupModified, o.boundary, o.boundaryHeader, o.boundaryGeometry);
  if (first || second) CloseUndoGroup(w);
}

/// The new line or arc needs a slot: at the entity limit nothing is rewritten or logged.
bool HasRoomForResult(TChildForm& w) {
  const Drawing& d = w.drawing();
  if (d.Count() < d.Limits().entityLimit) return true;
  ReportCapacityExceeded();
  return false;
}

/// Steps 0 to 2 of chamfer and fillet; true when the event was one of them.
bool TwoElementSteps(TChildForm& w, const CommandEvent& event, const char* first, const char* second,
                     const char* size, double defaultValue) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareEditStep(w, first, kCornerShapesOfPage, 0);
      ShowDefaultValue(w, false, 0);
      session.step = kFirstStep;
      return true;
    case kFirstStep:
      if (!IsEntityPick(event.kind)) return true;
      TakeElement(EditOperandsOf(w), w.drawing(), event.pickedEntity, event.point);
      SetPrompt(w, second);
      session.step = kSecondStep;
      return true;
    case kSecondStep:
      if (!IsEntityPick(event.kind)) return true;
      TakeBoundary(EditOperandsOf(w), w.drawing(), event.pickedEntity, event.point);
      DeclareEditStep(w, size, 0, kInputNumber);
      ShowDefaultValue(w, true, defaultValue);
      session.step = kSizeStep;
      return true;
    default: return false;
  }
}

/// The typed size, or nullopt after the range warning (the step stays) or a beep.
std::optional<double> TypedSize(const CommandEvent& event, const char* outOfRange) {
  if (event != kEventTyped) {
    TheUi().Beep();
    return std::nullopt;
  }
  const double v = event.value;
  if (!(v >= kMinCornerSize && v <= kMaxCornerSize)) {
    ShowWarning(outOfRange);
    return std::nullopt;
  }
  return v;
}

/// The choosing step's first event takes the markers away; only a free click chooses.
bool TakeChoosingClick(TChildForm& w, const CommandEvent& event) {
  w.ForgetTemporaryMarkers();
  if (event == kEventFreeClick) return true;
  TheUi().Beep();
  return false;
}

void OfferChoice(TChildForm& w, const char* prompt) {
  w.DrawTempMarkers();
  w.screen().Invalidate();
  DeclareEditStep(w, prompt, kPickFreeClick, 0);
  w.session().step = kChoiceStep;
}

// --- Chamfer --------------------------------------------------------------------------------

void ApplyChamfer(TChildForm& w, Point2 click) {
  const EditOperands& o = EditOperandsOf(w);
  ChamferCandidates& chamfers = CornerStateOf(w).chamfers;
  const double s = CornerSizesOf(w).chamferSize;
  const bool circles = !IsLine(o.elementKind) || !IsLine(o.boundaryKind);
  for (int i = 0; i < chamfers.count; ++i) {
    ChamferCandidate& c = chamfers.items[static_cast<std::size_t>(i)];
    c.m = {(c.a.x + c.b.x) * 0.5, (c.a.y + c.b.y) * 0.5};
    c.distance = Distance(c.m, click);
    if (circles) {
      // Off the chamfer line, on the click's side, far enough to lie beyond the elements.
      const UnitVectorResult u = UnitVector(c.a, c.b);
      const double side = DistanceToLine(c.a, c.b, click) >= 0 ? 1 : -1;
      c.m = {c.m.x - side * u.uy * kChamferReferenceShift * s, c.m.y + side * u.ux * kChamferReferenceShift * s};
    }
  }
  SortByDistance(chamfers.items.data(), chamfers.count);
  const ChamferCandidate& chosen = chamfers.items[0];
  if (!circles) {
    // A point far out along the chamfer's side keeps each line's far part.
    const Point2 p = LineLineIntersection(LineStartOf(o.elementGeometry), LineEndOf(o.elementGeometry),
                                          LineStartOf(o.boundaryGeometry), LineEndOf(o.boundaryGeometry))
                         .value_or(chosen.m);
    const UnitVectorResult u = UnitVector(p, chosen.m);
    const Point2 q{p.x + kChamferLinePick * s * u.ux, p.y + kChamferLinePick * s * u.uy};
    RewriteOperand(w, o.element, true, q, o.elementClick, chosen.a);
    RewriteOperand(w, o.boundary, true, q, o.boundaryClick, chosen.b);
  } else {
    RewriteOperand(w, o.element, IsLine(o.elementKind), chosen.m, o.elementClick, chosen.a);
    RewriteOperand(w, o.boundary, IsLine(o.boundaryKind), chosen.m, o.boundaryClick, chosen.b);
  }
  const std::int32_t line = w.drawing().AddLine(true, chosen.a.x, chosen.a.y, chosen.b.x, chosen.b.y);
  LogCornerResult(w, line);
}

// --- Fillet ---------------------------------------------------------------------------------

void ComputeFillets(TangentCenters& fillets, const EditOperands& o, double r) {
  fillets.count = 0;
  const EntityGeometry& e = o.elementGeometry;
  const EntityGeometry& b = o.boundaryGeometry;
  const bool eLine = IsLine(o.elementKind), bLine = IsLine(o.boundaryKind);
  if (eLine && bLine) TangentCentersLineLine(fillets, LineStartOf(e), LineEndOf(e), LineStartOf(b), LineEndOf(b), r);
  else if (eLine) TangentCentersLineCircle(fillets, LineStartOf(e), LineEndOf(e), CentreOf(b), RadiusOf(b), r);
  else if (bLine) TangentCentersLineCircle(fillets, LineStartOf(b), LineEndOf(b), CentreOf(e), RadiusOf(e), r);
  else TangentCentersCircleCircle(fillets, CentreOf(e), RadiusOf(e), CentreOf(b), RadiusOf(b), r);
}

/// Where the two elements meet (or come nearest), with the click choosing between two.
Point2 CornerPoint(const EditOperands& o, Point2 click) {
  const EntityGeometry& e = o.elementGeometry;
  const EntityGeometry& b = o.boundaryGeometry;
  const bool eLine = IsLine(o.elementKind), bLine = IsLine(o.boundaryKind);
  if (eLine && bLine)
    return LineLineIntersection(LineStartOf(e), LineEndOf(e), LineStartOf(b), LineEndOf(b)).value_or(click);
  if (eLine) return MeetPointLineCircle(LineStartOf(e), LineEndOf(e), CentreOf(b), RadiusOf(b), click);
  if (bLine) return MeetPointLineCircle(LineStartOf(b), LineEndOf(b), CentreOf(e), RadiusOf(e), click);
  return MeetPointCircleCircle(CentreOf(e), RadiusOf(e), CentreOf(b), RadiusOf(b), click);
}

/// The first point where an operand meets the fillet circle.
std::optional<Point2> TangentPoint(std::uint8_t kind, const EntityGeometry& g, Point2 f, double r) {
  const Intersections x = IsLine(kind) ? LineCircleIntersection(LineStartOf(g), LineEndOf(g), f, r)
                                       : CircleCircleIntersection(CentreOf(g), RadiusOf(g), f, r);
  if (x.count == 0) return std::nullopt;
  return x.first;
}

/// False when the chosen circle does not reach an element (nothing is changed then).
bool ApplyFillet(TChildForm& w, Point2 click) {
  const EditOperands& o = EditOperandsOf(w);
  TangentCenters& fillets = CornerStateOf(w).fillets;
  const double r = CornerSizesOf(w).filletRadius;
  for (int i = 0; i < fillets.count; ++i) {
    TangentCenter& c = fillets.items[static_cast<std::size_t>(i)];
    c.distance = std::fabs(Distance({c.x, c.y}, click) - r);
  }
  SortByDistance(fillets.items.data(), fillets.count);
  const Point2 f{fillets.items[0].x, fillets.items[0].y};
  const Point2 x = CornerPoint(o, click);
  const auto t1 = TangentPoint(o.elementKind, o.elementGeometry, f, r);
  const auto t2 = TangentPoint(o.boundaryKind, o.boundaryGeometry, f, r);
  if (!t1 || !t2) return false;
  const Point2 y = PointBeyondCentre(f, r, x);
  RewriteOperand(w, o.element, IsLine(o.elementKind), y, o.elementClick, *t1);
  RewriteOperand(w, o.boundary, IsLine(o.boundaryKind), y, o.boundaryClick, *t2);
  double a1 = AngleFrom(f, *t1), a2 = AngleFrom(f, *t2);
  if (a1 > a2) std::swap(a1, a2);
  // Of the two arcs between the tangent points, the one facing the corner.
  double start = a2 - kTwoPi, end = a1;
  if (PointArcDistance(f, r, a1, a2, x) < PointArcDistance(f, r, a2 - kTwoPi, a1, x)) {
    start = a1;
    end = a2;
  }
  const std::int32_t arc = w.drawing().AddArc(true, f.x, f.y, r, start, end);
  LogCornerResult(w, arc);
  return true;
}

}  // namespace

Point2 MeetPointLineCircle(Point2 p1, Point2 p2, Point2 c, double r, Point2 reference) {
  const Intersections x = LineCircleIntersection(p1, p2, c, r);
  if (x.count > 0) return *NearestIntersection(x, reference);
  return FootOnLine(p1, p2, c).value_or(c);
}

Point2 MeetPointCircleCircle(Point2 c1, double r1, Point2 c2, double r2, Point2 reference) {
  const Intersections x = CircleCircleIntersection(c1, r1, c2, r2);
  if (x.count > 0) return *NearestIntersection(x, reference);
  // The middle of the narrowest gap on the line of centres.
  const UnitVectorResult u = UnitVector(c1, c2);
  const double d = Distance(c1, c2);
  if (d > r1 + r2) {
    const double g = (d - r1 - r2) / 2;
    return {c1.x + (r1 + g) * u.ux, c1.y + (r1 + g) * u.uy};
  }
  const double g = (std::fabs(r1 - r2) - d) / 2;
  if (r1 <= r2) return {c1.x - (r1 + g) * u.ux, c1.y - (r1 + g) * u.uy};
  return {c2.x + (r2 + g) * u.ux, c2.y + (r2 + g) * u.uy};
}

Point2 PointBeyondCentre(Point2 c, double r, Point2 x) {
  const UnitVectorResult u = UnitVector(x, c);
  return {c.x + r * u.ux, c.y + r * u.uy};
}

void CornerCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareEditStep(w, "調整要素１を選択して下さい。", kCornerShapesOfPage, 0);
      session.step = kFirstStep;
      return;
    case kFirstStep:
      if (!IsEntityPick(event.kind)) return;
      TakeElement(EditOperandsOf(w), w.drawing(), event.pickedEntity, event.point);
      SetPrompt(w, "調整要素２を選択して下さい。");
      session.step = kSecondStep;
      return;
    case kSecondStep: {
      if (!IsEntityPick(event.kind)) return;
      EditOperands& o = EditOperandsOf(w);
      TakeBoundary(o, w.drawing(), event.pickedEntity, event.point);
      const EntityGeometry& e = o.elementGeometry;
      const EntityGeometry& b = o.boundaryGeometry;
      std::optional<Point2> p;
      if (IsLine(o.elementKind) && IsLine(o.boundaryKind))
        p = LineLineIntersection(LineStartOf(e), LineEndOf(e), LineStartOf(b), LineEndOf(b));
      else if (IsLine(o.elementKind))
        p = NearestIntersection(LineCircleIntersection(LineStartOf(e), LineEndOf(e), CentreOf(b), RadiusOf(b)), o.elementClick);
      else if (IsLine(o.boundaryKind))
        p = NearestIntersection(LineCircleIntersection(LineStartOf(b), LineEndOf(b), CentreOf(e), RadiusOf(e)), o.elementClick);
      else
        p = NearestIntersection(CircleCircleIntersection(CentreOf(e), RadiusOf(e), CentreOf(b), RadiusOf(b)), o.elementClick);
      if (!p) {
        ShowWarning(kNoCornerText);
        StartCommand(w, -1);
        return;
      }
      LogUndo(w, kUndoGroupModified, o.element);
      LogUndo(w, kUndoGroupModified, o.boundary);
      CloseUndoGroup(w);
      RewriteOperand(w, o.element, IsLine(o.elementKind), o.elementClick, o.elementClick, *p);
      RewriteOperand(w, o.boundary, IsLine(o.boundaryKind), o.boundaryClick, o.boundaryClick, *p);
      StartCommand(w, -1);
      return;
    }
    default: return;
  }
}

void ChamferCommand(TChildForm& w, const CommandEvent& event) {
  CornerState& st = CornerStateOf(w);
  ChamferCandidates& chamfers = st.chamfers;
  RememberedCornerSizes& sizes = CornerSizesOf(w);
  if (TwoElementSteps(w, event, "面取り要素１を選択して下さい。", "面取り要素２を選択して下さい。",
                      "面取りの大きさを入力して下さい。", sizes.chamferSize))
    return;
  CommandSession& session = w.session();
  if (session.step == kSizeStep) {
    const auto s = TypedSize(event, "面取り値が範囲外です。");
    if (!s) return;
    sizes.chamferSize = *s;
    ComputeChamfers(chamfers, EditOperandsOf(w), *s);
    if (chamfers.count == 0) {
      ShowWarning("面取りは不可能です。");
      StartCommand(w, -1);
      return;
    }
    w.ForgetTemporaryMarkers();
    for (int i = 0; i < chamfers.count; ++i) {
      const ChamferCandidate& c = chamfers.items[static_cast<std::size_t>(i)];
      w.picker().AddTempMarker(TempMarkerKind::Line, c.a.x, c.a.y, c.b.x, c.b.y);
    }
    OfferChoice(w, "面取り方向を選択して下さい。");
    return;
  }
  if (session.step == kChoiceStep) {
    if (!TakeChoosingClick(w, event)) return;
    if (HasRoomForResult(w)) ApplyChamfer(w, event.point);
    StartCommand(w, -1);
  }
}

void FilletCommand(TChildForm& w, const CommandEvent& event) {
  CornerState& st = CornerStateOf(w);
  TangentCenters& fillets = st.fillets;
  RememberedCornerSizes& sizes = CornerSizesOf(w);
  if (TwoElementSteps(w, event, "Ｒ取り要素１を選択して下さい。", "Ｒ取り要素２を選択して下さい。",
                      "Ｒ取りの大きさを入力して下さい。", sizes.filletRadius))
    return;
  CommandSession& session = w.session();
  if (session.step == kSizeStep) {
    const auto r = TypedSize(event, "Ｒ取り値が範囲外です。");
    if (!r) return;
    sizes.filletRadius = *r;
    ComputeFillets(fillets, EditOperandsOf(w), *r);
    if (fillets.count == 0) {
      ShowWarning("Ｒ取りは不可能です。");
      StartCommand(w, -1);
      return;
    }
    w.ForgetTemporaryMarkers();
    for (int i = 0; i < fillets.count; ++i) {
      const TangentCenter& c = fillets.items[static_cast<std::size_t>(i)];
      w.picker().AddTempMarker(TempMarkerKind::Circle, c.x, c.y, *r, 0);
    }
    OfferChoice(w, "Ｒ取り方向を選択して下さい。");
    ShowDefaultValue(w, false, 0);
    return;
  }
  if (session.step == kChoiceStep) {
    if (!TakeChoosingClick(w, event)) return;
    if (HasRoomForResult(w) && !ApplyFillet(w, event.point)) ShowWarning("Ｒ取りは不可能です。");
    StartCommand(w, -1);
  }
}

}  // namespace orvel
