// Texts, multi-line texts and attributes: measuring with the TrueType glyphs, alignment and
// fitting, the codes of single-line texts, the formatting codes and line layout of multi-line
// texts, and attribute definitions inside block references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../support/MissingTool.h"
#include "DxfTestSupport.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfObjects.h"

namespace orvel {
namespace text_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;

std::string Entities(const Dxf& body, const char* codePage = nullptr) {
  std::string head;
  if (codePage) head = "0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\n" + std::string(codePage) + "\n0\nENDSEC\n";
  return head + "0\nSECTION\n2\nENTITIES\n" + body.Text() + "0\nENDSEC\n0\nEOF\n";
}

Dxf Text(const char* value, double height = 1, int halign = 0, double x1 = 0, double y1 = 0) {
  Dxf d;
  d.G(0, "TEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, height).G(1, value);
  if (halign) d.G(72, std::to_string(halign)).G(11, x1).G(21, y1);
  return d;
}

double Width(const TFRect& b) { return b.Right - b.Left; }
double Height(const TFRect& b) { return b.Top - b.Bottom; }

TEST(Text, TheReferenceCharacterSetsTheHeightAndBoxesScale) {
  auto one = LoadDxf(Entities(Text("W", 1)));
  auto two = LoadDxf(Entities(Text("W", 2)));
  TzkDXFText* a = FirstEntity<TzkDXFText>(*one->GetConverter());
  TzkDXFText* b = FirstEntity<TzkDXFText>(*two->GetConverter());
  ASSERT_TRUE(a && b);
  if (IsBadRect(a->GetBox())) ORVEL_SKIP_OR_FAIL("no outline font is installed");
  EXPECT_NEAR(Height(a->GetBox()), 1, 0.02);  // the height of "W" is the text height
  EXPECT_NEAR(Width(b->GetBox()), 2 * Width(a->GetBox()), 1e-6);
  EXPECT_NEAR(b->GetBox().Left, 0, 0.2);
}

TEST(Text, FitTextsStretchBetweenTheirPoints) {
  auto plain = LoadDxf(Entities(Text("ABC")));
  TzkDXFText* p = FirstEntity<TzkDXFText>(*plain->GetConverter());
  const double w = Width(p->GetBox());
  if (!(w > 0)) ORVEL_SKIP_OR_FAIL("no outline font is installed");
  auto fit = LoadDxf(Entities(Text("ABC", 1, 5, 20, 20)));
  TzkDXFText* f = FirstEntity<TzkDXFText>(*fit->GetConverter());
  EXPECT_NEAR(f->WidthFactor, std::hypot(20, 20) / w, 1e-4);
  EXPECT_NEAR(f->Rotation, 45, 1e-4);
}

// An aligned text runs along the line between its points, scaled to fill it, as a fitted one
// does: it is not left horizontal when its points are not.
TEST(Text, AlignedTextsRunAlongTheirPoints) {
  auto plain = LoadDxf(Entities(Text("ABC")));
  const double w = Width(FirstEntity<TzkDXFText>(*plain->GetConverter())->GetBox());
  if (!(w > 0)) ORVEL_SKIP_OR_FAIL("no outline font is installed");
  auto aligned = LoadDxf(Entities(Text("ABC", 1, 3, 0, 20)));
  TzkDXFText* a = FirstEntity<TzkDXFText>(*aligned->GetConverter());
  EXPECT_NEAR(a->Rotation, 90, 1e-4);
  EXPECT_NEAR(a->Height, 20 / w, 1e-4);
  EXPECT_EQ(a->WidthFactor, 1);
  EXPECT_NEAR(Height(a->GetBox()), 20, 1e-3);  // turned: its length is upright
  // A fitted text keeps its height and is drawn stretched to its points.
  auto fit = LoadDxf(Entities(Text("ABC", 1, 5, 20, 0)));
  TzkDXFText* f = FirstEntity<TzkDXFText>(*fit->GetConverter());
  EXPECT_EQ(f->Height, 1);
  EXPECT_NEAR(Width(f->GetBox()), 20, 1e-3);
}

TEST(Text, AlignmentWithoutASecondPointIsLeftAligned) {
  Dxf d;
  d.G(0, "TEXT").G(8, "0").G(10, 3.0).G(20, 4.0).G(40, 1.0).G(1, "AB").G(72, "2");
  auto image = LoadDxf(Entities(d));
  TzkDXFText* t = FirstEntity<TzkDXFText>(*image->GetConverter());
  EXPECT_EQ(t->HAlign, 0);
  EXPECT_EQ(t->StartPoint.X, 3);
  EXPECT_EQ(t->StartPoint.Y, 4);
}

// Codes of every kind, in any order and any number, each read where it stands (the text is
// read once for each kind of code: a place found for one kind is kept until it is passed).
TEST(Text, PercentAndUnicodeCodes) {
  std::string many;
  std::u16string manyWide;
  for (int i = 0; i < 2000; ++i) {
    many += i % 2 ? "\\u+0042" : "\\U+0041";
    manyWide += i % 2 ? u'B' : u'A';
  }
  struct Case {
    std::string text;
    std::u16string wide;
  } cases[] = {{"%%1234", u"{4"},  // %%123 is "{", the fourth digit stays
               {"%%a", u"a"},
               {"x\\U+00e9y", u"x\u00E9y"},
               {"\\M+18140", u"\u3000"},  // a Shift-JIS code read in its code page
               {"\\U+0041%%066\\M+18140\\u+0043%%%068", u"AB\u3000C%068"},
               {"%%065x\\M+18140%%066\\U+0043y", u"Ax\u3000BCy"},
               {many + "%%067", manyWide + u"C"}};
  for (const Case& c : cases) {
    auto image = LoadDxf(Entities(Text(c.text.c_str())));
    TzkDXFText* t = FirstEntity<TzkDXFText>(*image->GetConverter());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->UnicodeText, c.wide) << c.text.substr(0, 60);
  }
}

// A caret followed by blanks keeps the caret alone, however many blanks and carets there are.
TEST(Text, CaretsLoseTheBlanksAfterThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"a^ b", "a^b"}, {"a^   b^ c", "a^b^c"}, {"^^ x", "^^x"}, {"a ^b ", "a ^b "}};
  for (const auto& [text, kept] : cases) {
    auto image = LoadDxf(Entities(Text(text)));
    TzkDXFText* t = FirstEntity<TzkDXFText>(*image->GetConverter());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, kept) << text;
  }
}

