// Faces of two loops: shared edges removed, disjoint loops kept apart, dangling pieces closed
// off, and the debug switches silent by default.
#include <gtest/gtest.h>

#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/offsets/LoopFaces.h"

namespace orvel::test {
namespace loop_faces_test {

class LoopFaces : public KernelLeakTest {};

GeoLoop* CcwSquare(double x, double y, double size) {
  GeoLoop* l = PolyLoop(Square(x, y, size));
  OrientLoop(l, true);
  return l;
}

TEST_F(LoopFaces, FaceRegionsOfTwoSquares) {
  struct Case {
    GeoPoint b;  // lower-left corner of the second unit square (the first is at the origin)
    int regions;
    double area;  // total
  } cases[] = {
      {{1, 0}, 1, 2},  // sharing one full edge: one rectangle
      {{3, 0}, 2, 2},  // apart: each its own shape
  };
  for (const auto& c : cases) {
    const LoopPtr a(CcwSquare(0, 0, 1));
    const LoopPtr b(CcwSquare(c.b.x, c.b.y, 1));
    testing::internal::CaptureStdout();
    const RegionListPtr out(RegionsFromTwoLoops(a.get(), b.get(), nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // switches off: silent
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(ListCount(out.get()), c.regions) << c.b.x;
    EXPECT_NEAR(RegionListArea(out.get()), c.area, 1e-9);
    for (GeoListNode* n = ListFirst(out.get()); n; n = ListNext(n))
      EXPECT_EQ(ListCount(NodeRegion(n)->loops), 1);
    // The loops stay with the caller, unowned as before.
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_EQ(ListCount(a->edges), 4);
  }
  const LoopPtr a(CcwSquare(0, 0, 1));
  const ListPtr given(ListNew());
  EXPECT_EQ(RegionsFromTwoLoops(a.get(), nullptr, given.get()), given.get());
  EXPECT_EQ(ListCount(given.get()), 0);
}

TEST_F(LoopFaces, DanglingPieceTakesNoPartInAnyFace) {
  // A triangle and a line hanging from one of its corners.
  std::vector<std::pair<GeoPoint, GeoPoint>> segs = {
      {{0, 0}, {2, 0}}, {{2, 0}, {0, 2}}, {{0, 2}, {0, 0}}, {{2, 0}, {4, 0}}};
  std::vector<BoolPiece> pieces(segs.size());
  const ListPtr list(ListNew());
  for (size_t i = 0; i < segs.size(); ++i) {
    pieces[i] = BoolPiece{nullptr, NewLineCurve(segs[i].first, segs[i].second), kBoolPieceTag};
    ListAppend(list.get(), &pieces[i]);
  }
  FaceGraph* g = NewFaceGraph(list.get(), 1e-9);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ListCount(g->vertices), 4);
  auto* dangling = static_cast<FaceEdge*>(ListLastData(g->edges));
  EXPECT_EQ(dangling->used, 1);  // closed off at its free end
  EXPECT_EQ(FirstUnusedFaceEdge(g, dangling), nullptr);
  EXPECT_EQ(FirstUnusedFaceEdge(g, nullptr), ListFirstData(g->edges));

  // A vertical ray from below the triangle crosses its bottom side only.
  const CurvePtr ray(NewLineCurve({1, -1}, {1, 0.5}));
  EXPECT_EQ(CountRayCrossings(g, ray.get()), 1);

  ExtractFaces(g);
  ASSERT_EQ(ListCount(g->faces), 1);
  auto* face = static_cast<Face*>(ListFirstData(g->faces));
  EXPECT_EQ(ListCount(face->steps), 3);
  for (GeoListNode* n = ListFirst(face->steps); n; n = ListNext(n))
    EXPECT_NE(static_cast<FaceStep*>(ListData(n))->edge, dangling);
  FreeFaceGraph(g);
  for (auto& p : pieces) FreeCurve(p.curve);
}

TEST_F(LoopFaces, CoincidentPiecesPairEitherWayRound) {
  GeoLoop* a = CcwSquare(0, 0, 1);
  GeoLoop* b = CcwSquare(1, 0, 1);
  const RegionPtr ra(RegionFromLoop(a));
  const RegionPtr rb(RegionFromLoop(b));
  RegionPieces* pa = NewRegionPieces(ra.get());
  RegionPieces* pb = NewRegionPieces(rb.get());
  SplitIntoPieces(pa, pb);
  int before = ListCount(pa->toClassify);
  PairCoincidentPieces(pa, pb);
  EXPECT_EQ(ListCount(pa->sameBoundary), 1);
  EXPECT_EQ(ListCount(pb->sameBoundary), 1);
  EXPECT_EQ(ListCount(pa->toClassify), before - 1);
  GeoPoint m;
  CurveMidPoint(static_cast<BoolPiece*>(ListFirstData(pa->sameBoundary))->curve, &m);
  ExpectNear(m, 1, 0.5);
  FreeRegionPiecesWithCurves(pa);
  FreeRegionPiecesWithCurves(pb);
}

}  // namespace loop_faces_test
}  // namespace orvel::test
