// Every DXF of the shared test files through the viewer panel's reader: none crashes, the
// binary ones stop at their first line, and the counts of the kinds both roads read alike
// agree with the imported-drawing model's, with block references expanded; the arcs, with the
// polylines' bulged segments, agree with ezdxf's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/MissingTool.h"
#include "exchange/CadPanel.h"
#include "importdwg/DxfImage.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfReader.h"

namespace orvel::test {
namespace panel_testdata_test {

std::map<std::string, int> ModelCounts(const std::string& path) {
  std::map<std::string, int> counts;
  TzkDXFImage image;
  try {
    if (!image.LoadFromFile(path)) return counts;
  } catch (const std::exception&) {
    return counts;
  }
  TzkDXFConverter& c = *image.GetConverter();
  c.ExpandInserts = true;
  c.ImportMode = imImport;
  struct Visit {
    std::map<std::string, int>* counts;
    static void Proc(void* data, TzkDXFEntity* e) { ++(*static_cast<Visit*>(data)->counts)[e->ClassName()]; }
  } v{&counts};
  TzkCADIterate iter;
  c.Iterate(Visit::Proc, &v, iter);
  return counts;
}

std::map<int, int> PanelCounts(const TCADPanel& p) {
  std::map<int, int> counts;
  for (int i = 0; i < p.RecordLength(); ++i) ++counts[p.Record(i).Kind];
  return counts;
}

TEST(PanelTestdata, EveryDxfReadsAndAgreesWithTheModel) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (!root || !std::filesystem::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".dxf") continue;
    ++files;
    const std::string path = entry.path().string();
    TCADPanel panel;
    const std::string message = panel.ReadDXF(path);
    const auto model = ModelCounts(path);
    const auto ours = PanelCounts(panel);
    SCOPED_TRACE(entry.path().filename().string());
    auto count = [](const std::map<std::string, int>& m, const char* name) {
      const auto it = m.find(name);
      return it == m.end() ? 0 : it->second;
    };
    auto ourCount = [&](TEntitie kind) {
      const auto it = ours.find(kind);
      return it == ours.end() ? 0 : it->second;
    };
    // Binary DXF is not the panel's: it stops at the first line with nothing read.
    if (message == "DXF Syntax Error Line is : 1") {
      EXPECT_EQ(panel.RecordLength(), 0);
      continue;
    }
    EXPECT_EQ(ourCount(etPoint), count(model, "TzkDXFPoint"));
    // Arcs (with the polylines' bulged segments) are judged by ezdxf below.
    EXPECT_EQ(ourCount(etSolid), count(model, "TzkDXFSolid"));
    // A circle that a reference stretches is an ellipse in the panel, a circle in the model.
    // The panel places every cell of a MINSERT's grid (judged by ezdxf in ImportedGeometryTest),
    // the model one.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.find("AcDbMInsertBlock") == std::string::npos) {
      EXPECT_LE(ourCount(etCircle), count(model, "TzkDXFCircle"));
    }
    if (count(model, "TzkDXFCircle") > 0) {
      EXPECT_GT(ourCount(etCircle), 0);
    }
  }
  EXPECT_GT(files, 0);
}

// ezdxf's arcs of a file, as the panel reads it: ARC entities of model space, one arc per
// bulged segment of the 2D polylines of model space and the active layout, and the same in the
// blocks that their INSERTs (placed by ezdxf, nested ones too) and DIMENSIONs name. Arcs whose
// plane is tilted, or which a reference stretches (ezdxf makes those ellipses), are not arcs in
// the panel and are left out. Each bulged segment of the top level also as "arc cx cy r", its
// centre in world coordinates. And each justified TEXT of model space as
// "text x1 y1 x2 y2 h v": its two points and its groups 72 and 73.
constexpr const char* kEzdxfArcsScript = R"(
import sys
try:
    import ezdxf
    from ezdxf.math import bulge_to_arc, OCS, Vec3
except ImportError:
    print('missing'); sys.exit(0)
def flat(e):
    return abs(abs(Vec3(e.dxf.get('extrusion', (0, 0, 1))).normalize().z) - 1) < 1e-12
def segments(e):
    t = e.dxftype()
    if t == 'LWPOLYLINE':
        pts = list(e.get_points('xyb')); closed = e.closed
    elif t == 'POLYLINE' and e.get_mode() == 'AcDb2dPolyline':
        pts = [(v.dxf.location[0], v.dxf.location[1], v.dxf.bulge) for v in e.vertices]
        closed = e.is_closed
    else:
        return []
    if not flat(e):
        return []
    n = len(pts)
    return [(pts[i], pts[(i + 1) % n]) for i in range(n)
            if pts[i][2] != 0 and (i + 1 < n or (closed and n > 1))]
def elevation(e):
    z = e.dxf.get('elevation', 0)
    return z if isinstance(z, (int, float)) else Vec3(z).z
