// Polyline derivation: flattened points with bulge arcs, dash pairs, filled width outlines,
// thickness, box and area.
#include "importmodel/DxfPolyline.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/Extrusion.h"

namespace orvel {

namespace {

double AngleDegrees(const TFPoint& from, const TFPoint& to) {
  return Degree(AngleOf(to.X - from.X, to.Y - from.Y));
}

bool Near(const TFPoint& a, const TFPoint& b) { return !FPointsDiffer(a, b); }

bool HasWidth(const TzkDXFVertex* v, float global) {
  return global != 0 || v->StartWidth != 0 || v->EndWidth != 0;
}

// The offset line of a segment on one side (+1 left, −1 right) with its own widths.
TzkLine OffsetLine(const TFPoint& a, const TFPoint& b, double sw, double ew, int side) {
  // The left normal is (-dy, dx) / l. From (0, 0) to (10, 0) with widths 2 and 4, side +1 gives
  // (0, 1) to (10, 2). A segment of no length gets a zero normal, so its ends stay where they are.
  const double dx = b.X - a.X, dy = b.Y - a.Y, l = std::hypot(dx, dy);
  const double nx = l == 0 ? 0 : -dy / l, ny = l == 0 ? 0 : dx / l;
  return {{a.X + side * nx * sw / 2, a.Y + side * ny * sw / 2, a.Z},
          {b.X + side * nx * ew / 2, b.Y + side * ny * ew / 2, b.Z}};
}

}  // namespace

// Takes the half chord from the middle to P1, turns it a quarter turn and scales it by the bulge.
// From (0, 0) to (10, 0) with bulge 1 the result is (5, -5), so a positive bulge lies to the right
// of the direction of travel.
TFPoint BulgeArcMiddle(const TFPoint& P1, const TFPoint& P2, double b) {
  const double mx = (P1.X + P2.X) / 2, my = (P1.Y + P2.Y) / 2;
  const double dx = P1.X - mx, dy = P1.Y - my;
  return {mx - b * dy, my + b * dx, P1.Z};
}

// The bulge must not be zero, since w divides by it; callers treat straight segments apart. From
// (0, 0) to (10, 0) with bulge 0.5, w is 0.75, the centre (5, 3.75) and the radius 6.25. The
// angles are not set here; SetBulgeArcAngles adds them.
BulgeSegmentArc BulgeCircleOf(const TFPoint& P1, const TFPoint& P2, double b) {
  BulgeSegmentArc r;
  const double mx = (P1.X + P2.X) / 2, my = (P1.Y + P2.Y) / 2;
  const double dx = P1.X - mx, dy = P1.Y - my;
  const double w = (1 - b * b) / 2 / b;
  r.Center = {mx + w * dy, my - w * dx, P1.Z};
  const TFPoint a = BulgeArcMiddle(P1, P2, b);
  r.Radius = std::hypot(a.X - r.Center.X, a.Y - r.Center.Y);
  return r;
}

// Shifts one angle by a full turn where needed, so that going from A1 to A2 rises for a positive
// bulge and falls for a negative one. For the half circle from (0, 0) to (10, 0) with bulge 1 the
// angles are π and 0; A1 becomes -π, and the sweep passes -π/2, the bottom of the circle.
void SetBulgeArcAngles(BulgeSegmentArc& r, const TFPoint& P1, const TFPoint& P2, double b) {
  r.A1 = AngleOf(P1.X - r.Center.X, P1.Y - r.Center.Y);
  r.A2 = AngleOf(P2.X - r.Center.X, P2.Y - r.Center.Y);
  if (b > 0 && r.A1 > r.A2) r.A1 -= 2 * M_PI;
  if (b < 0 && r.A1 < r.A2) r.A2 -= 2 * M_PI;
}

BulgeSegmentArc BulgeArcOf(const TFPoint& P1, const TFPoint& P2, double b) {
  BulgeSegmentArc r = BulgeCircleOf(P1, P2, b);
  SetBulgeArcAngles(r, P1, P2, b);
  return r;
}

// Written so that a coordinate that is none leaves the circle outside.
bool BulgeCircleInsideX(const BulgeSegmentArc& Arc, const TFRect& Box) {
  return Arc.Center.X - Arc.Radius > Box.Left && Arc.Center.X + Arc.Radius < Box.Right;
}
bool BulgeCircleInsideY(const BulgeSegmentArc& Arc, const TFRect& Box) {
  return Arc.Center.Y - Arc.Radius > Box.Bottom && Arc.Center.Y + Arc.Radius < Box.Top;
}

namespace {

// K = 0 gives A1 and K = N gives A2. Measuring and flattening share this expression, so a box
// measured early agrees with the points built later.
double BulgeArcSampleAngle(const BulgeSegmentArc& Arc, int K, int N) {
  return Arc.A1 - K * (Arc.A1 - Arc.A2) / N;
}

// The samples ExpandByBulgeArcPoints visits, each passed to Visit.
template <class Visit>
void VisitBulgeArcSamples(const BulgeSegmentArc& Arc, int N, Visit&& V) {
  // The step below divides by N.
  if (N <= 0) return;
  // Along the arc x peaks at the angles 0 and π, y at π/2 and 3π/2.
  VisitExtremeSamples(Arc.A1, -(Arc.A1 - Arc.A2) / N, 1, N, {0, M_PI / 2, M_PI, 3 * M_PI / 2},
                      V);
}

}  // namespace

TFPoint BulgeArcPoint(const BulgeSegmentArc& Arc, int K, int N, double Z) {
  const double a = BulgeArcSampleAngle(Arc, K, N);
  return {Arc.Center.X + Arc.Radius * std::cos(a), Arc.Center.Y + Arc.Radius * std::sin(a), Z};
}

// The samples start at 1, so the segment's first point is not among them; MeasureDeferred adds
// both end points itself.
void ExpandByBulgeArcPoints(TFRect& Box, const BulgeSegmentArc& Arc, int N, double Z) {
  VisitBulgeArcSamples(Arc, N, [&](int k) { ExpandFRect(Box, BulgeArcPoint(Arc, k, N, Z)); });
}

// Y picks the axis to grow, the other one being left alone. Heights are not touched either: the
// samples all have the height of the segment's first point, which the caller has already put in
// the box.
void ExpandByBulgeArcAxis(TFRect& Box, const BulgeSegmentArc& Arc, int N, bool Y) {
  // A sine or cosine alone is what the point's sine and cosine found together give for it.
  VisitBulgeArcSamples(Arc, N, [&](int k) {
    const double a = BulgeArcSampleAngle(Arc, k, N);
    if (Y) {
      const double y = Arc.Center.Y + Arc.Radius * std::sin(a);
      if (y > Box.Top) Box.Top = y;
      if (y < Box.Bottom) Box.Bottom = y;
    } else {
      const double x = Arc.Center.X + Arc.Radius * std::cos(a);
      if (x < Box.Left) Box.Left = x;
      if (x > Box.Right) Box.Right = x;
    }
  });
}

// The polyline owns both its vertices and the entities made from them.
TzkDXFPolyline::~TzkDXFPolyline() {
  ClearEntities();
  for (TzkDXFVertex* v : Vertexes) delete v;
}

void TzkDXFPolyline::ClearEntities() {
  for (TzkDXFEntity* e : Entities) delete e;
  Entities.clear();
}

TzkDXFEntity* TzkDXFPolyline::GetEntity(int I) const { return GetVertex(I); }

TzkDXFVertex* TzkDXFPolyline::GetVertex(int I) const {
  return (I >= 0 && I < int(Vertexes.size())) ? Vertexes[std::size_t(I)] : nullptr;
}

TFPoint TzkDXFPolyline::GetPoint(int I) const {
  const std::vector<TFPoint>& p = FlatPoints();
  return (I >= 0 && I < int(p.size())) ? p[std::size_t(I)] : TFPoint{};
}

// Deferred points are built on the first request and kept. The flag is cleared last, and later
// calls return the same list until the polyline is reloaded.
const std::vector<TFPoint>& TzkDXFPolyline::FlatPoints() const {
  if (deferred_) {
    Points.clear();
    Points.reserve(deferredCount_);
    MakeDeferredPoints();
    deferred_ = false;
  }
  return Points;
}

// Deferred points are made without dashes, raised copies or MapPoint, so each of these must be
// unneeded: a solid line, no thickness and the default extrusion.
bool TzkDXFPolyline::CanDeferPoints() const {
  return Lines && Lines->IsSolid() && ZThick == 0 && !IsNonDefaultExtrusion(Extrusion);
}

// Count reserves the list when the points are built, and Box stands in for them in ApplyBox until
// then.
void TzkDXFPolyline::DeferPoints(std::size_t Count, const TFRect& Box) {
  Points.clear();
  deferred_ = true;
  deferredCount_ = Count;
  deferredBox_ = Box;
}

TFPoint TzkDXFPolyline::GetDottedPoint(int I) const {
  const std::vector<TFPoint>& d = DottedPoints();
  return (I >= 0 && I < int(d.size())) ? d[std::size_t(I)] : TFPoint{};
}

bool TzkDXFPolyline::AddEntity(TzkDXFEntity* E) {
  // Only the exact vertex class is taken, not one derived from it, which makes the static_cast
  // valid. On true the polyline owns the vertex; on false it stays with the caller.
  if (!E || typeid(*E) != typeid(TzkDXFVertex)) return false;
  Vertexes.push_back(static_cast<TzkDXFVertex*>(E));
  return true;
}

void TzkDXFPolyline::AssignEntity(TzkDXFEntity* E) {
  TzkDXFPenLine::AssignEntity(E);
  auto* p = dynamic_cast<TzkDXFPolyline*>(E);
  // The test for self matters: without it the vertices would be deleted before they are copied.
  if (!p || p == this) return;
  for (TzkDXFVertex* v : Vertexes) delete v;
  Vertexes.clear();
  // Vertices are copied deeply, as each polyline deletes its own. Flattened points and outlines
  // are not copied here; Loaded derives them.
  for (TzkDXFVertex* v : p->Vertexes) {
    auto* copy = new TzkDXFVertex;
    copy->AssignEntity(v);
    Vertexes.push_back(copy);
  }
  Flags = p->Flags;
  MeshM = p->MeshM;
  MeshN = p->MeshN;
  StartWidth = p->StartWidth;
  EndWidth = p->EndWidth;
  GlobalWidth = p->GlobalWidth;
}

// The product is formed in 64 bits so that large counts cannot overflow. A mesh of 4 by 3 needs
// exactly 12 flat points.
bool TzkDXFPolyline::GetIsPolygonMesh() const {
  return MeshM > 1 && MeshN > 1 &&
         static_cast<std::int64_t>(MeshM) * MeshN == static_cast<std::int64_t>(FlatPointCount());
}

bool TzkDXFPolyline::GetIsPolyFaceMesh() const {
  return HasFaceIndexes && Flags == 64 &&
         ((MeshM > 1 && MeshN >= 1) || FaceIndexes.size() > 1);
}

// Sums a trapezoid for each edge, starting with the one from the last point to the first, so an
// open polyline is measured as if closed. For the square (0, 0), (2, 0), (2, 2), (0, 2) the sum is
// 8 and the area 4. The absolute value drops the direction, and heights play no part.
double TzkDXFPolyline::GetArea() const {
  const std::vector<TFPoint>& Points = FlatPoints();
  if (Points.size() < 3) return 0;
  double s = 0;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const TFPoint& p = Points[i];
    const TFPoint& q = Points[i == 0 ? Points.size() - 1 : i - 1];
    s += (p.X + q.X) * (p.Y - q.Y);
  }
  return std::fabs(s) / 2;
}

