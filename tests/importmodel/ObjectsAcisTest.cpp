// Raster images, OLE frames, table entities, flat entities and ACIS wireframes.
#include <gtest/gtest.h>

#include "../support/MissingTool.h"
#include "DxfTestSupport.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfCurves.h"
#include <filesystem>

#include "importmodel/DxfObjects.h"

namespace orvel {
namespace objects_acis_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;

// The insertion point is (10, 20), the two edge vectors are unit length and the size is 100 by 50.
// Point1 goes along the first vector to x = 10 + 100 = 110, Point2 along the second to y = 20 + 50
// = 70, and Point3 along both.
TEST(Image, CornersFromTheVectorsAndThePixelSize) {
  auto image = LoadDxf(Dxf().Section("ENTITIES").G(0, "IMAGE").G(8, "0").G(10, 10.0)
                           .G(20, 20.0).G(11, 1.0).G(21, 0.0).G(12, 0.0).G(22, 1.0).G(13, 100.0)
                           .G(23, 50.0).G(340, "AB").EndSection().Eof().Text());
  auto* img = FirstEntity<TzkDXFImageEnt>(*image->GetConverter());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->ImageDefHandle, 0xAB);
  const TFPoint expected[4] = {{10, 20, 0}, {110, 20, 0}, {10, 70, 0}, {110, 70, 0}};
  const TFPoint got[4] = {img->Point, img->Point1, img->Point2, img->Point3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].X, expected[i].X) << i;
    EXPECT_EQ(got[i].Y, expected[i].Y) << i;
  }
  img->FindPicture(image->GetConverter());
  EXPECT_EQ(img->Picture, nullptr);  // no definition has the handle
}

TEST(Ole, OnlyCompoundDocumentDataIsKept) {
  TzkDXFOle2Frame header;
  // Two hex digits make a byte, so 48 zeros fill bytes 0 to 23 and the next pair lands at index
  // 24.
  std::string hex(48, '0');
  hex += "07";  // the 25th byte
  header.SetBinData(hex);
  EXPECT_EQ(header.OleType, 7);
  EXPECT_TRUE(header.BinData.empty());
  TzkDXFOle2Frame doc;
  doc.SetBinData("D0CF11E0");
  // This chunk does not begin with the compound document signature itself; it is kept because it
  // continues the data begun by the call before.
  doc.SetBinData("A1B1");
  EXPECT_EQ(doc.BinData, (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1}));
}

TEST(AcadTable, HandedOnItselfAndThenItsBlocksEntities) {
  auto image = LoadDxf(Dxf().Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "*T1").G(10, 0.0)
                           .G(20, 0.0).G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0)
                           .G(21, 0.0).G(0, "ENDBLK").EndSection()
                           .Section("ENTITIES").G(0, "ACAD_TABLE").G(8, "0").G(2, "*T1")
                           .G(10, 5.0).G(20, 5.0).EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  auto* table = FirstEntity<TzkDXFAcadTable>(c);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->Insert, nullptr);
  EXPECT_EQ(c.GetCount(csEntities), 2);  // the table and the reference it added
  // Iterate takes a plain function and a data pointer, so the list of names travels through the
  // void pointer and Proc casts it back.
  struct Order {
    std::vector<std::string> names;
    static void Proc(void* d, TzkDXFEntity* e) { static_cast<Order*>(d)->names.push_back(e->EntName()); }
  } order;
  TzkCADIterate iter;
  c.Iterate(Order::Proc, &order, iter);
  ASSERT_GE(order.names.size(), 2u);
  EXPECT_EQ(order.names[0], "ACAD_TABLE");
  EXPECT_EQ(order.names[1], "LINE");
}

