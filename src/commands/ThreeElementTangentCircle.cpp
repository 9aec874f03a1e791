// The circle touching three picked elements (points, lines, circles, arcs). Three lines give
// their candidates in closed form: the three excircles and the incircle of the triangle they
// form, or the two circles between two parallel lines that touch the third. Any other set is
// searched with the tangent-arc Newton solver from a grid of start values, collecting the
// distinct solutions. The candidates are offered as markers, the one nearest the click wins.
#include <cmath>

#include "commands/CirclePageCommands.h"
#include "commands/StepSupport.h"
#include "commands/TangentArcSolver.h"
#include "document/DocumentTolerance.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kPickThreeTangents =
    kPickPoints | kPickLines | kPickCircles | kPickArcs;  // 0x0F
constexpr int kMaxSolutions = 8;
/// The solver's convergence tolerance on the circle equations.
constexpr double kSolverTolerance = 0.00001;
/// Start values of every search.
constexpr double kStartRadius = 10.0;
/// The grid of start parameters: from −0.01 in steps of 0.05 while not above 1.01.
constexpr double kGridFirst = -0.01, kGridStep = 0.05, kGridLast = 1.01;
/// A circle or arc element is its full circle less this much of the turn.
constexpr double kSolverArcEnd = 6.278185307179586;
/// A point element is a circle this small about the point.
constexpr double kPointRadius = 0.00000005;
/// Circles closer than this in centre and radius are the same circle.
constexpr double kSameCircle = 0.005;
/// Length of the auxiliary segment of an external bisector.
constexpr double kThreeAuxLength = 100;

struct Candidate {
  double x = 0, y = 0, r = 0;
  double distance = 0;
};

// The three elements and the circles found for them, kept from step to step in the window's
// session.
struct ThreeTangentState {
  std::int32_t elements[3] = {-1, -1, -1};
  Candidate candidates[kMaxSolutions];
  int count = 0;

  void AddCandidate(double x, double y, double r) {
    if (count < kMaxSolutions) candidates[count++] = {x, y, r, 0};
  }
};

