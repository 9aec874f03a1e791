// Both DXF import roads (DXF読込み through the viewer panel, DXF救済読込み through the
// imported-drawing model) and the DWG road, judged by ezdxf: every line, circle, arc, ellipse
// made of a scaled circle, polyline segment and solid edge a file draws in model space is where
// ezdxf's explode puts it (block references scaled, rotated, nested and mirrored, entities in
// their own coordinate systems, and on the ordinary road every cell of a MINSERT's grid as
// ezdxf's multi_insert() gives it), within 0.001 mm and up to the ordinary import's shift of the
// file's lower-left extent; and the drawing holds no such element ezdxf does not draw. Radii of
// scaled blocks, rotated and nested references and mirrored entities once came in wrong, and a
// MINSERT of 5 × 5 as one copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "../support/MissingTool.h"
#include "../document/HeadlessWindow.h"
#include "../importdwg/DwgTestFile.h"
#include "../support/MissingTool.h"
#include "EntityDump.h"
#include "ImportMessage.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "exchange/CadPanel.h"
#include "exchange/ModelImport.h"
#include "exchange/PanelImport.h"
#include "importdwg/DxfImage.h"
#include "importmodel/DxfAcis.h"
#include "importmodel/DxfConverter.h"
#include "platform/Encoding.h"

namespace orvel::test {
namespace imported_geometry_test {

constexpr double kTolerance = 0.001;
constexpr double kTwoPiTurn = 2 * std::numbers::pi;

struct P2 {
  double x = 0, y = 0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(double k, P2 a) { return {k * a.x, k * a.y}; }
double Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Segment {
  P2 a, b;
};
/// The points c + u·cos t + v·sin t for t from t0 to t1 (t0 < t1, at most a turn apart).
struct Conic {
  P2 c, u, v;
  double t0 = 0, t1 = kTwoPiTurn;
  P2 At(double t) const { return c + std::cos(t) * u + std::sin(t) * v; }
  bool Full() const { return t1 - t0 > kTwoPiTurn - 1e-9; }
  /// The semi-axes, longer first (the singular values of the matrix [u v]).
  std::pair<double, double> Axes() const {
    const double p = u.x * u.x + u.y * u.y, q = v.x * v.x + v.y * v.y, r = u.x * v.x + u.y * v.y;
    const double mean = (p + q) / 2, spread = std::hypot((p - q) / 2, r);
    return {std::sqrt(mean + spread), std::sqrt(std::max(0.0, mean - spread))};
  }
  /// How far the point is from the full curve, measured along its ray from the centre in the
  /// curve's own parameter plane (exact on the curve, close near it).
  double Off(P2 p) const {
    const double det = u.x * v.y - u.y * v.x;
    if (std::fabs(det) < 1e-12) return 1e300;
    const P2 d = p - c;
    const double cs = (d.x * v.y - d.y * v.x) / det, sn = (u.x * d.y - u.y * d.x) / det;
    const double n = std::hypot(cs, sn);
    if (n == 0) return Dist(p, c + u);
    return Dist(p, c + (cs / n) * u + (sn / n) * v);
  }
};

bool SameSegment(const Segment& s, const Segment& t) {
  return (Dist(s.a, t.a) <= kTolerance && Dist(s.b, t.b) <= kTolerance) ||
         (Dist(s.a, t.b) <= kTolerance && Dist(s.b, t.a) <= kTolerance);
}

// Two conics are the same set of points: one centre, one pair of semi-axes, every sample of
// each on the other, and for arcs the same ends and the same middle (an affine map keeps the
// middle of the parameter span, whichever way it turns the arc).
bool SameConic(const Conic& s, const Conic& t) {
  if (Dist(s.c, t.c) > kTolerance || s.Full() != t.Full()) return false;
  const auto [sa, sb] = s.Axes();
  const auto [ta, tb] = t.Axes();
  if (std::fabs(sa - ta) > kTolerance || std::fabs(sb - tb) > kTolerance) return false;
  for (int k = 0; k < 16; ++k) {
    const double f = k / 16.0;
    if (s.Off(t.At(t.t0 + f * (t.t1 - t.t0))) > kTolerance) return false;
    if (t.Off(s.At(s.t0 + f * (s.t1 - s.t0))) > kTolerance) return false;
  }
  if (s.Full()) return true;
  const P2 s0 = s.At(s.t0), s1 = s.At(s.t1), t0 = t.At(t.t0), t1 = t.At(t.t1);
  const bool ends = (Dist(s0, t0) <= kTolerance && Dist(s1, t1) <= kTolerance) ||
                    (Dist(s0, t1) <= kTolerance && Dist(s1, t0) <= kTolerance);
  return ends && Dist(s.At((s.t0 + s.t1) / 2), t.At((t.t0 + t.t1) / 2)) <= kTolerance;
}

// Shapes kept in cells of a grid by a point of each (a line's middle, a conic's centre), so
// that a match is looked for among neighbours only.
struct Shapes {
  std::vector<Segment> lines;
  std::vector<Conic> conics;
  std::unordered_map<long long, std::vector<std::size_t>> lineCells, conicCells;

