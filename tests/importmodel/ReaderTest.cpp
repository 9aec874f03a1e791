// The DXF reader: line ends, blank lines and line numbers, the end of the text, groups reaching
// their model fields, objects named before their tables, refused objects, read errors, and
// binary DXF read as its text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include <cstdio>
#include <cstring>

#include "DxfTestSupport.h"
#include "importmodel/BinaryDxf.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfReader.h"
#include "importmodel/DxfText.h"

namespace orvel {
namespace reader_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;

std::string Entities(const Dxf& body) {
  return "0\nSECTION\n2\nENTITIES\n" + body.Text() + "0\nENDSEC\n0\nEOF\n";
}

std::string WithLineEnds(const std::string& lf, const char* end) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += end;
    else out += c;
  }
  return out;
}

TEST(Reader, CrLfAndCrLfLineEndsReadTheSame) {
  const std::string text = Entities(Dxf().G(0, "LINE").G(8, "A").G(10, 1.5).G(20, 2.5)
                                        .G(11, 3.0).G(21, 4.0).G(0, "CIRCLE").G(8, "A")
                                        .G(10, 5.0).G(20, 6.0).G(40, 7.0));
  for (const char* end : {"\n", "\r", "\r\n"}) {
    auto image = LoadDxf(WithLineEnds(text, end));
    TzkDXFConverter& c = *image->GetConverter();
    ASSERT_EQ(c.GetCount(csEntities), 2) << int(end[0]);
    auto* line = FirstEntity<TzkDXFLine>(c);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Point.X, 1.5);
    EXPECT_EQ(line->Point1.Y, 4.0);
    EXPECT_EQ(line->GetLayer()->Name, "A");
    EXPECT_EQ(FirstEntity<TzkDXFCircle>(c)->Radius, 7.0);
  }
}

// Objects nested deeper than the reader allows, to make it fail at a known place.
std::string TooDeep(int blankLines) {
  std::string text;
  for (int i = 0; i < kMaxDxfNesting + 5; ++i) text += "0\nTABLE\n2\nX\n";
  return std::string(std::size_t(blankLines), '\n') + text;
}

TEST(Reader, ErrorsNameTheLineAndBlankLinesCount) {
  std::string message[2];
  for (int blanks : {0, 3}) {
    TzkDXFConverter c;
    c.SetSourceStream(TooDeep(blanks));
    try {
      TdxfReader(&c).Load();
      ADD_FAILURE() << "no error";
    } catch (const EDxfReadError& e) {
      message[blanks ? 1 : 0] = e.what();
    }
    EXPECT_FALSE(c.Loading);
  }
  int line0 = 0, line3 = 0;
  ASSERT_EQ(std::sscanf(message[0].c_str(), "DXF read error on line %d:", &line0), 1) << message[0];
  ASSERT_EQ(std::sscanf(message[1].c_str(), "DXF read error on line %d:", &line3), 1) << message[1];
  EXPECT_EQ(line3 - line0, 3);
  EXPECT_NE(message[0].find("\r\n"), std::string::npos);
}

TEST(Reader, AFailedReadKeepsWhatCameBefore) {
  // A table named like the entities section cannot be that section.
  const std::string text = Entities(Dxf().G(0, "POINT").G(8, "0").G(10, 1.0).G(20, 1.0)
                                        .G(0, "TABLE").G(2, "ENTITIES"));
  TzkDXFConverter c;
  c.SetSourceStream(std::string(text));
  EXPECT_THROW(TdxfReader(&c).Load(), EDxfReadError);
  EXPECT_EQ(c.GetCount(csEntities), 1);
}

TEST(Reader, TheEndOfTheTextClosesOpenObjects) {
  auto image = LoadDxf("0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n2\n0\nLINE\n8\n0\n");
  EXPECT_EQ(image->GetConverter()->GetCount(csEntities), 2);
  auto trash = LoadDxf(Entities(Dxf().G(0, "POINT").G(8, "0")) + "0\nLINE\n8\n0\n");
  EXPECT_EQ(trash->GetConverter()->GetCount(csEntities), 1);  // nothing after EOF
}