bool TzkDXFPolyline::GetBoxPoints(bool All, TFPointProc Proc, void* Data) {
  const std::size_t n = DottedIsPoints ? FlatPointCount() : OwnDotted.size();
  // Up to 8 points are handed over as they are. A longer list, an unset box or a call without All
  // goes to the base class.
  if (All && Box.Right >= Box.Left && n < 9) {
    for (const TFPoint& p : DottedPoints()) Proc(Data, p);
    return true;
  }
  return TzkDXFEntity::GetBoxPoints(All, Proc, Data);
}

const TzkPointsExtent* TzkDXFPolyline::DottedExtent() const {
  // Shorter lists are walked as quickly as their extent would be tested.
  constexpr std::size_t kFewPoints = 64;
  if (dottedExtentFound_) return dottedExtent_.get();
  // Marked before the tests, so that a null answer is remembered too. Loaded clears the mark.
  dottedExtentFound_ = true;
  const std::vector<TFPoint>& list = DottedPoints();
  if (list.size() < kFewPoints) return nullptr;
  TzkPointsExtent e{list.front(), list.front()};
  for (const TFPoint& p : list) {
    // std::min and std::max would pass over a later NaN without notice, so such a list gets no
    // extent at all.
    if (std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) return nullptr;
    e.Lo = {std::min(e.Lo.X, p.X), std::min(e.Lo.Y, p.Y), std::min(e.Lo.Z, p.Z)};
    e.Hi = {std::max(e.Hi.X, p.X), std::max(e.Hi.Y, p.Y), std::max(e.Hi.Z, p.Z)};
  }
  dottedExtent_ = std::make_unique<TzkPointsExtent>(e);
  return dottedExtent_.get();
}

