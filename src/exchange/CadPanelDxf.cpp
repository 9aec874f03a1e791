// The viewer panel's DXF reader. Lines are read one at a time; the end of the text inside any
// loop ends the read quietly, a line that does not convert ends it with the syntax message.
#include "exchange/CadPanelDxf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/DocumentTolerance.h"
#include "exchange/CadPanel.h"
#include "exchange/PlacedCurves.h"
#include "importmodel/BinaryDxf.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/Extrusion.h"
#include "importtext/ModelText.h"
#include "platform/AngleTurns.h"
#include "platform/Encoding.h"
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
/// POLYLINE and LWPOLYLINE flag of a closed one (the others say nothing of it: a 3D or a
/// curve-fitted polyline is open unless this is set).
constexpr int kClosed = 1;
/// POLYLINE flag of a poly-face mesh; VERTEX flags of its points and of its face records.
constexpr int kPolyfaceMesh = 64;
/// POLYLINE flags of a 3D polyline and a polygon mesh: their vertices are world points.
constexpr int kPolyline3D = 8;
constexpr int kPolygonMesh = 16;
/// Records visited while expanding block references, nested ones included, in one read: blocks
/// that reference others many times over multiply the work at every level even where they add
/// nothing. Within it, a read whose records are budgeted visits at most kStepsPerRecord for
/// each record it may add, so that a file that adds little costs no more than one that fills
/// the budget.
constexpr long long kMaxExpansionSteps = 16'000'000;
constexpr long long kStepsPerRecord = 4;
constexpr long long kMinExpansionSteps = 65536;
/// Entity names that are no drawing content of their own: nothing is left when they are
/// passed over (an ATTDEF is the template of the ATTRIBs its references carry).
constexpr std::string_view kNotContent[] = {"ATTDEF", "VIEWPORT", "SEQEND", "ENDBLK", "VERTEX",
                                           "BLOCK",  "SECTION",  "EOF",    "TABLE",  "ENDTAB"};
/// The longest name counted as a kind of entity.
constexpr std::size_t kMaxKindName = 31;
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

enum class Number { Finite, NotFinite, NoNumber };

// A real of the text form; a number no double holds ("nan", "inf", "1.#INF", 1e999, as broken
// writers put them) is told apart from a line that is no number at all.
Number ToFloat(std::string_view s, double& out) {
  s = DxfTrim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return Number::NoNumber;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc() && end == s.data() + s.size())
    return std::isfinite(out) ? Number::Finite : Number::NotFinite;
  return NamesNonFiniteNumber(s) ? Number::NotFinite : Number::NoNumber;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

/// A MINSERT's grid: columns × rows copies, spaced in the reference's own coordinate system and
/// turned with it (degrees). A spacing of 0 gives the one place (as ezdxf's multi_insert()).
struct Grid {
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
  double rotation = 0;
  int Columns() const { return columnSpacing == 0 ? 1 : std::max(columns, 1); }
  int Rows() const { return rowSpacing == 0 ? 1 : std::max(rows, 1); }
  bool Single() const { return Columns() == 1 && Rows() == 1; }
  TFPoint Offset(int column, int row) const {
    const double x = column * columnSpacing, y = row * rowSpacing;
    if (rotation == 0) return {x, y, 0};
    const double a = rotation * kDxfDegree, c = std::cos(a), s = std::sin(a);
    return {x * c - y * s, x * s + y * c, 0};
  }
};

struct TDxfLayer {
  int lineType = 0;
  int color = 0;
  std::string name;
};

/// One point, line, circle, arc, solid, text, hatch point or spline point of a block, or a
/// block reference inside it, as the entity gives it: points in the entity's own coordinate
/// system (its extrusion), relative to nothing; the block's base point is kept beside them.
/// Outside blocks the same record carries an entity on its way to the panel.
struct TBlocks {
  TEntitie kind = etPoint;
  int lineType = 0;
  int width = 0;
  int color = 0;
  std::string text;  // an etText's text; the block a reference names (UpperExchangeName)
  TFPoint p[4];      // points; a text's two points; a reference's insertion point
  double radius = 0, start = 0, end = 0;  // etCircle, etArc (radians)
  double angle = 0, height = 0;           // etText (radians); a reference's rotation (degrees)
  TFPoint extrusion{0, 0, 1};
  TFPoint scale{1, 1, 1};  // a reference's
  TFPoint base;            // the base point of the block the record belongs to
  double bulge = 0;        // an etArc of a polyline segment: its bulge, p[1] and p[2] its chord
  Grid grid;               // a MINSERT's, and that of the ATTRIBs that follow it
  bool closed = false;
  bool last = false;
  bool reference = false;  // a block reference (INSERT) or a dimension's block inside a block
  bool dimension = false;
  bool left = false;       // an entity of a kind the reader passes over; text its name
  bool notFinite = false;  // an entity left out for a number no double holds
  std::uint8_t hAlign = 0, vAlign = 0;  // of an etText
};

TDPoint MapPoint(const TFMatrix& m, const TFPoint& p) {
  const TFPoint q = PtXMat(p, m);
  return {q.X, q.Y};
}

class PanelDxfReader {
 public:
  PanelDxfReader(TCADPanel& panel, std::string_view text)
      : panel_(panel), text_(text), omissions_(panel.DxfOmissions),
        recordLimit_(panel.RecordLimit(kMaxPanelDxfRecords)),
        // Without a budget (a reader of its own) every entity of the file is read; only the
        // expansions stop at the limit.
        readLimit_(panel.PreviewRecords > 0 || panel.ImportRecords > 0
                       ? recordLimit_
                       : std::numeric_limits<int>::max()),
        stepLimit_(recordLimit_ < kMaxPanelDxfRecords
                       ? std::min(kMaxExpansionSteps,
                                  kStepsPerRecord * recordLimit_ + kMinExpansionSteps)
                       : kMaxExpansionSteps) {}