TEST(Reader, EntitiesBeforeTheirLayerTableKeepValidLayers) {
  const std::string text =
      Dxf().Section("ENTITIES").G(0, "LINE").G(8, "L1").G(10, 0.0).G(11, 1.0).EndSection()
          .Section("TABLES").G(0, "TABLE").G(2, "LAYER").G(0, "LAYER").G(2, "L1").G(62, "3")
          .G(70, "0").G(0, "ENDTAB").EndSection().Eof().Text();
  auto image = LoadDxf(text);
  TzkDXFConverter& c = *image->GetConverter();
  auto* line = FirstEntity<TzkDXFLine>(c);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->GetLayer(), nullptr);
  EXPECT_EQ(line->GetLayer()->Name, "L1");  // the on-demand layer, still alive
  EXPECT_EQ(c.LayerByName("L1")->GetColor(), 0x00FF00);  // the table's layer
}

TEST(Reader, DefaultsOfOmittedGroups) {
  auto image = LoadDxf(Entities(
      Dxf().G(0, "TEXT").G(8, "0").G(1, "A").G(10, 0.0).G(20, 0.0).G(40, 1.0)
          .G(0, "ARC").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(50, 30.0)
          .G(0, "INSERT").G(8, "0").G(2, "NONE").G(10, 1.0).G(20, 2.0)
          .G(0, "LWPOLYLINE").G(8, "0").G(38, 4.0).G(90, "2").G(10, 0.0).G(20, 0.0).G(10, 1.0)
          .G(20, 0.0)));
  TzkDXFConverter& c = *image->GetConverter();
  auto* text = FirstEntity<TzkDXFText>(c);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->HasSecond());
  EXPECT_EQ(text->Point1.X, kUnsetCoordinate);
  auto* arc = FirstEntity<TzkDXFArc>(c);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->EndAngle, 360);
  // Without group 62 an object takes its layer's colour (not the colour of its block).
  EXPECT_EQ(arc->GetColor(), kColorByLayer);
  EXPECT_EQ(text->GetColor(), kColorByLayer);
  auto* insert = FirstEntity<TzkDXFInsert>(c);
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->Scale.X, 1);
  EXPECT_EQ(insert->Scale.Z, 1);
  EXPECT_EQ(insert->Block, nullptr);  // a block that is never defined
  auto* poly = test::ExactEntity<TzkDXFPolyline>(c);
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->Vertexes.size(), 2u);
  EXPECT_EQ(poly->Vertexes[1]->Point.Z, 4.0);
  // The reference of a dimension, as read (the extents pass generates a block for it).
  TzkDXFConverter read;
  read.SetSourceStream(Entities(Dxf().G(0, "DIMENSION").G(8, "0").G(2, "MISSING").G(10, 1.0)
                                    .G(11, 2.0).G(12, 3.0).G(22, 4.0).G(54, 30.0).G(70, "0")));
  TdxfReader(&read).Load();
  auto* dim = FirstEntity<TzkDXFDimension>(read);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->Point.X, 3.0);
  EXPECT_EQ(dim->Point.Y, 4.0);
  EXPECT_EQ(dim->Scale.X, 1.0);
  EXPECT_FLOAT_EQ(dim->Angle, 30);
}

