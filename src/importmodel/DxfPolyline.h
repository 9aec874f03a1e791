// POLYLINE and LWPOLYLINE of an imported drawing: 2D and 3D polylines with bulges and widths,
// polygon meshes and poly-face meshes. Derivation turns the vertices into the flat point list
// the renderer draws, the dash pairs of the line type, the corner points of the filled width
// outline and, in import mode, one LINE or ARC entity per segment for the import driver. The
// curve classes (circle, arc, ellipse, spline, leader) reuse the point lists, box and
// thickness machinery and replace only ReloadPolyPoints and CreateDottedList.
// A plain polyline with bulges and a plain circle or arc (solid, no widths, thickness or
// extrusion) are flattened only when their points are first asked for: reading measures just
// the box the flattened points will have, so a large drawing does not pay for points it may
// never draw.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "importmodel/DxfEntity.h"

namespace orvel {

/// The least and the greatest of each coordinate over a list of points.
struct TzkPointsExtent {
  TFPoint Lo, Hi;
};

class TzkDXFPolyline : public TzkDXFPenLine {
 public:
  ~TzkDXFPolyline() override;

  std::vector<TFPoint> Arrows;  // four corners per filled width piece
  TFRect Box = cnstBadRect;
  /// Dash pairs of the line type; the point list itself for a solid type or a polygon mesh.
  std::vector<TFPoint> OwnDotted;
  bool DottedIsPoints = true;
  std::vector<TzkDXFVertex*> Vertexes;  // owned, file order
  std::int32_t Flags = 0;  // 1 closed (in M), 32 closed in N, exactly 64 poly-face mesh
  std::int32_t MeshM = 0, MeshN = 0;
  std::vector<std::int32_t> FaceIndexes;
  bool HasFaceIndexes = false;
  std::vector<TzkDXFEntity*> Entities;  // owned; import mode: one LINE or ARC per segment
  float StartWidth = 0, EndWidth = 0, GlobalWidth = 0;

  const char* ClassName() const override { return "TzkDXFPolyline"; }
  /// The flattened points (bulge arcs flattened on first use).
  const std::vector<TFPoint>& FlatPoints() const;
  /// How many points FlatPoints holds, without flattening.
  std::size_t FlatPointCount() const { return deferred_ ? deferredCount_ : Points.size(); }
  /// True while the points wait to be made.
  bool PointsDeferred() const { return deferred_; }
  const std::vector<TFPoint>& DottedPoints() const {
    return DottedIsPoints ? FlatPoints() : OwnDotted;
  }
  /// The exact extent of DottedPoints(), found once for a list of many points, so that a view
  /// where all of it lands on one pixel need not walk it again; nullptr for a short list and for
  /// one with a coordinate that is no number.
  const TzkPointsExtent* DottedExtent() const;
  TFRect GetBox() override { return Box; }
  int GetCount() const override { return int(Vertexes.size()); }
  TzkDXFEntity* GetEntity(int I) const override;
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  /// Accepts vertices (exactly TzkDXFVertex) only.
  bool AddEntity(TzkDXFEntity* E) override;
  bool GetBoxPoints(bool All, TFPointProc Proc, void* Data) override;
  virtual void CreateDottedList();
  virtual void ReloadPolyPoints();
  /// |Σ (xᵢ + xᵢ₋₁)(yᵢ − yᵢ₋₁)| / 2 over Points; 0 below three points.
  virtual double GetArea() const;
  /// Hands out nothing: the import entities reach the program through OnCreate.
  virtual void Iterate(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) {}

  TzkDXFVertex* GetVertex(int I) const;
  TFPoint GetPoint(int I) const;
  TFPoint GetDottedPoint(int I) const;
  bool GetClosed() const { return (Flags & 1) != 0; }
  void SetClosed(bool B) { Flags = B ? (Flags | 1) : (Flags & ~1); }
  bool GetIsMeshMClosed() const { return GetClosed(); }
  bool GetIsMeshNClosed() const { return (Flags & 32) != 0; }
  bool GetIsPolygonMesh() const;
  bool GetIsPolyFaceMesh() const;
  bool GetIsPolyZThickness() const { return ZThick != 0; }

 protected:
  /// The flattened points; the curve classes fill it in ReloadPolyPoints. Readers outside the
  /// derivation use FlatPoints.
  mutable std::vector<TFPoint> Points;

  TzkDXFConverter* LoadConverter() const { return Converter; }
  /// Whether the points may wait until asked for: a solid line type, no thickness and the
  /// default extrusion (the box is then measured on the points as they will be).
  bool CanDeferPoints() const;
  /// Marks Points as made on demand by MakeDeferredPoints: Count points within Box.
  void DeferPoints(std::size_t Count, const TFRect& Box);
  /// Fills the empty Points of a deferred derivation.
  virtual void MakeDeferredPoints() const;
  void DoZThick();
  void DoExtrusions();
  void ApplyBox();
  /// Own dash list filled by the engine's Curve along Points (closed or not).
  void CurveDots(bool Closed);
  void ClearEntities();

