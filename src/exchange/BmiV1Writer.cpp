// Writing "BMI V1.21": the frame lines, then one record per live element of the page in store
// order, then the closing frame. Records are fixed columns, numbers 12-column BmiReal fields.
#include <climits>
#include <cmath>
#include <string>

#include "document/ChainRecords.h"
#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/SymbolPlacement.h"
#include "document/WorldText.h"
#include "exchange/BmiCommon.h"
#include "exchange/BmiNumbers.h"
#include "platform/SjisWidth.h"

namespace orvel {
namespace {

constexpr const char* kFrameHead[] = {
    "DEVUROD VUZEV CADBMI          DAT  .254000E+02   2   2 BMI V1.21",
    "MTXT                                                          91173   ",
    "BEGV   0PV     0   1 .000000E+00 .000000E+00 .100000E+01 .000000E+00 .100000E+01",
    "     .000000E+00 .000000E+00 .000000E+00 .100000E+01 .000000E+00 .000000E+00",
    "     .000000E+00 .000000E+01 .000000E+00 .100000E+00 .000000E+00 .000000E+01",
};
constexpr const char* kFrameTail[] = {
    "ENDV   0PV  ",
    "CLOR  14",
    "      18   0 100   0  27   0 100 100  36 100   0   0  54 100 100   0",
    "      37 100   0  33  26   0 100  67  60 100  67  67  52 100  67   0",
    "      25   0  67 100   9   0   0 100  40  67   0  67  63 100 100 100",
    "      36 100   0   0   0   0   0   0",
    "FLENCAD VUZEV CADBMI          DAT",
};
constexpr const char* kCurveClosingLine =
    "     .000000E+00 .000000E+00 .000000E+00 .000000E+00                            ";
constexpr const char* kDimLine3 =
    "     .320000E+01 .000000E+00 .000000E+00 .000000E+00 .000000E+00 .000000E+00    ";
constexpr const char* kIndent = "    ";
constexpr std::size_t kLineColumns = 80;
constexpr std::size_t kBodyColumns = 76;
// The curve record's point count has three columns.
constexpr int kMaxWrittenCurvePoints = 999;
// A leader note's second line holds this many bytes of its text; the rest takes a third line.
constexpr std::size_t kLeaderTextBytes = 28;
// A note's angle in tenths of a degree has six columns.
constexpr double kMinTenths = -99999, kMaxTenths = 999999;
// Dimension head columns 24-43 by kind.
constexpr const char* kLinearTail = "   1   1   5   5 1 1";
constexpr const char* kRadiusTailInside = "   0   1   0   0 0 0";
constexpr const char* kRadiusTailOutside = "   0   2   0   0 0 0";
constexpr const char* kChamferTail = "   0   1   0   0 0 0";
constexpr const char* kProgressiveTail = "   0   0   5   5 1 1";

std::string Pad(std::string s, std::size_t columns) {
  if (s.size() < columns) s.append(columns - s.size(), ' ');
  return s;
}

/// Right-aligned in width columns ("%Ni"), or zero-filled ("%0Ni").
std::string Int(long long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  const auto w = static_cast<std::size_t>(width);
  return s.size() >= w ? s : std::string(w - s.size(), fill) + s;
}

bool HasDoubleByte(const std::string& text) {
  for (char c : text)
    if (IsTextLeadByte(static_cast<unsigned char>(c))) return true;
  return false;
}

class V1Writer : public BmiTextWriter {
 public:
  V1Writer(const Drawing& drawing, ChunkedOutput& out, SymbolSource* symbols)
      : BmiTextWriter(drawing, out), symbols_(symbols) {}

  void Write(int page) {
    Frame(kFrameHead, page, kFrameTail, [this](std::int32_t first) { Entity(first); });
  }

 private:

  void Entity(std::int32_t i) {
    const EntityHeader& h = d_.Header(i);
    const EntityGeometry& g = d_.Geometry(i);
    const int lt = h.LineType();
    const bool construction = lt == kLineConstruction;
    switch (h.Type()) {
      case kEntityPoint: {
        const PointGeometry p = GetPoint(g);
        Line(kLineColumns).Text("PONT").Real(p.x).Real(p.y).End(kLineColumns);
        break;
      }
      case kEntityLine:
        if (!construction) {
          const LineGeometry l = GetLine(g);
          LineRecord(lt, {l.x1, l.y1}, {l.x2, l.y2});
        }
        break;
      case kEntityCircle:
        if (!construction) CircleRecord(lt, GetArc(g));
        break;
      case kEntityArc:
        if (!construction) ArcRecord(lt, GetArc(g));
        break;
      case kEntitySymbol: Symbol(GetSymbol(g)); break;
      case kEntityEllipse:
        if (!construction) Ellipse(lt, GetEllipse(g));
        break;
      case kEntityCurve: Curve(i); break;
      case kEntityLinearDim: LinearDim(g); break;
      case kEntityChamferDim: ChamferDim(g); break;
      case kEntityRadiusDim: RadiusDim(g, 5); break;
      case kEntityDiameterDim: RadiusDim(g, 6); break;
      case kEntityAngleDim: AngleDim(g); break;
      case kEntityProgressiveXDim: ProgressiveDim(g, 9); break;
      case kEntityProgressiveYDim: ProgressiveDim(g, 10); break;
      case kEntityNote: Note(g); break;
      case kEntityLeaderNote: LeaderNote(g); break;
      default: LeaveOut(h.Type()); break;  // hatching, coordinate and automatic dimensions, arrows, balloons
    }
  }