void TzkDXFPolyline::MapPoint(TFPoint& P) const {
  if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(P, Extrusion);
}

// The order matters. SetLines comes before the pattern is scaled, and the mesh counts are limited
// before they are compared with the vertices. Points are built before thickness raises them, and
// ApplyBox comes last because it needs the final points and the GlobalWidth that DoArrows may set.
void TzkDXFPolyline::Loaded(TzkDXFConverter* C) {
  Converter = C;
  dottedExtentFound_ = false;
  dottedExtent_.reset();
  Box = cnstBadRect;
  SetLines();
  if (!Layer && C) Layer = C->LayerByName("0");
  // Mesh counts from the file never exceed the vertices present.
  const std::int32_t n = std::int32_t(Vertexes.size());
  MeshM = std::clamp(MeshM, 0, n);
  MeshN = std::clamp(MeshN, 0, n);
  if (GetIsPolyZThickness() && !GetIsPolygonMesh() && GetClosed()) Flags = 32;
  Lines->SetScale((C ? C->GetLScale() : 1.0) * LineTypeScale);
  ReloadPolyPoints();
  CreateDottedList();
  DoZThick();
  ApplyBox();
}

// The old lists are emptied before the test for vertices, so a polyline left without any keeps no
// stale points. DoArrows reads what DoVertexes wrote and must follow it.
void TzkDXFPolyline::ReloadPolyPoints() {
  Points.clear();
  deferred_ = false;
  OwnDotted.clear();
  DottedIsPoints = false;
  FaceIndexes.clear();
  HasFaceIndexes = false;
  ClearEntities();
  if (Vertexes.empty()) return;
  DoVertexes();
  DoArrows();
}