// An object with a number that no double holds ("nan", "inf", "1.#INF", 1e999, as broken
// writers put them) is left out with what it holds; nothing of it reaches the drawing as 0.
TEST(Reader, ObjectsWithNumbersThatAreNoneAreLeftOut) {
  for (const char* none : {"nan", "-inf", "Infinity", "1.#INF", "-1.#IND", "1e999", "-2.5E+400"}) {
    SCOPED_TRACE(none);
    auto image = LoadDxf(Entities(
        Dxf().G(0, "LINE").G(8, "0").G(10, 1.0).G(20, 2.0).G(11, none).G(21, 3.0)
            .G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(10, 0.0).G(20, 0.0).G(10, none).G(20, 1.0)
            .G(0, "LINE").G(8, "0").G(10, 1.0).G(20, 2.0).G(11, "1e-999").G(21, 3.0)
            .G(0, "POLYLINE").G(8, "0").G(66, "1")
            .G(0, "VERTEX").G(8, "0").G(10, 0.0).G(20, 0.0)
            .G(0, "VERTEX").G(8, "0").G(10, 1.0).G(20, none)
            .G(0, "VERTEX").G(8, "0").G(10, 2.0).G(20, 0.0)
            .G(0, "SEQEND")));
    TzkDXFConverter& c = *image->GetConverter();
    ASSERT_EQ(c.GetCount(csEntities), 2);
    auto* l = dynamic_cast<TzkDXFLine*>(c.GetEntity(0));
    ASSERT_NE(l, nullptr);  // a tiny number reads as 0: it is one
    EXPECT_EQ(l->Point1.X, 0);
    auto* p = dynamic_cast<TzkDXFPolyline*>(c.GetEntity(1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Vertexes.size(), 2u);
  }
}

// What the read leaves out as damaged is counted where it is read, for the import to say: an
// entity, a vertex or a block's entity with a number that is none, and one whose group code line
// is no number (the pair is placed nowhere and the next object is read as usual; the value was
// once taken as the name of a new object). A table's record is not the drawing's: not counted.
TEST(Reader, DamagedObjectsAreCountedByWhatDamagedThem) {
  const std::string tables =
      Dxf().G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "STYLE")
          .G(0, "STYLE").G(2, "S").G(40, "nan").G(0, "ENDTAB").G(0, "ENDSEC").Text();
  const std::string blocks =
      Dxf().G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(2, "B").G(10, 0.0).G(20, 0.0)
          .G(0, "CIRCLE").G(8, "0").G(10, "inf").G(20, 0.0).G(40, 1.0).G(0, "ENDBLK")
          .G(0, "ENDSEC").Text();
  std::string entities = Dxf().G(0, "SECTION").G(2, "ENTITIES")
                             .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, "1e999").G(21, 1.0)
                             .G(0, "POLYLINE").G(8, "0").G(66, "1")
                             .G(0, "VERTEX").G(8, "0").G(10, 0.0).G(20, 0.0)
                             .G(0, "VERTEX").G(8, "0").G(10, 1.0).G(20, "nan")
                             .G(0, "SEQEND")
                             .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).Text();
  entities += "1O\n5\n";  // a letter O where a digit belongs
  entities += Dxf().G(11, 2.0).G(21, 1.0)
                  .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 3.0).G(21, 1.0)
                  .G(0, "ENDSEC").G(0, "EOF").Text();
  auto image = LoadDxf(tables + blocks + entities);
  TzkDXFConverter& c = *image->GetConverter();
  EXPECT_EQ(c.NonFiniteObjects, 3);  // the line, the vertex and the block's circle
  EXPECT_EQ(c.MalformedObjects, 1);
  // The polyline and the last line stay.
  ASSERT_EQ(c.GetCount(csEntities), 2);
  auto* l = FirstEntity<TzkDXFLine>(c);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Point1.X, 3);
  ASSERT_NE(FirstEntity<TzkDXFPolyline>(c), nullptr);
}

// A byte-order mark before the first code line is no damage: the file reads as without it.
TEST(Reader, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  auto image = LoadDxf("\xEF\xBB\xBF" + Entities(Dxf().G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0)
                                                   .G(11, 3.0).G(21, 1.0)));
  TzkDXFConverter& c = *image->GetConverter();
  EXPECT_EQ(c.MalformedObjects, 0);
  EXPECT_EQ(c.GetCount(csEntities), 1);
}

