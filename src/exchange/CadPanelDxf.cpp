// The viewer panel's DXF reader. Lines are read one at a time; the end of the text inside any
// loop ends the read quietly, a line that does not convert ends it with the syntax message.
#include "exchange/CadPanelDxf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/DocumentTolerance.h"
#include "exchange/CadPanel.h"
#include "importmodel/DxfPolyline.h"
#include "platform/AngleTurns.h"
#include "platform/FileBytes.h"

namespace orvel {

namespace {

constexpr double kDxfDegree = std::numbers::pi / 180;
/// The "not given" values of the working attributes.
constexpr int kLineTypeNotGiven = 5;
constexpr int kColorNotGiven = -1;
/// The DXF text of one panel record, about: a LINE written compactly takes 50 to 60 bytes, a
/// light-weight polyline's vertex 20 to 30.
constexpr std::size_t kDxfBytesPerRecord = 32;
/// A stop request is looked at once every this many lines or expanded records (plus one).
constexpr int kStopCheckMask = 1023;
/// POLYLINE flag of a poly-face mesh; VERTEX flags of its points and of its face records.
constexpr int kPolyfaceMesh = 64;
constexpr int kMeshVertex = 64;
constexpr int kFaceRecord = 128;

struct EndOfText {};
struct SyntaxError {
  int line;
};

std::string_view DxfTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ToInt(std::string_view s, int& out) {
  s = DxfTrim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ToFloat(std::string_view s, double& out) {
  s = DxfTrim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

struct TDxfLayer {
  int lineType = 0;
  int color = 0;
  std::string name;
};

/// One point, line, circle, arc, solid, text, hatch point or spline point of a block, its
/// coordinates relative to the block's base point (a text: its two points, angle, height).
struct TBlocks {
  TEntitie kind = etPoint;
  int lineType = 0;
  int width = 0;
  int color = 0;
  std::string blockName;
  std::string text;
  double g[8] = {};
  bool closed = false;
  bool last = false;
  std::uint8_t hAlign = 0, vAlign = 0;  // of an etText
};

class PanelDxfReader {
 public:
  PanelDxfReader(TCADPanel& panel, std::string_view text)
      : panel_(panel), text_(text), recordLimit_(panel.RecordLimit(kMaxPanelDxfRecords)),
        // The import reads every entity of the file; only the expansions stop at the limit.
        readLimit_(panel.PreviewRecords > 0 ? recordLimit_ : std::numeric_limits<int>::max()) {}

  std::string Read() {
    panel_.ExtMinX = 0;
    panel_.ExtMinY = 0;
    try {
      for (;;) {
        ReadCode();
        const std::string value = ReadString();
        if (code_ != 2) continue;
        if (value == "HEADER") ReadHeaderSection();
        else if (value == "TABLES") ReadTablesSection();
        else if (value == "BLOCKS") ReadEntities(true);
        else if (value == "ENTITIES") ReadEntities(false);
      }
    } catch (const EndOfText&) {
      return {};
    } catch (const SyntaxError& e) {
      return "DXF Syntax Error Line is : " + std::to_string(e.line);
    }
  }

 private:
  // ---- lines and groups -----------------------------------------------------------------
  void NextLine() {
    ++counter_;
    if (pos_ >= text_.size() || ((counter_ & kStopCheckMask) == 0 && panel_.StopRequested()) ||
        panel_.RecordLength() >= readLimit_)
      throw EndOfText{};
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(pos_, end - pos_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    pos_ = end + 1;
  }
  void ReadCode() { code_ = ReadInt(); }
  int ReadInt() {
    NextLine();
    int v = 0;
    if (!ToInt(line_, v)) throw SyntaxError{counter_};
    return v;
  }
  double ReadFloat() {
    NextLine();
    double v = 0;
    if (!ToFloat(line_, v)) throw SyntaxError{counter_};
    return v;
  }
  std::string ReadString() {
    NextLine();
    return std::string(line_);
  }
  void SkipValue() { NextLine(); }
  // Passes over pairs up to the next group 0 and returns its value: the next entity's name.
  std::string NextEntity() {
    while (code_ != 0) {
      SkipValue();
      ReadCode();
    }
    return ReadString();
  }

  // ---- attributes -----------------------------------------------------------------------
  void ResolveByLayer(int& lineType, int& color, const std::string& layer) const {
    if (lineType == kLineTypeNotGiven) {
      lineType = 0;
      for (const TDxfLayer& l : layers_)
        if (l.name == layer) lineType = l.lineType;
    }
    if (color < 0) {
      color = 0;
      for (const TDxfLayer& l : layers_)
        if (l.name == layer) color = l.color;
    }
  }
  void StartEntity(bool inBlock) {
    lineType_ = kLineTypeNotGiven;
    color_ = kColorNotGiven;
    layer_.clear();
    width_ = inBlock ? 0 : 1;
  }
  // Handles the groups every entity shares; false for any other group.
  bool CommonGroup(bool useLayer) {
    switch (code_) {
      case 6: lineType_ = DxfLineTypeToStyle(ReadString()); return true;
      case 62: color_ = DxfColorToIndex(ReadInt()); return true;
      case 8:
        if (!useLayer) return false;
        layer_ = ReadString();
        return true;
      default: return false;
    }
  }

  // ---- sections -------------------------------------------------------------------------
  void ReadHeaderSection() {
    ReadCode();
    for (;;) {
      if (code_ == 0) {
        if (ReadString() == "ENDSEC") return;
        ReadCode();
      } else if (code_ == 9) {
        const std::string name = ReadString();
        ReadCode();
        if (name != "$EXTMIN") continue;
        while (code_ != 0 && code_ != 9) {
          if (code_ == 10) panel_.ExtMinX = ReadFloat();
          else if (code_ == 20) panel_.ExtMinY = ReadFloat();
          else SkipValue();
          ReadCode();
        }
      } else {
        SkipValue();
        ReadCode();
      }
    }
  }

  void ReadTablesSection() {
    ReadCode();
    for (;;) {
      const std::string name = NextEntity();
      if (name == "ENDSEC") return;
      ReadCode();
      if (name != "LAYER") continue;
      TDxfLayer entry;
      while (code_ != 0) {
        if (code_ == 2) entry.name = ReadString();
        else if (code_ == 6) entry.lineType = DxfLineTypeToStyle(ReadString());
        else if (code_ == 62) entry.color = DxfColorToIndex(ReadInt());
        else SkipValue();
        ReadCode();
      }
      panel_.AddLayer(entry.name);
      layers_.push_back(std::move(entry));
    }
  }

  // The BLOCKS and ENTITIES sections share their entity readers; inside a block the results
  // become block records relative to the base point instead of panel records.
  void ReadEntities(bool inBlock) {
    ReadCode();
    for (;;) {
      const std::string name = NextEntity();
      if (name == "ENDSEC") return;
      StartEntity(inBlock);
      if (inBlock && name == "BLOCK") ReadBlockHeader();
      else if (name == "POINT") ReadPoint(inBlock);
      else if (name == "LINE") ReadLineEntity(inBlock);
      else if (name == "SOLID") ReadSolid(inBlock);
      else if (name == "POLYLINE") ReadPolyline(inBlock);
      else if (name == "LWPOLYLINE") ReadLwPolyline(inBlock);
      else if (name == "CIRCLE") ReadCircle(inBlock, false);
      else if (name == "ARC") ReadCircle(inBlock, true);
      else if (name == "HATCH") ReadHatch(inBlock);
      else if (name == "SPLINE") ReadSpline(inBlock);
      else if (name == "TEXT" || name == "ATTRIB") ReadText(inBlock, name == "ATTRIB");
      else if (!inBlock && name == "DIMENSION") ReadReference(true);
      else if (!inBlock && name == "INSERT") ReadReference(false);
      else ReadCode();
    }
  }

  void ReadBlockHeader() {
    ReadCode();
    while (code_ != 0) {
      if (code_ == 2) blockName_ = ReadString();
      else if (code_ == 10) baseX_ = ReadFloat();
      else if (code_ == 20) baseY_ = ReadFloat();
      else SkipValue();
      ReadCode();
    }
  }

  // Reads the groups of a simple entity up to its closing group 0; false when a group 67
  // dropped it (outside blocks; its other groups are then passed over by the section loop).
  template <typename OnGroup>
  bool ReadGroups(bool inBlock, bool useLayer, bool dropOn67, OnGroup onGroup) {
    ReadCode();
    while (code_ != 0) {
      if (code_ == 67 && dropOn67 && !inBlock) {
        SkipValue();
        ReadCode();
        return false;
      }
      if (!CommonGroup(useLayer) && !onGroup()) SkipValue();
      ReadCode();
    }
    return true;
  }
  bool XY(int xCode, double& x, double& y) {
    if (code_ == xCode) x = ReadFloat();
    else if (code_ == xCode + 10) y = ReadFloat();
    else return false;
    return true;
  }

  void ReadPoint(bool inBlock) {
    if (!ReadGroups(inBlock, !inBlock, true, [&] { return XY(10, x_[0], y_[0]); })) return;
    if (inBlock) {
      lineType_ = 0;  // group 6 is not used by block points
      Block(etPoint, {x_[0], y_[0]});
      return;
    }
    ResolveByLayer(lineType_, color_, layer_);
    panel_.AddPoint(x_[0], y_[0], color_, layer_);
  }

  void ReadLineEntity(bool inBlock) {
    if (!ReadGroups(inBlock, !inBlock, true,
                    [&] { return XY(10, x_[0], y_[0]) || XY(11, x_[1], y_[1]); }))
      return;
    Line(inBlock, x_[0], y_[0], x_[1], y_[1]);
  }

  void ReadSolid(bool inBlock) {
    ReadGroups(inBlock, true, false, [&] {
      for (int k = 0; k < 4; ++k)
        if (XY(10 + k, x_[k], y_[k])) return true;
      return false;
    });
    ResolveByLayer(lineType_, color_, layer_);
    // The third and fourth DXF corners are exchanged so that the points run along the outline.
    if (inBlock) {
      Block(etSolid, {x_[0], y_[0], x_[1], y_[1], x_[3], y_[3], x_[2], y_[2]});
      return;
    }
    panel_.AddSolid(x_[0], y_[0], x_[1], y_[1], x_[3], y_[3], x_[2], y_[2], color_, layer_);
  }

  void ReadCircle(bool inBlock, bool arc) {
    if (!ReadGroups(inBlock, true, true, [&] {
          if (XY(10, x_[0], y_[0])) return true;
          if (code_ == 40) radius_ = ReadFloat();
          else if (arc && code_ == 50) start_ = ReadFloat() * kDxfDegree;
          else if (arc && code_ == 51) end_ = ReadFloat() * kDxfDegree;
          else return false;
          return true;
        }))
      return;
    ResolveByLayer(lineType_, color_, layer_);
    if (!arc) {
      if (inBlock) Block(etCircle, {x_[0], y_[0], radius_});
      else panel_.AddCircle(x_[0], y_[0], radius_, lineType_, width_, color_, layer_);
      return;
    }
    double s = start_, e = end_;
    NormalizeArc(s, e);
    if (inBlock) Block(etArc, {x_[0], y_[0], radius_, s, e});
    else panel_.AddArc(x_[0], y_[0], radius_, s, e, lineType_, width_, color_, layer_);
  }

  // Brings the end angle to 2π or below, both angles by the same whole turns.
  static void NormalizeArc(double& s, double& e) {
    const double turns = TurnsDownTo(e, kTwoPi, kTwoPi);
    e = WithTurns(e, turns, -kTwoPi);
    s = WithTurns(s, turns, -kTwoPi);
  }

  // The justification (72, and 73 of TEXT or 74 of ATTRIB, whose 73 is a field length) and
  // the alignment point 11/21 are the entity's own; without an alignment point the first
  // point serves.
  void ReadText(bool inBlock, bool attrib) {
    textAngle_ = 0;
    DxfTextPlacement t;
    bool second = false;
    const int verticalCode = attrib ? 74 : 73;
    auto justification = [&] { return static_cast<std::uint8_t>(std::clamp(ReadInt(), 0, 255)); };
    if (!ReadGroups(inBlock, true, true, [&] {
          if (XY(10, x_[0], y_[0])) return true;
          if (XY(11, t.x2, t.y2)) second = true;
          else if (code_ == 1) text_1_ = ConvertDxfSpecialText(ReadString());
          else if (code_ == 40) height_ = ReadFloat();
          else if (code_ == 50) textAngle_ = ReadFloat() * kDxfDegree;
          else if (code_ == 72) t.hAlign = justification();
          else if (code_ == verticalCode) t.vAlign = justification();
          else return false;
          return true;
        }))
      return;
    ResolveByLayer(lineType_, color_, layer_);
    if (!second) {
      t.x2 = x_[0];
      t.y2 = y_[0];
    }
    if (inBlock) {
      Block(etText, {x_[0], y_[0], t.x2, t.y2, textAngle_, height_}, text_1_);
      blocks_.back().hAlign = t.hAlign;
      blocks_.back().vAlign = t.vAlign;
      return;
    }
    t.x1 = x_[0];
    t.y1 = y_[0];
    t.angle = textAngle_;
    t.height = height_;
    panel_.AddText(t, color_, text_1_, layer_);
  }

  // A line of an entity or a polyline segment, with the working attributes.
  void Line(bool inBlock, double x1, double y1, double x2, double y2) {
    int lineType = lineType_, color = color_;
    ResolveByLayer(lineType, color, inBlock ? std::string() : layer_);
    if (inBlock) {
      BlockWith(etLine, lineType, color, {x1, y1, x2, y2});
      return;
    }
    panel_.AddLine(x1, y1, x2, y2, lineType, width_, color, layer_);
  }
  // A polyline segment: a line, or with a bulge (group 42 of its first vertex, the tangent of
  // a quarter of the included angle, positive counter-clockwise) the arc it stands for.
  void Segment(bool inBlock, double x1, double y1, double x2, double y2, double bulge) {
    int lineType = lineType_, color = color_;
    if (inBlock) ResolveByLayer(lineType, color, layer_);
    if (bulge != 0 && (x1 != x2 || y1 != y2)) {
      const BulgeArc arc = BulgeArcOf({x1, y1, 0}, {x2, y2, 0}, bulge);
      // The panel's arcs run counter-clockwise from start to end.
      const double s = bulge > 0 ? arc.A1 : arc.A2, e = bulge > 0 ? arc.A2 : arc.A1;
      if (inBlock) BlockWith(etArc, lineType, color, {arc.Center.X, arc.Center.Y, arc.Radius, s, e});
      else panel_.AddArc(arc.Center.X, arc.Center.Y, arc.Radius, s, e, lineType, width_, color, layer_);
      return;
    }
    if (inBlock) BlockWith(etLine, lineType, color, {x1, y1, x2, y2});
    else panel_.AddLine(x1, y1, x2, y2, lineType, width_, color, layer_);
  }

  void ReadPolyline(bool inBlock) {
    bool closed = false, polyface = false;
    ReadCode();
    while (code_ != 0 && !(code_ == 67 && !inBlock)) {
      if (code_ == 70) {
        const int flags = ReadInt();
        closed = flags > 0;
        polyface = (flags & kPolyfaceMesh) != 0;
      } else if (!CommonGroup(true)) {
        SkipValue();
      }
      ReadCode();
    }
    if (code_ == 67) {
      SkipValue();
      ReadCode();
    }
    if (!inBlock) ResolveByLayer(lineType_, color_, layer_);
    bool first = true;
    double fx = 0, fy = 0, px = 0, py = 0, previousBulge = 0;
    TArrayDPoint meshPoints;
    std::vector<std::array<int, 4>> faces;
    for (;;) {
      const std::string name = NextEntity();
      if (name == "SEQEND") {
        if (polyface) FaceEdges(inBlock, meshPoints, faces);
        else if (closed && !first) Segment(inBlock, px, py, fx, fy, previousBulge);
        ReadCode();
        return;
      }
      ReadCode();
      if (name != "VERTEX") continue;
      double bulge = 0;
      int vertexFlags = 0;
      std::array<int, 4> face{};
      while (code_ != 0) {
        if (XY(10, x_[0], y_[0])) {
        } else if (code_ == 42) {
          bulge = ReadFloat();
        } else if (code_ == 70) {
          vertexFlags = ReadInt();
        } else if (code_ >= 71 && code_ <= 74) {
          face[static_cast<std::size_t>(code_ - 71)] = ReadInt();
        } else if (inBlock && code_ == 62) {
          color_ = DxfColorToIndex(ReadInt());  // applies from this vertex on
        } else {
          SkipValue();
        }
        ReadCode();
      }
      if (polyface) {
        // A poly-face mesh lists its points, then faces naming them: a face record is no
        // point of a path (its own coordinates are zero).
        if ((vertexFlags & kFaceRecord) != 0 && (vertexFlags & kMeshVertex) == 0) faces.push_back(face);
        else meshPoints.push_back({x_[0], y_[0]});
        continue;
      }
      if (first) {
        fx = px = x_[0];
        fy = py = y_[0];
        first = false;
      } else {
        Segment(inBlock, px, py, x_[0], y_[0], previousBulge);
        px = x_[0];
        py = y_[0];
      }
      previousBulge = bulge;
    }
  }

  // The visible edges of a poly-face mesh's faces, each once: a face names up to four points
  // (1-based), and a negative index hides the edge that starts at it.
  void FaceEdges(bool inBlock, const TArrayDPoint& points, const std::vector<std::array<int, 4>>& faces) {
    std::set<std::pair<std::int64_t, std::int64_t>> drawn;
    for (const std::array<int, 4>& face : faces) {
      std::array<int, 4> corner{};
      int n = 0;
      for (const int index : face)
        if (index != 0) corner[static_cast<std::size_t>(n++)] = index;
      for (int k = 0; k < n && n > 1; ++k) {
        const std::int64_t from = corner[static_cast<std::size_t>(k)];
        const std::int64_t a = std::llabs(from);
        const std::int64_t b = std::llabs(corner[static_cast<std::size_t>((k + 1) % n)]);
        const auto count = static_cast<std::int64_t>(points.size());
        if (from < 0 || a > count || b > count) continue;
        if (!drawn.insert({std::min(a, b), std::max(a, b)}).second) continue;
        const TDPoint& p = points[static_cast<std::size_t>(a - 1)];
        const TDPoint& q = points[static_cast<std::size_t>(b - 1)];
        Segment(inBlock, p.x, p.y, q.x, q.y, 0);
      }
    }
  }

  void ReadLwPolyline(bool inBlock) {
    bool closed = false, first = true;
    // A vertex's bulge (group 42) follows its 10/20 and shapes the segment to the next one.
    double fx = 0, fy = 0, px = 0, py = 0, bulge = 0;
    ReadGroups(inBlock, true, false, [&] {
      if (code_ == 70) {
        closed = ReadInt() > 0;
      } else if (code_ == 10) {
        x_[0] = ReadFloat();
      } else if (code_ == 42) {
        bulge = ReadFloat();
      } else if (code_ == 20) {
        y_[0] = ReadFloat();
        if (first) {
          fx = px = x_[0];
          fy = py = y_[0];
          first = false;
        } else {
          if (!inBlock) ResolveByLayer(lineType_, color_, layer_);
          Segment(inBlock, px, py, x_[0], y_[0], bulge);
          px = x_[0];
          py = y_[0];
        }
        bulge = 0;
      } else {
        return false;
      }
      return true;
    });
    if (closed && !first) Segment(inBlock, px, py, fx, fy, bulge);
  }

  void ReadHatch(bool inBlock) {
    TArrayDPoint points;
    bool skipFirst = true, collecting = true, flagged = false;
    double hx = 0;
    ReadGroups(inBlock, true, false, [&] {
      if (code_ == 10) {
        hx = ReadFloat();
      } else if (code_ == 20) {
        const double hy = ReadFloat();
        if (skipFirst) skipFirst = false;
        else if (collecting) points.push_back({hx, hy});
      } else if (code_ == 97) {
        SkipValue();
        if (collecting && inBlock) {
          BlockRun(etHatch, points, false);
          flagged = true;
        }
        collecting = false;
      } else {
        return false;
      }
      return true;
    });
    if (inBlock) {
      if (!flagged) BlockRun(etHatch, points, false);
      return;
    }
    ResolveByLayer(lineType_, color_, layer_);
    panel_.AddHatch(points, color_, layer_);
  }

  void ReadSpline(bool inBlock) {
    TArrayDPoint points;
    int flags = 0;
    double sx = 0;
    ReadGroups(inBlock, true, false, [&] {
      if (code_ == 70) flags = ReadInt();
      else if (code_ == 11 || (code_ == 10 && !inBlock)) sx = ReadFloat();
      else if (code_ == 21 || (code_ == 20 && !inBlock)) points.push_back({sx, ReadFloat()});
      else return false;
      return true;
    });
    if (inBlock) {
      BlockRun(etSpln, points, (flags & 1) != 0);
      return;
    }
    if (points.size() < 3) return;
    if (points.front() == points.back()) points.pop_back();
    ResolveByLayer(lineType_, color_, layer_);
    panel_.AddSpline(points, (flags & 1) != 0, lineType_, width_, color_, layer_);
  }

  // INSERT (scaled and moved) and DIMENSION (as drawn in its block): the named block's records.
  void ReadReference(bool dimension) {
    std::string name;
    double ix = 0, iy = 0, sx = 1, sy = 1;
    try {
      ReadCode();
      while (code_ != 0 && code_ != 67) {
        if (code_ == 2) name = ReadString();
        else if (code_ == 8) layer_ = ReadString();
        else if (code_ == 62) color_ = DxfColorToIndex(ReadInt());
        else if (!dimension && code_ == 10) ix = ReadFloat();
        else if (!dimension && code_ == 20) iy = ReadFloat();
        else if (!dimension && code_ == 41) sx = ReadFloat();
        else if (!dimension && code_ == 42) sy = ReadFloat();
        else SkipValue();
        ReadCode();
      }
    } catch (const EndOfText&) {
      Expand(name, dimension, ix, iy, sx, sy);
      throw;
    }
    Expand(name, dimension, ix, iy, sx, sy);
  }

  void Expand(const std::string& name, bool dimension, double ix, double iy, double sx,
              double sy) {
    const auto found = index_.find(name);
    if (found == index_.end()) return;
    const std::vector<std::size_t>& list = found->second;
    auto X = [&](double x) { return dimension ? x : x * sx + ix; };
    auto Y = [&](double y) { return dimension ? y : y * sy + iy; };
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (panel_.RecordLength() >= recordLimit_) return;
      if ((k & kStopCheckMask) == 0 && panel_.StopRequested()) return;
      const TBlocks& r = blocks_[list[k]];
      int color;
      if (dimension) {
        // A dimension draws in its own colour; a record without colour takes the layer's.
        if (r.color == 0) color_ = kColorNotGiven;
        ResolveByLayer(lineType_, color_, layer_);
        color = color_;
      } else {
        color = r.color;
        ResolveByLayer(lineType_, color, layer_);
      }
      const double* g = r.g;
      switch (r.kind) {
        case etPoint: panel_.AddPoint(X(g[0]), Y(g[1]), color, layer_); break;
        case etLine:
          panel_.AddLine(X(g[0]), Y(g[1]), X(g[2]), Y(g[3]), r.lineType, r.width, color, layer_);
          break;
        case etCircle:
          panel_.AddCircle(X(g[0]), Y(g[1]), g[2], r.lineType, r.width, color, layer_);
          break;
        case etArc:
          panel_.AddArc(X(g[0]), Y(g[1]), g[2], g[3], g[4], r.lineType, r.width, color, layer_);
          break;
        case etSolid:
          panel_.AddSolid(X(g[0]), Y(g[1]), X(g[2]), Y(g[3]), X(g[4]), Y(g[5]), X(g[6]),
                          Y(g[7]), color, layer_);
          break;
        case etText:
          panel_.AddText({X(g[0]), Y(g[1]), X(g[2]), Y(g[3]), g[4], g[5], r.hAlign, r.vAlign},
                         color, r.text, layer_);
          break;
        case etHatch:
        case etSpln: {
          TArrayDPoint points;
          std::size_t end = k;
          for (; end < list.size(); ++end) {
            const TBlocks& p = blocks_[list[end]];
            points.push_back({X(p.g[0]), Y(p.g[1])});
            if (p.last) break;
          }
          const TBlocks& lastRecord = blocks_[list[std::min(end, list.size() - 1)]];
          if (r.kind == etHatch) panel_.AddHatch(points, color, layer_);
          else
            panel_.AddSpline(points, lastRecord.closed, lastRecord.lineType, lastRecord.width,
                             color, layer_);
          k = end;
          break;
        }
        default: break;
      }
    }
  }

  // ---- block records --------------------------------------------------------------------
  void BlockWith(TEntitie kind, int lineType, int color, std::initializer_list<double> g,
                 const std::string& text = {}) {
    TBlocks r;
    r.kind = kind;
    r.lineType = lineType;
    r.color = color;
    r.blockName = blockName_;
    r.text = text;
    int k = 0;
    for (double v : g) r.g[k++] = v;
    // Coordinates are kept relative to the base point: x, y pairs by kind.
    const int pairs = kind == etLine || kind == etText ? 2 : kind == etSolid ? 4 : 1;
    for (int p = 0; p < pairs; ++p) {
      r.g[2 * p] -= baseX_;
      r.g[2 * p + 1] -= baseY_;
    }
    index_[blockName_].push_back(blocks_.size());
    blocks_.push_back(std::move(r));
  }
  void Block(TEntitie kind, std::initializer_list<double> g, const std::string& text = {}) {
    ResolveByLayer(lineType_, color_, layer_);
    BlockWith(kind, lineType_, color_, g, text);
  }
  void BlockRun(TEntitie kind, const TArrayDPoint& points, bool closed) {
    if (points.empty()) return;
    ResolveByLayer(lineType_, color_, layer_);
    for (std::size_t i = 0; i < points.size(); ++i) {
      BlockWith(kind, lineType_, color_, {points[i].x, points[i].y});
      blocks_.back().closed = closed;
      blocks_.back().last = i + 1 == points.size();
    }
  }

  TCADPanel& panel_;
  std::string_view text_;
  const int recordLimit_;  // block and dimension expansions stop here
  const int readLimit_;    // the reading stops here
  std::size_t pos_ = 0;
  int counter_ = 0;
  std::string_view line_;
  int code_ = 0;

  std::vector<TDxfLayer> layers_;
  std::vector<TBlocks> blocks_;
  // Positions in blocks_ by block name, in list order: one scan per reference is a lookup.
  std::unordered_map<std::string, std::vector<std::size_t>> index_;
  std::string blockName_;
  double baseX_ = 0, baseY_ = 0;

  // Working attributes and values; the values carry over from one entity to the next.
  int lineType_ = kLineTypeNotGiven;
  int color_ = kColorNotGiven;
  int width_ = 1;
  std::string layer_;
  double x_[4] = {}, y_[4] = {};
  double radius_ = 0, start_ = 0, end_ = 0, textAngle_ = 0, height_ = 0;
  std::string text_1_;
};

}  // namespace

int DxfLineTypeToStyle(std::string_view name) {
  std::string up(name);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto has = [&](const char* word) { return up.find(word) != std::string::npos; };
  if (has("SOLID") || has("CONTINUOUS")) return 0;
  if (has("HIDDEN") || has("DASHED")) return 1;
  if (has("DASHDOTDOT")) return 4;
  if (has("DASHDOT")) return 3;
  if (has("DASHE")) return 1;
  if (has("CENTER")) return 3;
  if (has("DOT")) return 2;
  if (has("DIVIDE") || has("PHANTOM")) return 4;
  return 0;
}

int DxfColorToIndex(int aci) {
  switch (aci) {
    case 1: case 9: return 2;
    case 2: case 10: return kPanelDxfYellow;
    case 3: return 3;
    case 4: case 12: return 7;
    case 5: case 134: return 4;
    case 6: return 6;
    case 7: return kPanelForeground;
    case 11: case 112: return 12;
    case 13: case 132: return 13;
    case 14: return 14;
    case 15: return 15;
    case 16: return 16;
    case 30: case 40: return 11;
    default: return 1;
  }
}

std::string ConvertDxfSpecialText(std::string_view text) {
  static constexpr const char* kPhi = "\x83\xD3";
  static constexpr const char* kDegreeSign = "\x81\x8B";
  static constexpr const char* kPlusMinus = "\x81\x7D";
  std::string s(text);
  s = ReplaceAll(std::move(s), "\\U+2205", kPhi);
  s = ReplaceAll(std::move(s), "\\U+00B0", kDegreeSign);
  s = ReplaceAll(std::move(s), "\\U+00B1", kPlusMinus);
  s = ReplaceAll(std::move(s), "%%c", kPhi);
  s = ReplaceAll(std::move(s), "%%d", kDegreeSign);
  s = ReplaceAll(std::move(s), "%%p", kPlusMinus);
  s = ReplaceAll(std::move(s), "%%%", "%");
  return s;
}

std::string ReadPanelDxfText(TCADPanel& panel, std::string_view text) {
  // Room for what a file of this size usually holds, taken at once rather than by doubling,
  // which would copy the store again and again.
  panel.Reserve(panel.RecordLength() + text.size() / kDxfBytesPerRecord,
                panel.PointCount() + 2 * (text.size() / kDxfBytesPerRecord));
  return PanelDxfReader(panel, text).Read();
}

std::string TCADPanel::ReadDXF(const std::string& FileName) {
  // A preview reads the start of a file of any size; the import reads the whole file or says
  // why not (a file too large is told apart from one that is not there).
  const FileReadResult file = PreviewBytes > 0 ? ReadFileStart(FileName, PreviewBytes)
                                               : ReadFileBytes(FileName, kMaxPanelDxfBytes);
  if (file.status == FileReadResult::Status::Missing) return FileName + "Is Not Found...";
  if (file.status != FileReadResult::Status::Ok) return file.error;
  return ReadPanelDxfText(*this, file.bytes);
}

}  // namespace orvel