TEST(FlatPoly, RefusesOtherColoursWeightsAndTooManyPoints) {
  TzkDXFConverter c;
  auto make = [&](std::int32_t colour, float weight, int points) {
    auto* p = new TzkDXFPolyline;
    for (int i = 0; i < points; ++i) {
      auto* v = new TzkDXFVertex;
      v->Point = {double(i), 0, 0};
      p->AddEntity(v);
    }
    p->SetColor(colour);
    p->LineWeight = weight;
    c.Entities->AddEntity(p);
    c.Loads(p);
    return p;
  };
  TzkFlatPoly flat;
  // An empty TzkFlatPoly has no colour or weight to compare with yet. The polyline added next sets
  // those that the refusals below are measured against.
  EXPECT_TRUE(flat.Accepts(make(1, 0, 3)));
  flat.Add(make(1, 0, 3));
  EXPECT_EQ(flat.PCount(), 3);
  EXPECT_EQ(flat.Counts, (std::vector<std::int32_t>{3}));
  EXPECT_FALSE(flat.Accepts(make(2, 0, 3)));
  EXPECT_FALSE(flat.Accepts(make(1, 0.5f, 3)));
  // Colour and weight match here, so only the point count can cause the refusal: with 3 points
  // held, the total would be kMaxFlatPolyPoints + 3.
  EXPECT_FALSE(flat.Accepts(make(1, 0, kMaxFlatPolyPoints)));
}