// The closed form for three lines; false after its warning when there is none.
bool ThreeLineCandidates(const Drawing& d, ThreeTangentState& st) {
  const Segment l[3] = {LineOf(d, st.elements[0]), LineOf(d, st.elements[1]), LineOf(d, st.elements[2])};
  const LineEq e[3] = {LineEquation(l[0].a, l[0].b), LineEquation(l[1].a, l[1].b),
                       LineEquation(l[2].a, l[2].b)};
  auto parallel = [&](int i, int j) {
    return std::fabs(e[i].a * e[j].b - e[j].a * e[i].b) < kGeometryEpsilon;
  };
  const bool par[3] = {parallel(0, 1), parallel(1, 2), parallel(2, 0)};
  if (par[0] && par[1] && par[2]) {
    ShowWarning("全ての線が平行です。");
    return false;
  }
  const int k = par[0] ? 0 : par[1] ? 1 : par[2] ? 2 : -1;
  if (k >= 0) {
    // Lines p and q parallel, t the third: circles on the middle line touching t.
    const int p = k, q = (k + 1) % 3, t = (k + 2) % 3;
    const double u = -0.5 * DistanceToLine(l[p].a, l[p].b, l[q].a);
    if (std::fabs(u) < kGeometryEpsilon) {
      ShowWarning("平行線の距離が少な過ぎます。");
      return false;
    }
    const UnitVectorResult dir = UnitVector(l[p].a, l[p].b);
    const Point2 shift{u * dir.uy, -u * dir.ux};
    const LineEq m = LineEquation({l[p].a.x + shift.x, l[p].a.y + shift.y},
                                  {l[p].b.x + shift.x, l[p].b.y + shift.y});
    const double R = std::fabs(u);
    const double det = m.a * e[t].b - e[t].a * m.b;
    // Within the tolerances the third line may pass as parallel to one line and not to the
    // other; it then meets the middle line nowhere.
    if (std::fabs(det) < kGeometryEpsilon) {
      ShowWarning("接円が計算できません。");
      return false;
    }
    for (const double ct : {e[t].c + R, e[t].c - R})
      st.AddCandidate((m.b * ct - e[t].b * m.c) / det, (e[t].a * m.c - m.a * ct) / det, R);
    return true;
  }
  const auto A = LineLineIntersection(l[0].a, l[0].b, l[1].a, l[1].b);
  const auto B = LineLineIntersection(l[1].a, l[1].b, l[2].a, l[2].b);
  const auto C = LineLineIntersection(l[2].a, l[2].b, l[0].a, l[0].b);
  const double c = A && B ? Distance(*A, *B) : 0;
  const double a = B && C ? Distance(*B, *C) : 0;
  const double b = C && A ? Distance(*C, *A) : 0;
  if (c < kGeometryEpsilon || a < kGeometryEpsilon || b < kGeometryEpsilon) {
    ShowWarning("接円が計算できません。");
    return false;
  }
  const double perimeter = a + b + c, s = perimeter / 2;
  const Point2 in{(a * A->x + b * B->x + c * C->x) / perimeter,
                  (a * A->y + b * B->y + c * C->y) / perimeter};
  const double inRadius = std::sqrt((s - a) * (s - b) * (s - c) / s);
  // The external bisector at a vertex is perpendicular to the line from the incentre.
  auto bisector = [&](Point2 v) {
    const UnitVectorResult u = UnitVector(in, v);
    return Segment{v, {v.x + kThreeAuxLength * u.uy, v.y - kThreeAuxLength * u.ux}};
  };
  const Segment ext[3] = {bisector(*A), bisector(*B), bisector(*C)};
  for (int k = 0; k < 3; ++k) {
    const Segment& s1 = ext[k];
    const Segment& s2 = ext[(k + 1) % 3];
    if (const auto x = LineLineIntersection(s1.a, s1.b, s2.a, s2.b))
      st.AddCandidate(x->x, x->y, std::fabs(DistanceToLine(l[0].a, l[0].b, *x)));
  }
  st.AddCandidate(in.x, in.y, inRadius);
  return true;
}

SolverCurve CurveOf(const Drawing& d, std::int32_t i) {
  SolverCurve c;
  if (IsKind(d, i, kEntityLine)) {
    const Segment l = LineOf(d, i);
    c.kind = SolverCurve::kLineAlt;
    c.values = {l.a.x, l.a.y, 0, l.b.x - l.a.x, l.b.y - l.a.y, 0};
    return c;
  }
  Point2 centre;
  double r = kPointRadius;
  if (const auto circle = FullCircleOf(d, i)) {
    centre = circle->centre;
    r = circle->r;
  } else {
    centre = AnchorOf(d, i);
  }
  c.kind = SolverCurve::kArc;
  c.values = {centre.x, centre.y, 0, 1, 0, 0, 0, 1, 0, r, 0, kSolverArcEnd};
  return c;
}

bool SameCircle(const Candidate& a, double x, double y, double r) {
  return std::fabs(a.x - x) < kSameCircle && std::fabs(a.y - y) < kSameCircle &&
         std::fabs(a.r - r) < kSameCircle;
}

enum class SearchOutcome { Found, None, Fault };