// The one walk behind measuring, deferred flattening and direct building, which keeps their points
// in step. Segment stands for its start point, since the end comes with the next vertex: three
// open vertices give two segments and a Lone, three closed ones give three segments.
template <class Visitor>
void TzkDXFPolyline::WalkVertexes(Visitor& V) const {
  const bool closed = GetClosed() || GetIsMeshNClosed();
  for (std::size_t i = 0; i < Vertexes.size(); ++i) {
    const TzkDXFVertex* v = Vertexes[i];
    if (v->Flags & 16) continue;
    // Only the exact value 128 marks a vertex that carries face indexes instead of a position;
    // 192, for example, is walked as an ordinary point.
    if (v->Flags == 128) {
      V.Face(v);
      continue;
    }
    const TFPoint& P = v->Point;
    TFPoint Q;
    if (i + 1 < Vertexes.size()) {
      Q = Vertexes[i + 1]->Point;
    } else if (closed) {
      Q = Vertexes[0]->Point;
    } else {
      V.Lone(P);
      break;
    }
    // Coincident ends have no chord to build an arc on, so the vertex counts as a single point
    // whatever its bulge.
    if (Near(P, Q)) V.Lone(P);
    else V.Segment(P, Q, v->Bulge);
  }
}

// Import mode needs its line and arc entities at once, and widths need the points in DoArrows, so
// both rule out deferring. Without a bulge the flat points are just the vertices, and they are
// built directly.
bool TzkDXFPolyline::CanDeferBulges(bool Import) const {
  if (Import || !CanDeferPoints()) return false;
  if (StartWidth != 0 || EndWidth != 0 || GlobalWidth != 0) return false;
  bool bulges = false;
  for (const TzkDXFVertex* v : Vertexes) {
    if (v->StartWidth != 0 || v->EndWidth != 0) return false;
    bulges = bulges || v->Bulge != 0;
  }
  return bulges;
}

void TzkDXFPolyline::MeasureDeferred(int N) {
  // The box of the vertices the measure passes (every one it grows the box by, but the arcs'
  // own points). The measured box holds it, and each side of that box is the first point at
  // that extreme, so a coordinate strictly inside it on its axis changes nothing (and a
  // sample's height is that of the vertex before it). Neither does that coordinate of any
  // point of an arc whose whole circle lies strictly inside on that axis: a flattened point is
  // the centre plus the radius times a cosine or sine of at most 1, each rounding monotone, so
  // it never passes the centre ± radius as rounded. Such arcs are sampled on their other axis
  // alone, or not at all (the arcs of a cloud's edge stand out on one axis only).
  struct Vertices {
    TFRect box = cnstBadRect;
    void Face(const TzkDXFVertex*) {}
    void Lone(const TFPoint& P) { ExpandFRect(box, P); }
    void Segment(const TFPoint& P, const TFPoint& Q, double b) {
      ExpandFRect(box, P);
      if (b != 0) ExpandFRect(box, Q);
    }
  } vertices;
  // The first walk must be complete before the second starts, as Measure tests each circle against
  // the finished box of vertices.
  WalkVertexes(vertices);
  struct Measure {
    TzkDXFPolyline& p;
    int N;
    const TFRect& inner;
    std::size_t count = 0;
    TFRect box = cnstBadRect;
    // Face indexes are gathered now, because the later flattening ignores faces.
    void Face(const TzkDXFVertex* v) {
      p.HasFaceIndexes = true;
      for (int k = 0; k < 4; ++k) p.FaceIndexes.push_back(v->GetPolyFaceIndex(k));
    }
    void Lone(const TFPoint& P) {
      ExpandFRect(box, P);
      ++count;
    }
    void Segment(const TFPoint& P, const TFPoint& Q, double b) {
      if (b == 0) return Lone(P);
      ExpandFRect(box, P);
      // The circle alone decides whether sampling is needed, so the angles are worked out only for
      // arcs that may reach past the inner box.
      BulgeSegmentArc arc = BulgeCircleOf(P, Q, b);
      const bool xInside = BulgeCircleInsideX(arc, inner), yInside = BulgeCircleInsideY(arc, inner);
      if (!xInside || !yInside) {
        SetBulgeArcAngles(arc, P, Q, b);
        // xInside doubles as the axis choice: when X cannot change the box, Y is measured, and the
        // other way round.
        if (xInside || yInside) ExpandByBulgeArcAxis(box, arc, N, xInside);
        else ExpandByBulgeArcPoints(box, arc, N, P.Z);
      }
      ExpandFRect(box, Q);
      // The start, N samples and the end: 49 points for N = 47. This must match what Flatten
      // pushes for an arc.
      count += std::size_t(N) + 2;
    }
  } m{*this, N, vertices.box};
  WalkVertexes(m);
  // N is kept with the polyline, so the points built later have the same samples as the box
  // measured now.
  deferredParts_ = N;
  DeferPoints(m.count, m.box);
}

