// The edges of hatch boundary loops, in the hatch's own plane: straight lines, circular arcs,
// elliptical arcs, bulge polylines and cubic B-splines, as the DXF HATCH boundary data gives
// them. Loaded flattens an edge into points; the filled areas read the points. Arcs always get
// 47 points, whatever the drawing's circle resolution.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "importtext/ImportGeometry.h"

namespace orvel {

/// Points of a flattened arc edge.
inline constexpr int kArcEdgePoints = 47;

class Tzk2DCurve {
 public:
  virtual ~Tzk2DCurve() = default;
  virtual int GetCount() const { return 0; }
  virtual TF2DPoint GetEndPoint() const { return {}; }
  /// 0 polyline, 1 line, 2 arc, 3 ellipse, 4 spline; 255 for the base class.
  virtual int GetEdgeType() const { return 255; }
  virtual TF2DPoint GetPoints(int I) const { return {}; }
  virtual TF2DPoint GetStartPoint() const { return {}; }
  virtual void Assign(const Tzk2DCurve& C) {}
  virtual void ClearPoints() {}
  virtual void Loaded() {}
  /// A new edge of the same class (for copying loops).
  virtual std::unique_ptr<Tzk2DCurve> Clone() const = 0;
};

class Tzk2DLine : public Tzk2DCurve {
 public:
  TF2DPoint EndPoint, StartPoint;
  int GetCount() const override { return 2; }
  int GetEdgeType() const override { return 1; }
  TF2DPoint GetPoints(int I) const override { return I == 0 ? StartPoint : EndPoint; }
  TF2DPoint GetStartPoint() const override { return StartPoint; }
  TF2DPoint GetEndPoint() const override { return EndPoint; }
  void SetStartPoint(const TF2DPoint& P) { StartPoint = P; }
  void SetEndPoint(const TF2DPoint& P) { EndPoint = P; }
  void Assign(const Tzk2DCurve& C) override;
  std::unique_ptr<Tzk2DCurve> Clone() const override;
};

class Tzk2DArc : public Tzk2DCurve {
 public:
  TF2DPoint Center;
  double EndAngle = 0;    // degrees
  std::uint8_t Flags = 0;  // 1 counter-clockwise, 2 angles are ellipse parameters to convert
  std::vector<TF2DPoint> Points;
  double Radius = 0;  // for an ellipse: the minor-to-major ratio
  double StartAngle = 0;

  int GetCount() const override { return kArcEdgePoints; }
  int GetEdgeType() const override { return 2; }
  TF2DPoint GetPoints(int I) const override;
  TF2DPoint GetStartPoint() const override { return GetPoints(0); }
  TF2DPoint GetEndPoint() const override { return GetPoints(GetCount() - 1); }
  bool GetCounterClockWise() const { return (Flags & 1) != 0; }
  void SetCounterClockWise(bool B) { Flags = B ? (Flags | 1) : (Flags & ~1); }
  virtual double GetParamByAngle(double A) const { return A; }
  virtual void Params(double& RX, double& RY, double& Sin, double& Cos) const;
  void Assign(const Tzk2DCurve& C) override;
  void ClearPoints() override { Points.clear(); }
  void Loaded() override;
  std::unique_ptr<Tzk2DCurve> Clone() const override;
};

class Tzk2DEllipse : public Tzk2DArc {
 public:
  Tzk2DEllipse() { Flags |= 2; }
  TF2DPoint MajorAxis;  // relative to Center

  int GetEdgeType() const override { return 3; }
  bool GetIsAngleInParam() const { return (Flags & 2) != 0; }
  void SetIsAngleInParam(bool B) { Flags = B ? (Flags | 2) : (Flags & ~2); }
  void Params(double& RX, double& RY, double& Sin, double& Cos) const override;
  /// The parameter (degrees) of the point of the ellipse seen at angle A.
  double GetParamByAngle(double A) const override;
  void Assign(const Tzk2DCurve& C) override;
  std::unique_ptr<Tzk2DCurve> Clone() const override;
};

class Tzk2DPolyline : public Tzk2DCurve {
 public:
  std::vector<float> Bulges;
  bool HasBulgeList = false;
  std::vector<TF2DPoint> Points;
  std::uint8_t Flags = 0;  // 1 closed, 2 has bulges
  std::vector<TF2DPoint> Vertices;