def count(entities, depth):
    n = 0
    if depth > 32:
        return 0
    for e in entities:
        t = e.dxftype()
        if t == 'ARC' and not e.dxf.paperspace and flat(e): n += 1
        if t == 'TEXT' and depth == 0 and not e.dxf.paperspace and (e.dxf.halign or e.dxf.valign):
            p, q = e.dxf.insert, e.dxf.get('align_point', e.dxf.insert)
            print('text %.12g %.12g %.12g %.12g %d %d' % (p[0], p[1], q[0], q[1], e.dxf.halign, e.dxf.valign))
        for a, b in segments(e):
            n += 1
            if depth == 0:
                c, s, t2, r = bulge_to_arc(a[:2], b[:2], a[2])
                w = OCS(e.dxf.get('extrusion', (0, 0, 1))).to_wcs(Vec3(c[0], c[1], elevation(e)))
                print('arc %.12g %.12g %.12g' % (w[0], w[1], r))
        if t == 'INSERT':
            try:
                n += count(list(e.virtual_entities()), depth + 1)
            except Exception:
                pass
        if t == 'DIMENSION':
            block = doc.blocks.get(e.dxf.geometry)
            if block is not None: n += count(block, depth + 1)
    return n
for path in sys.argv[1:]:
    print('file', path)
    doc = ezdxf.readfile(path)
    print('arcs', count(list(doc.modelspace()) + list(doc.layouts.active_layout()), 0))
)";

/// The output lines of a Python script run by /usr/bin/python3 on the paths (one process for
/// all); empty when the interpreter or ezdxf is missing.
std::vector<std::string> RunPython(const char* script, const std::vector<std::string>& paths) {
  ::setenv("ORVEL_PANEL_SCRIPT", script, 1);
  std::string command = "/usr/bin/python3 -c \"$ORVEL_PANEL_SCRIPT\"";
  for (const std::string& p : paths) command += " '" + p + "'";
  command += " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  ::pclose(pipe);
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!lines.empty() && lines[0] == "missing") return {};
  return lines;
}

// The panel's arcs are ezdxf's: the ARC entities and every bulged polyline segment, at ezdxf's
// centre and radius; bulged segments once came out as chords (rounded corners as chamfers).
// Its justified texts carry ezdxf's points and justification; they were read without them.
TEST(PanelTestdata, ArcsBulgedSegmentsAndJustifiedTextsAreAsEzdxfReadsThem) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (!root || !std::filesystem::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing");
  // The ASCII files (a binary one stops the panel at its first line).
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    TCADPanel panel;
    if (ext == ".dxf" && panel.ReadDXF(entry.path().string()) != "DXF Syntax Error Line is : 1")
      paths.push_back(entry.path().string());
  }
  const std::vector<std::string> lines = RunPython(kEzdxfArcsScript, paths);
  if (lines.empty()) ORVEL_SKIP_OR_FAIL("/usr/bin/python3 with ezdxf is not installed");
  struct Arc {
    double cx, cy, r;
  };
  int bulged = 0, justified = 0, files = 0;
  std::size_t at = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_LT(at, lines.size());
    ASSERT_EQ(lines[at++], "file " + path);
    TCADPanel panel;
    panel.ReadDXF(path);
    std::vector<Arc> ours;
    std::vector<DxfTextPlacement> texts;
    for (int i = 0; i < panel.RecordLength(); ++i) {
      Arc a{};
      double s, e;
      if (panel.Record(i).Kind == etArc) {
        panel.ReadArc(i, a.cx, a.cy, a.r, s, e);
        ours.push_back(a);
      }
      DxfTextPlacement t;
      if (panel.Record(i).Kind == etText && panel.ReadTextPlacement(i, t)) texts.push_back(t);
    }
    const auto near = [](double u, double v) {
      return std::fabs(u - v) <= 1e-6 * std::max({1.0, std::fabs(u), std::fabs(v)});
    };
    int expected = -1;
    for (; at < lines.size() && !lines[at].starts_with("file "); ++at) {
      const std::string& line = lines[at];
      Arc a{};
      if (std::sscanf(line.c_str(), "arcs %d", &expected) == 1) continue;
      DxfTextPlacement t;
      int h = 0, v = 0;
      if (std::sscanf(line.c_str(), "text %lf %lf %lf %lf %d %d", &t.x1, &t.y1, &t.x2, &t.y2, &h,
                      &v) == 6) {
        ++justified;
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const DxfTextPlacement& o) {
          return near(o.x1, t.x1) && near(o.y1, t.y1) && near(o.x2, t.x2) && near(o.y2, t.y2) &&
                 o.hAlign == h && o.vAlign == v;
        })) << line;
        continue;
      }
      ASSERT_EQ(std::sscanf(line.c_str(), "arc %lf %lf %lf", &a.cx, &a.cy, &a.r), 3) << line;
      ++bulged;
      const bool found = std::any_of(ours.begin(), ours.end(), [&](const Arc& o) {
        return near(o.cx, a.cx) && near(o.cy, a.cy) && near(o.r, a.r);
      });
      EXPECT_TRUE(found) << line;
    }
    EXPECT_EQ(static_cast<int>(ours.size()), expected);
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(bulged, 0);  // the shared files hold bulged polylines
  EXPECT_GT(justified, 0);  // and justified texts
}

}  // namespace panel_testdata_test
}  // namespace orvel::test