  std::string Read() {
    panel_.ExtMinX = 0;
    panel_.ExtMinY = 0;
    omissions_ = {};
    omissions_.binary = text_.starts_with(std::string_view(kBinaryDxfSentinel, kBinaryDxfSentinelBytes));
    // The byte-order mark some writers put before a UTF-8 file's first line is no part of it.
    if (text_.starts_with(kUtf8ByteOrderMark)) pos_ = kUtf8ByteOrderMark.size();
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
    if (pos_ >= text_.size() || ((counter_ & kStopCheckMask) == 0 && panel_.StopRequested()))
      throw EndOfText{};
    if (panel_.RecordLength() >= readLimit_) {
      omissions_.recordsCut = true;
      throw EndOfText{};
    }
    // A line ends at CR LF, LF or a CR alone, as the model's DXF reader reads it: writers of
    // old Macintosh files end lines with CR only, and files pieced together mix the three.
    const char* cursor = text_.data() + pos_;
    line_ = ReadSourceLine(cursor, text_.data() + text_.size());
    pos_ = static_cast<std::size_t>(cursor - text_.data());
  }
  void ReadCode() { code_ = ReadInt(); }
  int ReadInt() {
    NextLine();
    int v = 0;
    if (!ToInt(line_, v)) throw SyntaxError{counter_};
    return v;
  }
  // A number no double holds reads as NaN and marks the entity being read, which is then left
  // out and counted (NoteNotFinite); a line that is no number ends the read.
  double ReadFloat() {
    NextLine();
    double v = 0;
    switch (ToFloat(line_, v)) {
      case Number::Finite: return v;
      case Number::NotFinite:
        entityNotFinite_ = true;
        return std::numeric_limits<double>::quiet_NaN();
      case Number::NoNumber: break;
    }
    throw SyntaxError{counter_};
  }
  std::string ReadString() {
    NextLine();
    return std::string(line_);
  }
  void SkipValue() { NextLine(); }
  // Passes over pairs up to the next group 0 and returns its value: the next entity's name
  // (or the name a polyline without its SEQEND ended at, whose group 0 was read already).
  std::string NextEntity() {
    if (afterPolyline_) {
      std::string name = std::move(*afterPolyline_);
      afterPolyline_.reset();
      return name;
    }
    while (code_ != 0) {
      SkipValue();
      ReadCode();
    }
    return ReadString();
  }

