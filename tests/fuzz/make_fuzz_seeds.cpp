// Writes the seed corpora of the fuzz targets with the program's own writers, so that the
// seeds follow the formats as they change: make_fuzz_seeds OUT writes OUT/TARGET/NAME files.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "FuzzPost.h"
#include "FuzzTempFolder.h"
#include "FuzzUndo.h"
#include "FuzzView.h"
#include "../importdwg/DwgTestFile.h"
#include "annotation/SymbolFile.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutPostEditor.h"
#include "cam/MillPostEditor.h"
#include "cam/ProcessTableRules.h"
#include "cam/ToolTableRules.h"
#include "document/DrawingFile.h"
#include "document/ElementClipboard.h"
#include "document/TitleFrameFile.h"
#include "exchange/BmiFile.h"
#include "platform/IniFile.h"
#include "platform/SettingsFile.h"

using namespace orvel;
namespace fs = std::filesystem;

namespace {

fs::path g_out;

void Seed(const char* target, const char* name, std::span<const std::uint8_t> bytes) {
  fs::create_directories(g_out / target);
  fuzz::WriteFile(g_out / target / name, bytes);
}

void Seed(const char* target, const char* name, const std::string& text) {
  Seed(target, name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Drawing& FreshDrawing(Drawing& d) {
  d.Allocate();
  d.Reset();
  return d;
}

// Every dimension and text kind with its strings, on a named page with a title frame.
void AddAnnotations(Drawing& d) {
  d.InitPage(5);
  d.Page(5).pageName = d.AddPoolString("\x83\x79\x81\x5b\x83\x57");  // ページ
  d.Page(5).titleFrameName = d.AddPoolString("A3.WK4");
  for (int kind = kEntityLinearDim; kind <= 37; ++kind) {
    const KindLayout k = LayoutOfKind(kind);
    if (!k.known) continue;
    EntityGeometry g;
    for (int w = 0; w < 8; ++w) g.SetF(w, static_cast<float>(w + kind));
    for (int word : k.StringWords()) g.SetI(word, d.AddPoolString("12.5"));
    if (kind < kEntityNote) d.AddDimension(kind, false, g);
    else d.AddText(kind, false, g);
  }
}

void DrawingSeeds() {
  Drawing empty(fuzz::kFuzzLimits);
  Seed("drawing_file", "empty.dg4", EncodeDrawing(FreshDrawing(empty)));
  Drawing shapes(fuzz::kFuzzLimits);
  fuzz::BuildUndoDrawing(FreshDrawing(shapes));
  Seed("drawing_file", "shapes.dg4", EncodeDrawing(shapes));
  Drawing notes(fuzz::kFuzzLimits);
  AddAnnotations(FreshDrawing(notes));
  Seed("drawing_file", "annotations.dg4", EncodeDrawing(notes));
  // The viewer panel's preview reads the same files.
  Seed("panel_drawing", "shapes.dg4", EncodeDrawing(shapes));
  Seed("panel_drawing", "annotations.dg4", EncodeDrawing(notes));
}

void TitleFrameSeeds() {
  Drawing d(fuzz::kFuzzLimits);
  fuzz::BuildUndoDrawing(FreshDrawing(d));
  EntityGeometry bare;  // a note without a text
  bare.SetF(3, 2.5f);
  bare.SetI(4, -1);
  d.AddText(kEntityNote, false, bare);
  const std::int32_t construction = d.AddLine(false, 0, 0, 1, 1);  // left out of the file
  d.Header(construction).SetLineType(6);
  Seed("title_frame", "frame.wk4", EncodeTitleFrame(d, 0));
  Seed("title_frame", "magic_only.wk4", EncodeTitleFrame(FreshDrawing(d), 1));
}

void ClipboardSeeds() {
  Drawing d(fuzz::kFuzzLimits);
  fuzz::BuildUndoDrawing(FreshDrawing(d));
  AddAnnotations(d);
  Seed("clipboard_file", "page.qm4", EncodeClipboard(d, false, {10, 20}));
}

void SymbolSeeds() {
  std::vector<std::uint8_t> file(kSymbolMagic.begin(), kSymbolMagic.end());
  file.push_back(0);
  const SymbolPrimitive prims[] = {
      {1, 0, 1, 0, {-5, -5, 5, 5, 0}},
      {2, 2, 3, 1, {0, 0, 4, 0, 2 * std::numbers::pi}},
      {3, 1, 2, 0, {1, 1, 3, 0.25, 3.0}},
      {5, 0, 0, 0, {1, 2, 3, 4, 5}},  // a kind the reader skips
  };
  for (const SymbolPrimitive& p : prims) {
    const std::vector<std::uint8_t> rec = EncodeSymbolRecord(p);
    file.insert(file.end(), rec.begin(), rec.end());
  }
  Seed("symbol_file", "mark.qms", file);
  Seed("panel_symbol", "mark.qms", file);  // the viewer panel's preview reads it too
}

// Every kind either BMI dialect writes, from the annotation drawing and the undo drawing's shapes.
void BmiSeeds() {
  Drawing d(fuzz::kFuzzLimits);
  fuzz::BuildUndoDrawing(FreshDrawing(d));
  d.AddEllipse(false, {1, 2, 0.5, 4, 2, 0, 3});
  AddAnnotations(d);
  d.SetCurrentPage(0);
  for (int page : {0, 5}) {
    const std::string suffix = page == 0 ? "shapes" : "annotations";
    Seed("bmi_file", (suffix + ".bmi").c_str(), EncodeBmiV1(d, page, nullptr));
    Seed("bmi_file", (suffix + ".bmw").c_str(), EncodeBmiV4(d, page));
  }
}

void SettingsSeeds() {
  SettingsRecord defaults;
  LoadSettings(IniFile{}, "/opt/orvel/", defaults);
  IniFile ini;
  WriteSettings(ini, defaults, {{"\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88"}, {"a.pas"}});
  Seed("settings_file", "defaults.ini", ini.Serialize());
}

// A plotter definition with every key and block (no writer makes these: they are hand-written).
void PlotterSeeds() {
  Seed("plotter_definition", "keys.plt",
       "#COMMAND=HP-GL\n#GDU=0.025\n#LLT0=LT;  solid\n#LLT1=LT2,4;\n#CLT0=LT;\n#SLT4=LT6$\n"
       "#INIT\nIN;[.N;19:$\n#A3\nIP;\n#A4R\nRO90;\n#EXIT\nPU;\n#SP0\n");
}

// Each scenario logs groups the way commands do; its seed is the script and UNDO.DAT.
void UndoSeed(const char* name, const fuzz::UndoScript& script,
              void (*log)(TChildForm&, Drawing&)) {
  if (!OpenUndoJournals(fuzz::TempFolder())) std::abort();
  {
    fuzz::FuzzWindow window;
    TChildForm& w = window.form;
    if (!fuzz::CreateUndoWindow(w)) std::abort();
    log(w, w.drawing());
  }
  CloseUndoJournals();
  std::vector<std::uint8_t> journal;
  if (!ReadWholeFile(fuzz::TempFolder() / "WORK" / "UNDO.DAT", journal)) std::abort();
  std::vector<std::uint8_t> seed = fuzz::EncodeUndoScript(script);
  seed.insert(seed.end(), journal.begin(), journal.end());
  Seed("undo_journal", name, seed);
}

void UndoSeeds() {
  UndoSeed("added.undo", {1, 3, 0b010}, [](TChildForm& w, Drawing& d) {
    if (LogUndo(w, kUndoAdded, d.AddLine(false, 1, 1, 9, 9))) CloseUndoGroup(w);
  });
  UndoSeed("group_deleted.undo", {1, 2, 0b10}, [](TChildForm& w, Drawing&) {
    for (std::int32_t i : {5, 8, 11, 12}) LogUndo(w, kUndoGroupDeleted, i);
    CloseUndoGroup(w);
  });
  UndoSeed("modified.undo", {2, 4, 0b1100}, [](TChildForm& w, Drawing& d) {
    EntityGeometry before = d.Geometry(1);
    before.SetD(2, 9);
    LogUndoRaw(w, kUndoModified, 1, d.Header(1), before);
    CloseUndoGroup(w);
    for (std::int32_t i : {5, 6, 7, 11}) LogUndo(w, kUndoGroupModified, i);
    CloseUndoGroup(w);
  });
}

// DXF drawings written group by group (the program writes no DXF of this breadth): tables,
// blocks with attributes, every entity kind the model reads, and the draw-order table.
std::string DxfPairs(std::initializer_list<std::pair<int, const char*>> pairs) {
  std::string s;
  for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

void DxfSeeds() {
  const std::string tables = DxfPairs({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$LTSCALE"}, {40, "2"}, {9, "$DWGCODEPAGE"},
      {3, "ANSI_1252"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"},
      {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASH"}, {73, "2"}, {49, "1"}, {49, "-0.5"},
      {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {62, "-3"}, {6, "DASH"},
      {70, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "S"}, {3, "arial.ttf"},
      {0, "ENDTAB"}, {0, "ENDSEC"}});
  const std::string blocks = DxfPairs({
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "2"}, {10, "1"},
      {20, "1"}, {0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"},
      {0, "ATTDEF"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "v"}, {2, "TAG"}, {70, "0"},
      {0, "INSERT"}, {8, "0"}, {2, "C"}, {10, "1"}, {20, "1"}, {0, "ENDBLK"},
      {0, "BLOCK"}, {8, "0"}, {2, "C"}, {70, "0"}, {0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"},
      {40, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
  const std::string entities = DxfPairs({
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "INSERT"}, {8, "A"}, {62, "1"}, {66, "1"}, {2, "B"}, {10, "10"}, {20, "0"}, {41, "2"},
      {50, "90"}, {0, "ATTRIB"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "1"}, {1, "x"}, {2, "TAG"},
      {70, "0"}, {0, "SEQEND"},
      {0, "LWPOLYLINE"}, {8, "A"}, {90, "3"}, {70, "1"}, {43, "0.5"}, {10, "0"}, {20, "0"},
      {42, "1"}, {10, "2"}, {20, "0"}, {10, "2"}, {20, "2"},
      {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "16"}, {71, "2"}, {72, "2"}, {0, "VERTEX"},
      {8, "0"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "0"}, {0, "VERTEX"},
      {8, "0"}, {10, "0"}, {20, "1"}, {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "1"}, {0, "SEQEND"},
      {0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "3"}, {50, "350"}, {51, "10"},
      {0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "0"}, {40, "0.5"},
      {0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {40, "0"}, {40, "0"},
      {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"},
      {10, "1"}, {20, "2"}, {10, "3"}, {20, "2"}, {10, "4"}, {20, "0"},
      {0, "SPLINE"}, {8, "0"}, {74, "3"}, {11, "0"}, {21, "0"}, {11, "1"}, {21, "1"}, {11, "3"},
      {21, "0"},
      {0, "TEXT"}, {8, "0"}, {7, "S"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "%%c10 %%uA%%u"},
      {72, "5"}, {11, "20"}, {21, "0"},
      {0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {41, "5"}, {71, "5"},
      {1, "{\\fArial|b1;Big} one\\Ptwo \\S1/2; words wrap here"},
      {0, "DIMENSION"}, {8, "0"}, {10, "10"}, {20, "5"}, {11, "5"}, {21, "5"}, {13, "0"},
      {23, "0"}, {14, "10"}, {24, "0"}, {70, "0"},
      {0, "LEADER"}, {8, "0"}, {71, "1"}, {72, "0"}, {76, "2"}, {10, "0"}, {20, "0"}, {10, "10"},
      {20, "0"},
      {0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "ANSI31"}, {70, "0"},
      {71, "0"}, {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"},
      {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}, {97, "0"},
      {75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "1"}, {53, "45"}, {43, "0"},
      {44, "0"}, {45, "-0.7"}, {46, "0.7"}, {79, "2"}, {49, "1"}, {49, "-0.5"},
      {0, "VIEWPORT"}, {8, "0"}, {67, "1"}, {10, "5"}, {20, "5"}, {40, "10"}, {41, "10"},
      {68, "2"}, {69, "2"}, {12, "0"}, {22, "0"}, {45, "20"},
      {0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"},
      {13, "1"}, {23, "1"},
      {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "SORTENTSTABLE"}, {5, "F0"},
      {331, "1"}, {5, "2"}, {0, "ENDSEC"}, {0, "EOF"}});
  Seed("dxf_reader", "drawing.dxf", tables + blocks + entities);
  Seed("dxf_reader", "entities.dxf", entities);
  Seed("dxf_reader", "tables.dxf", tables + DxfPairs({{0, "EOF"}}));
  // The viewer panel reads the same subset of DXF text.
  Seed("panel_dxf", "drawing.dxf", tables + blocks + entities);
  Seed("panel_dxf", "entities.dxf", entities);
  // Both imports into a drawing read the same files.
  Seed("dxf_import", "drawing.dxf", tables + blocks + entities);
  Seed("dxf_import", "entities.dxf", entities);
}

// A shape font with an information shape and one letter (pen down, up 3, pen up, left 2); the
// hand-made big and unicode fonts lie in tests/fixtures/fuzz/shx_font.
void ShxSeeds() {
  std::string font = std::string("AutoCAD-86 shapes 1.0\r\n\x1a") + std::string("\0\0\x41\0\x02\0", 6);
  const std::string info("S\0\x06\x02\x00", 5), letter("A\0\x01\x34\x02\x28\x00", 7);
  font += std::string("\0\0", 2) + char(info.size()) + std::string("\0", 1);
  font += std::string("\x41\0", 2) + char(letter.size()) + std::string("\0", 1);
  Seed("shx_font", "shapes.shx", font + info + letter);
}

// Small R2000 DWG files: a layer and lines in one and in two object-map sections, and an
// R14 image of the same objects; the fuzzer mutates their bit streams and maps.
void DwgSeeds() {
  using namespace orvel::test;
  DwgFile one;
  one.Object(0x10, Layer(0x10, "WALL", 0x10, 3)).Object(0x20, Line(0x20, 0x10, 1, 2, 5, 7, 1, 9));
  Seed("dwg_reader", "one_section.dwg", one.Build());
  DwgFile two;
  two.Object(0x10, Layer(0x10, "OFF", 0x12, 5)).NextMapSection();
  two.Object(0x20, Line(0x20, 0x10, 0, 0, 3, 4)).Object(0x21, Line(0x21, 0x99, 1, 1, 2, 2, 7));
  Seed("dwg_reader", "two_sections.dwg", two.Build());
  Seed("dwg_reader", "r14_head.dwg", DwgFile().Version("AC1014").CodePage(38).Build());
  Dwg12File r12;
  r12.Record(1, 0, Dwg12File::Doubles({1, 2, 0, 4, 6, 0}));
  r12.Record(3, 0, Dwg12File::Doubles({5, 5, 2}));
  Seed("dwg_reader", "r12_entities.dwg", r12.Build());
}

// Each post image as it stands, through the tables and through its editor (fuzz input layout:
// FuzzPost.h), each cut short, and each with a field of its header and of its first tool or
// condition changed.
void PostSeeds() {
  static const char* const kNames[] = {"new_mil", "tools_mil", "new_cut", "options_cut"};
  const auto images = fuzz::MakePostImages();
  for (std::uint8_t i = 0; i < fuzz::kPostImages; ++i) {
    const std::string name = kNames[i];
    Seed("post_file", (name + ".post").c_str(), std::vector<std::uint8_t>{i});
    Seed("post_file", (name + "_editor.post").c_str(), std::vector<std::uint8_t>{static_cast<std::uint8_t>(i | fuzz::kPostEditorFlag)});
    Seed("post_file", (name + "_cut.post").c_str(),
         std::vector<std::uint8_t>{static_cast<std::uint8_t>(i | fuzz::kPostCutFlag), 0x10, 0x27, 0});
    const std::uint8_t big[] = {0xFF, 0xFF, 0xFF, 0x7F};
    for (const std::uint32_t offset : {std::uint32_t{20}, std::uint32_t{300}, std::uint32_t{2000}})
      Seed("post_file", (name + "_at" + std::to_string(offset) + ".post").c_str(), fuzz::PostPatchInput(i, offset, big));
  }
}

// Scripts that reach every part of the language: declarations, statements, the library,
// exceptions and the built-in classes.
void ScriptSeeds() {
  Seed("script_source", "loops.pas",
       "program L; var i, n: Integer; s: String;\nbegin n := 0; for i := 1 to 10 do begin if i mod 2 = 0 "
       "then Continue; n := n + i; end; while n > 0 do n := n - 7; repeat Inc(n) until n > 3; "
       "s := IntToStr(n); case n of 1..3: Writeln('a'); 4: Writeln(s) else Writeln('z') end; end.");
  Seed("script_source", "types.pas",
       "type TP = record x, y: Double; end; TE = (A, B, C); TS = set of TE;\n"
       "var p: TP; a: array[1..3] of TP; d: array of Integer; t: TS; e: TE;\n"
       "function F(const q: TP; var k: Integer): Double; begin k := k + 1; Result := q.x * q.y; end;\n"
       "begin p.x := 2; p.y := 3; a[2] := p; SetLength(d, 4); d[3] := 5; t := [A, C] + [B];\n"
       "if B in t then Writeln(FloatToStr(F(a[2], d[3]))); with p do x := y; e := Succ(A);\n"
       "Writeln(Format('%d %.2f %s', [d[3], p.x, 'x'])); end.");
  Seed("script_source", "errors.pas",
       "var l: TStringList; z: Integer;\nprocedure P; begin raise Exception.Create('e'); end;\n"
       "begin l := TStringList.Create; try l.Add('b'); l.Add('a'); l.Sort; Writeln(l[0]); "
       "try P; except on E: Exception do Writeln(E.Message); end; z := 0; z := 1 div z; "
       "finally l.Free; end; end.");
}

// NC programs in the two number forms the CUT writers use, with the words the reader acts on.
void NcSeeds() {
  Seed("nc_program", "decimal.nc",
       std::string("%\r\nG92X0.0Y0.0\r\nG90G00X10.0Y-5.0\r\nG41G01X10.0Y0.0D70\r\nX50.0Y0.0\r\n"
                   "G02X60.0Y10.0R10.0\r\nG03X70.0Y20.0I0.0J10.0\r\nG40G01X0.0Y0.0\r\nM02\r\n%\r\n"));
  Seed("nc_program", "integer.nc",
       std::string("N0010\r\nG90G00X10000Y-5000\r\nG01X10000Y0\r\nG03I-5000\r\nG91G01X1000\r\n"));
  // LinuxCNC's O-word flow: a subroutine called in a loop, conditions, a repeat, a do loop with
  // break and continue, and arcs about absolute centres.
  Seed("nc_program", "flow.ngc",
       std::string("G21 G90 F100\no100 sub\n  G1 X#1 Y#2\n  o100 return [#1 + #2]\no100 endsub\n#<i> = 0\n"
                   "o101 while [#<i> LT 4]\n  o100 call [#<i> * 10] [5]\n  #<i> = [#<i> + 1]\no101 endwhile\n"
                   "o102 if [#<_value> GT 30]\n  G1 X0 Y20\no102 elseif [#<i> EQ 2]\n  G1 X1\no102 else\n"
                   "  G1 X29.5 Y20\no102 endif\no103 repeat [3]\n  G91 G1 X5\no103 endrepeat\nG90\n"
                   "o104 do\n  #<i> = [#<i> - 1]\n  o105 if [#<i> EQ 2]\n    o104 continue\n  o105 endif\n"
                   "  o106 if [#<i> LT 0]\n    o104 break\n  o106 endif\n  G1 X[#<i> * 3] Y-5\n"
                   "o104 while [1]\nG90.1 G3 X20. Y10. I15. J10.\nG91.1 G2 X10. Y10. I-5. J0\nM2\n"));
}

// The kernel's Booleans and offsets (layout: fuzz_region_ops.cpp): a square with a hole
// against a moved copy, a star with arcs against a circle, a circle offset inward.
void RegionOpsSeeds() {
  Seed("region_ops", "square-hole-moved.bin",
       std::vector<std::uint8_t>{0x04, 0x00, 0x98, 0x11, 9, 40, 1, 9, 40, 1, 9, 40, 1, 9, 40, 1, 0x00, 9, 20, 1, 9, 20, 1, 9, 20, 1});
  Seed("region_ops", "star-arcs-circle.bin",
       std::vector<std::uint8_t>{0x00, 0x00, 0x88, 0x05, 30, 40, 30, 50, 20, 1, 40, 44, 0xf4, 20, 36, 1, 30, 40, 9,
                                 60, 28, 2, 30, 40, 1, 0x60, 20});
  Seed("region_ops", "circle-offset.bin", std::vector<std::uint8_t>{0x01, 0xf0, 0x00, 0x20, 24});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUT\n");
    return 2;
  }
  g_out = argv[1];
  DrawingSeeds();
  TitleFrameSeeds();
  ClipboardSeeds();
  SymbolSeeds();
  SettingsSeeds();
  PlotterSeeds();
  UndoSeeds();
  ScriptSeeds();
  BmiSeeds();
  PostSeeds();
  DxfSeeds();
  ShxSeeds();
  DwgSeeds();
  NcSeeds();
  RegionOpsSeeds();
  return 0;
}
