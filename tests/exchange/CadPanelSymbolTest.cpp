// The viewer panel's symbol-file reader on byte images of both versions: kinds, the two
// line-type codings, a record cut short, foreign headers and a missing file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "annotation/SymbolFile.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelSymbol.h"

namespace orvel::test {
namespace cad_panel_symbol_test {

// Builds symbol files as byte vectors in memory and compares the records the panel reader makes of
// them. An image starts with a zero-filled 12-byte header, which the magic must fit into, and each
// V1 or V2 call then appends one record. V1 goes through the program's own encoder, while V2 lays
// out its bytes by hand. The resulting panel is reduced to pairs of kind and line type for
// comparison.
std::vector<std::uint8_t> Header(const char* magic) {
  std::vector<std::uint8_t> b(12, 0);
  std::memcpy(b.data(), magic, std::strlen(magic));
  return b;
}
void V1(std::vector<std::uint8_t>& b, int kind, int lineType, std::initializer_list<double> v) {
  SymbolPrimitive p;
  p.kind = kind;
  p.lineType = lineType;
  int i = 0;
  for (double d : v) p.v[i++] = d;
  const auto rec = EncodeSymbolRecord(p);
  b.insert(b.end(), rec.begin(), rec.end());
}
// Kind and line type take bytes 0 and 1, bytes 2 and 3 stay zero, and the doubles follow from byte
// 4. Five of them end at 4 + 5 · 8 = 44, so a sixth would write past the record.
void V2(std::vector<std::uint8_t>& b, int kind, int lineType, std::initializer_list<double> v) {
  std::uint8_t rec[44] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(lineType)};
  int i = 0;
  for (double d : v) std::memcpy(rec + 4 + 8 * i++, &d, 8);
  b.insert(b.end(), rec, rec + 44);
}
// Also checks on every record that colour is 0 and the layer name is empty, so each caller tests
// that as well.
std::vector<std::pair<int, int>> KindsAndStyles(const TCADPanel& p) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < p.RecordLength(); ++i) {
    TPanelHeader h;
    p.ReadHeader(i, h);
    out.emplace_back(h.kind, h.lineType);
    EXPECT_EQ(h.color, 0);
    EXPECT_EQ(h.layer, "");
  }
  return out;
}

TEST(CadPanelSymbol, BothVersionsGiveTheirKindsWithTheirLineTypeCodings) {
  using KS = std::vector<std::pair<int, int>>;
  std::vector<std::uint8_t> v1 = Header("QMSYMBOL V1");
  // Version 1 swaps line types 1 and 2 on the way into the panel, while version 2 passes them
  // through; the arc's 3 stays 3 in both.
  V1(v1, 1, 1, {0, 0, 5, 0});
  V1(v1, 1, 2, {0, 1, 5, 1});
  V1(v1, 0, 0, {1, 1, 1, 1, 1});  // passed over
  V1(v1, 2, 0, {10, 0, 5, 7, 9});
  V1(v1, 3, 3, {0, 0, 2, 0, 1});
  std::vector<std::uint8_t> v2 = Header("QMSYMBOL V2");
  V2(v2, 1, 1, {0, 0, 5, 0});
  V2(v2, 1, 2, {0, 1, 5, 1});
  V2(v2, 4, 0, {1, 1, 1, 1, 1});  // passed over
  V2(v2, 2, 9, {10, 0, 5, 7, 9});
  V2(v2, 3, 3, {0, 0, 2, 0, 1});
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    KS expected;
  } cases[] = {{"version 1", v1, KS{{etLine, 2}, {etLine, 1}, {etCircle, 0}, {etArc, 3}}},
               {"version 2", v2, KS{{etLine, 1}, {etLine, 2}, {etCircle, 0}, {etArc, 3}}}};
  for (const auto& c : cases) {
    TCADPanel p;
    ReadPanelSymbolBytes(p, c.bytes);
    EXPECT_EQ(KindsAndStyles(p), c.expected) << c.name;
    double cx, cy, r;
    // The skipped record leaves no gap, so the circle, fourth in the file, has index 2. Its centre
    // and radius come from the first three values, not from the trailing 7 and 9.
    ASSERT_TRUE(p.ReadCircle(2, cx, cy, r)) << c.name;
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(r, 5);
  }
}

TEST(CadPanelSymbol, ARecordCutShortIsLeftOut) {
  std::vector<std::uint8_t> b = Header("QMSYMBOL V2");
  V2(b, 1, 0, {0, 0, 1, 1});
  V2(b, 1, 0, {0, 0, 2, 2});
  // The second record now has 43 of its 44 bytes; the complete one before it must still be read.
  b.pop_back();
  TCADPanel p;
  ReadPanelSymbolBytes(p, b);
  EXPECT_EQ(p.RecordLength(), 1);
}

TEST(CadPanelSymbol, AForeignOrMissingFileAddsNothing) {
  // The record that follows is valid for version 2, so the header alone decides the outcome. In
  // the second case the byte after the V is zero.
  for (const char* magic : {"QMSYMBOL V3", "QMSYMBOL V", "ORVEL DRAW"}) {
    std::vector<std::uint8_t> b = Header(magic);
    V2(b, 1, 0, {0, 0, 1, 1});
    TCADPanel p;
    ReadPanelSymbolBytes(p, b);
    EXPECT_EQ(p.RecordLength(), 0) << magic;
  }
  TCADPanel p;
  EXPECT_EQ(p.ReadQMS("/nonexistent/orvel/a.qms"), "");
  EXPECT_EQ(p.RecordLength(), 0);
}

}  // namespace cad_panel_symbol_test
}  // namespace orvel::test