  // ---- attributes -----------------------------------------------------------------------
  void ResolveByLayer(int& lineType, int& color, const std::string& layer) const {
    if (lineType != kLineTypeNotGiven && color >= 0) return;
    // The last entry of that name in the table.
    const auto found = layerAt_.find(layer);
    const TDxfLayer* l = found == layerAt_.end() ? nullptr : &layers_[found->second];
    if (lineType == kLineTypeNotGiven) lineType = l ? l->lineType : 0;
    if (color < 0) color = l ? l->color : 0;
  }
  void StartEntity(bool inBlock) {
    lineType_ = kLineTypeNotGiven;
    color_ = kColorNotGiven;
    layer_.clear();
    width_ = inBlock ? 0 : 1;
    extrusion_ = {0, 0, 1};
    entityPaper_ = false;
    entityNotFinite_ = entityNoted_ = false;
    for (double& z : z_) z = 0;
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
      default: return ExtrusionGroup(extrusion_);
    }
  }
  // The extrusion direction (210/220/230): the entity's own coordinate system.
  bool ExtrusionGroup(TFPoint& extrusion) {
    if (code_ == 210) extrusion.X = ReadFloat();
    else if (code_ == 220) extrusion.Y = ReadFloat();
    else if (code_ == 230) extrusion.Z = ReadFloat();
    else return false;
    return true;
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
        if (name != "$EXTMIN" && name != "$PEXTMIN") continue;
        double& x = name == "$EXTMIN" ? panel_.ExtMinX : paperExtMin_.x;
        double& y = name == "$EXTMIN" ? panel_.ExtMinY : paperExtMin_.y;
        while (code_ != 0 && code_ != 9) {
          // A value no double holds leaves the extent as it was (no shift).
          if (code_ == 10 || code_ == 20) {
            const double v = ReadFloat();
            if (std::isfinite(v)) (code_ == 10 ? x : y) = v;
          } else {
            SkipValue();
          }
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
      layerAt_[entry.name] = layers_.size();
      layers_.push_back(std::move(entry));
    }
  }

  // The BLOCKS and ENTITIES sections share their entity readers; inside a block the results
  // become block records instead of panel records.
  void ReadEntities(bool inBlock) {
    const std::size_t start = pos_;
    const int startLine = counter_;
    ReadCode();
    for (;;) {
      const std::string name = NextEntity();
      if (name == "ENDSEC") {
        // A drawing whose model space drew nothing while it left entities in paper space (one
        // saved with paper space on) is read again for its paper space.
        if (inBlock || paperPass_ || modelDrawn_ || !paperLeft_) return;
        paperPass_ = true;
        panel_.ExtMinX = paperExtMin_.x;
        panel_.ExtMinY = paperExtMin_.y;
        pos_ = start;
        counter_ = startLine;
        ReadCode();
        continue;
      }
      // A MINSERT's grid carries over to the ATTRIBs that follow it, and to nothing else.
      if (name != "ATTRIB") attribGrid_ = {};
      StartEntity(inBlock);
      const int before = panel_.RecordLength();
      // Kinds drawn whatever their space were drawn by the first reading.
      if (paperPass_ && (name == "SOLID" || name == "POLYLINE" || name == "LWPOLYLINE" ||
                         name == "HATCH" || name == "SPLINE")) {
        ReadCode();
        continue;
      }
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
      else if (name == "DIMENSION") ReadReference(inBlock, true);
      else if (name == "INSERT") ReadReference(inBlock, false);
      else PassOver(name, inBlock);
      if (!inBlock && !entityPaper_ && panel_.RecordLength() > before) modelDrawn_ = true;
    }
  }

  // An entity of a kind the reader does not take: noted (where a block is placed, for each
  // place), its groups passed over by the section loop.
  void PassOver(const std::string& name, bool inBlock) {
    ReadCode();
    if (std::find(std::begin(kNotContent), std::end(kNotContent), name) != std::end(kNotContent))
      return;
    if (!inBlock) {
      // The paper-space reading passes over what the first reading already counted.
      if (!paperPass_) NoteLeft(name);
      return;
    }
    TBlocks r;
    r.left = true;
    r.text = name;
    Put(true, r);
  }
  void NoteLeft(const std::string& name) {
    const bool isName = !name.empty() && name.size() <= kMaxKindName &&
                        std::all_of(name.begin(), name.end(), [](char c) {
                          return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                        });
    auto& kinds = omissions_.leftKinds;
    const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == name; });
    if (isName && it != kinds.end()) ++it->second;
    else if (isName && kinds.size() < TCADPanel::kMaxLeftKinds) kinds.emplace_back(name, 1);
    else ++omissions_.otherLeft;
  }

  void ReadBlockHeader() {
    ReadCode();
    while (code_ != 0) {
      if (code_ == 2) blockName_ = UpperExchangeName(ReadString());
      else if (code_ == 10) base_.X = ReadFloat();
      else if (code_ == 20) base_.Y = ReadFloat();
      else if (code_ == 30) base_.Z = ReadFloat();
      else SkipValue();
      ReadCode();
    }
    // A block whose base point is no number places nothing: it stands as one entity left out
    // wherever it is placed, and its entities are not kept.
    blockNotFinite_ = entityNotFinite_;
    if (!blockNotFinite_) return;
    NoteNotFinite(true);
    base_ = {};  // not handed on to a block that gives no base point of its own
  }

  // Group 67 outside blocks: whether the entity lies in the space this reading takes (paper
  // space when the value is not 0). What the first reading leaves in paper space is noted.
  bool NoteSpace() {
    entityPaper_ = ReadInt() != 0;
    if (entityPaper_ && !paperPass_) paperLeft_ = true;
    return entityPaper_ == paperPass_;
  }
  bool InSpaceRead(bool inBlock) const { return inBlock || entityPaper_ == paperPass_; }

  // Reads the groups of a simple entity up to its closing group 0; false when its space
  // dropped it (outside blocks: a group 67 of the other space, whose other groups are then
  // passed over by the section loop, or none while paper space is read).
  template <typename OnGroup>
  bool ReadGroups(bool inBlock, bool useLayer, bool dropOn67, OnGroup onGroup) {
    ReadCode();
    while (code_ != 0) {
      if (code_ == 67 && !inBlock) {
        const bool here = NoteSpace();
        ReadCode();
        if (!here && dropOn67) return false;
        continue;
      }
      if (!CommonGroup(useLayer) && !onGroup()) SkipValue();
      ReadCode();
    }
    return !dropOn67 || InSpaceRead(inBlock);
  }
  bool XY(int xCode, double& x, double& y) {
    if (code_ == xCode) x = ReadFloat();
    else if (code_ == xCode + 10) y = ReadFloat();
    else return false;
    return true;
  }
  // Point k of the working values: x, y and z by the group codes 10 + k, 20 + k, 30 + k.
  bool XYZ(int k) {
    if (code_ == 30 + k) {
      z_[k] = ReadFloat();
      return true;
    }
    return XY(10 + k, x_[k], y_[k]);
  }
  TFPoint Working(int k) const { return {x_[k], y_[k], z_[k]}; }

  void ReadPoint(bool inBlock) {
    if (!ReadGroups(inBlock, !inBlock, true, [&] { return XYZ(0); })) return;
    if (inBlock) lineType_ = 0;  // group 6 is not used by block points
    ResolveByLayer(lineType_, color_, layer_);
    TBlocks r = Shape(etPoint, lineType_, color_);
    r.extrusion = {0, 0, 1};  // a point is a world point
    r.p[0] = Working(0);
    Put(inBlock, r);
  }

  void ReadLineEntity(bool inBlock) {
    if (!ReadGroups(inBlock, !inBlock, true, [&] { return XYZ(0) || XYZ(1); })) return;
    int lineType = lineType_, color = color_;
    ResolveByLayer(lineType, color, inBlock ? std::string() : layer_);
    TBlocks r = Shape(etLine, lineType, color);
    r.extrusion = {0, 0, 1};  // a line's ends are world points
    r.p[0] = Working(0);
    r.p[1] = Working(1);
    Put(inBlock, r);
  }

  void ReadSolid(bool inBlock) {
    ReadGroups(inBlock, true, false, [&] {
      for (int k = 0; k < 4; ++k)
        if (XYZ(k)) return true;
      return false;
    });
    ResolveByLayer(lineType_, color_, layer_);
    // The third and fourth DXF corners are exchanged so that the points run along the outline.
    TBlocks r = Shape(etSolid, lineType_, color_);
    r.p[0] = Working(0);
    r.p[1] = Working(1);
    r.p[2] = Working(3);
    r.p[3] = Working(2);
    Put(inBlock, r);
  }

  void ReadCircle(bool inBlock, bool arc) {
    if (!ReadGroups(inBlock, true, true, [&] {
          if (XYZ(0)) return true;
          if (code_ == 40) radius_ = ReadFloat();
          else if (arc && code_ == 50) start_ = ReadFloat() * kDxfDegree;
          else if (arc && code_ == 51) end_ = ReadFloat() * kDxfDegree;
          else return false;
          return true;
        }))
      return;
    ResolveByLayer(lineType_, color_, layer_);
    TBlocks r = Shape(arc ? etArc : etCircle, lineType_, color_);
    r.p[0] = Working(0);
    r.radius = radius_;
    if (arc) {
      r.start = start_;
      r.end = end_;
      NormalizeArc(r.start, r.end);
    }
    Put(inBlock, r);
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
    std::uint8_t hAlign = 0, vAlign = 0;
    bool second = false;
    TFPoint alignment;
    const int verticalCode = attrib ? 74 : 73;
    auto justification = [&] { return static_cast<std::uint8_t>(std::clamp(ReadInt(), 0, 255)); };
    if (!ReadGroups(inBlock, true, true, [&] {
          if (XYZ(0)) return true;
          if (XY(11, alignment.X, alignment.Y)) second = true;
          else if (code_ == 31) alignment.Z = ReadFloat();
          else if (code_ == 1) text_1_ = ConvertDxfSpecialText(ReadString());
          else if (code_ == 40) height_ = ReadFloat();
          else if (code_ == 50) textAngle_ = ReadFloat() * kDxfDegree;
          else if (code_ == 72) hAlign = justification();
          else if (code_ == verticalCode) vAlign = justification();
          else return false;
          return true;
        }))
      return;
    ResolveByLayer(lineType_, color_, layer_);
    TBlocks r = Shape(etText, lineType_, color_);
    r.p[0] = Working(0);
    r.p[1] = second ? alignment : Working(0);
    r.angle = textAngle_;
    r.height = height_;
    r.hAlign = hAlign;
    r.vAlign = vAlign;
    // The ATTRIBs of a MINSERT stand in every cell of its grid.
    if (attrib) r.grid = attribGrid_;
    if (inBlock) {
      r.text = text_1_;
      Put(true, r);
      return;
    }
    // The text stays the working value for the next entity; lent, not copied.
    r.text.swap(text_1_);
    Put(false, r);
    text_1_.swap(r.text);
  }

  // A polyline segment: a line, or with a bulge (group 42 of its first vertex, the tangent of
  // a quarter of the included angle, positive counter-clockwise) the arc it stands for; both
  // in the polyline's own coordinate system at the height z. The arc keeps its chord: where
  // it is placed, an arc that cannot be told from its chord is drawn as the chord.
  void Segment(bool inBlock, double x1, double y1, double x2, double y2, double bulge, double z,
               const TFPoint& extrusion) {
    int lineType = lineType_, color = color_;
    if (inBlock) ResolveByLayer(lineType, color, layer_);
    if (bulge != 0 && (x1 != x2 || y1 != y2)) {
      const BulgeSegmentArc arc = BulgeArcOf({x1, y1, z}, {x2, y2, z}, bulge);
      TBlocks r = Shape(etArc, lineType, color);
      r.extrusion = extrusion;
      r.p[0] = {arc.Center.X, arc.Center.Y, z};
      r.radius = arc.Radius;
      // The panel's arcs run counter-clockwise from start to end.
      r.start = bulge > 0 ? arc.A1 : arc.A2;
      r.end = bulge > 0 ? arc.A2 : arc.A1;
      r.bulge = bulge;
      r.p[1] = {x1, y1, z};
      r.p[2] = {x2, y2, z};
      Put(inBlock, r);
      return;
    }
    TBlocks r = Shape(etLine, lineType, color);
    r.extrusion = extrusion;
    r.p[0] = {x1, y1, z};
    r.p[1] = {x2, y2, z};
    Put(inBlock, r);
  }

  void ReadPolyline(bool inBlock) {
    bool closed = false, polyface = false, world = false;
    double elevation = 0;
    ReadCode();
    while (code_ != 0) {
      if (code_ == 67 && !inBlock) {
        NoteSpace();
      } else if (code_ == 70) {
        const int flags = ReadInt();
        closed = (flags & kClosed) != 0;
        polyface = (flags & kPolyfaceMesh) != 0;
        world = (flags & (kPolyline3D | kPolygonMesh | kPolyfaceMesh)) != 0;
      } else if (code_ == 30) {
        elevation = ReadFloat();
      } else if (!CommonGroup(true)) {
        SkipValue();
      }
      ReadCode();
    }
    if (!inBlock) ResolveByLayer(lineType_, color_, layer_);
    // 3D polylines and meshes hold world points; a 2D polyline lies in its own plane at the
    // header's elevation.
    const TFPoint extrusion = world ? TFPoint{0, 0, 1} : extrusion_;
    bool first = true;
    double fx = 0, fy = 0, fz = 0, px = 0, py = 0, pz = 0, previousBulge = 0;
    std::vector<TFPoint> meshPoints;
    std::vector<std::array<int, 4>> faces;
    // A 3D segment's ends keep their own heights.
    auto segment = [&](double x1, double y1, double z1, double x2, double y2, double z2,
                       double bulge) {
      if (!world) {
        Segment(inBlock, x1, y1, x2, y2, bulge, elevation, extrusion);
        return;
      }
      int lineType = lineType_, color = color_;
      if (inBlock) ResolveByLayer(lineType, color, layer_);
      TBlocks r = Shape(etLine, lineType, color);
      r.extrusion = {0, 0, 1};
      r.p[0] = {x1, y1, z1};
      r.p[1] = {x2, y2, z2};
      Put(inBlock, r);
    };
    for (;;) {
      std::string name = NextEntity();
      if (name != "VERTEX") {
        if (polyface)
          FaceEdges(meshPoints, faces,
                    [&](const TFPoint& p, const TFPoint& q) { segment(p.X, p.Y, p.Z, q.X, q.Y, q.Z, 0); });
        else if (closed && !first) segment(px, py, pz, fx, fy, fz, previousBulge);
        // The polyline ends at its SEQEND; where that is missing, at the first entity that is
        // no vertex, which the section then reads (passed over here, it and everything up to
        // the next SEQEND would be lost without a word).
        if (name == "SEQEND") ReadCode();
        else afterPolyline_ = std::move(name);
        return;
      }
      ReadCode();
      double bulge = 0, z = elevation;
      int vertexFlags = 0;
      std::array<int, 4> face{};
      const bool headerNotFinite = entityNotFinite_;
      while (code_ != 0) {
        if (XY(10, x_[0], y_[0])) {
        } else if (code_ == 30) {
          z = ReadFloat();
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
      if (entityNotFinite_ && !headerNotFinite && !polyface) {
        // A vertex with a number no double holds is left out of the path (as the imported-
        // drawing model leaves it), and the polyline is counted once. A mesh's faces name its
        // points by place, so a mesh goes whole.
        NoteNotFinite(inBlock);
        entityNotFinite_ = false;
        continue;
      }
      if (polyface) {
        // A poly-face mesh lists its points, then faces naming them: a face record is no
        // point of a path (its own coordinates are zero).
        if ((vertexFlags & kFaceRecord) != 0 && (vertexFlags & kMeshVertex) == 0) faces.push_back(face);
        else meshPoints.push_back({x_[0], y_[0], z});
        continue;
      }
      if (first) {
        fx = px = x_[0];
        fy = py = y_[0];
        fz = pz = z;
        first = false;
      } else {
        segment(px, py, pz, x_[0], y_[0], z, previousBulge);
        px = x_[0];
        py = y_[0];
        pz = z;
      }
      previousBulge = bulge;
    }
  }

  // The visible edges of a poly-face mesh's faces, each once, to edge(p, q): a face names up to
  // four points (1-based), and a negative index hides the edge that starts at it. The points
  // keep their heights, which a block placed in another coordinate system turns into the
  // plane.
  template <class Edge>
  static void FaceEdges(const std::vector<TFPoint>& points, const std::vector<std::array<int, 4>>& faces,
                        Edge edge) {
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
        edge(points[static_cast<std::size_t>(a - 1)], points[static_cast<std::size_t>(b - 1)]);
      }
    }
  }

  void ReadLwPolyline(bool inBlock) {
    bool closed = false, first = true;
    // A vertex's bulge (group 42) follows its 10/20 and shapes the segment to the next one.
    // The segments are placed once the extrusion and elevation (which may follow the
    // vertices) are known.
    std::vector<LwPart>& parts = lwParts_;
    parts.clear();
    double fx = 0, fy = 0, px = 0, py = 0, bulge = 0, elevation = 0;
    auto part = [&](double x1, double y1, double x2, double y2, double b) {
      parts.push_back({x1, y1, x2, y2, b, lineType_, color_});
    };
    ReadGroups(inBlock, true, false, [&] {
      if (code_ == 70) {
        closed = (ReadInt() & kClosed) != 0;
      } else if (code_ == 38) {
        elevation = ReadFloat();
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
          part(px, py, x_[0], y_[0], bulge);
          px = x_[0];
          py = y_[0];
        }
        bulge = 0;
      } else {
        return false;
      }
      return true;
    });
    if (closed && !first) part(px, py, fx, fy, bulge);
    const int lineType = lineType_, color = color_;
    for (const LwPart& s : parts) {
      lineType_ = s.lineType;
      color_ = s.color;
      Segment(inBlock, s.x1, s.y1, s.x2, s.y2, s.bulge, elevation, extrusion_);
    }
    lineType_ = lineType;
    color_ = color;
  }

  void ReadHatch(bool inBlock) {
    TArrayDPoint points;
    bool skipFirst = true, collecting = true;
    double hx = 0, elevation = 0;
    ReadGroups(inBlock, true, false, [&] {
      if (code_ == 10) {
        hx = ReadFloat();
      } else if (code_ == 20) {
        const double hy = ReadFloat();
        if (skipFirst) skipFirst = false;
        else if (collecting) points.push_back({hx, hy});
      } else if (code_ == 30 && skipFirst == false && points.empty()) {
        elevation = ReadFloat();  // the elevation point's height
      } else if (code_ == 97) {
        SkipValue();
        collecting = false;
      } else {
        return false;
      }
      return true;
    });
    ResolveByLayer(lineType_, color_, layer_);
    if (inBlock) {
      BlockRun(etHatch, points, false, elevation, extrusion_);
      return;
    }
    if (entityNotFinite_) return NoteNotFinite(false);
    const TFMatrix map = EntityMap(extrusion_, TFMatrix{});
    if (!IsIdentityMap(map))
      for (TDPoint& p : points) p = MapPoint(map, {p.x, p.y, elevation});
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
      ResolveByLayer(lineType_, color_, layer_);
      // A spline's points are world points whatever its normal.
      BlockRun(etSpln, points, (flags & 1) != 0, 0, {0, 0, 1});
      return;
    }
    if (entityNotFinite_) return NoteNotFinite(false);
    if (points.size() < 3) return;
    if (points.front() == points.back()) points.pop_back();
    ResolveByLayer(lineType_, color_, layer_);
    panel_.AddSpline(points, (flags & 1) != 0, lineType_, width_, color_, layer_);
  }

  // INSERT (scaled, turned, in its own coordinate system and moved; a MINSERT once for each
  // cell of its grid) and DIMENSION (as drawn in its block): the named block's records, with
  // the references inside it expanded in turn. Inside a block the reference becomes a record of
  // its own, expanded where the block is.
  void ReadReference(bool inBlock, bool dimension) {
    std::string name;
    TBlocks r = Shape(etPoint, 0, 0);
    r.reference = true;
    r.dimension = dimension;
    try {
      ReadCode();
      while (code_ != 0) {
        if (code_ == 67 && !inBlock) NoteSpace();
        else if (code_ == 2) name = UpperExchangeName(ReadString());  // as block names are kept
        else if (code_ == 8) layer_ = ReadString();
        else if (code_ == 62) color_ = DxfColorToIndex(ReadInt());
        else if (!dimension && code_ == 10) r.p[0].X = ReadFloat();
        else if (!dimension && code_ == 20) r.p[0].Y = ReadFloat();
        else if (!dimension && code_ == 30) r.p[0].Z = ReadFloat();
        else if (!dimension && code_ == 41) r.scale.X = ReadFloat();
        else if (!dimension && code_ == 42) r.scale.Y = ReadFloat();
        else if (!dimension && code_ == 43) r.scale.Z = ReadFloat();
        else if (!dimension && code_ == 50) r.angle = ReadFloat();
        else if (!dimension && code_ == 70) r.grid.columns = ReadInt();
        else if (!dimension && code_ == 71) r.grid.rows = ReadInt();
        else if (!dimension && code_ == 44) r.grid.columnSpacing = ReadFloat();
        else if (!dimension && code_ == 45) r.grid.rowSpacing = ReadFloat();
        else if (dimension || !ExtrusionGroup(r.extrusion)) SkipValue();
        ReadCode();
      }
    } catch (const EndOfText&) {
      r.text = name;
      r.grid.rotation = r.angle;
      if (!inBlock && InSpaceRead(false)) ExpandRead(r, dimension);
      throw;
    }
    r.text = name;
    r.grid.rotation = r.angle;
    attribGrid_ = r.grid;
    if (inBlock) {
      Put(true, r);
      return;
    }
    if (InSpaceRead(false)) ExpandRead(r, dimension);
  }
  // A reference read outside blocks, unless a number of it is none.
  void ExpandRead(const TBlocks& r, bool dimension) {
    if (entityNotFinite_) NoteNotFinite(false);
    else Expand(r, dimension);
  }

  // The map of a reference record from its block's coordinates to where the record's own
  // block is placed (Outer), in the cell of its grid that Offset (in its own coordinate system)
  // leads to.
  static TFMatrix ReferenceMap(const TBlocks& r, const TFMatrix& outer, const TFPoint& offset) {
    const TFMatrix toBase = StdMat(cnstFPointSingle, {-r.base.X, -r.base.Y, -r.base.Z});
    if (r.dimension) return MatXMat(toBase, outer);
    TFPoint at{r.p[0].X + offset.X, r.p[0].Y + offset.Y, r.p[0].Z + offset.Z};
    if (IsNonDefaultExtrusion(r.extrusion)) DoExtrusion(at, r.extrusion);
    TFMatrix m = StdMat(r.scale, cnstFPointZero);
    m = MatXMat(m, MatFromExtr(r.extrusion, r.angle));
    m = MatXMat(m, StdMat(cnstFPointSingle, at));
    return MatXMat(m, MatXMat(toBase, outer));
  }

  void Expand(const TBlocks& reference, bool dimension) {
    open_.clear();
    ExpandReference(reference, dimension, TFMatrix{});
  }

  // One more step of an expansion: false once the records or the steps reach their budget
  // (said in the omissions) or a stop is asked for; the whole expansion then ends.
  bool Step() {
    if (panel_.RecordLength() >= recordLimit_ || ++expansionSteps_ > stepLimit_) {
      omissions_.recordsCut = true;
      return false;
    }
    return (expansionSteps_ & kStopCheckMask) != 0 || !panel_.StopRequested();
  }

  // The block a reference names, once for each cell of its grid, where the map of the
  // reference's own block (Outer) places it.
  bool ExpandReference(const TBlocks& r, bool dimension, const TFMatrix& outer) {
    const Grid& grid = r.grid;
    for (int row = 0; row < grid.Rows(); ++row)
      for (int column = 0; column < grid.Columns(); ++column) {
        if ((row > 0 || column > 0) && !Step()) return false;
        if (!ExpandBlock(r.text, dimension, ReferenceMap(r, outer, grid.Offset(column, row))))
          return false;
      }
    return true;
  }

  // The named block's records placed by Map; false once a budget ended the expansion.
  bool ExpandBlock(const std::string& name, bool dimension, const TFMatrix& map) {
    const auto found = index_.find(name);
    if (found == index_.end()) {
      // A dimension is drawn by its block; without one it is named among what was left (a
      // reference to no block draws nothing anywhere, a missing arrow block inside a
      // dimension's block included).
      if (dimension && open_.empty()) NoteLeft("DIMENSION");
      return true;
    }
    // A block is not expanded inside itself, nor deeper than the reader follows: the drawing
    // is cut there, and the import says so.
    if (open_.size() >= static_cast<std::size_t>(kMaxBlockNesting) ||
        std::find(open_.begin(), open_.end(), name) != open_.end()) {
      omissions_.nestingCut = true;
      return true;
    }
    open_.push_back(name);
    const std::vector<std::size_t>& list = found->second;
    bool going = true;
    for (std::size_t k = 0; k < list.size() && going; ++k) {
      if (!Step()) {
        going = false;
        break;
      }
      const TBlocks& r = blocks_[list[k]];
      if (r.reference) {
        going = ExpandReference(r, dimension, map);
        continue;
      }
      if (r.left) {
        NoteLeft(r.text);
        continue;
      }
      if (r.notFinite) {
        ++omissions_.notFinite;
        continue;
      }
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
      if (r.kind == etHatch || r.kind == etSpln) {
        // The points of a run share its record's base and extrusion, and so one map.
        const TFMatrix runMap = RecordMap(r, map);
        TArrayDPoint points;
        std::size_t end = k;
        for (; end < list.size(); ++end) {
          const TBlocks& p = blocks_[list[end]];
          points.push_back(MapPoint(runMap, p.p[0]));
          if (p.last) break;
        }
        const TBlocks& lastRecord = blocks_[list[std::min(end, list.size() - 1)]];
        if (r.kind == etHatch) panel_.AddHatch(points, color, layer_);
        else
          panel_.AddSpline(points, lastRecord.closed, lastRecord.lineType, lastRecord.width,
                           color, layer_);
        k = end;
        continue;
      }
      going = Emit(r, RecordMap(r, map), color);
    }
    open_.pop_back();
    return going;
  }

  // ---- placing records ------------------------------------------------------------------
  TBlocks Shape(TEntitie kind, int lineType, int color) const {
    TBlocks r;
    r.kind = kind;
    r.lineType = lineType;
    r.color = color;
    r.width = width_;
    r.extrusion = extrusion_;
    return r;
  }

  // An entity with a number no double holds: left out and counted once (in a block, once for
  // each place the block is put).
  void NoteNotFinite(bool inBlock) {
    if (entityNoted_) return;
    entityNoted_ = true;
    if (!inBlock) {
      ++omissions_.notFinite;
      return;
    }
    TBlocks r;
    r.notFinite = true;
    index_[blockName_].push_back(blocks_.size());
    blocks_.push_back(std::move(r));
  }

  // An entity read: a record of the block being read, or placed on the panel at once.
  void Put(bool inBlock, TBlocks& r) {
    if (inBlock && blockNotFinite_) return;
    if (entityNotFinite_) {
      NoteNotFinite(inBlock);
      return;
    }
    if (!inBlock) {
      if (r.left) NoteLeft(r.text);
      else Emit(r, EntityMap(r.extrusion, TFMatrix{}), r.color);
      return;
    }
    r.base = base_;
    index_[blockName_].push_back(blocks_.size());
    blocks_.push_back(std::move(r));
  }
  void BlockRun(TEntitie kind, const TArrayDPoint& points, bool closed, double z,
                const TFPoint& extrusion) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      TBlocks r = Shape(kind, lineType_, color_);
      r.extrusion = extrusion;
      r.p[0] = {points[i].x, points[i].y, z};
      r.closed = closed;
      r.last = i + 1 == points.size();
      Put(true, r);
    }
  }

  // The map of a block record from its entity's own coordinates to the drawing.
  static TFMatrix RecordMap(const TBlocks& r, const TFMatrix& outer) {
    const bool atBase = r.base.X == 0 && r.base.Y == 0 && r.base.Z == 0;
    const TFMatrix m =
        atBase ? outer
               : MatXMat(StdMat(cnstFPointSingle, {-r.base.X, -r.base.Y, -r.base.Z}), outer);
    return EntityMap(r.extrusion, m);
  }

  // Appends a point, line, circle, arc, solid or text to the panel where the map places it:
  // a circle or arc stretched by the map becomes an ellipse, a mirrored one runs the other
  // way, a polyline's arc that cannot be told from its chord there is the chord; a text turns
  // and grows with its baseline, and the ATTRIB of a MINSERT stands in each cell of its grid.
  // False once a budget ended the grid.
  bool Emit(const TBlocks& r, const TFMatrix& map, int color) {
    if (r.kind == etText && !r.grid.Single()) return EmitInGrid(r, map, color);
    const bool same = IsIdentityMap(map);
    const TFPoint* p = r.p;
    auto at = [&](const TFPoint& q) { return same ? TDPoint{q.X, q.Y} : MapPoint(map, q); };
    switch (r.kind) {
      case etPoint: {
        const TDPoint a = at(p[0]);
        panel_.AddPoint(a.x, a.y, color, layer_);
        break;
      }
      case etLine: {
        const TDPoint a = at(p[0]), b = at(p[1]);
        panel_.AddLine(a.x, a.y, b.x, b.y, r.lineType, r.width, color, layer_);
        break;
      }
      case etSolid: {
        TDPoint c[4];
        for (int k = 0; k < 4; ++k) c[k] = at(p[k]);
        panel_.AddSolid(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, color,
                        layer_);
        break;
      }
      case etCircle:
      case etArc: {
        const bool full = r.kind == etCircle;
        if (r.bulge != 0 && BulgeLooksStraight(map, p[1], p[2], r.bulge)) {
          const TDPoint a = at(p[1]), b = at(p[2]);
          panel_.AddLine(a.x, a.y, b.x, b.y, r.lineType, r.width, color, layer_);
          break;
        }
        if (same) {
          if (full) panel_.AddCircle(p[0].X, p[0].Y, r.radius, r.lineType, r.width, color, layer_);
          else
            panel_.AddArc(p[0].X, p[0].Y, r.radius, r.start, r.end, r.lineType, r.width, color,
                          layer_);
          break;
        }
        const PlacedCurve c = PlaceCircle(map, p[0], r.radius, full, r.start, r.end);
        switch (c.kind) {
          case PlacedCurve::Kind::Circle:
            panel_.AddCircle(c.cx, c.cy, c.radius, r.lineType, r.width, color, layer_);
            break;
          case PlacedCurve::Kind::Arc:
            panel_.AddArc(c.cx, c.cy, c.radius, c.start, c.end, r.lineType, r.width, color,
                          layer_);
            break;
          case PlacedCurve::Kind::Ellipse:
            panel_.AddElps(c.cx, c.cy, c.rotation, c.a, c.b, c.start, c.end, r.lineType,
                           r.width, color, layer_);
            break;
          case PlacedCurve::Kind::NotFinite: ++omissions_.notFinite; break;
          case PlacedCurve::Kind::None: break;
        }
        break;
      }
      case etText: {
        DxfTextPlacement t;
        t.hAlign = r.hAlign;
        t.vAlign = r.vAlign;
        if (same) {
          t.x1 = p[0].X;
          t.y1 = p[0].Y;
          t.x2 = p[1].X;
          t.y2 = p[1].Y;
          t.angle = r.angle;
          t.height = r.height;
        } else {
          const TDPoint a = at(p[0]), b = at(p[1]);
          t.x1 = a.x;
          t.y1 = a.y;
          t.x2 = b.x;
          t.y2 = b.y;
          // The baseline's direction and the height across it, as the map carries them.
          const double cs = std::cos(r.angle), sn = std::sin(r.angle);
          const TFPoint along = PtXMat({cs, sn, 0}, LinearPart(map));
          const TFPoint across = PtXMat({-sn, cs, 0}, LinearPart(map));
          t.angle = std::atan2(along.Y, along.X);
          t.height = r.height * std::hypot(across.X, across.Y);
        }
        panel_.AddText(t, color, r.text, layer_);
        break;
      }
      default: break;
    }
    return true;
  }
  bool EmitInGrid(const TBlocks& r, const TFMatrix& map, int color) {
    TBlocks cell = r;
    cell.grid = {};
    for (int row = 0; row < r.grid.Rows(); ++row)
      for (int column = 0; column < r.grid.Columns(); ++column) {
        if ((row > 0 || column > 0) && !Step()) return false;
        const TFPoint d = r.grid.Offset(column, row);
        for (int k = 0; k < 2; ++k) cell.p[k] = {r.p[k].X + d.X, r.p[k].Y + d.Y, r.p[k].Z};
        Emit(cell, map, color);
      }
    return true;
  }
  static TFMatrix LinearPart(TFMatrix m) {
    m.M[3][0] = m.M[3][1] = m.M[3][2] = 0;
    return m;
  }

  TCADPanel& panel_;
  std::string_view text_;
  TCADPanel::TDxfOmissions& omissions_;
  const int recordLimit_;       // block and dimension expansions stop here
  const int readLimit_;         // the reading stops here
  const long long stepLimit_;   // records visited by the expansions of one read
  std::size_t pos_ = 0;
  int counter_ = 0;
  std::string_view line_;
  int code_ = 0;
  // The entity a polyline without its SEQEND ended at: its name is read, its groups are next.
  std::optional<std::string> afterPolyline_;

  std::vector<TDxfLayer> layers_;
  // The entity being read holds a number no double holds; it was counted already.
  bool entityNotFinite_ = false, entityNoted_ = false;
  // The block being read has a base point no double holds.
  bool blockNotFinite_ = false;
  // Positions in layers_ by name (the last entry of a name): one lookup per entity.
  std::unordered_map<std::string, std::size_t> layerAt_;
  // A deque: the records stay where they are as the list grows (a block of 10^5 records is
  // not copied again and again).
  std::deque<TBlocks> blocks_;
  // Positions in blocks_ by block name, in list order: one scan per reference is a lookup.
  std::unordered_map<std::string, std::vector<std::size_t>> index_;
  std::string blockName_;  // of the block being read, as names are compared (UpperExchangeName)
  TFPoint base_;
  long long expansionSteps_ = 0;
  // The space of the entity being read outside blocks (group 67 not 0: paper space), and the
  // space this reading takes: model space, then paper space when model space drew nothing and
  // entities were left in paper space.
  bool entityPaper_ = false;
  bool paperPass_ = false, modelDrawn_ = false, paperLeft_ = false;
  TDPoint paperExtMin_;  // "$PEXTMIN", the paper space's shift
  // The names of the blocks being expanded, outermost first.
  std::vector<std::string> open_;
  // The grid of the MINSERT just read, for the ATTRIBs that follow it.
  Grid attribGrid_;
  // A light-weight polyline's segments, placed once its extrusion and elevation are read.
  struct LwPart {
    double x1, y1, x2, y2, bulge;
    int lineType, color;
  };
  std::vector<LwPart> lwParts_;

  // Working attributes and values; the values carry over from one entity to the next.
  int lineType_ = kLineTypeNotGiven;
  int color_ = kColorNotGiven;
  int width_ = 1;
  std::string layer_;
  TFPoint extrusion_{0, 0, 1};
  double x_[4] = {}, y_[4] = {}, z_[4] = {};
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
  const std::size_t records = std::min<std::size_t>(
      text.size() / kDxfBytesPerRecord, static_cast<std::size_t>(panel.RecordLimit(kMaxPanelDxfRecords)));
  panel.Reserve(panel.RecordLength() + records, panel.PointCount() + 2 * records);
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