  /// A number formatted into a text, checked against its field.
  std::string R(double v) {
    Check(FitsBmiReal(v));
    return FormatBmiReal(v);
  }

  static std::string Head(const char* keyword, int lineType) {
    return std::string(keyword) + "   " + BmiLineTypeChar(lineType) + "   0   0";
  }
  /// The same head starting a line built in place.
  BmiLine HeadLine(const char* keyword, int lineType) {
    BmiLine line = Line(kLineColumns);
    line.Text(keyword).Text("   ").Char(BmiLineTypeChar(lineType)).Text("   0   0");
    return line;
  }

  void LineRecord(int lt, Point2 a, Point2 b) {
    HeadLine("LINE", lt).Real(a.x).Real(a.y).Real(b.x).Real(b.y).End(kLineColumns);
  }

  void CircleRecord(int lt, const ArcGeometry& c) {
    HeadLine("CIRC", lt).Text("   1").Real(c.cx).Real(c.cy).Real(c.r).End(kLineColumns);
  }

  void ArcRecord(int lt, const ArcGeometry& a) {
    HeadLine("CIRC", lt).Text("   2").Real(a.cx).Real(a.cy).Real(a.r).Real(RadToDeg(a.start)).Real(RadToDeg(a.end)).End();
  }

  void Symbol(const SymbolGeometry& s) {
    if (symbols_ == nullptr) return;
    const auto prims = symbols_->Load(d_.GetPoolString(s.name));
    if (!prims) return;  // a missing or foreign symbol file writes nothing
    for (const SymbolPrimitive& prim : *prims) {
      const SymbolPrimitive p =
          PlaceSymbolPrimitive(prim, s.x, s.y, s.angle, s.scale, SymbolArcFold::WhenTurned);
      if (p.kind == 1) LineRecord(p.lineType, {p.v[0], p.v[1]}, {p.v[2], p.v[3]});
      else if (p.kind == 2) CircleRecord(p.lineType, {p.v[0], p.v[1], p.v[2], 0, kTwoPi});
      else ArcRecord(p.lineType, {p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]});
    }
  }

  void Ellipse(int lt, const EllipseGeometry& e) {
    const double c = std::cos(e.rotation), s = std::sin(e.rotation);
    auto at = [&](double t) -> Point2 {
      const double u = e.a * std::cos(t), v = e.b * std::sin(t);
      return {e.cx + u * c - v * s, e.cy + u * s + v * c};
    };
    const Point2 p = at(e.start), q = at(e.end);
    Emit(Head("ELPS", lt) + R(2 * e.a) + R(2 * e.b) + R(RadToDeg(e.rotation)) + "       0");
    Emit(kIndent + R(e.cx) + R(e.cy) + R(p.x) + R(p.y) + R(q.x) + R(q.y));
  }

  void Curve(std::int32_t first) {
    const std::vector<FloatPoint> points = CurveChainPoints(d_, first);
    const int n = std::min(static_cast<int>(points.size()), kMaxWrittenCurvePoints);
    Emit("SPLN   " + std::string(1, BmiLineTypeChar(d_.Header(first).LineType())) +
         "   0   0   1  10 " + Int(n, 3) + "   0 .000000E+00   1 " + Int(n - 1, 3) +
         " .000000E+00 .100000E+01    ");
    for (int k = 0; k < n; ++k)
      Line(kLineColumns)
          .Text(kIndent)
          .Real(points[static_cast<std::size_t>(k)].x)
          .Real(points[static_cast<std::size_t>(k)].y)
          .End(kLineColumns);
    Emit(kCurveClosingLine);
    Emit(kCurveClosingLine);
  }

  std::string Text(const EntityGeometry& g, int word) { return PoolText(g.I(word)); }

  /// The four lines of a dimension: head with the text's length, three numbers; the numbers of
  /// line 2; the constant line 3; the text.
  void Dimension(int type, const char* tail, double v1, double v2, double v3,
                 const std::string& body, const std::string& text) {
    Emit("DIMI" + Int(type, 4) + " 0 0   0 1 0" + Int(TextLengthChars(text), 4) + tail + R(v1) +
         R(v2) + R(v3));
    Emit(kIndent + Pad(body, kBodyColumns));
    Emit(kDimLine3);
    Emit(kIndent + Pad(text, kBodyColumns));
  }

  void LinearDim(const EntityGeometry& g) {
    std::string text = Text(g, 10);
    const std::int32_t lower = g.I(12);
    if (lower != -1 && lower != 0) text += "[" + Text(g, 12) + "$" + Text(g, 11);
    std::string body;
    for (int w = 2; w <= 7; ++w) body += R(g.F(w));
    Dimension(1, kLinearTail, g.F(0) + 0.01, g.F(1) + 0.01, std::fabs(g.F(4) - g.F(2)), body, text);
  }