TEST(Text, SwitchesAndTheDiameterSignMakeAMultiLineText) {
  for (const char* value : {"%%c10", "%%uA%%u"}) {
    auto image = LoadDxf(Entities(Text(value, 2)));
    TzkDXFConverter& c = *image->GetConverter();
    TzkDXFText* t = FirstEntity<TzkDXFText>(c);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->MText, nullptr) << value;
    EXPECT_EQ(t->MText->Attachment, 10);
    const TFRect box = t->GetBox(), mbox = t->MText->GetBox();
    EXPECT_EQ(box.Left, mbox.Left);
    EXPECT_EQ(box.Top, mbox.Top);
    // Base Y of a converted text: −h/2 − height/2 of its block's extents.
    const TFRect b = t->MText->Block->Box;
    if (!IsBadRect(b)) {
      EXPECT_NEAR(t->MText->Block->BasePoint.Y, -(b.Top - b.Bottom) / 2 - 1, 1e-9);
    }
    // Iteration hands on the parts of the multi-line text.
    c.ExpandInserts = true;
    struct Count {
      int parts = 0;
      static void Proc(void* d, TzkDXFEntity* e) {
        if (auto* p = dynamic_cast<TzkDXFText*>(e); p && p->MTextPart) ++static_cast<Count*>(d)->parts;
      }
    } count;
    TzkCADIterate iter;
    c.Iterate(Count::Proc, &count, iter);
    EXPECT_GE(count.parts, 1) << value;
  }
}

TEST(Text, StylesWithShxFontsAreDrawnWithArial) {
  auto image = LoadDxf(Dxf().Section("TABLES").G(0, "TABLE").G(2, "STYLE").G(0, "STYLE")
                           .G(2, "S").G(3, "simplex.shx").G(0, "STYLE").G(2, "T").G(3, "txt")
                           .G(0, "ENDTAB").EndSection()
                           .Section("ENTITIES").G(0, "TEXT").G(8, "0").G(7, "S").G(10, 0.0)
                           .G(20, 0.0).G(40, 1.0).G(1, "x").EndSection().Eof().Text());
  TzkDXFConverter& c = *image->GetConverter();
  EXPECT_EQ(c.StyleByName("S")->FaceName, "simplex");
  EXPECT_EQ(c.StyleByName("T")->FaceName, "Arial");
  EXPECT_EQ(FirstEntity<TzkDXFText>(c)->Font.GetName(), "Arial");
}