TEST(Reader, ASolidHatchBecomesACurvePolygon) {
  auto image = LoadDxf(Entities(
      Dxf().G(0, "HATCH").G(8, "0").G(10, 0.0).G(20, 0.0).G(30, 0.0).G(2, "SOLID").G(70, "1")
          .G(71, "0").G(91, "1").G(92, "1").G(93, "1").G(72, "1").G(10, 0.0).G(20, 0.0)
          .G(11, 5.0).G(21, 5.0).G(97, "0").G(75, "0").G(76, "1").G(78, "1")));
  TzkDXFConverter& c = *image->GetConverter();
  ASSERT_EQ(c.GetCount(csEntities), 1);
  TzkDXFEntity* e = c.GetEntity(0);
  EXPECT_NE(dynamic_cast<TzkCADCurvePolygon*>(e), nullptr);
  EXPECT_EQ(dynamic_cast<TzkCADHatch*>(e), nullptr);
  EXPECT_EQ(e->EntName(), "HATCH");
}

TEST(Reader, RefusedObjectsAreKeptOutOfTheModel) {
  // Vertices and a table offered to lines are refused, not freed while the converter may still
  // name them.
  auto image = LoadDxf(Entities(
      Dxf().G(0, "LINE").G(8, "0").G(66, "1").G(0, "VERTEX").G(8, "0").G(0, "SEQEND")
          .G(0, "LINE").G(8, "0").G(66, "1").G(0, "TABLE").G(2, "LAYER").G(0, "LAYER")
          .G(2, "Q").G(0, "ENDTAB").G(0, "SEQEND")));
  TzkDXFConverter& c = *image->GetConverter();
  EXPECT_EQ(c.GetCount(csEntities), 2);
  TzkDXFLayer* q = c.LayerByName("Q");  // the refused table is no longer the layer table
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Name, "Q");
}

// A polyline or a reference with attributes whose SEQEND is missing ends at the first object
// that is not its own, which the section then takes; a SEQEND that comes later ends no section.
// Were those objects refused and the section ended by a late SEQEND, all that followed would
// be lost without a word.
TEST(Reader, AMissingSeqendEndsItsObjectAtTheNextOneNotItsOwn) {
  const std::string polyline = Dxf().G(0, "POLYLINE").G(8, "0").G(66, "1").G(0, "VERTEX")
                                   .G(8, "0").G(10, 1.0).G(0, "VERTEX").G(8, "0").G(10, 2.0).Text();
  const std::string insert = Dxf().G(0, "INSERT").G(8, "0").G(66, "1").G(2, "B").G(0, "ATTRIB")
                                 .G(8, "0").G(1, "v").G(2, "T").Text();
  const std::string line = Dxf().G(0, "LINE").G(8, "0").G(10, 5.0).Text();
  const std::string seqend = Dxf().G(0, "SEQEND").G(8, "0").Text();
  const std::string circle = Dxf().G(0, "CIRCLE").G(8, "0").G(40, 3.0).Text();
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"the polyline's", polyline + line + circle},
      {"the reference's", insert + line + circle},
      {"the polyline's, given after the line", polyline + line + seqend + circle},
      {"the reference's, given after the line", insert + line + seqend + circle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = LoadDxf("0\nSECTION\n2\nENTITIES\n" + c.body + "0\nENDSEC\n0\nEOF\n");
    TzkDXFConverter& conv = *image->GetConverter();
    ASSERT_EQ(conv.GetCount(csEntities), 3);
    if (auto* p = dynamic_cast<TzkDXFPolyline*>(conv.GetEntity(0))) {
      ASSERT_EQ(p->Vertexes.size(), 2u);
      EXPECT_EQ(p->Vertexes[1]->Point.X, 2.0);
    } else {
      auto* i = dynamic_cast<TzkDXFInsert*>(conv.GetEntity(0));
      ASSERT_NE(i, nullptr);
      EXPECT_EQ(i->Attribs.size(), 1u);
    }
    auto* l = dynamic_cast<TzkDXFLine*>(conv.GetEntity(1));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Point.X, 5.0);
    auto* circle = dynamic_cast<TzkDXFCircle*>(conv.GetEntity(2));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Radius, 3.0);
  }
}