  void ChamferDim(const EntityGeometry& g) {
    const Point2 a{g.F(2), g.F(3)}, b{g.F(4), g.F(5)}, t{g.F(0), g.F(1)};
    // A degenerate edge parallel to the text's line has no crossing: its start stands in.
    const Point2 x = LineLineIntersection(a, b, t, {t.x - 100 * g.F(6), t.y + 100 * g.F(7)}).value_or(a);
    Dimension(11, kChamferTail, t.x, t.y, std::cos(kPi / 4) * Distance(a, b),
              R(x.x) + R(x.y) + R(g.F(6)) + R(g.F(7)), Text(g, 10));
  }

  void RadiusDim(const EntityGeometry& g, int type) {
    const Point2 c{g.F(2), g.F(3)}, t{g.F(0), g.F(1)};
    const double direction = RadToDeg(PseudoAngleToAngle(PseudoAngle(c, t)));
    Dimension(type, Distance(c, t) > g.F(4) ? kRadiusTailOutside : kRadiusTailInside, t.x, t.y,
              g.F(4), R(c.x) + R(c.y) + R(g.F(4)) + R(direction), Text(g, 8));
  }

  void AngleDim(const EntityGeometry& g) {
    const double a1 = g.F(4), a2 = g.F(5);
    const double x = g.F(2), y = g.F(3);
    Dimension(7, kLinearTail, g.F(0), g.F(1), RadToDeg(std::fabs(a2 - a1)),
              R(x + g.F(6) * std::cos(a1)) + R(y + g.F(6) * std::sin(a1)) +
                  R(x + g.F(7) * std::cos(a2)) + R(y + g.F(7) * std::sin(a2)) + R(RadToDeg(a1)) +
                  R(RadToDeg(a2)),
              Text(g, 10));
  }

  void ProgressiveDim(const EntityGeometry& g, int type) {
    const double w0 = g.F(0), w1 = g.F(1), w2 = g.F(2), w3 = g.F(3);
    std::string body = type == 9 ? R(w0 + 0.1) + R(w1) : R(w0) + R(w1 + 0.1);
    body += R(w2) + R(w3);
    if (type == 9) body += w3 < w1 ? R(0) + R(1) : R(0) + R(-1);
    else body += w2 < w0 ? R(1) + R(0) : R(-1) + R(0);
    Dimension(type, kProgressiveTail, w0, w1, g.F(6), body, Text(g, 9));
  }

  void Note(const EntityGeometry& g) {
    std::string text = Text(g, 4);
    double tenths = std::trunc(RadToDeg(g.F(2)) * 10);
    if (!(tenths >= kMinTenths)) tenths = std::isnan(tenths) ? 0 : kMinTenths;
    if (tenths > kMaxTenths) tenths = kMaxTenths;
    const auto angle = Int(static_cast<long long>(tenths), 6);
    std::string head;
    if (HasDoubleByte(text)) {
      text = StringToFullWidth(text);
      head = "SUPT   1   0   0   11" + Int(TextLengthChars(text), 3, '0') + angle;
    } else {
      head = "SUPT   1   0   0   1" + Int(static_cast<long long>(text.size()), 4) + angle;
    }
    Emit(Pad(head + R(g.F(3)) + R(g.F(0)) + R(g.F(1)), kBodyColumns));
    Emit(kIndent + Pad(text, kBodyColumns));
  }

  void LeaderNote(const EntityGeometry& g) {
    const std::string text = StringToFullWidth(Text(g, 4));
    Emit("AROW   0   0   01" + Int(TextLengthChars(text), 3, '0') + R(g.F(2)) + R(g.F(3)) +
         R(g.F(0)) + R(g.F(1)) + "   1   1    ");
    Emit("     .000000E+00 .000000E+00" + R(g.F(0)) + R(g.F(1)) +
         Pad(text.substr(0, kLeaderTextBytes), kLeaderTextBytes));
    if (text.size() > kLeaderTextBytes) Emit(kIndent + Pad(text.substr(kLeaderTextBytes), kBodyColumns));
  }

  SymbolSource* symbols_;
};

}  // namespace

std::string EncodeBmiV1(const Drawing& drawing, int page, SymbolSource* symbols) {
  ChunkedOutput out;
  V1Writer(drawing, out, symbols).Write(page);
  return out.Take();
}

ExportOutcome WriteBmiV1(const Drawing& drawing, int page, const std::string& path, ExistingFile existing,
                         SymbolSource* symbols) {
  int skipped = 0, textsCut = 0;
  std::map<int, int> leftOut;
  const ExportOutcome outcome = ExportFile(path, existing, [&](ChunkedOutput& out) {
    V1Writer writer(drawing, out, symbols);
    writer.Write(page);
    skipped = writer.Skipped();
    leftOut = writer.LeftOut();
    textsCut = writer.TextsCut();
  });
  ReportBmiSkipped(outcome, skipped, leftOut, textsCut);
  return outcome;
}

}  // namespace orvel
