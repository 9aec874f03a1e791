// Flattening of circles, arcs, ellipses and splines.
#include "importmodel/DxfCurves.h"

#include <cmath>

#include "importmodel/DxfConverter.h"
#include "importmodel/Extrusion.h"
#include "importmodel/HatchEdges.h"

namespace orvel {

// Turns circles, arcs, ellipses and splines into the point lists held by their polyline base. The
// round shapes share one path: the virtual Params gives radii, angles and rotation, PiecesOf cuts
// the sweep into N equal steps, and PieceEnd turns a step number into a point, so arcs and
// ellipses reuse it by overriding Params. Their points are made at once or, when they can wait,
// later from the same parameters, with just a count and a box handed over first. Splines instead
// fill Points while loading, from control points and knots or through the fit points, before the
// polyline's own Loaded runs.
void TzkDXFCircle::Params(double& RX, double& RY, double& Start, double& End, double& SinRot,
                          double& CosRot) const {
  RX = RY = Radius;
  Start = 0;
  End = 360;
  SinRot = 0;
  CosRot = 1;
}

TzkDXFCircle::Pieces TzkDXFCircle::PiecesOf() const {
  Pieces p;
  double S, E;
  Params(p.RX, p.RY, S, E, p.SinRot, p.CosRot);
  p.Start = Radian(S);
  // The count must be positive because the next line divides by it, so no converter, or a count of
  // zero or less, gives 47. With 4 parts a full circle steps by 90 degrees and an arc of 20
  // degrees by 5.
  p.N = Converter && Converter->NumberOfPartsInCircle > 0 ? Converter->NumberOfPartsInCircle : 47;
  p.Step = (Radian(E) - p.Start) / p.N;
  return p;
}

TFPoint TzkDXFCircle::PieceEnd(const Pieces& P, int K) const {
  // The angle is computed from K rather than summed step by step, so rounding does not build up,
  // and the box pass and the later point pass get identical points for the same K.
  const double t = P.Start + K * P.Step, c = std::cos(t), s = std::sin(t);
  return {P.RX * c * P.CosRot - P.RY * s * P.SinRot + Point.X,
          P.RX * c * P.SinRot + P.RY * s * P.CosRot + Point.Y, Point.Z};
}

void TzkDXFCircle::Flatten() {
  Points.clear();
  MakeDeferredPoints();
}

// Appends N + 1 points without clearing, so Points has to be empty beforehand; Flatten sees to
// that for the immediate case.
void TzkDXFCircle::MakeDeferredPoints() const {
  const Pieces p = PiecesOf();
  Points.reserve(std::size_t(p.N) + 1);
  for (int k = 0; k <= p.N; ++k) Points.push_back(PieceEnd(p, k));
}

void TzkDXFCircle::ReloadPolyPoints() {
  if (!CanDeferPoints()) {
    Flatten();
    DoExtrusions();
    return;
  }
  // x = a·cos t + b·sin t peaks at atan2(b, a) and half a turn on; so does y.
  const Pieces p = PiecesOf();
  // Here a = RX·CosRot and b = -RY·SinRot for x, and a = RX·SinRot and b = RY·CosRot for y. An
  // unrotated circle gives tx = 0 and ty = 90 degrees, hence the candidates 0, 180, 90 and 270.
  // The box grows by flattened points, not by the peaks of the true curve.
  const double tx = std::atan2(-p.RY * p.SinRot, p.RX * p.CosRot);
  const double ty = std::atan2(p.RY * p.CosRot, p.RX * p.SinRot);
  TFRect box = cnstBadRect;
  VisitExtremeSamples(p.Start, p.Step, 0, p.N, {tx, tx + M_PI, ty, ty + M_PI},
                      [&](int k) { ExpandFRect(box, PieceEnd(p, k)); });
  // The count announced here has to match what MakeDeferredPoints later appends.
  DeferPoints(std::size_t(p.N) + 1, box);
}

void TzkDXFCircle::Loaded(TzkDXFConverter* C) {
  Converter = C;
  SetClosed(true);
  TzkDXFPolyline::Loaded(C);
}

void TzkDXFCircle::AssignEntity(TzkDXFEntity* E) {
  TzkDXFPolyline::AssignEntity(E);
  if (auto* c = dynamic_cast<TzkDXFCircle*>(E)) Radius = c->Radius;
}

void TzkDXFCircle::CreateDottedList() {
  TzkDXFPolyline::CreateDottedList();
  if (!Lines->IsSolid()) CurveDots(GetClosed());
}

void TzkDXFArc::Params(double& RX, double& RY, double& Start, double& End, double& SinRot,
                       double& CosRot) const {
  RX = RY = Radius;
  Start = StartAngle;
  End = EndAngle;
  // Brings a start beyond the end back by whole turns, so that the sweep runs forward through
  // zero: 350 to 10 becomes -10 to 10. A start of 90 with an end of 45 rounds to no turn, and the
  // next line makes the end 405.
  if (StartAngle > EndAngle) Start -= 360 * RoundHalfEven(StartAngle / 360);
  if (End < Start) End += 360;
  SinRot = 0;
  CosRot = 1;
}

// Calls the polyline's Loaded directly, because the circle's version would mark the arc as closed.
void TzkDXFArc::Loaded(TzkDXFConverter* C) {
  Converter = C;
  SetClosed(false);
  TzkDXFPolyline::Loaded(C);
}

void TzkDXFArc::AssignEntity(TzkDXFEntity* E) {
  TzkDXFCircle::AssignEntity(E);
  if (auto* a = dynamic_cast<TzkDXFArc*>(E)) {
    StartAngle = a->StartAngle;
    EndAngle = a->EndAngle;
  }
}

TFPoint TzkDXFArc::RotPt(double A) const {
  const double r = Radian(A);
  return {Radius * std::cos(r) + Point.X, Radius * std::sin(r) + Point.Y, Point.Z};
}

TFPoint TzkDXFArc::GetStartingPoint() const {
  TFPoint p = RotPt(StartAngle);
  if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(p, Extrusion);
  return p;
}

TFPoint TzkDXFArc::GetEndingPoint() const {
  TFPoint p = RotPt(EndAngle);
  if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(p, Extrusion);
  return p;
}

void TzkDXFEllipse::Params(double& RX, double& RY, double& Start, double& End, double& SinRot,
                           double& CosRot) const {
  TzkDXFArc::Params(RX, RY, Start, End, SinRot, CosRot);
  // Arc angles in this case come through unchanged, so the effect is the cap at one full turn: 30
  // to 400 becomes 30 to 390.
  if (EndAngle > StartAngle && EndAngle >= 360) {
    Start = StartAngle;
    End = EndAngle;
    if (End > Start + 360) End = Start + 360;
  }
  RY = Radius * Ratio;
  // Dividing by Radius gives a sine and cosine because Loaded set Radius to the length of
  // MajorAxis in the XY plane. An axis of (0, 3) with Ratio 0.5 gives RX 3, RY 1.5, sine 1 and
  // cosine 0. A vanishing radius would divide by zero, so it gets a fixed rotation.
  if (std::fabs(Radius) > 1e-10) {
    SinRot = MajorAxis.Y / Radius;
    CosRot = MajorAxis.X / Radius;
  } else {
    SinRot = 1;
    CosRot = 0;
  }
}

void TzkDXFEllipse::Loaded(TzkDXFConverter* C) {
  // The flag is cleared so that a second load does not map the centre and axis again. Radius and
  // Rotation are derived afterwards, from the mapped axis.
  if (NeedsOCS && IsNonDefaultExtrusion(Extrusion)) {
    NeedsOCS = false;
    DoPreExtrusion(Point, Extrusion);
    DoPreExtrusion(MajorAxis, Extrusion);
  }
  Radius = std::hypot(MajorAxis.X, MajorAxis.Y);
  Rotation = std::atan2(MajorAxis.Y, MajorAxis.X);
  TzkDXFArc::Loaded(C);
}

void TzkDXFEllipse::AssignEntity(TzkDXFEntity* E) {
  TzkDXFArc::AssignEntity(E);
  if (auto* e = dynamic_cast<TzkDXFEllipse*>(E)) {
    Rotation = e->Rotation;
    // Travels with the axis, so a copy of an already mapped ellipse is not mapped once more.
    NeedsOCS = e->NeedsOCS;
    MajorAxis = e->MajorAxis;
    Ratio = e->Ratio;
  }
}

void TzkDXFSpline::AssignEntity(TzkDXFEntity* E) {
  TzkDXFPolyline::AssignEntity(E);
  if (auto* s = dynamic_cast<TzkDXFSpline*>(E)) {
    StartTangent = s->StartTangent;
    EndTangent = s->EndTangent;
    Controls = s->Controls;
    Fits = s->Fits;
    Knots = s->Knots;
  }
}

TFPoint TzkDXFSpline::GetControlPoint(int I) const {
  return (I >= 0 && I < int(Controls.size())) ? Controls[std::size_t(I)] : TFPoint{};
}

TFPoint TzkDXFSpline::GetFitPoint(int I) const {
  if (GetClosed() && I == int(Fits.size()) && !Fits.empty()) return Fits.front();
  return (I >= 0 && I < int(Fits.size())) ? Fits[std::size_t(I)] : TFPoint{};
}

void TzkDXFSpline::GetPoints(void (*Proc)(void* Data, const TFPoint& P), void* Data) const {
  if (Fits.size() >= 2) return;
  for (const TFPoint& p : Controls) Proc(Data, p);
}

void TzkDXFSpline::Loaded(TzkDXFConverter* C) {
  Converter = C;
  Points.clear();
  // DXF gives spline points in world coordinates; this is the default direction, which calls for
  // no mapping.
  Extrusion = {0, 0, 1};
  const int n = C && C->NumberOfPartsInSpline > 0 ? C->NumberOfPartsInSpline : 24;
  if (Controls.size() < Fits.size()) BuildSplineByAngles(n);
  else GetSpline(n);
  TzkDXFPolyline::Loaded(C);
}

// Acts only on an empty list, so a curve built by Loaded stays; otherwise the fit points,
// flattened to Z = 0, stand in for it.
void TzkDXFSpline::ReloadPolyPoints() {
  if (Fits.size() > Controls.size() && Points.empty()) {
    for (const TFPoint& f : Fits) Points.push_back({f.X, f.Y, 0});
    DoExtrusions();
  }
}

void TzkDXFSpline::CreateDottedList() {
  TzkDXFPolyline::CreateDottedList();
  if (!Lines->IsSolid()) CurveDots(GetClosed());
}

void TzkDXFSpline::GetSpline(int N) {
  if (Fits.size() > Controls.size() || Controls.empty()) return;
  if (Knots.empty()) {
    Points = Controls;
    DoExtrusions();
    return;
  }
  const std::size_t count = Controls.size();
  double f = 1.0 / N;
  // Coinciding fourth and fifth control points switch to a fixed step of 0.01, whatever N is.
  if (Fits.size() < 2 && count > 4 && Controls[3].X == Controls[4].X &&
      Controls[3].Y == Controls[4].Y)
    f = 0.01;
  FlattenBSpline(Controls, Knots, f, Points);
}

void TzkDXFSpline::BuildSplineByAngles(int N) {
  if (Fits.empty()) return;
  TotalLength = 0;
  // Coincident fit points would divide by zero below: they go first.
  for (std::size_t i = 1; i < Fits.size();) {
    const double d = DistanceF(Fits[i], Fits[i - 1]);
    // The negated test also drops points whose distance is NaN. The index stays put after an
    // erase, so the next point is measured against the same predecessor. Fits itself shrinks.
    if (!(d > 0)) {
      Fits.erase(Fits.begin() + std::ptrdiff_t(i));
    } else {
      TotalLength += d;
      ++i;
    }
  }
  const std::size_t F = Fits.size();
  if (F < 2) {
    Points = Fits;  // a single point left
    return;
  }
  // As many points as a spline by control points may have at the most (kMaxSplinePoints).
  if ((F - 1) * std::size_t(N) > kMaxSplinePoints)
    N = int(std::max<std::size_t>(1, kMaxSplinePoints / (F - 1)));
  std::vector<double> u(F, 0.0), h(F - 1, 0.0);
  // Parameters follow chord length, scaled to 0..1: gaps of 3 and 1 give u = 0, 0.75, 1 and h =
  // 0.75, 0.25. The last value is then set to exactly 1 against rounding.
  for (std::size_t i = 1; i < F; ++i) u[i] = u[i - 1] + DistanceF(Fits[i], Fits[i - 1]) / TotalLength;
  u[F - 1] = 1;
  for (std::size_t i = 0; i + 1 < F; ++i) h[i] = u[i + 1] - u[i];
  Points.assign((F - 1) * std::size_t(N), TFPoint{});
  for (int axis = 0; axis < 3; ++axis) {
    auto coord = [axis](const TFPoint& p) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; };
    std::vector<double> y(F), m(F, 0.0);
    for (std::size_t i = 0; i < F; ++i) y[i] = coord(Fits[i]);
    // Since u covers the whole length in one unit, a tangent per unit of length is multiplied by
    // TotalLength to become a slope per unit of u.
    m[0] = coord(StartTangent) * TotalLength;
    m[F - 1] = coord(EndTangent) * TotalLength;
    // The interior slopes: a tridiagonal system solved by elimination and back substitution.
    if (F > 2) {
      const std::size_t n = F - 2;
      std::vector<double> a(n), b(n, 2.0), c(n), d(n);
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = k + 1;
        // The two weights add up to 1 while the diagonal is 2, so the elimination needs no
        // pivoting. Widths 0.75 and 0.25 give lam 0.25 and mu 0.75.
        const double lam = h[i] / (h[i - 1] + h[i]), mu = h[i - 1] / (h[i - 1] + h[i]);
        a[k] = lam;
        c[k] = mu;
        d[k] = 3 * (lam * (y[i] - y[i - 1]) / h[i - 1] + mu * (y[i + 1] - y[i]) / h[i]);
      }
      // The end slopes are known, so their terms move to the right-hand side. With three fit
      // points both corrections hit the same single equation.
      d[0] -= a[0] * m[0];
      d[n - 1] -= c[n - 1] * m[F - 1];
      for (std::size_t k = 1; k < n; ++k) {
        const double w = a[k] / b[k - 1];
        b[k] -= w * c[k - 1];
        d[k] -= w * d[k - 1];
      }
      m[n] = d[n - 1] / b[n - 1];
      for (std::size_t k = n - 1; k-- > 0;) m[k + 1] = (d[k] - c[k] * m[k + 2]) / b[k];
    }
    for (std::size_t g = 0; g + 1 < F; ++g)
      for (int i = 0; i < N; ++i) {
        const double t = double(i) / N;
        // Cubic Hermite form: at t = 0 it gives y[g], so a span starts on its fit point. Slopes
        // are per unit of u and need the factor h[g].
        const double v = (1 - t) * (1 - t) * (1 + 2 * t) * y[g] + t * t * (3 - 2 * t) * y[g + 1] +
                         (1 - t) * (1 - t) * t * h[g] * m[g] - t * t * (1 - t) * h[g] * m[g + 1];
        TFPoint& p = Points[std::size_t(i) + g * std::size_t(N)];
        (axis == 0 ? p.X : axis == 1 ? p.Y : p.Z) = v;
      }
  }
  // Sampling stops at t = (N - 1)/N of the last span, so the final sample is replaced for the
  // curve to end on the last fit point.
  Points.back() = Fits.back();
}

}  // namespace orvel
