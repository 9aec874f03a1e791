// Circles, arcs, ellipses and splines of an imported drawing: polylines whose point list is
// computed from their parameters. The flattening resolution comes from the converter: a
// circle, arc or ellipse gets NumberOfPartsInCircle pieces whatever its sweep, a spline span
// NumberOfPartsInSpline pieces.
#pragma once

#include <vector>

#include "importmodel/DxfPolyline.h"

namespace orvel {

class TzkDXFCircle : public TzkDXFPolyline {
 public:
  double Radius = 0;

  const char* ClassName() const override { return "TzkDXFCircle"; }
  /// Radii, start and end angle (degrees) and the sine and cosine of the rotation.
  virtual void Params(double& RadiusX, double& RadiusY, double& Start, double& End, double& SinRot,
                      double& CosRot) const;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  /// Flattened at once, or only measured when the points may wait (see the polyline).
  void ReloadPolyPoints() override;
  void CreateDottedList() override;

 protected:
  /// The flattening: N pieces from the angle Start (radians) by Step, the radii and rotation.
  struct Pieces {
    double RX = 0, RY = 0, Start = 0, Step = 0, SinRot = 0, CosRot = 1;
    int N = 47;
  };
  Pieces PiecesOf() const;
  /// The end of piece K (0..N), unmapped.
  TFPoint PieceEnd(const Pieces& P, int K) const;
  void Flatten();
  void MakeDeferredPoints() const override;
};

class TzkDXFArc : public TzkDXFCircle {
 public:
  double EndAngle = 360;
  double StartAngle = 0;

  const char* ClassName() const override { return "TzkDXFArc"; }
  void Params(double& RadiusX, double& RadiusY, double& Start, double& End, double& SinRot,
              double& CosRot) const override;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  /// Point of the circle at A degrees, in the entity's coordinate system.
  TFPoint RotPt(double A) const;
  TFPoint GetStartingPoint() const;
  TFPoint GetEndingPoint() const;
};

class TzkDXFEllipse : public TzkDXFArc {
 public:
  double Rotation = 0;  // radians
  bool NeedsOCS = true;
  TFPoint MajorAxis;
  double Ratio = 1;

  const char* ClassName() const override { return "TzkDXFEllipse"; }
  void Params(double& RadiusX, double& RadiusY, double& Start, double& End, double& SinRot,
              double& CosRot) const override;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
};

class TzkDXFSpline : public TzkDXFLWPolyline {
 public:
  TFPoint StartTangent;
  std::vector<TFPoint> Controls;
  TFPoint EndTangent;
  std::vector<TFPoint> Fits;
  std::vector<float> Knots;
  double TotalLength = 0;

  const char* ClassName() const override { return "TzkDXFSpline"; }
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  void ReloadPolyPoints() override;
  void CreateDottedList() override;
  int ControlCount() const { return int(Controls.size()); }
  int FitCount() const { return int(Fits.size()); }
  TFPoint GetControlPoint(int I) const;
  /// On a closed spline the index FitCount gives the first fit point.
  TFPoint GetFitPoint(int I) const;
  void AddKnot(double K) { Knots.push_back(float(K)); }
  bool GetIsByAngles() const { return Controls.size() < Fits.size(); }
  /// Hands each control point to Proc when there are fewer than two fit points.
  void GetPoints(void (*Proc)(void* Data, const TFPoint& P), void* Data) const;

 protected:
  /// B-spline by control points and knots (degree 3).
  void GetSpline(int N);
  /// Interpolating spline through the fit points.
  void BuildSplineByAngles(int N);
};

}  // namespace orvel