// Pushes the same points in the same order as ApplyBulgeByPoint. MapPoint is not called, because
// CanDeferPoints has ruled out any other extrusion than the default.
void TzkDXFPolyline::MakeDeferredPoints() const {
  struct Flatten {
    std::vector<TFPoint>& out;
    int N;
    void Face(const TzkDXFVertex*) {}
    void Lone(const TFPoint& P) { out.push_back(P); }
    void Segment(const TFPoint& P, const TFPoint& Q, double b) {
      if (b == 0) return Lone(P);
      const BulgeSegmentArc arc = BulgeArcOf(P, Q, b);
      out.push_back(P);
      for (int k = 1; k <= N; ++k) out.push_back(BulgeArcPoint(arc, k, N, P.Z));
      out.push_back(Q);
    }
  } f{Points, deferredParts_};
  WalkVertexes(f);
}

void TzkDXFPolyline::DoVertexes() {
  const bool dashed = !Lines->IsSolid();
  auto faceIndices = [this](const TzkDXFVertex* v) {
    HasFaceIndexes = true;
    for (int k = 0; k < 4; ++k) FaceIndexes.push_back(v->GetPolyFaceIndex(k));
  };
  // When the mesh counts account for every vertex, such as 4 by 3 for 12, the vertices are taken
  // as they are, without bulges, dashes or MapPoint.
  if (static_cast<std::int64_t>(MeshM) * MeshN == static_cast<std::int64_t>(Vertexes.size())) {
    for (const TzkDXFVertex* v : Vertexes) {
      if (v->Flags & 16) continue;
      if (v->Flags == 128) faceIndices(v);
      else Points.push_back(v->Point);
    }
    return;
  }
  const int N = Converter && Converter->NumberOfPartsInCircle > 0 ? Converter->NumberOfPartsInCircle
                                                                  : 47;
  const bool import = Converter && Converter->ImportMode == imImport;
  if (CanDeferBulges(import)) {
    MeasureDeferred(N);
    return;
  }
  // An estimate to reserve by: with N = 47, two bulged and three straight vertices give 2 * 49 + 3
  // = 101.
  std::size_t expected = 0;
  for (const TzkDXFVertex* v : Vertexes) expected += v->Bulge != 0 ? std::size_t(N) + 2 : 1;
  Points.reserve(expected);
  struct Build {
    TzkDXFPolyline& p;
    bool dashed, import;
    int N;
    void Face(const TzkDXFVertex* v) {
      p.HasFaceIndexes = true;
      for (int k = 0; k < 4; ++k) p.FaceIndexes.push_back(v->GetPolyFaceIndex(k));
    }
    void Lone(TFPoint P) {
      p.MapPoint(P);
      p.Points.push_back(P);
    }
    void Segment(const TFPoint& P, const TFPoint& Q, double b) {
      if (b != 0) return Arc(P, Q, b);
      // Import mode implies a converter, so it is used without a test. The line gets the unmapped
      // P and Q, while the points and dashes below use the mapped ones.
      if (import) {
        auto* line = new TzkDXFLine;
        if (p.Converter->OnCreate) p.Converter->OnCreate(line);
        line->AssignEntity(&p);
        line->Visibility = p.Visibility;
        line->PaperSpace = p.PaperSpace;
        line->Point = P;
        line->Point1 = Q;
        line->Loaded(p.Converter);
        p.Entities.push_back(line);
      }
      TFPoint Pm = P, Qm = Q;
      p.MapPoint(Pm);
      p.MapPoint(Qm);
      // Only the start is stored; the next vertex supplies the end.
      p.Points.push_back(Pm);
      if (dashed) {
        std::vector<TFPoint> D;
        p.Lines->Line(Pm, Qm, D);
        p.OwnDotted.insert(p.OwnDotted.end(), D.begin(), D.end());
      }
    }
    void Arc(const TFPoint& P, const TFPoint& Q, double b) {
      if (!dashed) {
        // The arc goes straight into the point list.
        const std::size_t first = p.Points.size();
        p.ApplyBulgeByPoint(P, Q, b, p.Points, N);
        if (IsNonDefaultExtrusion(p.Extrusion))
          for (std::size_t k = first; k < p.Points.size(); ++k) p.MapPoint(p.Points[k]);
        return;
      }
      // A dashed arc is flattened on its own first, so that the pattern runs along this arc only,
      // and is mapped before the dashes are cut.
      std::vector<TFPoint> T;
      p.ApplyBulgeByPoint(P, Q, b, T, N);
      for (TFPoint& t : T) p.MapPoint(t);
      std::vector<TFPoint> D;
      p.Lines->Curve(T, D, false);
      p.OwnDotted.insert(p.OwnDotted.end(), D.begin(), D.end());
      p.Points.insert(p.Points.end(), T.begin(), T.end());
    }
  } build{*this, dashed, import, N};
  WalkVertexes(build);
}

