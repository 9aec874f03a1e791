// Painters of the DXF picture for lines, points, arcs, circles, polylines with their meshes,
// splines, solids, 3D faces, leaders and flat polylines. Each starts from the pen colour that
// DrawEntity set and the device points of the picture's matrix.
#include <algorithm>
#include <cmath>

#include "importdwg/DxfImage.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfObjects.h"
#include "importmodel/DxfPolyline.h"

namespace orvel {

namespace {

// An entity without a line pattern counts as solid, so a false result also guarantees that Lines
// is not null.
bool PenSolidLines(const TzkDXFPenLine* P) { return !P->Lines || P->Lines->IsSolid(); }

// Face edges and the bit that hides each.
constexpr int kFaceEdgeBits[4] = {1, 2, 4, 8};

}  // namespace

// A figure that shrank to one device point still shows as a pixel; an empty list draws nothing.
void TzkDXFImage::PolylineOfScreenPoints() {
  if (ScreenPoints.size() >= 2) {
    canvas_->Polyline(ScreenPoints);
  } else if (ScreenPoints.size() == 1) {
    canvas_->SetPixel(ScreenPoints[0].x, ScreenPoints[0].y, canvas_->PenColor());
  }
}

// Reads ScreenPoints as pairs, 0 with 1, 2 with 3, and leaves an odd last point out. Whoever fills
// the list must keep both ends of each dash, even where they fall on one pixel.
void TzkDXFImage::DashesOfScreenPoints() {
  if (ScreenPoints.size() < 2) return;
  // Thin pens draw every dash in one pass; wider pens give each dash its own ends, which is
  // the same call on this canvas.
  for (std::size_t i = 0; i + 1 < ScreenPoints.size(); i += 2) {
    const CanvasPoint a = ScreenPoints[i], b = ScreenPoints[i + 1];
    if (a == b) {
      canvas_->SetPixel(a.x, a.y, canvas_->PenColor());
    } else {
      const CanvasPoint dash[] = {a, b};
      canvas_->Polyline(dash);
    }
  }
}

// A line with thickness becomes upright faces; a solid one whose ends are already mapped is drawn
// from BoxPoints; any other goes through CreateIntList.
void TzkDXFImage::DrawLine(TzkDXFEntity* E) {
  auto* L = static_cast<TzkDXFLine*>(E);
  ApplyPen(E);
  const bool solid = PenSolidLines(L);
  if (L->ZThick != 0) {
    auto face = [&](const TFPoint& p, const TFPoint& q) {
      const TFPoint up{0, 0, L->ZThick};
      // The outline runs along the base, up, back along the top and returns to its first point,
      // since Polyline does not close it.
      PolyPoints = {GetPoint(p), GetPoint(q), GetPoint({q.X + up.X, q.Y + up.Y, q.Z + up.Z}),
                    GetPoint({p.X + up.X, p.Y + up.Y, p.Z + up.Z}), GetPoint(p)};
      canvas_->Polyline(PolyPoints);
    };
    if (solid) {
      face(L->Point, L->Point1);
    } else {
      // Dots holds dash ends in pairs, so each dash gets a face of its own.
      for (std::size_t i = 0; i + 1 < L->Dots.size(); i += 2) face(L->Dots[i], L->Dots[i + 1]);
    }
    return;
  }
  if (BoxPointsValid && solid && BoxPointCount >= 2) {
    // Both ends on one pixel would leave a line of no length, so the pixel is set directly.
    if (BoxPoints[0] == BoxPoints[1]) {
      canvas_->SetPixel(BoxPoints[0].x, BoxPoints[0].y, canvas_->PenColor());
    } else {
      canvas_->Polyline(std::span<const CanvasPoint>(BoxPoints.data(), 2));
    }
    return;
  }
  const bool keep = KeepAllPoints;
  KeepAllPoints = true;
  // Without dots the line's own two ends serve.
  CreateIntList(L->Dots.empty() ? std::vector<TFPoint>{L->Point, L->Point1} : L->Dots);
  KeepAllPoints = keep;
  if (solid) PolylineOfScreenPoints();
  else DashesOfScreenPoints();
}

void TzkDXFImage::DrawPoint(TzkDXFEntity* E) {
  auto* P = static_cast<TzkDXFPoint*>(E);
  // The point mapped earlier is reused when there is one.
  const CanvasPoint d = BoxPointsValid && BoxPointCount > 0 ? BoxPoints[0] : GetPoint(P->Point);
  canvas_->SetPixel(d.x, d.y, canvas_->PenColor());
}

// The canvas arc is fitted to an upright box, so it serves only a solid arc seen straight along Z
// in an unrotated drawing. Everything else, including an arc for which EntArc finds no valid box,
// is drawn as a polyline by DrawPoly.
void TzkDXFImage::DrawArc(TzkDXFEntity* E) {
  auto* A = static_cast<TzkDXFArc*>(E);
  const TFPoint& vd = converter_->ViewDirection;
  if (UseWinEllipse && PenSolidLines(A) && vd.X == 0 && vd.Y == 0 && vd.Z == 1 &&
      !GetIsDrawingRotated()) {
    const TzkArc r = EntArc(E, Iterate);
    if (r.Valid) {
      ApplyPen(E);
      // The mapped box may have its sides in either order, so the smaller value is taken as left
      // or top and the larger as right or bottom.
      const int l = int(RoundHalfEven(std::min(r.Box.Left, r.Box.Right)));
      const int t = int(RoundHalfEven(std::min(r.Box.Top, r.Box.Bottom)));
      const int rr = int(RoundHalfEven(std::max(r.Box.Left, r.Box.Right)));
      const int b = int(RoundHalfEven(std::max(r.Box.Top, r.Box.Bottom)));
      canvas_->Arc(l, t, rr, b, int(RoundHalfEven(r.EndPoint.X)), int(RoundHalfEven(r.EndPoint.Y)),
                   int(RoundHalfEven(r.StartPoint.X)), int(RoundHalfEven(r.StartPoint.Y)));
      return;
    }
  }
  DrawPoly(E);
}

// Like DrawArc, takes the canvas ellipse only for a solid circle viewed straight along Z, and in
// addition not in 3D mode. DrawPoly handles the rest.
void TzkDXFImage::DrawCircle(TzkDXFEntity* E) {
  auto* C = static_cast<TzkDXFCircle*>(E);
  const TFPoint& vd = converter_->ViewDirection;
  if (UseWinEllipse && !converter_->Is3D && PenSolidLines(C) && vd.X == 0 && vd.Y == 0 &&
      vd.Z == 1 && !GetIsDrawingRotated()) {
    ApplyPen(E);
    // With a clear brush the ellipse is an outline and does not cover what lies beneath it.
    canvas_->SetBrush(BackgroundColor, BrushStyle::Clear);
    const CanvasPoint c = GetPoint(C->Point);
    // A mirrored axis has a negative scale, and the radius must stay positive. The axes are scaled
    // separately, so unequal scales give a true ellipse.
    const int rx = std::abs(int(RoundHalfEven(Scale.X * C->Radius)));
    const int ry = std::abs(int(RoundHalfEven(Scale.Y * C->Radius)));
    canvas_->Ellipse(c.x - rx, c.y - ry, c.x + rx, c.y + ry);
    return;
  }
  DrawPoly(E);
}

void TzkDXFImage::DrawFace(TzkDXFEntity* E) {
  auto* F = static_cast<TzkDXF3dFace*>(E);
  ApplyPen(E);
  const TFPoint corners[4] = {F->Point, F->Point1, F->Point2, F->Point3};
  for (int i = 0; i < 4; ++i) {
    // A set bit hides the edge: Flags 5 leaves out Point to Point1 and Point2 to Point3.
    if (F->Flags & kFaceEdgeBits[i]) continue;
    const TFPoint& a = corners[i];
    // The wrap joins the fourth corner back to the first.
    const TFPoint& b = corners[(i + 1) % 4];
    if (PenSolidLines(F)) {
      const CanvasPoint edge[] = {GetPoint(a), GetPoint(b)};
      canvas_->Polyline(edge);
    } else {
      std::vector<TFPoint> dots;
      // The pattern is laid along each edge separately, so it starts anew at every corner.
      F->Lines->Line(a, b, dots);
      CreateIntList(dots);
      DashesOfScreenPoints();
    }
  }
}

// Draws a grid of M rows by N columns. ScreenPoints and PolyPoints serve as working buffers here,
// so whatever they held before is lost.
void TzkDXFImage::DrawMesh(TzkDXFPolyline* P) {
  const std::vector<TFPoint>& pts = P->FlatPoints();
  int M = P->MeshM, N = P->MeshN;
  const bool thick = P->GetIsPolyZThickness() && !P->GetIsPolygonMesh();
  // A thick polyline is taken as a mesh of two rows, the first half of its points and the second
  // half: 10 points make 2 rows of 5.
  if (thick) {
    M = 2;
    N = int(pts.size()) / 2;
  }
  // A grid larger than the points at hand is not drawn; points beyond the grid are ignored.
  if (M <= 0 || N <= 0 || std::size_t(M) * std::size_t(N) > pts.size()) return;
  const bool solid = PenSolidLines(P);
  const bool closedN = P->GetIsMeshNClosed(), closedM = P->GetIsMeshMClosed();
  // Each vertex mapped once; the rows, then the columns, are drawn from the mapped grid.
  std::vector<CanvasPoint>& grid = ScreenPoints;
  grid.resize(std::size_t(M) * std::size_t(N));
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = GetPoint(pts[i]);
  // Vertices lie row by row, so row 1, column 2 of a grid 5 wide is point 7.
  auto at = [&](int r, int c) { return grid[std::size_t(r) * std::size_t(N) + std::size_t(c)]; };
  std::vector<CanvasPoint>& part = PolyPoints;
  auto drawPart = [&] {
    if (part.size() >= 2) canvas_->Polyline(part);
  };
  for (int r = 0; r < M; ++r) {
    part.assign(grid.begin() + std::ptrdiff_t(r) * N, grid.begin() + std::ptrdiff_t(r + 1) * N);
    if (solid && closedN) part.push_back(at(r, 0));
    drawPart();
  }
  if (solid || !thick) {
    for (int c = 0; c < N; ++c) {
      part.clear();
      for (int r = 0; r < M; ++r) part.push_back(at(r, c));
      // A mesh closed in M joins the last row back to the first.
      if (closedM) part.push_back(at(0, c));
      drawPart();
    }
    return;
  }
  // Dashed: the vertical edges between rows as separate two-point parts.
  for (int r = 1; r < M; ++r)
    for (int c = 0; c < N; ++c) {
      const CanvasPoint edge[] = {at(r, c), at(r - 1, c)};
      canvas_->Polyline(edge);
    }
}

// Draws each face as one polyline through its visible corners. Indexes count from 1, and a
// negative one names the same vertex but hides the edge that starts there.
void TzkDXFImage::DrawPolyFace(TzkDXFPolyline* P) {
  const int count = int(P->Vertexes.size());
  // v must already be checked to lie in 1..count.
  auto vertex = [&](int v) { return GetPoint(P->Vertexes[std::size_t(v - 1)]->Point); };
  // The faces follow the mesh vertices; their four indexes each sit on a face record.
  std::vector<std::array<std::int32_t, 4>> faces;
  // Indexes come from the flat list, four per face, when it is there, otherwise from the vertex
  // records that carry them.
  if (P->HasFaceIndexes && P->FaceIndexes.size() >= 4) {
    for (std::size_t i = 0; i + 3 < P->FaceIndexes.size(); i += 4)
      faces.push_back({P->FaceIndexes[i], P->FaceIndexes[i + 1], P->FaceIndexes[i + 2],
                       P->FaceIndexes[i + 3]});
  } else {
    for (const TzkDXFVertex* v : P->Vertexes)
      if (v->PolyFaceIndexes) faces.push_back(*v->PolyFaceIndexes);
  }
  for (const auto& f : faces) {
    std::vector<CanvasPoint> pts;
    // Hidden, zero and out-of-range indexes are left out here; the step below brings back a hidden
    // corner where an edge must still reach it.
    for (std::int32_t v : f)
      if (v >= 1 && v <= count) pts.push_back(vertex(v));
    const std::size_t n = pts.size();
    if (n == 2 || n == 3) {
      // Looks at the index after the collected corners, then at the first. For 1, 2, 3, 0 the zero
      // closes the triangle. For 1, 2, 3, -4 vertex 4 is added, so 3 to 4 shows and 4 to 1 does
      // not. For -1, 2, 3, 4 vertex 1 is added last, so 4 to 1 shows and 1 to 2 does not.
      for (std::size_t k : {n, std::size_t(0)}) {
        const std::int32_t v = f[k];
        if (v < 0 && -v <= count) pts.push_back(vertex(-v));
        else if (v == 0 || v > count) pts.push_back(pts.front());
      }
    } else if (n == 4) {
      pts.push_back(pts.front());
    }
    if (pts.size() >= 2) canvas_->Polyline(pts);
  }
}

// Also the fallback of DrawArc, DrawCircle, DrawSpline and DrawLeader, whose entities are
// therefore cast to a polyline here. Meshes and thick polylines go to DrawMesh and face meshes to
// DrawPolyFace; what remains is one run of points, with arrowheads if it has any.
void TzkDXFImage::DrawPoly(TzkDXFEntity* E) {
  auto* P = static_cast<TzkDXFPolyline*>(E);
  PolyPoints.clear();
  ApplyPen(E);
  if (P->GetIsPolygonMesh() || P->GetIsPolyZThickness()) {
    DrawMesh(P);
    return;
  }
  if (P->GetIsPolyFaceMesh()) {
    DrawPolyFace(P);
    return;
  }
  const bool solid = PenSolidLines(P);
  if (BoxPointsValid && solid && BoxPointCount >= 1) {
    ScreenPoints.assign(BoxPoints.begin(), BoxPoints.begin() + BoxPointCount);
  } else {
    const bool keep = KeepAllPoints;
    // Only dashes need every point, because they are read in pairs; a solid line looks the same
    // without repeats.
    if (!solid) KeepAllPoints = true;
    CreateIntList(P->DottedPoints(), P->DottedExtent());
    KeepAllPoints = keep;
  }
  if (solid) {
    // The first point is added again only when the ends differ, so a ring that already closes gets
    // no doubled point. Two points have nothing to close.
    if (P->GetClosed() && ScreenPoints.size() > 2 && !(ScreenPoints.front() == ScreenPoints.back()))
      ScreenPoints.push_back(ScreenPoints.front());
    PolylineOfScreenPoints();
  } else {
    DashesOfScreenPoints();
  }
  if (P->Arrows.size() >= 4) {
    const ColorRef c = ApplyBrush(canvas_->PenColor());
    canvas_->SetBrush(c, BrushStyle::Solid);
    // Each four points form one filled arrowhead; fewer than four left over are ignored.
    for (std::size_t i = 0; i + 3 < P->Arrows.size(); i += 4) {
      PolyPoints = {GetPoint(P->Arrows[i]), GetPoint(P->Arrows[i + 1]), GetPoint(P->Arrows[i + 2]),
                    GetPoint(P->Arrows[i + 3])};
      canvas_->Polygon(PolyPoints);
    }
    // The brush is left clear so that later outlines are not filled.
    canvas_->SetBrush(c, BrushStyle::Clear);
  }
}

// A spline with fewer control points than fit points is drawn by DrawPoly. Otherwise its curve
// points are drawn here, without the closing step and arrowheads of DrawPoly.
void TzkDXFImage::DrawSpline(TzkDXFEntity* E) {
  auto* S = static_cast<TzkDXFSpline*>(E);
  PolyPoints.clear();
  ApplyPen(E);
  if (S->ControlCount() < S->FitCount()) {
    DrawPoly(E);
    return;
  }
  const bool solid = PenSolidLines(S);
  const bool keep = KeepAllPoints;
  if (!solid) KeepAllPoints = true;
  CreateIntList(S->DottedPoints(), S->DottedExtent());
  KeepAllPoints = keep;
  if (solid) PolylineOfScreenPoints();
  else DashesOfScreenPoints();
}

// Serves solids and also the frame of an image that DrawImage does not paint; the entity's type
// decides whether the inside is filled.
void TzkDXFImage::DrawSolid(TzkDXFEntity* E) {
  auto* S = static_cast<TzkDXFSolid*>(E);
  canvas_->SetPenWidth(0);
  const bool frame = dynamic_cast<TzkDXFImageEnt*>(E) != nullptr;
  const ColorRef c = ApplyBrush(canvas_->PenColor());
  canvas_->SetBrush(c, frame ? BrushStyle::Clear : BrushStyle::Solid);
  // A solid's corners come in the DXF order 1, 2, 3, 4 and are drawn 1, 2, 4, 3.
  if (BoxPointsValid && BoxPointCount >= 4) {
    // In the order 1, 2, 3, 4 the outline would cross itself like a bow tie.
    PolyPoints = {BoxPoints[0], BoxPoints[1], BoxPoints[3], BoxPoints[2]};
  } else {
    PolyPoints = {GetPoint(S->Point), GetPoint(S->Point1), GetPoint(S->Point3), GetPoint(S->Point2)};
  }
  canvas_->Polygon(PolyPoints);
  canvas_->SetBrush(c, BrushStyle::Clear);
}

void TzkDXFImage::DrawLeader(TzkDXFEntity* E) {
  // The arrowhead's block is handed out by the leader itself after this.
  if (static_cast<TzkDXFLeader*>(E)->IsSplinePath) DrawSpline(E);
  else DrawPoly(E);
}

// Maps the points one for one, dropping none, because DrawFlatHatch and DrawFlatPoly find their
// parts in PolyPoints by counting.
void TzkDXFImage::FillFromFlat(TzkFlatEntity* F) {
  PolyPoints.clear();
  PolyPoints.reserve(std::size_t(F->PCount()));
  for (int i = 0; i < F->PCount(); ++i) PolyPoints.push_back(GetPoint(F->GetXY(i)));
}

void TzkDXFImage::DrawFlatPoly(TzkDXFEntity* E) {
  auto* F = static_cast<TzkFlatPoly*>(E);
  ApplyPen(E);
  FillFromFlat(F);
  std::size_t at = 0;
  for (std::int32_t n : F->Counts) {
    // A count that is not positive or runs past the points ends the drawing; the parts before it
    // stay.
    if (n <= 0 || at + std::size_t(n) > PolyPoints.size()) break;
    // A part of one point draws nothing but is still stepped over: counts 3, 1, 2 draw points 0 to
    // 2 and 4 to 5.
    if (n >= 2) canvas_->Polyline(std::span<const CanvasPoint>(PolyPoints.data() + at, std::size_t(n)));
    at += std::size_t(n);
  }
}

}  // namespace orvel