// The SAT text of a unit box (12 straight edges, each shared by two faces), encoded as DXF
// stores it: every character but the blank XOR 0x5F.
std::vector<std::string> BoxSat() {
  std::vector<std::string> rec;
  auto ref = [](int n) { return "$" + std::to_string(n); };
  // A reference "$n" names a record by its position, so these starts must match the order of the
  // pushes below: faces from 3, loops 9, coedges 15, edges 39, vertices 51, points 59 and curves
  // 67, 79 records in all.
  const int faces = 3, loops = faces + 6, coedges = loops + 6, edges = coedges + 24,
            vertices = edges + 12, points = vertices + 8, curves = points + 8;
  // The leading numbers share a string with the body, which keeps the index in rec equal to the
  // record number.
  rec.push_back("400 0 1 0 body $-1 $1 $-1 $-1 #");
  rec.push_back("lump $-1 $-1 $2 $0 #");
  rec.push_back("shell $-1 $-1 $-1 " + ref(faces) + " $-1 $1 #");
  // Faces of a cube, each as the corner indices of its loop (corner i = bits x, y, z).
  const int quad[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  std::vector<std::pair<int, int>> edgeList;
  // Finds an edge in either direction, so the 24 sides of the faces give 12 edges, the number the
  // record starts count on. The face that names an edge first fixes its direction; the other face
  // runs it backwards and gets a "reversed" coedge.
  auto edgeOf = [&](int a, int b) {
    for (std::size_t i = 0; i < edgeList.size(); ++i)
      if ((edgeList[i].first == a && edgeList[i].second == b) ||
          (edgeList[i].first == b && edgeList[i].second == a))
        return int(i);
    edgeList.emplace_back(a, b);
    return int(edgeList.size()) - 1;
  };
  std::vector<std::string> faceRecs, loopRecs, coedgeRecs;
  for (int f = 0; f < 6; ++f) {
    faceRecs.push_back("face $-1 " + (f < 5 ? ref(faces + f + 1) : "$-1") + " " + ref(loops + f) +
                       " $2 $-1 $-1 forward single #");
    loopRecs.push_back("loop $-1 $-1 " + ref(coedges + 4 * f) + " " + ref(faces + f) + " #");
    for (int k = 0; k < 4; ++k) {
      const int e = edgeOf(quad[f][k], quad[f][(k + 1) % 4]);
      const bool reversed = edgeList[std::size_t(e)].first != quad[f][k];
      // The next and previous coedges form a ring within the face: for f = 0, k = 0, coedge 15
      // names 16 and 18. No coedge names its twin on the other face; the two meet only in the same
      // edge record.
      coedgeRecs.push_back("coedge $-1 " + ref(coedges + 4 * f + (k + 1) % 4) + " " +
                           ref(coedges + 4 * f + (k + 3) % 4) + " $-1 " + ref(edges + e) + " " +
                           (reversed ? "reversed" : "forward") + " " + ref(loops + f) + " $-1 #");
    }
  }
  // One loop makes all three kinds, but their records must lie in blocks, faces first, for the
  // numbers above to hold.
  for (const auto* group : {&faceRecs, &loopRecs, &coedgeRecs})
    rec.insert(rec.end(), group->begin(), group->end());
  for (std::size_t e = 0; e < edgeList.size(); ++e)
    rec.push_back("edge $-1 " + ref(vertices + edgeList[e].first) + " " +
                  ref(vertices + edgeList[e].second) + " $-1 " + ref(curves + int(e)) + " forward #");
  for (int v = 0; v < 8; ++v) rec.push_back("vertex $-1 $-1 " + ref(points + v) + " #");
  // Corner 5 is binary 101, which gives the point 1 0 1.
  for (int v = 0; v < 8; ++v)
    rec.push_back("point $-1 " + std::to_string(v & 1) + " " + std::to_string((v >> 1) & 1) + " " +
                  std::to_string((v >> 2) & 1) + " #");
  // All curves are the same line along x, so the right wires can come only from the vertices of
  // the edges.
  for (std::size_t e = 0; e < edgeList.size(); ++e) rec.push_back("straight-curve $-1 0 0 0 1 0 0 #");
  // XOR undoes itself, so the same step decodes the text: '$' (0x24) becomes '{' (0x7B) and back.
  // Blanks stay as they are.
  for (std::string& r : rec)
    for (char& ch : r)
      if (ch != ' ') ch = char(ch ^ 0x5F);
  return rec;
}

TEST(Acis, ABoxSolidShowsEachEdgeOncePerFace) {
  Dxf d;
  d.Section("ENTITIES").G(0, "3DSOLID").G(8, "0").G(62, "1").G(70, "1");
  for (const std::string& line : BoxSat()) d.G(1, line);
  auto image = LoadDxf(d.EndSection().Eof().Text());
  auto* solid = FirstEntity<TzkDXF3dSolid>(*image->GetConverter());
  ASSERT_NE(solid, nullptr);
  // Six faces with four sides each; a shared edge is drawn for both its faces, hence 24 and not
  // 12.
  EXPECT_EQ(solid->GetCount(), 24);
  for (TzkDXFEntity* e : solid->Children) {
    auto* l = dynamic_cast<TzkDXFLine*>(e);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(DistanceF(l->Point, l->Point1), 1, 1e-12);
    EXPECT_EQ(l->GetColor(), 0x0000FF);
  }
  EXPECT_EQ(solid->GetBox().Right, 1);
  EXPECT_EQ(solid->EntName(), "3DSOLID");
}

TEST(Acis, DamagedOrEmptySatTextShowsNothing) {
  TzkDXFConverter c;
  TzkDXFRegion empty;
  c.Loads(&empty);
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_TRUE(IsBadRect(empty.GetBox()));
  std::vector<std::string> sat = BoxSat();
  // Records 0 to 19 end with the first five coedges, whose edges would start at 39.
  sat.resize(20);  // references into records that are not there
  TzkDXFRegion cut;
  for (const std::string& s : sat) cut.Data += s;
  c.Loads(&cut);
  EXPECT_EQ(cut.GetCount(), 0);
}

TEST(Acis, RealSolidsAndRegionsGiveWires) {
  const std::string file = test::TestData("ldwg_example_r14.dxf");
  if (file.empty() || !std::filesystem::exists(file))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set or lacks ldwg_example_r14.dxf");
  TzkDXFImage image;
  ASSERT_TRUE(image.LoadFromFile(file));
  int wired = 0;
  // A solid whose SAT text gave no wires has no children and is not counted.
  for (TzkDXFEntity* e : image.GetConverter()->Entities->Children)
    if (auto* a = dynamic_cast<TzkDXFACISEntity*>(e); a && a->GetCount() > 0) ++wired;
  EXPECT_EQ(wired, 3);  // the 3DSOLID and both REGIONs
}

}  // namespace objects_acis_test
}  // namespace orvel