// Adds N + 2 points to List, both ends included. When the next segment starts at P2 that point is
// therefore stored twice, which DoArrows allows for. In import mode an arc entity is made as well.
void TzkDXFPolyline::ApplyBulgeByPoint(const TFPoint& P1, const TFPoint& P2, double b,
                                       std::vector<TFPoint>& List, int N) {
  const BulgeSegmentArc arc = BulgeArcOf(P1, P2, b);
  if (Converter && Converter->ImportMode == imImport) {
    auto* a = new TzkDXFArc;
    if (Converter->OnCreate) Converter->OnCreate(a);
    a->AssignEntity(this);
    a->Layer = Layer;
    a->Visibility = Visibility;
    a->PaperSpace = PaperSpace;
    a->Point = {arc.Center.X, arc.Center.Y, P1.Z};
    a->Radius = arc.Radius;
    a->StartAngle = Degree(arc.A2);
    a->EndAngle = Degree(arc.A1);
    // A positive bulge has A1 below A2 and needs the swap; a negative one is already in order. A
    // half circle with A1 = -π and A2 = 0 ends up running from -180 to 0 degrees.
    if (a->StartAngle > a->EndAngle) std::swap(a->StartAngle, a->EndAngle);
    a->Loaded(Converter);
    Entities.push_back(a);
  }
  List.push_back(P1);
  for (int k = 1; k <= N; ++k) List.push_back(BulgeArcPoint(arc, k, N, P1.Z));
  List.push_back(P2);
}