// The Newton search. The radius and centre run on from one start to the next (the radius
// made positive); only the parameters come from the grid.
SearchOutcome NewtonCandidates(const Drawing& d, ThreeTangentState& st) {
  const SolverCurve curves[3] = {CurveOf(d, st.elements[0]), CurveOf(d, st.elements[1]),
                                 CurveOf(d, st.elements[2])};
  // The circles the search must not return: those of the circle, arc and point elements.
  Candidate own[3];
  int owns = 0;
  for (const SolverCurve& c : curves)
    if (c.kind == SolverCurve::kArc) own[owns++] = {c.values[0], c.values[1], c.values[9], 0};
  double R = kStartRadius, X = 0, Y = 0;
  for (double s1 = kGridFirst; s1 <= kGridLast; s1 += kGridStep) {
    for (double s2 = kGridFirst; s2 <= kGridLast; s2 += kGridStep) {
      for (double s3 = kGridFirst; s3 <= kGridLast; s3 += kGridStep) {
        double t1 = s1, t2 = s2, t3 = s3;
        std::int32_t result = 0;
        KvCreArc3CrvNw(curves[0], curves[1], curves[2], R, X, Y, t1, t2, t3, kSolverTolerance,
                       result);
        // A floating-point fault (an overflow or an invalid operation) shows as a value that
        // is no longer finite; it ends the search.
        if (!std::isfinite(R) || !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(t1) ||
            !std::isfinite(t2) || !std::isfinite(t3))
          return SearchOutcome::Fault;
        // The circle equations hold for R and −R alike. A run that ends on a negative radius
        // (the first Newton step from far away can flip its sign) would hand every later run
        // a start that converges at once to the same rejected circle; the next run starts
        // from the same circle with its radius positive instead.
        R = std::fabs(R);
        if (result != kArcConverged) continue;
        bool known = false;
        for (int k = 0; k < owns && !known; ++k) known = SameCircle(own[k], X, Y, R);
        for (int k = 0; k < st.count && !known; ++k) known = SameCircle(st.candidates[k], X, Y, R);
        if (!known) st.AddCandidate(X, Y, R);
      }
    }
  }
  return st.count > 0 ? SearchOutcome::Found : SearchOutcome::None;
}

// All candidates for the three elements; false after a warning when there are none.
bool Candidates(const Drawing& d, ThreeTangentState& st) {
  st.count = 0;
  bool allLines = true;
  for (std::int32_t e : st.elements) allLines = allLines && IsKind(d, e, kEntityLine);
  if (allLines) return ThreeLineCandidates(d, st);
  TheUi().SetBusyCursor(true);
  const SearchOutcome outcome = NewtonCandidates(d, st);
  TheUi().SetBusyCursor(false);
  if (outcome == SearchOutcome::Fault) {
    st.count = 0;
    ShowWarning("接円計算で失敗しました。");
    return false;
  }
  if (outcome == SearchOutcome::None) {
    ShowWarning("接円が計算できません。");
    return false;
  }
  return true;
}

}  // namespace

void ThreeElementTangentCircleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  ThreeTangentState& st = session.StepState<ThreeTangentState>();
  static const char* const kPrompts[3] = {"接円対象要素１を選択して下さい。",
                                          "接円対象要素２を選択して下さい。",
                                          "接円対象要素３を選択して下さい。"};
  if (session.step == 0) {
    DeclareFirstStep(w, kPrompts[0], kPickThreeTangents, 0);
    session.step = 1;
    return;
  }
  if (session.step <= 3) {
    if (event != kEventEntityPicked ||
        ShapeOf(w.drawing(), {event.pickedEntity, {}}) == ElementShape::Other)
      return Refuse();
    st.elements[session.step - 1] = event.pickedEntity;
    if (session.step < 3) {
      SetPrompt(w, kPrompts[session.step]);
      ++session.step;
      return;
    }
    if (!Candidates(w.drawing(), st)) return RestartCommand(w);
    // The markers are offered even for a single candidate.
    TempMarker markers[kMaxSolutions];
    for (int i = 0; i < st.count; ++i)
      markers[i] = {TempMarkerKind::Circle, {st.candidates[i].x, st.candidates[i].y, st.candidates[i].r, 0}};
    OfferTempMarkers(w, markers, st.count, "接円を選択して下さい。");
    session.step = 4;
    return;
  }
  if (event != kEventFreeClick) return Refuse();
  for (int i = 0; i < st.count; ++i) {
    Candidate& c = st.candidates[i];
    c.distance = PointArcDistance({c.x, c.y}, c.r, 0, kTwoPi, event.point);
  }
  SortNearestFirst(st.candidates, st.count);
  w.ForgetTemporaryMarkers();
  const Candidate& c = st.candidates[0];
  LogAdded(w, w.drawing().AddCircle(true, c.x, c.y, c.r));
  RestartCommand(w);
}

}  // namespace orvel
