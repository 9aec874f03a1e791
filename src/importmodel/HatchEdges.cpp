// Flattening of hatch boundary edges.
#include "importmodel/HatchEdges.h"

#include <cmath>

namespace orvel {

namespace {

// The copy is a default-constructed T filled by Assign, so it holds just what Assign copies.
// Flattened Points are not among that, so a clone needs its own Loaded call before its points can
// be read.
template <class T>
std::unique_ptr<Tzk2DCurve> CloneOf(const T& self) {
  auto c = std::make_unique<T>();
  c->Assign(self);
  return c;
}

}  // namespace

double BSplineBasis(const std::vector<float>& K, int I, int P, double T) {
  const int n = int(K.size());
  if (I < 0 || I + P + 1 >= n) return 0;
  // Spans are half open, so a parameter on an inner knot belongs to one span only. At the very
  // last knot every basis is 0, which is why FlattenBSpline appends the last control point itself
  // instead of evaluating there.
  if (P == 0) return (K[std::size_t(I)] <= T && T < K[std::size_t(I) + 1]) ? 1.0 : 0.0;
  double r = 0;
  const double d1 = double(K[std::size_t(I + P)]) - K[std::size_t(I)];
  if (d1 != 0) r += (T - K[std::size_t(I)]) / d1 * BSplineBasis(K, I, P - 1, T);
  const double d2 = double(K[std::size_t(I + P + 1)]) - K[std::size_t(I + 1)];
  if (d2 != 0) r += (K[std::size_t(I + P + 1)] - T) / d2 * BSplineBasis(K, I + 1, P - 1, T);
  return r;
}

void Tzk2DLine::Assign(const Tzk2DCurve& C) {
  if (auto* l = dynamic_cast<const Tzk2DLine*>(&C)) {
    StartPoint = l->StartPoint;
    EndPoint = l->EndPoint;
  }
}

std::unique_ptr<Tzk2DCurve> Tzk2DLine::Clone() const { return CloneOf(*this); }

TF2DPoint Tzk2DArc::GetPoints(int I) const {
  return (I >= 0 && I < int(Points.size())) ? Points[std::size_t(I)] : TF2DPoint{};
}

void Tzk2DArc::Params(double& RX, double& RY, double& Sin, double& Cos) const {
  RX = RY = Radius;
  Sin = 0;
  Cos = 1;
}

void Tzk2DArc::Assign(const Tzk2DCurve& C) {
  if (auto* a = dynamic_cast<const Tzk2DArc*>(&C)) {
    Center = a->Center;
    Flags = a->Flags;
    EndAngle = a->EndAngle;
    Radius = a->Radius;
    StartAngle = a->StartAngle;
  }
}

std::unique_ptr<Tzk2DCurve> Tzk2DArc::Clone() const { return CloneOf(*this); }

void Tzk2DArc::Loaded() {
  ClearPoints();
  float S = float(StartAngle), E = float(EndAngle);
  // A clockwise edge has its angles measured clockwise, so both are negated and swapped: 30 to 60
  // becomes -60 to -30. The points therefore run counter-clockwise whatever the flag says.
  if (!GetCounterClockWise()) {
    const float s = S;
    S = -E;
    E = -s;
  }
  E -= float(360 * RoundHalfEven(E / 360.0));
  S -= float(360 * RoundHalfEven(S / 360.0));
  double RX, RY, Sn, Cs;
  Params(RX, RY, Sn, Cs);
  // Conversion comes after whole turns are removed and before the wrap test, because that test
  // must compare the values that are actually sampled.
  S = float(GetParamByAngle(S));
  E = float(GetParamByAngle(E));
  // Equal ends mean a full turn: 0 to 360 was reduced to 0 and 0 above, and becomes 0 to 360 again
  // here.
  if (E <= S) E += 360;
  Points.reserve(kArcEdgePoints);
  for (int m = 0; m < kArcEdgePoints; ++m) {
    // Dividing by one less than the point count puts the first and last samples exactly on S and
    // E.
    const double t = Radian(S + (double(E) - S) * m / (kArcEdgePoints - 1));
    const double c = std::cos(t), s = std::sin(t);
    Points.push_back({c * RX * Cs - s * RY * Sn + Center.X, c * RX * Sn + s * RY * Cs + Center.Y});
  }
}

void Tzk2DEllipse::Params(double& RX, double& RY, double& Sin, double& Cos) const {
  RX = std::hypot(MajorAxis.X, MajorAxis.Y);
  // Radius is a ratio here, not a length. MajorAxis (3, 4) with Radius 0.5 gives RX 5, RY 2.5, Sin
  // 0.8 and Cos 0.6.
  RY = RX * Radius;
  const double rot = std::atan2(MajorAxis.Y, MajorAxis.X);
  Sin = std::sin(rot);
  Cos = std::cos(rot);
}

double Tzk2DEllipse::GetParamByAngle(double A) const {
  if (!GetIsAngleInParam()) return A;
  const double a = Radian(A), c = std::cos(a);
  // At 90 and 270 degrees the tangent blows up, while angle and parameter coincide there, so the
  // angle is returned unchanged.
  if (std::fabs(c) <= 1e-6) return A;
  double t = Degree(std::atan2(std::tan(a) / Radius, 1.0));
  // The arctangent covers just the right half of the ellipse; the left half is reached by adding
  // 180 and wrapping into 0 to 360. With ratio 0.5, 45 degrees gives 63.43, and 135 gives -63.43,
  // then 116.57.
  if (c < 0) t = (t + 180) - 360 * std::floor((t + 180) / 360);
  return t;
}

void Tzk2DEllipse::Assign(const Tzk2DCurve& C) {
  Tzk2DArc::Assign(C);
  if (auto* e = dynamic_cast<const Tzk2DEllipse*>(&C)) MajorAxis = e->MajorAxis;
}

std::unique_ptr<Tzk2DCurve> Tzk2DEllipse::Clone() const { return CloneOf(*this); }

void Tzk2DPolyline::AddBulge(double B) {
  // Padding stops one short of the vertex count, so the pushed value lands at the index of the
  // last vertex. With four vertices and one bulge, two zeros are added and B gets index 3.
  HasBulgeList = true;
  while (Bulges.size() + 1 < Vertices.size()) Bulges.push_back(0);
  Bulges.push_back(float(B));
}

double Tzk2DPolyline::GetBulges(int I) const {
  return (I >= 0 && I < int(Bulges.size())) ? Bulges[std::size_t(I)] : 0.0;
}

void Tzk2DPolyline::SetBulges(int I, double B) {
  if (I >= 0 && I < int(Bulges.size())) Bulges[std::size_t(I)] = float(B);
}

TF2DPoint Tzk2DPolyline::GetPoints(int I) const {
  return (I >= 0 && I < int(Points.size())) ? Points[std::size_t(I)] : TF2DPoint{};
}

void Tzk2DPolyline::Assign(const Tzk2DCurve& C) {
  if (auto* p = dynamic_cast<const Tzk2DPolyline*>(&C)) {
    Flags = p->Flags;
    Vertices.insert(Vertices.end(), p->Vertices.begin(), p->Vertices.end());
    Bulges = p->Bulges;
    HasBulgeList = p->HasBulgeList;
  }
}

std::unique_ptr<Tzk2DCurve> Tzk2DPolyline::Clone() const { return CloneOf(*this); }

void Tzk2DPolyline::Loaded() {
  ClearPoints();
  const std::size_t n = Vertices.size();
  Points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double b = GetBulges(int(i));
    const TF2DPoint q = Vertices[i];
    if (b == 0) {
      Points.push_back(q);
      continue;
    }
    // The bulge of the last vertex shapes the segment back to the first one, hence the wrap-around
    // index.
    const TF2DPoint r = Vertices[(i + 1) % n];
    const TF2DPoint M{(q.X + r.X) / 2, (q.Y + r.Y) / 2};
    const TF2DPoint h{q.X - M.X, q.Y - M.Y};
    // u places the centre on the perpendicular through the chord's midpoint, in units of half the
    // chord. For q (0, 0), r (2, 0) and b 0.5, u is 0.75, C is (1, 0.75), the arc's apex is (1,
    // -0.5) and the radius is 1.25.
    const double u = (1 - b * b) / (2 * b);
    const TF2DPoint C{M.X + u * h.Y, M.Y - u * h.X};
    const double radius = std::hypot(M.X - b * h.Y - C.X, M.Y + b * h.X - C.Y);
    double A = AngleOf(q.X - C.X, q.Y - C.Y), B = AngleOf(r.X - C.X, r.Y - C.Y);
    // A positive bulge must sweep with growing angles and a negative one with falling angles, so
    // the end on the wrong side is moved back a full turn.
    if (b > 0 && A > B) A -= 2 * M_PI;
    if (b < 0 && A < B) B -= 2 * M_PI;
    Points.push_back(q);
    const double step = (A - B) / kArcEdgePoints;
    for (int k = 1; k <= kArcEdgePoints; ++k) {
      const double a = A - step * k;
      Points.push_back({C.X + radius * std::cos(a), C.Y + radius * std::sin(a)});
    }
    // The last sample already falls on r up to rounding; the exact vertex is added so that the
    // next segment joins without a gap.
    Points.push_back(r);
  }
}

TF2DPoint Tzk2DSpline::GetPoints(int I) const {
  return (I >= 0 && I < int(Points.size())) ? Points[std::size_t(I)] : TF2DPoint{};
}

void Tzk2DSpline::Assign(const Tzk2DCurve& C) {
  if (auto* s = dynamic_cast<const Tzk2DSpline*>(&C)) {
    Controls = s->Controls;
    Knots = s->Knots;
  }
}

std::unique_ptr<Tzk2DCurve> Tzk2DSpline::Clone() const { return CloneOf(*this); }

void Tzk2DSpline::Loaded() {
  ClearPoints();
  const int N = int(Controls.size());
  if (Knots.empty()) {
    Points = Controls;
    return;
  }
  // The step is a fraction of a knot span: 24 samples a span normally, 100 when the fourth and
  // fifth control points coincide.
  double F = 1.0 / 24;
  if (N > 4 && Controls[3].X == Controls[4].X && Controls[3].Y == Controls[4].Y) F = 0.01;
  // This appends to Points, hence the clearing above, and may lengthen the member Knots by
  // repeating its last value.
  FlattenBSpline(Controls, Knots, F, Points);
}

}  // namespace orvel