// Fills Arrows with four corners for each filled piece of a wide polyline: one piece per straight
// segment, and one per flattened step or dash along an arc.
void TzkDXFPolyline::DoArrows() {
  Arrows.clear();
  if (deferred_) return;  // deferred only without widths: no pieces
  const bool dashPairs = !OwnDotted.empty();
  // Arc pieces follow the dash pairs when there are any, so the gaps of the pattern stay open.
  const std::vector<TFPoint>& S = dashPairs ? OwnDotted : Points;
  const int K = (Converter && Converter->NumberOfPartsInCircle > 0 ? Converter->NumberOfPartsInCircle
                                                                   : 47) + 1;
  const std::size_t count = Vertexes.size();
  // If every segment starts and ends with the width of the first, that becomes the global width.
  // The last vertex is not compared. The polyline's own start width is used only when the first
  // vertex has no positive one.
  if (count > 0 && Vertexes[0]->StartWidth > 0) {
    const float w = Vertexes[0]->StartWidth;
    bool same = count >= 2;
    for (std::size_t i = 0; same && i + 1 < count; ++i)
      same = Vertexes[i]->StartWidth == w && Vertexes[i]->EndWidth == w;
    if (same) GlobalWidth = w;
  } else if (GlobalWidth == 0) {
    GlobalWidth = StartWidth;
  }
  auto mapped = [this](TFPoint p) {
    MapPoint(p);
    return p;
  };
  // Looks for a vertex among the flattened points, mapped as they are, from a given index onward
  // so that an earlier pass through the same place is not matched. A closed polyline may also end
  // at index 0; -1 means not found.
  auto find = [&](const TFPoint& vertex, std::size_t from) -> long {
    const TFPoint v = mapped(vertex);
    for (std::size_t k = from; k < S.size(); ++k)
      if (Near(S[k], v)) return long(k);
    if (!S.empty() && GetClosed() && Near(S[0], v)) return 0;
    return -1;
  };
  auto widths = [&](const TzkDXFVertex* v, double& sw, double& ew) {
    sw = GlobalWidth != 0 ? GlobalWidth : v->StartWidth;
    ew = GlobalWidth != 0 ? GlobalWidth : v->EndWidth;
  };
  const bool defaultExtrusion = !IsNonDefaultExtrusion(Extrusion);
  // Four vertices make three segments when open and four when closed, the last one leading back to
  // vertex 0.
  const std::size_t segments = count == 0 ? 0 : (count - 1 + (GetClosed() ? 1 : 0));
  std::size_t lastBulgeEnd = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const TzkDXFVertex* V = Vertexes[i];
    const TzkDXFVertex* W = Vertexes[(i + 1) % count];
    if (GlobalWidth == 0 && V->StartWidth == 0 && V->EndWidth == 0) continue;
    double sw, ew;
    widths(V, sw, ew);
    if (V->Bulge != 0) {
      const std::size_t start = std::max(lastBulgeEnd, i);
      const long e = find(W->Point, start), s = find(V->Point, start);
      if (e < 0 || s < 0) continue;
      const BulgeSegmentArc arc = BulgeArcOf(mapped(V->Point), mapped(W->Point), V->Bulge);
      const double H = DistanceF(S[std::size_t(s)], S[std::size_t(e)]) / 2;
      // The half width is limited to half the chord: width 10 on a chord of 6 gives 3 instead of
      // 5.
      const double h0 = std::min(sw / 2, H), h1 = std::min(ew / 2, H);
      const double step = (h1 - h0) / (K - 2);
      // Dash pairs are taken two points at a time, so no piece spans a gap; plain points are taken
      // one by one.
      const long stride = dashPairs ? 2 : 1;
      long k = s;
      // Steps over the doubled point where the previous arc ended and this one starts, which would
      // make a piece of no length.
      if (std::size_t(s + 1) < S.size() && !FPointsDiffer(S[std::size_t(s)], S[std::size_t(s) + 1]))
        k = s + 1;
      for (; k <= e - 1 && std::size_t(k + 1) < S.size(); k += stride) {
        const TFPoint& a = S[std::size_t(k)];
        const TFPoint& c = S[std::size_t(k) + 1];
        auto unit = [&](const TFPoint& p) {
          // The unit vector from the centre, along which the width is laid off. A point at the
          // centre itself gets none.
          const double dx = p.X - arc.Center.X, dy = p.Y - arc.Center.Y, l = std::hypot(dx, dy);
          return l == 0 ? TFPoint{} : TFPoint{dx / l, dy / l, 0};
        };
        const TFPoint u = unit(a), u1 = unit(c);
        const double hk = h0 + (k - s) * step, hk1 = h0 + (k + 1 - s) * step;
        // The corners go round the piece: outer and inner at a, then inner and outer at c.
        Arrows.push_back({a.X + u.X * hk, a.Y + u.Y * hk, a.Z});
        Arrows.push_back({a.X - u.X * hk, a.Y - u.Y * hk, a.Z});
        Arrows.push_back({c.X - u1.X * hk1, c.Y - u1.Y * hk1, c.Z});
        Arrows.push_back({c.X + u1.X * hk1, c.Y + u1.Y * hk1, c.Z});
      }
      lastBulgeEnd = std::size_t(e);
      continue;
    }
    const TFPoint v = V->Point, w = W->Point;
    if (!FPointsDiffer(v, w)) continue;
    const double dx = w.X - v.X, dy = w.Y - v.Y, l = std::hypot(dx, dy);
    const double nx = -dy / l, ny = dx / l;
    // R is the right side and L the left, seen from v to w. From (0, 0) to (10, 0) with width 2:
    // R0 (0, -1), L0 (0, 1), L1 (10, 1), R1 (10, -1).
    TFPoint R0{v.X - nx * sw / 2, v.Y - ny * sw / 2, v.Z}, L0{v.X + nx * sw / 2, v.Y + ny * sw / 2, v.Z};
    TFPoint L1{w.X + nx * ew / 2, w.Y + ny * ew / 2, w.Z}, R1{w.X - nx * ew / 2, w.Y - ny * ew / 2, w.Z};
    if (defaultExtrusion) {
      auto meet = [](const TzkLine& a, const TzkLine& b, TFPoint& corner) {
        TIntersectionMode mode;
        const TFPoint p = GetIntersectingPoint(a, b, mode);
        // Unless the lines meet in a point, the square corner stays. Its height is kept either
        // way.
        if (mode == imPoint) corner = {p.X, p.Y, corner.Z};
      };
      // The corner at V with the previous segment U→V.
      const TzkDXFVertex* U = i > 0 ? Vertexes[i - 1] : (GetClosed() ? Vertexes[count - 1] : nullptr);
      // The two directions seen from V must be at least 29 degrees apart, as at a right angle with
      // 90; in a sharper fold the offset lines would meet far out, and the ends stay square.
      if (U && U->Bulge == 0 && HasWidth(U, GlobalWidth) && FPointsDiffer(U->Point, v) &&
          std::fabs(AngleDegrees(v, U->Point) - AngleDegrees(v, w)) >= 29) {
        double usw, uew;
        widths(U, usw, uew);
        // The segment before computes its end corners from the same two pairs of lines, so both
        // pieces share the corner and leave no gap.
        meet(OffsetLine(U->Point, v, usw, uew, -1), OffsetLine(v, w, sw, ew, -1), R0);
        meet(OffsetLine(U->Point, v, usw, uew, +1), OffsetLine(v, w, sw, ew, +1), L0);
      }
      // The corner at W with the next segment W→X.
      const TzkDXFVertex* X = nullptr;
      // X is the vertex after W, wrapping round when closed. With four vertices, segment 2 ends at
      // vertex 3 and looks to vertex 0, and segment 3 ends at vertex 0 and looks to vertex 1.
      if (i + 2 < count) X = Vertexes[i + 2];
      else if (GetClosed()) X = (i + 2 == count) ? Vertexes[0] : (count > 1 ? Vertexes[1] : nullptr);
      if (X && W->Bulge == 0 && HasWidth(W, GlobalWidth) && FPointsDiffer(X->Point, w) &&
          std::fabs(AngleDegrees(w, X->Point) - AngleDegrees(w, v)) >= 29) {
        double xsw, xew;
        widths(W, xsw, xew);
        meet(OffsetLine(v, w, sw, ew, +1), OffsetLine(w, X->Point, xsw, xew, +1), L1);
        meet(OffsetLine(v, w, sw, ew, -1), OffsetLine(w, X->Point, xsw, xew, -1), R1);
      }
    }
    // Straight pieces are offset in the polyline's own plane and mapped last, while the arc pieces
    // above come from points already mapped.
    for (TFPoint* p : {&R0, &L0, &L1, &R1}) {
      MapPoint(*p);
      Arrows.push_back(*p);
    }
  }
}