// A binary DXF image: sentinel, then groups with 2-byte codes (R13 and later) or 1-byte codes.
struct BinaryImage {
  bool shortCodes = false;
  std::string b = std::string(kBinaryDxfSentinel, kBinaryDxfSentinelBytes);
  void code(int c) {
    if (shortCodes) {
      b.push_back(char(c));
    } else {
      b.push_back(char(c & 0xFF));
      b.push_back(char(c >> 8));
    }
  }
  void str(int c, const char* s) {
    code(c);
    b.append(s);
    b.push_back('\0');
  }
  void real(int c, double v) {
    code(c);
    char raw[8];
    std::memcpy(raw, &v, 8);
    b.append(raw, 8);
  }
  void i16(int c, std::int16_t v) {
    code(c);
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8));
  }
};

std::string Binary(bool shortCodes) {
  BinaryImage image{shortCodes};
  auto str = [&](int c, const char* s) { image.str(c, s); };
  auto real = [&](int c, double v) { image.real(c, v); };
  auto i16 = [&](int c, std::int16_t v) { image.i16(c, v); };
  str(0, "SECTION");
  str(2, "ENTITIES");
  str(0, "LINE");
  str(8, "B");
  i16(62, 3);
  real(10, 1.25);
  real(20, -2.5);
  real(11, 3.0);
  real(21, 4.0);
  str(0, "ENDSEC");
  str(0, "EOF");
  return image.b;
}

TEST(Reader, BinaryDxfReadsAsItsTextForm) {
  for (bool shortCodes : {false, true}) {
    auto image = LoadDxf(Binary(shortCodes));
    TzkDXFConverter& c = *image->GetConverter();
    auto* line = FirstEntity<TzkDXFLine>(c);
    ASSERT_NE(line, nullptr) << shortCodes;
    EXPECT_EQ(line->Point.X, 1.25);
    EXPECT_EQ(line->Point.Y, -2.5);
    EXPECT_EQ(line->Point1.Y, 4.0);
    EXPECT_EQ(line->GetColor(), 0x00FF00);
    EXPECT_EQ(line->GetLayer()->Name, "B");
    EXPECT_EQ(line->EntName(), "LINE");
  }
  // Cut inside a value: what was whole is read.
  std::string cut = Binary(false);
  cut.resize(cut.size() - 30);
  auto image = LoadDxf(cut);
  EXPECT_EQ(image->GetConverter()->GetCount(csEntities), 1);
}

// A group of a code no reference gives (1234) holds a value of a type the file does not say:
// the reading tries a string (what a writer that does not know a code writes), then the numbers,
// and goes on with the first after which the file reads on, so the entities after it are read
// too, with 2-byte codes and with 1-byte ones (255 and two bytes for a code past 254). A 32-bit
// value once made the rest of the file unreadable, and it was dropped without a word.
TEST(Reader, BinaryDxfReadsPastAGroupOfAnUnknownCode) {
  const std::pair<const char*, std::string> values[] = {
      {"a string", std::string("value\0", 6)},
      {"an empty string", std::string(1, '\0')},
      {"a 16-bit integer", std::string("\x05\x00", 2)},
      {"a 32-bit integer", std::string("\x05\x00\x00\x00", 4)},
      {"a real", std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8)},
      {"a byte", std::string("\x01", 1)}};
  for (const bool shortCodes : {false, true}) {
    for (const auto& entry : values) {
      const std::string& value = entry.second;
      SCOPED_TRACE(std::string(entry.first) + (shortCodes ? ", 1-byte codes" : ""));
      BinaryImage image{shortCodes};
      auto line = [&](double x, bool unknown) {
        image.str(0, "LINE");
        image.str(8, "0");
        if (unknown) {
          if (shortCodes) image.b += '\xFF';
          image.b += char(1234 & 0xFF), image.b += char(1234 >> 8);
          image.b += value;
        }
        image.real(10, x), image.real(20, 0), image.real(11, x + 1), image.real(21, 0);
      };
      image.str(0, "SECTION");
      image.str(2, "ENTITIES");
      line(0, false);
      line(10, true);
      line(20, false);
      image.str(0, "ENDSEC");
      image.str(0, "EOF");
      auto loaded = LoadDxf(image.b);
      TzkDXFConverter& c = *loaded->GetConverter();
      ASSERT_EQ(c.GetCount(csEntities), 3);
      auto* last = dynamic_cast<TzkDXFLine*>(c.GetEntity(2));
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->Point.X, 20);
      EXPECT_EQ(last->Point1.X, 21);
    }
  }
}