TzkDXFMText* LoadMText(std::unique_ptr<TzkDXFImage>& image, const char* text, double refWidth = 0,
                       int attachment = 1, const char* codePage = nullptr) {
  Dxf d;
  d.G(0, "MTEXT").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(41, refWidth)
      .G(71, std::to_string(attachment)).G(1, text);
  image = LoadDxf(Entities(d, codePage));
  return FirstEntity<TzkDXFMText>(*image->GetConverter());
}

TEST(MText, ParagraphsAreLinesOnePointSixHeightsApart) {
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "A\\PB");
  ASSERT_NE(m, nullptr);
  const auto parts = m->Parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->Point.X, 0);
  EXPECT_EQ(parts[1]->Point.X, 0);
  EXPECT_NEAR(parts[0]->Point.Y - parts[1]->Point.Y, 1.6, 1e-9);
}

// The layout moves parts it has measured instead of loading them again; each part stands
// exactly where, and as, loading it at its place would put it.
TEST(MText, MovedPartsArePlacedAsLoadingThemThereWould) {
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "{\\fArial|b1;ab}cd\\Pe\\H2x;fg\\S1/2;\\Pxy^\\Oover\\o z", 4, 2);
  ASSERT_NE(m, nullptr);
  TzkDXFConverter& c = *image->GetConverter();
  const auto parts = m->Parts();
  ASSERT_GE(parts.size(), 6u);
  for (TzkDXFText* p : parts) {
    SCOPED_TRACE(p->Text);
    const TFRect box = p->Box;
    const TFMatrix matrix = p->Matrix;
    const TFPoint start = p->StartPoint;
    c.Loads(p);
    EXPECT_EQ(std::memcmp(&box, &p->Box, sizeof box), 0);
    EXPECT_EQ(std::memcmp(&matrix, &p->Matrix, sizeof matrix), 0);
    EXPECT_EQ(std::memcmp(&start, &p->StartPoint, sizeof start), 0);
  }
}

TEST(MText, GroupsKeepTheirFormattingInside) {
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "{\\fArial|b1;abc}def");
  const auto parts = m->Parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->Text, "abc");
  EXPECT_EQ(parts[0]->Font.GetName(), "Arial");
  EXPECT_TRUE(parts[0]->Font.GetStyle() & fmBold);
  EXPECT_EQ(parts[1]->Text, "def");
  EXPECT_FALSE(parts[1]->Font.GetStyle() & fmBold);
  EXPECT_GT(parts[1]->Point.X, parts[0]->Point.X);
}

TEST(MText, StackedTexts) {
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "\\S1/2;");
  auto parts = m->Parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->ParseState->Stack, csFraction);
  EXPECT_TRUE(parts[0]->Font.GetStyle() & fmUnderline);
  EXPECT_EQ(parts[1]->ParseState->Stack, csDenominator);
  EXPECT_EQ(parts[1]->Point.X, parts[0]->Point.X);
  m = LoadMText(image, "\\S^2;");
  parts = m->Parts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->ParseState->Stack, csLowWord);
  EXPECT_EQ(parts[0]->Text, "2");
}

TEST(MText, WrappingKeepsAWordWhole) {
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "extraordinary words", 0.5);
  const auto parts = m->Parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->Text, "extraordinary");
  EXPECT_EQ(parts[1]->Text, "words");
  EXPECT_LT(parts[1]->Point.Y, parts[0]->Point.Y);
  EXPECT_EQ(parts[1]->Point.X, 0);
}