// A solid line or a mesh has no dashes of its own, so the flat points serve as the dotted list and
// are not stored twice.
void TzkDXFPolyline::CreateDottedList() {
  if (Lines->IsSolid() || GetIsPolygonMesh()) {
    OwnDotted.clear();
    DottedIsPoints = true;
  }
}

void TzkDXFPolyline::DoZThick() {
  if (ZThick == 0 || GetIsPolygonMesh()) return;
  // The offset is mapped like a point, so the thickness runs along the extrusion direction.
  TFPoint T{0, 0, ZThick};
  MapPoint(T);
  auto raise = [&](std::vector<TFPoint>& list) {
    // The length is taken first because the list grows in the loop: n points are followed by their
    // n raised copies.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i)
      list.push_back({list[i].X + T.X, list[i].Y + T.Y, list[i].Z + T.Z});
  };
  if (DottedIsPoints) {
    raise(Points);
  } else {
    raise(OwnDotted);
    raise(Points);
  }
}

// Maps the points in place, so they must still be unmapped; those from the Build walk already are
// mapped.
void TzkDXFPolyline::DoExtrusions() {
  for (TFPoint& p : Points) MapPoint(p);
}

// Runs the pattern over the whole point list as one curve, where DoVertexes starts it afresh for
// each segment.
void TzkDXFPolyline::CurveDots(bool Closed) {
  OwnDotted.clear();
  DottedIsPoints = false;
  Lines->Curve(Points, OwnDotted, Closed);
}

void TzkDXFPolyline::ApplyBox() {
  Box = cnstBadRect;
  // The measured box is used as it is, so finding the extent builds no points.
  if (deferred_) Box = deferredBox_;
  else
    for (const TFPoint& p : Points) ExpandFRect(Box, p);
  // Without points the box stays marked as bad, and must not be widened.
  if (IsBadRect(Box)) return;
  AddThickness(Box);
  if (GlobalWidth != 0) {
    // Half the width lies on either side of the line, so width 2 moves each side out by 1.
    const double h = GlobalWidth / 2.0;
    Box.Left -= h;
    Box.Right += h;
    Box.Top += h;
    Box.Bottom -= h;
  }
}

}  // namespace orvel