// The text form of every kind of value, byte for byte: strings with their line breaks made
// blanks, binary chunks in hexadecimal, numbers as std::to_chars writes them; many short
// groups make a text more than three times the file. A value cut short leaves out its group.
TEST(Reader, BinaryDxfTextIsEachGroupOnTwoLines) {
  std::string b(kBinaryDxfSentinel, kBinaryDxfSentinelBytes), text;
  auto group = [&](int code, std::string_view raw, std::string_view value) {
    // One byte a code (as up to R12), 255 and two bytes for codes past 254.
    if (code < 255) b.push_back(char(code));
    else b.append({char(255), char(code & 0xFF), char(code >> 8)});
    b.append(raw);
    text += std::to_string(code) + "\n" + std::string(value) + "\n";
  };
  auto number = [&](int code, auto v) {
    char raw[sizeof v], digits[32];
    std::memcpy(raw, &v, sizeof v);
    group(code, std::string_view(raw, sizeof v),
          std::string_view(digits, std::to_chars(digits, digits + sizeof digits, v).ptr));
  };
  group(0, std::string_view("SECTION\0", 8), "SECTION");
  group(1, std::string_view("a\r\nb\0", 5), "a  b");
  group(310, std::string_view("\x03\x01\xAB\xFF", 4), "01ABFF");
  number(10, 0.1);
  number(20, -2.2250738585072014e-308);
  number(40, 123456789.123456789);
  number(90, std::int32_t(-7));
  number(160, std::int64_t(-1) << 40);
  number(290, std::uint8_t(1));
  number(1071, std::int32_t(123456));
  group(1100, std::string_view("x\0", 2), "x");
  number(1040, 2.5);
  number(1070, std::int16_t(3));
  for (int i = 0; i < 40000; ++i) number(70, std::int16_t(-20000 - i % 12000));
  // Reals over and over among many others, with their neighbours one unit of the last place
  // away and both zeros: each is still written as its own shortest form.
  std::mt19937_64 random(1214);
  std::vector<double> pool = {0.0, -0.0};
  while (pool.size() < 600) {
    const double v = double(random() % 4000000000) / double(1 + random() % 9999) - 1e5;
    pool.insert(pool.end(), {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300)});
  }
  for (int i = 0; i < 5000; ++i) number(10 + 10 * (i % 3), pool[random() % pool.size()]);
  group(0, std::string_view("EOF\0", 4), "EOF");
  // Compared around the first difference: a whole long text would make a slow report.
  auto same = [](const std::string& ours, const std::string& expected) {
    const std::size_t at = std::size_t(
        std::mismatch(ours.begin(), ours.end(), expected.begin(), expected.end()).first -
        ours.begin());
    EXPECT_EQ(ours.substr(at > 40 ? at - 40 : 0, 80), expected.substr(at > 40 ? at - 40 : 0, 80));
    EXPECT_EQ(ours.size(), expected.size());
  };
  const std::optional<std::string> whole = BinaryDxfToText(b);
  ASSERT_TRUE(whole);
  EXPECT_GT(whole->size(), 3 * b.size());
  same(*whole, text);
  // A read takes that text as its source, the whole of it.
  TzkDXFConverter read;
  read.SetSourceStream(std::string(b));
  TdxfReader(&read).Load();
  same(std::string(read.Source().begin(), read.Source().end()), text);
  b.resize(b.size() - 2);  // inside "EOF"
  same(BinaryDxfToText(b).value_or(""), text.substr(0, text.size() - 6));
}