// A long line is cut into the longest heads of words that fit the width, line after line, and
// the code-page tally and load count of the reading are those of trying one word more at a time
// (the figures the word-by-word search gave).
TEST(MText, WrappingCutsLongLinesAtTheLastWordThatFits) {
  struct Case {
    const char* text;
    double width;
    std::vector<std::string> lines;
    std::int32_t loaded, ansi, oem;
  } cases[] = {
      {"aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp", 6,
       {"aa bb cc", "dd ee ff", "gg hh ii", "jj kk ll", "mm nn", "oo pp"}, 36, 0, 0},
      {"\xC9t\xE9 \xA9 \xC0 la plage, \xA9\xA9 un deux trois quatre cinq six sept huit", 9,
       {"\xC9t\xE9 \xA9 \xC0 la", "plage, \xA9\xA9", "un deux", "trois quatre", "cinq six sept",
        "huit"},
       35, 13, 19},
      {"one two three", 100, {"one two three"}, 7, 0, 0},
      {"w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w w", 3,
       {"w w", "w w", "w w", "w w", "w w", "w w", "w w", "w w", "w w", "w w", "w w", "w w", "w w",
        "w w", "w w", "w w", "w"},
       87, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<TzkDXFImage> image;
    TzkDXFMText* m = LoadMText(image, c.text, c.width, 1, "ANSI_1252");
    ASSERT_NE(m, nullptr);
    std::vector<std::string> lines;
    for (TzkDXFText* p : m->Parts()) lines.push_back(p->Text);
    const TzkDXFConverter& conv = *image->GetConverter();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(conv.LoadedCount, c.loaded);
    EXPECT_EQ(conv.AnsiCount, c.ansi);
    EXPECT_EQ(conv.OemCount, c.oem);
  }
}

TEST(MText, AttachmentPlacesTheBasePoint) {
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "Middle\\Pcentre", 0, 5);
  const TFRect b = m->Block->Box;
  ASSERT_FALSE(IsBadRect(b));
  EXPECT_NEAR(m->Block->BasePoint.X, (b.Right - b.Left) / 2, 1e-9);
  EXPECT_NEAR(m->Block->BasePoint.Y, -(b.Top - b.Bottom) / 2, 1e-9);
}

TEST(MText, DoubleByteTextIsNeverReadAsACode) {
  // "ソ" in Shift-JIS ends in the byte of a backslash.
  std::unique_ptr<TzkDXFImage> image;
  TzkDXFMText* m = LoadMText(image, "\x83\x5CP", 0, 1, "ANSI_932");
  const auto parts = m->Parts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->Text, "\x83\x5CP");
}

std::string AttributeDrawing(int defFlags, bool attribInvisible) {
  return Dxf()
      .Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "B").G(70, "2").G(10, 0.0).G(20, 0.0)
      .G(0, "ATTDEF").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(1, "def").G(2, "TAG")
      .G(3, "?").G(70, std::to_string(defFlags))
      .G(0, "ENDBLK").EndSection()
      .Section("ENTITIES").G(0, "INSERT").G(8, "0").G(66, "1").G(2, "B").G(10, 5.0).G(20, 5.0)
      .G(0, "ATTRIB").G(8, "0").G(10, 5.0).G(20, 5.0).G(40, 1.0).G(1, "value").G(2, "TAG")
      .G(70, attribInvisible ? "1" : "0").G(0, "SEQEND")
      .EndSection().Eof().Text();
}

TEST(Attributes, BlockBoxesCountOnlyConstantDefinitions) {
  for (int flags : {0, 1, 2}) {
    auto image = LoadDxf(AttributeDrawing(flags, false));
    TzkDXFBlock* b = image->GetConverter()->BlockByName("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(IsBadRect(b->Box), flags != 2) << flags;
  }
}

TEST(Attributes, AnAttributeOfADefinitionIsHandedOnAndTheDefinitionSkipped) {
  auto image = LoadDxf(AttributeDrawing(8, true));  // a preset definition, an invisible value
  TzkDXFConverter& c = *image->GetConverter();
  c.ExpandInserts = true;
  struct Seen {
    std::vector<std::string> texts;
    static void Proc(void* d, TzkDXFEntity* e) {
      if (auto* t = dynamic_cast<TzkDXFText*>(e)) static_cast<Seen*>(d)->texts.push_back(t->Text);
    }
  } seen;
  TzkCADIterate iter;
  c.Iterate(Seen::Proc, &seen, iter);
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"value"}));
  auto* insert = FirstEntity<TzkDXFInsert>(c);
  ASSERT_EQ(insert->GetCount(), 1);
  EXPECT_EQ(insert->EntName(), "INSERT B");
  EXPECT_EQ(insert->Attrib("TAG")->EntName(), "ATTRIB TAG = value");
}

}  // namespace text_test
}  // namespace orvel