  void AddVertex(const TF2DPoint& P) { Vertices.push_back(P); }
  /// B belongs to the last vertex added (missing bulges before it are 0).
  void AddBulge(double B);
  double GetBulges(int I) const;
  void SetBulges(int I, double B);
  bool GetClosed() const { return (Flags & 1) != 0; }
  void SetClosed(bool B) { Flags = B ? (Flags | 1) : (Flags & ~1); }
  bool GetHasBulge() const { return (Flags & 2) != 0; }
  void SetHasBulge(bool B) { Flags = B ? (Flags | 2) : (Flags & ~2); }
  int GetCount() const override { return int(Points.size()); }
  int GetEdgeType() const override { return 0; }
  TF2DPoint GetPoints(int I) const override;
  TF2DPoint GetStartPoint() const override { return Vertices.empty() ? TF2DPoint{} : Vertices.front(); }
  TF2DPoint GetEndPoint() const override { return Vertices.empty() ? TF2DPoint{} : Vertices.back(); }
  TF2DPoint* GetLastVertex() { return Vertices.empty() ? nullptr : &Vertices.back(); }
  void Assign(const Tzk2DCurve& C) override;
  void ClearPoints() override { Points.clear(); }
  void Loaded() override;
  std::unique_ptr<Tzk2DCurve> Clone() const override;
};

class Tzk2DSpline : public Tzk2DCurve {
 public:
  std::vector<TF2DPoint> Controls;
  std::vector<float> Knots;
  std::vector<TF2DPoint> Points;

  void AddControl(const TF2DPoint& P) { Controls.push_back(P); }
  void AddKnot(double K) { Knots.push_back(float(K)); }
  double GetKnots(int I) const { return (I >= 0 && I < int(Knots.size())) ? Knots[std::size_t(I)] : 0; }
  int GetCount() const override { return int(Points.size()); }
  int GetEdgeType() const override { return 4; }
  TF2DPoint GetPoints(int I) const override;
  TF2DPoint GetStartPoint() const override { return Points.empty() ? TF2DPoint{} : Points.front(); }
  TF2DPoint GetEndPoint() const override { return Points.empty() ? TF2DPoint{} : Points.back(); }
  TF2DPoint* GetLastVertex() { return Controls.empty() ? nullptr : &Controls.back(); }
  void Assign(const Tzk2DCurve& C) override;
  void ClearPoints() override { Points.clear(); }
  /// Cubic B-spline through the knots (the control polygon without knots).
  void Loaded() override;
  std::unique_ptr<Tzk2DCurve> Clone() const override;
};

/// One boundary loop: its edges and the DXF boundary path flags (8 = text box).
class Tzk2DBoundaryList {
 public:
  std::vector<std::unique_ptr<Tzk2DCurve>> Edges;
  std::uint8_t Flags = 0;
  bool GetIsTextBox() const { return (Flags & 8) != 0; }
  int Count() const { return int(Edges.size()); }
  Tzk2DCurve* operator[](int I) const { return Edges[std::size_t(I)].get(); }
};

/// The Cox–de Boor basis N(i, p, t) of the knots; a term with a zero denominator counts 0.
double BSplineBasis(const std::vector<float>& Knots, int I, int P, double T);

/// Points a spline is flattened into at the most, unless it has more spans: past it each span
/// gets fewer pieces, one at the least, so that a spline of a million control points costs a
/// point a span, not the 24 (or 100) a short one gets.
inline constexpr std::size_t kMaxSplinePoints = std::size_t(1) << 18;

/// Appends to Points the spline of degree 3 of the control points and knots (padded with the
/// last knot up to the count the control points need): its first control point, samples a
/// fraction Step of a span apart (coarser when the spline would pass kMaxSplinePoints), and
/// its last control point. Point is TFPoint or TF2DPoint.
template <class Point>
void FlattenBSpline(const std::vector<Point>& Controls, std::vector<float>& Knots, double Step,
                    std::vector<Point>& Points) {
  const std::size_t count = Controls.size();
  if (count == 0 || Knots.empty()) return;
  while (Knots.size() < count + 4) Knots.push_back(Knots.back());
  const std::size_t spans = count > 3 ? count - 3 : 0;
  if (spans > 0 && double(spans) / Step > double(kMaxSplinePoints))
    Step = 1.0 / double(std::max<std::size_t>(1, kMaxSplinePoints / spans));
  const int maxSteps = int(1 / Step) + 2;
  Points.push_back(Controls[0]);
  for (std::size_t s = 3; s < count; ++s) {
    const double k0 = Knots[s], k1 = Knots[s + 1];
    const double dt = std::fabs(k1 - k0) * Step;
    // Samples k0 + i·dt short of k1 (a sum of steps would creep past its rounding).
    for (int i = 0; i < maxSteps; ++i) {
      const double t = k0 + i * dt;
      if (!(t < k1 - dt * 1e-9)) break;
      Point p{};
      for (std::size_t j = s - 3; j <= s; ++j) {
        const double w = BSplineBasis(Knots, int(j), 3, t);
        p.X += w * Controls[j].X;
        p.Y += w * Controls[j].Y;
        if constexpr (requires { p.Z; }) p.Z += w * Controls[j].Z;
      }
      Points.push_back(p);
    }
  }
  Points.push_back(Controls.back());
}

}  // namespace orvel