// What a read leaves, group by group: the message of a failed read and, for each object, its
// name and where its groups start and end in the source.
std::string ReadTrace(const std::string& bytes) {
  TzkDXFConverter c;
  c.SetSourceStream(std::string(bytes));
  std::string trace;
  try {
    TdxfReader(&c).Load();
  } catch (const EDxfReadError& e) {
    trace = e.what();
  }
  const char* const source = c.Source().data();
  for (TzkDXFEntity* e : c.Entities ? c.Entities->Children : std::vector<TzkDXFEntity*>{})
    trace += "\n" + e->EntName() + " " + std::to_string(e->GetHandle()) + " " +
             std::to_string(e->GetSrcStart() - source) + " " + std::to_string(e->GetSrcEnd() - source);
  return trace;
}

// A binary file's groups are taken as listed, not scanned from its text form, with the same
// result: the objects, where each starts and ends, a negative code, a string with line breaks,
// the last group (which reads as the end), and the line and value a failed read names.
TEST(Reader, BinaryDxfGroupsReadAsTheirTextLines) {
  for (const bool damaged : {false, true}) {
    BinaryImage image;
    image.str(0, "SECTION");
    image.str(2, "ENTITIES");
    for (int i = 0; i < 3; ++i) {
      image.str(0, "TEXT");
      image.str(5, i == 1 ? "1F" : "2A");
      image.str(8, "0");
      image.str(1, "two\r\nlines");
      image.real(10, 0.1 * i);
      image.real(40, 2.5);
      image.i16(-3, 7);
      image.str(1000, "extended");
    }
    if (damaged)
      for (int i = 0; i < kMaxDxfNesting + 5; ++i) image.str(0, "TABLE"), image.str(2, "X");
    image.str(0, "ENDSEC");
    image.str(0, "EOF");
    std::vector<BinaryDxfGroup> groups;
    const std::optional<std::string> text = BinaryDxfToText(image.b, nullptr, &groups);
    ASSERT_TRUE(text);
    ASSERT_FALSE(groups.empty());
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const BinaryDxfGroup& g) { return g.Code == -3; }));
    const std::string binary = ReadTrace(image.b), fromText = ReadTrace(*text);
    EXPECT_EQ(binary, fromText);
    EXPECT_EQ(binary.find("DXF read error on line ") == 0, damaged) << binary;
  }
}

// Decimals read over and over, among others of every length that differ from them in one
// character at their start, middle or end: each reads as its own text does.
TEST(Reader, RepeatedDecimalsReadAsTheirText) {
  std::mt19937_64 random(1215);
  std::vector<std::string> pool;
  for (std::size_t length = 3, base = 0; length <= 30; base = (base + 1) % 40, length += base == 0) {
    std::string digits;
    for (std::size_t i = 0; i < length; ++i) digits.push_back(char('0' + random() % 10));
    digits[length / 3] = '.';
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1})
      for (char c : {'1', '7'}) {
        std::string d = digits;
        if (d[at] != '.') d[at] = c;
        pool.push_back(d);
        pool.push_back("-" + d);
      }
  }
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  std::vector<std::string> used;
  for (int i = 0; i < 6000; ++i) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", i + 1);
    text += "0\nLINE\n5\n" + std::string(handle) + "\n8\n0\n";
    for (int code : {10, 20, 30, 11, 21, 31}) {
      used.push_back(pool[random() % pool.size()]);
      text += std::to_string(code) + "\n" + used.back() + "\n";
    }
  }
  text += "0\nENDSEC\n0\nEOF\n";
  auto image = LoadDxf(text);
  const auto& lines = image->GetConverter()->Entities->Children;
  ASSERT_EQ(lines.size(), used.size() / 6);
  auto expected = [&](std::size_t i) {
    double v = 0;
    std::from_chars(used[i].data(), used[i].data() + used[i].size(), v);
    return std::bit_cast<std::uint64_t>(v);
  };
  for (TzkDXFEntity* e : lines) {
    auto* l = dynamic_cast<TzkDXFLine*>(e);
    ASSERT_NE(l, nullptr);
    ASSERT_GE(l->GetHandle(), 1);
    const auto i = std::size_t(l->GetHandle() - 1);  // the model sorts its entities
    const double read[] = {l->Point.X, l->Point.Y, l->Point.Z, l->Point1.X, l->Point1.Y, l->Point1.Z};
    for (std::size_t k = 0; k < 6; ++k)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(read[k]), expected(6 * i + k)) << used[6 * i + k];
  }
}