 private:
  void DoVertexes();
  /// Whether the bulge arcs can wait until the points are asked for: deferrable points, no
  /// widths, read for drawing (not for import).
  bool CanDeferBulges(bool Import) const;
  /// Walks the segments as DoVertexes does: Face(v) for a poly-face record, Lone(P) for a point
  /// that starts no segment, Segment(P, Q, b) for each segment, in the order of Points.
  template <class Visitor>
  void WalkVertexes(Visitor& V) const;
  /// Counts and boxes the points the deferred flattening will give.
  void MeasureDeferred(int N);
  void DoArrows();
  /// Fills List with the flattened bulge arc P1→P2 (and the import arc).
  void ApplyBulgeByPoint(const TFPoint& P1, const TFPoint& P2, double b, std::vector<TFPoint>& List,
                         int N);
  void MapPoint(TFPoint& P) const;

  mutable bool deferred_ = false;
  mutable bool dottedExtentFound_ = false;
  mutable std::unique_ptr<TzkPointsExtent> dottedExtent_;
  int deferredParts_ = 0;
  std::size_t deferredCount_ = 0;
  TFRect deferredBox_ = cnstBadRect;
};

/// LWPOLYLINE records read as TzkDXFPolyline; this class only parents the spline.
class TzkDXFLWPolyline : public TzkDXFPolyline {
 public:
  const char* ClassName() const override { return "TzkDXFLWPolyline"; }
};

/// Centre, radius and directions of a bulge segment P1→P2 (b: tangent of a quarter of the
/// included angle, positive counter-clockwise); the angles of P1 and P2 about the centre are
/// adjusted so that the arc runs from a1 towards a2.
struct BulgeSegmentArc {
  TFPoint Center;
  double Radius = 0;
  double A1 = 0, A2 = 0;
};
BulgeSegmentArc BulgeArcOf(const TFPoint& P1, const TFPoint& P2, double b);
/// The centre and radius of BulgeArcOf alone (its angles left 0), and the angles added to them.
BulgeSegmentArc BulgeCircleOf(const TFPoint& P1, const TFPoint& P2, double b);
void SetBulgeArcAngles(BulgeSegmentArc& Arc, const TFPoint& P1, const TFPoint& P2, double b);
/// Whether the whole circle of a bulge arc lies strictly inside Box in X, or in Y.
bool BulgeCircleInsideX(const BulgeSegmentArc& Arc, const TFRect& Box);
bool BulgeCircleInsideY(const BulgeSegmentArc& Arc, const TFRect& Box);
/// The point halfway along the bulge arc P1→P2 (at P1's height).
TFPoint BulgeArcMiddle(const TFPoint& P1, const TFPoint& P2, double b);
/// Point K (1..N) of the N pieces a bulge arc is flattened into, at height Z.
TFPoint BulgeArcPoint(const BulgeSegmentArc& Arc, int K, int N, double Z);
/// Grows Box by the points 1..N of the flattened bulge arc without making them.
void ExpandByBulgeArcPoints(TFRect& Box, const BulgeSegmentArc& Arc, int N, double Z);
/// As ExpandByBulgeArcPoints on one axis alone: the points' Y (else their X).
void ExpandByBulgeArcAxis(TFRect& Box, const BulgeSegmentArc& Arc, int N, bool Y);

/// Below this many pieces, or with an angle step this small, every point of a flattened arc is
/// measured for its box; otherwise only its ends and the points this near each extreme.
inline constexpr int kArcFullScanParts = 8;
inline constexpr double kArcMinStep = 1e-9;
inline constexpr long kArcExtremeReach = 2;
/// Past this angle (radians) a turn added to a peak no longer lands near the sample that holds
/// it (and far enough out adds nothing at all), so every point is measured.
inline constexpr double kArcPeakAngleLimit = 1e6;

/// Visits the samples First..Last of a flattened arc, sample k near the angle Start + k·Step
/// (radians), that can hold the extremes of coordinates peaking at the angles Peaks (modulo a
/// turn): both ends and the samples next to every peak within the arc; all of them when the
/// arc has few pieces, a tiny step, angles past kArcPeakAngleLimit or more turns than pieces
/// (a damaged file's arc). A sample may be visited more than once.
template <class Visit>
void VisitExtremeSamples(double Start, double Step, int First, int Last,
                         std::initializer_list<double> Peaks, Visit&& V) {
  constexpr double kTurn = 2 * M_PI;
  const double a = Start + First * Step, b = Start + Last * Step;
  const double lo = std::min(a, b) - std::fabs(Step), hi = std::max(a, b) + std::fabs(Step);
  if (Last - First <= kArcFullScanParts || !(std::fabs(Step) > kArcMinStep) ||
      !(std::max(std::fabs(lo), std::fabs(hi)) <= kArcPeakAngleLimit) ||
      !((hi - lo) / kTurn <= Last - First)) {
    for (int k = First; k <= Last; ++k) V(k);
    return;
  }
  V(First);
  V(Last);
  for (double peak : Peaks)
    for (double t = peak + kTurn * std::ceil((lo - peak) / kTurn); t <= hi; t += kTurn) {
      const long k = std::lround((t - Start) / Step);
      for (long j = std::max<long>(k - kArcExtremeReach, First);
           j <= std::min<long>(k + kArcExtremeReach, Last); ++j)
        V(int(j));
    }
}

}  // namespace orvel