  static long long Cell(P2 p, int dx = 0, int dy = 0) {
    const long long x = static_cast<long long>(std::floor(p.x / 0.01)) + dx;
    const long long y = static_cast<long long>(std::floor(p.y / 0.01)) + dy;
    return x * 1'000'003LL + y;
  }
  void Add(const Segment& s) {
    lineCells[Cell(0.5 * (s.a + s.b))].push_back(lines.size());
    lines.push_back(s);
  }
  void Add(const Conic& c) {
    conicCells[Cell(c.c)].push_back(conics.size());
    conics.push_back(c);
  }
  template <typename T, typename Same>
  static bool Find(const std::vector<T>& items,
                   const std::unordered_map<long long, std::vector<std::size_t>>& cells, P2 at,
                   const T& want, Same same) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const auto it = cells.find(Cell(at, dx, dy));
        if (it == cells.end()) continue;
        for (std::size_t i : it->second)
          if (same(items[i], want)) return true;
      }
    return false;
  }
  bool Has(const Segment& s) const {
    return Find(lines, lineCells, 0.5 * (s.a + s.b), s, SameSegment);
  }
  bool Has(const Conic& c) const { return Find(conics, conicCells, c.c, c, SameConic); }
};

// What ezdxf draws: what a drawing must hold, and what it may hold besides; of these, what the
// copies of a grid of block references past its first draw (a road that places every copy
// must hold them).
struct Reference {
  Shapes required, allowed, grid;
  // With "--texts": where each text's baseline starts, its direction (radians) and height.
  struct Text {
    P2 start;
    double angle = 0, height = 0;
  };
  std::vector<Text> texts;
};

/// Output lines of a program run by the shell, without their line ends.
std::vector<std::string> OutputLines(const std::string& command) {
  std::vector<std::string> lines;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
  ::pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// ezdxf's explosion of each file, by path (an argument may also be "--optional=H1,H2" for the
/// file after it); empty when /usr/bin/python3 or ezdxf is missing.
std::map<std::string, Reference> ReadWithEzdxf(const std::vector<std::string>& paths) {
  std::string command = std::string("/usr/bin/python3 '") + ORVEL_SOURCE_DIR +
                        "/tests/exchange/ezdxf_exploded.py'";
  for (const std::string& p : paths) command += " '" + p + "'";
  std::map<std::string, Reference> out;
  Reference* file = nullptr;
  for (const std::string& line : OutputLines(command)) {
    if (line == "missing") return {};
    if (line.rfind("file ", 0) == 0) {
      file = &out[line.substr(5)];
      continue;
    }
    Segment s;
    Conic c;
    Reference::Text t;
    char tag = 0;
    bool isLine = false;
    if (std::sscanf(line.c_str(), "text %lf %lf %lf %lf %c", &t.start.x, &t.start.y, &t.angle,
                    &t.height, &tag) == 5) {
      if (file != nullptr) file->texts.push_back(t);
      continue;
    }
    if (std::sscanf(line.c_str(), "line %lf %lf %lf %lf %c", &s.a.x, &s.a.y, &s.b.x, &s.b.y,
                    &tag) == 5) {
      isLine = true;
    } else if (std::sscanf(line.c_str(), "conic %lf %lf %lf %lf %lf %lf %lf %lf %c", &c.c.x,
                           &c.c.y, &c.u.x, &c.u.y, &c.v.x, &c.v.y, &c.t0, &c.t1, &tag) != 9) {
      ADD_FAILURE() << "ezdxf: " << line;
      continue;
    }
    if (file == nullptr) continue;
    // The drawing refuses elements too small to see; they are not asked for.
    const bool seen = isLine ? Dist(s.a, s.b) > kTolerance : c.Axes().second > kTolerance;
    Shapes* must = tag == 'r' ? &file->required : tag == 'g' ? &file->grid : nullptr;
    if (isLine) {
      file->allowed.Add(s);
      if (must && seen) must->Add(s);
    } else {
      file->allowed.Add(c);
      if (must && seen) must->Add(c);
    }
  }
  return out;
}

/// The lines, circles, arcs and ellipses of a drawing, moved by the shift.
Shapes ShapesOf(const Drawing& d, P2 shift) {
  Shapes s;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityGeometry& g = d.Geometry(i);
    switch (d.Header(i).Type()) {
      case kEntityLine: {
        const LineGeometry l = GetLine(g);
        s.Add(Segment{P2{l.x1, l.y1} + shift, P2{l.x2, l.y2} + shift});
        break;
      }
      case kEntityCircle:
      case kEntityArc: {
        const ArcGeometry a = GetArc(g);
        Conic c{P2{a.cx, a.cy} + shift, {a.r, 0}, {0, a.r}, 0, kTwoPiTurn};
        if (d.Header(i).Type() == kEntityArc) {
          c.t0 = a.start;
          c.t1 = a.end;
        }
        while (c.t1 <= c.t0) c.t1 += kTwoPiTurn;
        s.Add(c);
        break;
      }
      case kEntityEllipse: {
        const EllipseGeometry e = GetEllipse(g);
        const double cs = std::cos(e.rotation), sn = std::sin(e.rotation);
        Conic c{P2{e.cx, e.cy} + shift, {e.a * cs, e.a * sn}, {-e.b * sn, e.b * cs}, e.start, e.end};
        while (c.t1 <= c.t0) c.t1 += kTwoPiTurn;
        s.Add(c);
        break;
      }
      default: break;
    }
  }
  return s;
}

/// The judgement of one road on one file; what the drawing holds of Unjudged is not compared.
/// With GridCopies the copies of a grid past its first are required, else only allowed.
void Judge(const std::string& road, const Drawing& d, P2 shift, const Reference& ref,
           bool gridCopies, const Shapes& unjudged = {}) {
  SCOPED_TRACE(road);
  const Shapes ours = ShapesOf(d, shift);
  int missing = 0, stray = 0;
  auto report = [&](int& count, const std::string& what) {
    if (++count <= 5) ADD_FAILURE() << what;
  };
  auto text = [](const Segment& s) {
    std::ostringstream o;
    o << "line (" << s.a.x << ", " << s.a.y << ") - (" << s.b.x << ", " << s.b.y << ")";
    return o.str();
  };
  auto ctext = [](const Conic& c) {
    std::ostringstream o;
    const auto [a, b] = c.Axes();
    o << "conic centre (" << c.c.x << ", " << c.c.y << ") axes " << a << " " << b << " from ("
      << c.At(c.t0).x << ", " << c.At(c.t0).y << ") to (" << c.At(c.t1).x << ", "
      << c.At(c.t1).y << ")";
    return o.str();
  };
  for (const Shapes* must : {&ref.required, gridCopies ? &ref.grid : nullptr}) {
    if (must == nullptr) continue;
    for (const Segment& s : must->lines)
      if (!ours.Has(s)) report(missing, "missing " + text(s));
    for (const Conic& c : must->conics)
      if (!ours.Has(c)) report(missing, "missing " + ctext(c));
  }
  for (const Segment& s : ours.lines)
    if (!ref.allowed.Has(s) && !unjudged.Has(s)) report(stray, "not drawn by ezdxf: " + text(s));
  for (const Conic& c : ours.conics)
    if (!ref.allowed.Has(c)) report(stray, "not drawn by ezdxf: " + ctext(c));
  EXPECT_EQ(missing, 0) << "elements ezdxf draws that the drawing lacks";
  EXPECT_EQ(stray, 0) << "elements of the drawing ezdxf does not draw";
  // Nothing twice: the drawing holds no more than ezdxf draws.
  EXPECT_LE(ours.lines.size() + ours.conics.size(),
            ref.allowed.lines.size() + ref.allowed.conics.size() + unjudged.lines.size());
}

double PanelOrigin(double v) {
  return std::fabs(v) < kPanelOriginNear || std::fabs(v) > kPanelOriginFar ? 0 : v;
}

constexpr DrawingLimits kRoomy{400000, 120000};

// The ordinary import: the panel reads the file, its records go into the drawing shifted by the
// file's lower-left extent, which is returned.
P2 ImportThroughPanel(const std::string& path, Drawing& d) {
  TCADPanel panel;
  panel.ReadDXF(path);
  d.Allocate();
  d.Reset();
  ImportLayerTable table;
  ImportPanelRecords(d, panel, false, PanelImportSettings{}, table);
  return {PanelOrigin(panel.ExtMinX), PanelOrigin(panel.ExtMinY)};
}

// The ordinary import places every copy of a MINSERT's grid (the imported-drawing model one).
void JudgePanelRoad(const std::string& path, const Reference& ref) {
  Drawing d{kRoomy, DrawingSettings{}};
  const P2 shift = ImportThroughPanel(path, d);
  Judge("DXF読込み", d, shift, ref, true);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The edges the imported-drawing model makes of the ACIS solids of model space (REGION,
// 3DSOLID, BODY): ezdxf cannot read their SAT text, so they are left out of the comparison.
Shapes AcisWires(const std::string& path) {
  Shapes wires;
  std::unique_ptr<TzkCADImage> picture =
      CreateCADImageByExtension(Lower(std::filesystem::path(path).extension().string()));
  if (!picture || !picture->LoadFromFile(path)) return wires;
  TzkDXFConverter& c = *picture->GetConverter();
  for (int i = 0; i < c.GetCount(csEntities); ++i) {
    auto* solid = dynamic_cast<TzkDXFACISEntity*>(c.GetEntity(i));
    if (solid == nullptr) continue;
    for (int k = 0; k < solid->GetCount(); ++k)
      if (auto* l = dynamic_cast<TzkDXFLine*>(solid->GetEntity(k)))
        wires.Add(Segment{{l->Point.X, l->Point.Y}, {l->Point1.X, l->Point1.Y}});
  }
  return wires;
}

// The rescue import and the DWG import: the imported-drawing model, unshifted.
void JudgeModelRoad(const std::string& road, const std::string& path, const Reference& ref) {
  HeadlessWindow w{kRoomy};
  ASSERT_TRUE(w.Create());
  const std::string said = ImportWithDrawingModel(w.form, path, false);
  ASSERT_TRUE(SaysOnlyTheKindsLeft(said)) << path << "\n" << said;
  Judge(road, w.form.drawing(), {0, 0}, ref, true, AcisWires(path));
}

bool IsAsciiDxf(const std::filesystem::path& p) {
  if (Lower(p.extension().string()) != ".dxf") return false;
  std::FILE* f = std::fopen(p.string().c_str(), "rb");
  if (f == nullptr) return false;
  char head[22] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return std::string(head, n).rfind("AutoCAD Binary DXF", 0) != 0;
}

std::vector<std::string> DxfFiles(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (IsAsciiDxf(entry.path())) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void JudgeBothRoads(const std::vector<std::string>& files) {
  const std::map<std::string, Reference> refs = ReadWithEzdxf(files);
  if (refs.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  for (const std::string& path : files) {
    SCOPED_TRACE(std::filesystem::path(path).filename().string());
    const auto it = refs.find(path);
    ASSERT_NE(it, refs.end()) << "ezdxf gave nothing for " << path;
    JudgePanelRoad(path, it->second);
    JudgeModelRoad("DXF救済読込み", path, it->second);
  }
}

// Our own small files: blocks inserted scaled (uniformly, unevenly, mirrored) and rotated,
// references nested in blocks, and entities whose extrusion mirrors or tilts them.
TEST(ImportedGeometry, OwnFilesOfScaledRotatedNestedAndMirroredBlocks) {
  const std::vector<std::string> files =
      DxfFiles(std::filesystem::path(ORVEL_FIXTURES) / "dxf" / "placed");
  ASSERT_GE(files.size(), 3u);
  JudgeBothRoads(files);
}

TEST(ImportedGeometry, SharedTestDxfFiles) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (!root || !std::filesystem::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing");
  const std::vector<std::string> files = DxfFiles(root);
  ASSERT_FALSE(files.empty());
  JudgeBothRoads(files);
}

// The shared sample's block MY_BLOCK holds a circle of radius 40.808 and model space inserts
// it at 1/25.4 (inches in millimetres): both roads draw the circle of radius 1.6066 where ezdxf
// puts it (about (49.259, -35.383)); it came in with the radius drawn in the block.
TEST(ImportedGeometry, TheSampleBlocksCircleComesInAtItsScaledRadius) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (!root || !std::filesystem::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing");
  const std::string path =
      (std::filesystem::path(root) / "acs_sample_AC1009_ascii.dxf").string();
  const double radius = 40.80841918050487 / 25.4;
  const P2 centre{49.2593430216, -35.382598949};
  auto check = [&](const std::string& road, const Drawing& d, P2 shift) {
    SCOPED_TRACE(road);
    int found = 0, unscaled = 0;
    for (const Conic& c : ShapesOf(d, shift).conics) {
      if (!c.Full()) continue;
      const double r = c.Axes().first;
      found += Dist(c.c, centre) < kTolerance && std::fabs(r - radius) < 1e-6;
      unscaled += std::fabs(r - 40.80841918050487) < 0.01;
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(unscaled, 0);
  };
  Drawing d{kRoomy, DrawingSettings{}};
  const P2 shift = ImportThroughPanel(path, d);
  check("DXF読込み", d, shift);
  HeadlessWindow w{kRoomy};
  ASSERT_TRUE(w.Create());
  const std::string said = ImportWithDrawingModel(w.form, path, false);
  ASSERT_TRUE(SaysOnlyTheKindsLeft(said)) << said;
  check("DXF救済読込み", w.form.drawing(), {0, 0});
}

// The DWG road on a file made here, judged by ezdxf's reading of its DXF twin.
void JudgeMadeDwg(const std::string& name, const std::vector<std::uint8_t>& bytes,
                  const Reference& ref) {
  const std::filesystem::path dwg = std::filesystem::temp_directory_path() /
                                    ("orvel_" + name + "_" + std::to_string(::getpid()) + ".dwg");
  std::ofstream(dwg, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             std::streamsize(bytes.size()));
  JudgeModelRoad("DWG読込み", dwg.string(), ref);
  std::filesystem::remove(dwg);
}

// The R11 twin of paper/paper_space_r12.dxf, written as AutoCAD R11 writes a drawing saved
// with paper space on: every record carries the paper-space word, and model space is empty.
std::vector<std::uint8_t> PaperSpaceR11Dwg() {
  using F = Dwg12File;
  const double degree = std::numbers::pi / 180;
  F f;
  f.Block("B", 0, 0)
      .Record(1, 0, 0, F::Doubles({0, 0, 0, 10, 0, 0}))
      .Record(3, 0, 0, F::Doubles({5, 5, 2}))
      .EndBlock();
  f.PaperRecord(1, 0, F::Doubles({10, 10, 0, 60, 10, 0}))
      .PaperRecord(3, 0, F::Doubles({30, 40, 8}))
      .PaperRecord(8, 0, F::Doubles({70, 40, 10, 30 * degree, 200 * degree}))
      .PaperRecord(7, 0, F::Cat({F::Doubles({10, 70, 5}), F::Text("PAPER")}))
      .PaperRecord(19, 1, {1})  // closed
      .PaperRecord(20, 0, F::Doubles({100, 10}))
      .PaperRecord(20, 0, F::Doubles({140, 10}))
      .PaperRecord(20, 0, F::Doubles({140, 40}))
      .PaperRecord(17, 0, {})
      .PaperRecord(14, 0, F::Cat({F::Word(0), F::Doubles({100, 60})}));
  return f.Build();
}

// A drawing saved with paper space on keeps all it draws in paper space, and a file may still
// say that model space is current: every road draws that paper space, as ezdxf does, where
// model space drew nothing (the R11 DWG road read "読み込める図形がありません").
TEST(ImportedGeometry, DrawingsKeptInPaperSpaceComeInFromThere) {
  const std::string dxf =
      (std::filesystem::path(ORVEL_FIXTURES) / "dxf" / "paper" / "paper_space_r12.dxf").string();
  JudgeBothRoads({dxf});
  const std::map<std::string, Reference> refs = ReadWithEzdxf({dxf});
  if (refs.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  JudgeMadeDwg("paper_space_r11", PaperSpaceR11Dwg(), refs.at(dxf));
}

// A polyline arc that cannot be told from its chord is its chord on both roads: a square whose
// sides bulge by 1e-17, -1e-17 and 1e-12 (and one not at all) comes in as four lines. The
// ordinary import lost two sides and made an arc centred 2.5e17 away of the third, both roads
// turned the 1e-12 side into an arc of radius 2.5e12, which no output could place. A bulge
// whose arc stands a thousandth from its chord stays an arc.
TEST(ImportedGeometry, ANearZeroBulgeSquareComesInAsFourLinesOnBothRoads) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("orvel_bulge_square_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "square.dxf").string();
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
         "10\n0\n20\n0\n42\n1e-17\n10\n10\n20\n0\n42\n-1e-17\n10\n10\n20\n10\n42\n1e-12\n"
         "10\n0\n20\n10\n"
         "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n20\n20\n0\n42\n0.0002\n10\n30\n20\n0\n"
         "0\nENDSEC\n0\nEOF\n";
  auto check = [](const std::string& road, const Drawing& d) {
    SCOPED_TRACE(road);
    int lines = 0;
    std::vector<ArcGeometry> arcs;
    for (std::int32_t i = 0; i < d.Count(); ++i) {
      if (d.Header(i).Type() == kEntityLine) {
        const LineGeometry l = GetLine(d.Geometry(i));
        EXPECT_LE(std::max({std::fabs(l.x1), std::fabs(l.y1), std::fabs(l.x2), std::fabs(l.y2)}), 10);
        ++lines;
      } else if (d.Header(i).Type() == kEntityArc) {
        arcs.push_back(GetArc(d.Geometry(i)));
      } else {
        ADD_FAILURE() << "element of type " << d.Header(i).Type();
      }
    }
    EXPECT_EQ(lines, 4);
    ASSERT_EQ(arcs.size(), 1u);  // the second polyline's arc, 0.001 from its chord
    EXPECT_NEAR(arcs[0].r, 12500, 1);  // half the chord × (1 + b²) / 2b
  };
  Drawing d{kRoomy, DrawingSettings{}};
  ImportThroughPanel(path, d);
  check("DXF読込み", d);
  HeadlessWindow w{kRoomy};
  ASSERT_TRUE(w.Create());
  ASSERT_EQ(ImportWithDrawingModel(w.form, path, false), "");
  check("DXF救済読込み", w.form.drawing());
  std::filesystem::remove_all(folder);
}

// A justified TEXT becomes a note whose baseline starts where ezdxf's text layout starts it
// with a font of the note's own measure (every character a square cell): a bottom-aligned text
// stands on its font's descender, a third of its height above the alignment point, which the
// ordinary import took for the baseline (11 texts of a surveying instrument's file sat h/3 too
// low). Centred, right, middle and top texts, turned or not, agree as well.
TEST(ImportedGeometry, JustifiedTextsStandWhereEzdxfPutsThemOnTheOrdinaryRoad) {
  const std::string path = std::string(ORVEL_FIXTURES) + "/dxf/justified_texts.dxf";
  const std::vector<std::string> said = OutputLines(std::string("/usr/bin/python3 '") + ORVEL_SOURCE_DIR +
                                                    "/tests/exchange/ezdxf_text_baselines.py' '" + path + "'");
  if (said.empty() || said[0] == "missing") ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  std::vector<P2> expected;
  for (const std::string& line : said) {
    P2 p;
    ASSERT_EQ(std::sscanf(line.c_str(), "text %lf %lf", &p.x, &p.y), 2) << line;
    expected.push_back(p);
  }
  ASSERT_EQ(expected.size(), 8u);
  Drawing d{kRoomy, DrawingSettings{}};
  const P2 shift = ImportThroughPanel(path, d);
  ASSERT_EQ(d.Count(), static_cast<std::int32_t>(expected.size()));
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(d.Header(i).Type(), kEntityNote);
    const EntityGeometry& g = d.Geometry(i);
    EXPECT_NEAR(g.F(0) + shift.x, expected[static_cast<std::size_t>(i)].x, 1e-4);
    EXPECT_NEAR(g.F(1) + shift.y, expected[static_cast<std::size_t>(i)].y, 1e-4);
  }
}

// The notes of the rescue road stand where ezdxf puts its texts (in its monospaced font, whose
// characters take square cells as a note's do): a text turned in a reference scaled unevenly
// or mirrored runs along its mapped baseline (it kept its own angle plus the reference's, 30°
// where ezdxf says 16.1°), and a bottom-aligned text's baseline stands a descender, a third of
// its height, above its alignment point (it stood on the alignment point unless the file's
// first point was that point too).
TEST(ImportedGeometry, RescueRoadNotesStandWhereEzdxfPutsItsTexts) {
  const std::string path = std::string(ORVEL_FIXTURES) + "/dxf/text_placement.dxf";
  const std::map<std::string, Reference> refs = ReadWithEzdxf({"--texts", path});
  if (refs.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  ASSERT_EQ(refs.count(path), 1u);
  const std::vector<Reference::Text>& texts = refs.at(path).texts;
  HeadlessWindow w{kRoomy};
  ASSERT_TRUE(w.Create());
  ASSERT_EQ(ImportWithDrawingModel(w.form, path, false), "");
  const Drawing& d = w.form.drawing();
  ASSERT_EQ(d.Count(), std::int32_t(texts.size()));
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    SCOPED_TRACE(d.GetPoolString(d.Geometry(i).I(4)));
    ASSERT_EQ(d.Header(i).Type(), kEntityNote);
    const EntityGeometry& g = d.Geometry(i);
    const Reference::Text& t = texts[std::size_t(i)];
    // ezdxf's descender is 0.333 of the height, ours a third.
    EXPECT_LT(Dist({g.F(0), g.F(1)}, t.start), kTolerance * t.height);
    EXPECT_NEAR(std::remainder(g.F(2) - t.angle, kTwoPiTurn), 0, 1e-6);
  }
}

// The R12 twin of placed/minsert_r12.dxf: a MINSERT of 5 × 5 copies of a block, scaled
// and turned.
std::vector<std::uint8_t> MInsertR12Dwg() {
  using F = Dwg12File;
  const double degree = std::numbers::pi / 180;
  F f;
  f.Block("CELL", 1, 0)
      .Record(1, 0, 0, F::Doubles({1, 0, 0, 5, 0, 0}))
      .Record(3, 0, 0, F::Doubles({3, 2, 1}))
      .Record(8, 0, 0, F::Doubles({3, 2, 1.5, 0, 90 * degree}))
      .EndBlock();
  // Options: x and y scales, rotation, columns, rows, column and row spacings.
  f.Record(14, 0, 0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x40 | 0x80,
           F::Cat({F::Word(0), F::Doubles({10, 20, 2, 2, 30 * degree}), F::Word(5), F::Word(5),
                   F::Doubles({12, 9})}));
  return f.Build();
}

// A MINSERT read from an R12 DWG places every copy of its grid where ezdxf's multi_insert()
// puts them (rows and columns at their spacings along the turned axes, unscaled); the DWG
// reader made one copy of 25.
TEST(ImportedGeometry, AnR12DwgMInsertPlacesEveryCopyOfItsGrid) {
  const std::string dxf =
      (std::filesystem::path(ORVEL_FIXTURES) / "dxf" / "placed" / "minsert_r12.dxf").string();
  const std::map<std::string, Reference> refs = ReadWithEzdxf({dxf});
  if (refs.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  ASSERT_EQ(refs.at(dxf).required.lines.size() + refs.at(dxf).grid.lines.size(), 25u);
  JudgeMadeDwg("minsert_r12", MInsertR12Dwg(), refs.at(dxf));
}

// The DWG files of the shared test data that hold block references, judged by ezdxf's reading
// of their DXF twins.
TEST(ImportedGeometry, SharedTestDwgFilesWithBlockReferences) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (!root || !std::filesystem::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing");
  const std::filesystem::path dir(root);
  const struct {
    const char* dwg;
    const char* dxf;
    // Model-space entities of the twin that the DWG does not hold as the DXF has them: the
    // references to the anonymous blocks *X15 (which the DWG lacks) and *T14 (its table, which
    // no entity of the DWG's model space references).
    const char* notInTheDwg;
  } pairs[] = {
      {"ldwg_2000_entities-2d.dwg", "ldwg_2000_entities-2d.dxf", ""},
      {"ldwg_example_r14.dwg", "ldwg_example_r14.dxf", "399,4F2"},
  };
  std::vector<std::string> args;
  for (const auto& p : pairs) {
    if (*p.notInTheDwg) args.push_back(std::string("--optional=") + p.notInTheDwg);
    args.push_back((dir / p.dxf).string());
  }
  const std::map<std::string, Reference> refs = ReadWithEzdxf(args);
  if (refs.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.dwg);
    const auto it = refs.find((dir / p.dxf).string());
    ASSERT_NE(it, refs.end());
    JudgeModelRoad("DWG読込み", (dir / p.dwg).string(), it->second);
  }
}

// Each entity of the drawing as a line of its kind, numbers and texts.
std::vector<std::string> Dumped(const Drawing& d) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityDump e = DumpEntity(d, i);
    std::ostringstream o;
    o << e.kind << " " << e.lineType;
    for (const double v : e.values) o << " " << v;
    for (const std::string& t : e.texts) o << " [" << t << "]";
    out.push_back(o.str());
  }
  return out;
}

// Entities that follow a POLYLINE, or an INSERT with attributes, whose SEQEND is missing come
// in on both roads as ezdxf reads the file with the SEQEND put back: the polyline or reference
// ends at the first entity that is none of its VERTEXs or ATTRIBs. ezdxf itself refuses such a
// file; both roads once dropped everything up to the next SEQEND (the ordinary road up to the
// end of the file) without a word; a SEQEND that comes late then ends no section.
TEST(ImportedGeometry, EntitiesAfterAMissingSeqendComeInAsIfItWereThere) {
  // "@" marks where the SEQEND belongs, "#" where a damaged file has it instead.
  const std::string vertices = "0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n10\n20\n0\n"
                               "0\nVERTEX\n8\n0\n10\n10\n20\n5\n";
  const std::string polyline = "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n70\n0\n" + vertices;
  const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n20\n11\n30\n21\n20\n";
  const std::string circle = "0\nCIRCLE\n8\n0\n10\n50\n20\n50\n40\n4\n";
  const std::string block = "0\nBLOCK\n8\n0\n2\nB\n70\n2\n10\n0\n20\n0\n" + line +
                            "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\nd\n3\np\n2\nTAG\n70\n0\n"
                            "0\nENDBLK\n8\n0\n";
  const std::string insert = "0\nINSERT\n8\n0\n66\n1\n2\nB\n10\n100\n20\n0\n"
                             "0\nATTRIB\n8\n0\n10\n100\n20\n0\n40\n1\n1\nv\n2\nTAG\n70\n0\n";
  const struct {
    const char* name;
    std::string blocks, entities;
  } cases[] = {
      {"a polyline followed by a line and a circle", block, polyline + "@" + line + circle},
      {"a polyline last in its section", block, line + polyline + "@"},
      {"a polyline followed by a reference with attributes", block,
       polyline + "@" + insert + "0\nSEQEND\n8\n0\n" + circle},
      {"a reference with attributes followed by a line", block, insert + "@" + line + circle},
      {"a polyline whose SEQEND comes after the next line", block,
       polyline + "@" + line + "#" + circle},
      {"a polyline last in its block",
       block + "0\nBLOCK\n8\n0\n2\nP\n70\n0\n10\n0\n20\n0\n" + polyline + "@0\nENDBLK\n8\n0\n",
       "0\nINSERT\n8\n0\n2\nP\n10\n0\n20\n-50\n" + line + circle},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvel_missing_seqend_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto file = [](const std::string& blocks, const std::string& entities) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
  };
  const std::string seqend = "0\nSEQEND\n8\n0\n";
  // The file as damaged (whole: as mended).
  auto replaced = [&](std::string text, bool whole) {
    for (const char mark : {'@', '#'}) {
      const std::string by = (mark == '@') == whole ? seqend : "";
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, 1, by);
    }
    return text;
  };
  std::vector<std::string> damaged, mended;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    damaged.push_back((folder / ("damaged" + std::to_string(k) + ".dxf")).string());
    mended.push_back((folder / ("mended" + std::to_string(k) + ".dxf")).string());
    std::ofstream(damaged[k], std::ios::binary)
        << file(replaced(cases[k].blocks, false), replaced(cases[k].entities, false));
    std::ofstream(mended[k], std::ios::binary)
        << file(replaced(cases[k].blocks, true), replaced(cases[k].entities, true));
  }
  const std::map<std::string, Reference> refs = ReadWithEzdxf(mended);
  if (refs.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    const auto it = refs.find(mended[k]);
    ASSERT_NE(it, refs.end());
    ASSERT_FALSE(it->second.required.lines.empty());
    JudgePanelRoad(damaged[k], it->second);
    JudgeModelRoad("DXF救済読込み", damaged[k], it->second);
    // Texts as well (the attributes of a reference): the same drawing as with the SEQEND.
    std::vector<std::string> drawn[2][2];
    for (int road = 0; road < 2; ++road)
      for (int whole = 0; whole < 2; ++whole) {
        const std::string& path = whole ? mended[k] : damaged[k];
        if (road == 0) {
          Drawing d{kRoomy, DrawingSettings{}};
          ImportThroughPanel(path, d);
          drawn[road][whole] = Dumped(d);
        } else {
          HeadlessWindow w{kRoomy};
          ASSERT_TRUE(w.Create());
          ImportWithDrawingModel(w.form, path, false);
          drawn[road][whole] = Dumped(w.form.drawing());
        }
      }
    EXPECT_EQ(drawn[0][0], drawn[0][1]) << "DXF読込み";
    EXPECT_EQ(drawn[1][0], drawn[1][1]) << "DXF救済読込み";
  }
  std::filesystem::remove_all(folder);
}

// The rescue road decodes an MTEXT's \U+ codes as ezdxf decodes them, each code its own
// character (a run of codes came in as its first one repeated), and places an MTEXT that names
// no attachment by the one ezdxf gives it, the top left (it was placed as if attached at the
// right of its width).
TEST(ImportedGeometry, RescueRoadMTextCodesAndAttachmentAreEzdxfs) {
  const std::vector<std::string> codes = {"\\U+5C71\\U+5DDD\\U+6D77", "\\U+6D77 \\U+5C71A"};
  std::string command = std::string("/usr/bin/python3 '") + ORVEL_SOURCE_DIR +
                        "/tests/exchange/ezdxf_mtext_codes.py'";
  for (const std::string& c : codes) command += " '" + c + "'";
  const std::vector<std::string> said = OutputLines(command);
  if (said.empty() || said[0] == "missing") ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  ASSERT_EQ(said.size(), codes.size() + 1);
  int attachment = 0;
  ASSERT_EQ(std::sscanf(said.back().c_str(), "attachment %d", &attachment), 1) << said.back();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvel_mtext_codes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "mtext.dxf").string();
  for (std::size_t k = 0; k < codes.size(); ++k) {
    SCOPED_TRACE(codes[k]);
    // Once as the file gives it, once with ezdxf's attachment written out: both alike.
    double x[2] = {};
    for (int written = 0; written < 2; ++written) {
      std::string mtext = "0\nMTEXT\n8\n0\n10\n10\n20\n20\n40\n2\n41\n100\n";
      if (written) mtext += "71\n" + std::to_string(attachment) + "\n";
      mtext += "1\n" + codes[k] + "\n";
      std::ofstream(path, std::ios::binary)
          << "0\nSECTION\n2\nENTITIES\n" + mtext + "0\nENDSEC\n0\nEOF\n";
      HeadlessWindow w{kRoomy};
      ASSERT_TRUE(w.Create());
      ASSERT_EQ(ImportWithDrawingModel(w.form, path, false), "");
      const Drawing& d = w.form.drawing();
      std::string text;
      x[written] = 1e300;
      for (std::int32_t i = 0; i < d.Count(); ++i) {
        ASSERT_EQ(d.Header(i).Type(), kEntityNote);
        text += d.GetPoolString(d.Geometry(i).I(4));
        x[written] = std::min(x[written], double(d.Geometry(i).F(0)));
      }
      EXPECT_EQ(Cp932ToUtf8(text), said[k].substr(5));
    }
    EXPECT_EQ(x[0], x[1]);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace imported_geometry_test
}  // namespace orvel::test