// The real numbers of a binary file are taken as they are, not read back from their text: a
// file of lines whose points are doubles of every size (random bits, with subnormals, zeros
// and a line with a value that is none) reads bit for bit as its text form does, and each
// listed number stands at the start of its value line.
TEST(Reader, BinaryDxfNumbersReadAsTheirTextForm) {
  BinaryImage image;
  auto str = [&](int c, const char* s) { image.str(c, s); };
  auto real = [&](int c, double v) { image.real(c, v); };
  std::mt19937_64 random(50);
  std::vector<double> values = {0.0, -0.0, 0.1, 1.0 / 3, 5e-324, -2.2250738585072014e-308,
                                1.7976931348623157e308, 123456789.12345679, 4503599627370497.0};
  while (values.size() < 6000) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(double(random() % 2000000000) / double(1 + random() % 100000));
  }
  str(0, "SECTION");
  str(2, "ENTITIES");
  for (std::size_t i = 0; i + 6 <= values.size(); i += 6) {
    str(0, "LINE");
    str(8, "0");
    for (int k = 0; k < 6; ++k) real((k < 3 ? 10 : 11) + 10 * (k % 3), values[i + std::size_t(k)]);
    real(1040, values[i]);  // extended data: listed, never asked for
  }
  str(0, "LINE");
  str(8, "0");
  real(10, std::numeric_limits<double>::quiet_NaN());
  str(0, "ENDSEC");
  str(0, "EOF");
  const std::string& b = image.b;

  std::vector<BinaryDxfDouble> listed;
  const std::optional<std::string> text = BinaryDxfToText(b, &listed);
  ASSERT_TRUE(text);
  // Subnormals (random bits give a few) and the NaN are not listed.
  std::size_t listable = 0;
  for (std::size_t i = 0; i + 6 <= values.size(); i += 6)
    for (std::size_t k : {0, 0, 1, 2, 3, 4, 5})
      listable += std::isnormal(values[i + k]) || values[i + k] == 0;
  EXPECT_EQ(listed.size(), listable);
  for (const BinaryDxfDouble& d : listed) {
    ASSERT_LT(d.Offset, text->size());
    ASSERT_EQ((*text)[d.Offset - 1], '\n');
    double read = 0;
    const char* line = text->data() + d.Offset;
    std::from_chars(line, static_cast<const char*>(std::memchr(line, '\n', 32)), read);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(d.Value))
        << d.Offset;
  }

  auto fromBinary = LoadDxf(b);
  auto fromText = LoadDxf(*text);
  const auto& ours = fromBinary->GetConverter()->Entities->Children;
  const auto& theirs = fromText->GetConverter()->Entities->Children;
  ASSERT_EQ(ours.size(), values.size() / 6);
  ASSERT_EQ(ours.size(), theirs.size());
  auto bits = [](const TFPoint& p) {
    return std::array{std::bit_cast<std::uint64_t>(p.X), std::bit_cast<std::uint64_t>(p.Y),
                      std::bit_cast<std::uint64_t>(p.Z)};
  };
  for (std::size_t i = 0; i < ours.size(); ++i) {
    auto* a = dynamic_cast<TzkDXFLine*>(ours[i]);
    auto* t = dynamic_cast<TzkDXFLine*>(theirs[i]);
    ASSERT_TRUE(a && t) << i;
    EXPECT_EQ(bits(a->Point), bits(t->Point)) << i;
    EXPECT_EQ(bits(a->Point1), bits(t->Point1)) << i;
  }
}

}  // namespace reader_test
}  // namespace orvel
