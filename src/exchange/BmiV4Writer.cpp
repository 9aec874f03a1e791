// Writing "BMI V4.0": the frame's keyword blocks, then for each live point, line, circle, arc and
// linear dimension of the page a keyword line and its attribute lines, then the closing blocks.
#include <string>

#include "document/Drawing.h"
#include "exchange/BmiCommon.h"
#include "exchange/BmiNumbers.h"

namespace orvel {
namespace {

constexpr const char* kV4FrameHead[] = {
    "********** BMI DOUBLE DATA FORMAT **********",
    "FLST",
    " GRPN CAD",
    " USER VUZEV",
    " PNFN CADBMI          DAT",
    " UNIT +2.540000000000000E+001",
    " DIME 2",
    " CORD 2",
    " VERS  BMI V4.0",
    "MTXT",
    " TEXT",
    " DATE 99058",
    "BEGV",
    " VWNO 0",
    " VWID PV",
    " TYPE 0",
    " IFEX 1",
    " VSCL +1.000000000000000E+000",
    " PAIX +0.000000000000000E+000,+0.000000000000000E+000",
    " COSX +1.000000000000000E+000,+0.000000000000000E+000",
    " VORG +0.000000000000000E+000,+0.000000000000000E+000,+0.000000000000000E+000",
    " XARY +1.000000000000000E+000,+0.000000000000000E+000,+0.000000000000000E+000",
    " YARY +0.000000000000000E+000,+1.000000000000000E+000,+0.000000000000000E+000",
    " ZARY +0.000000000000000E+000,+0.000000000000000E+000,+1.000000000000000E+000",
};
constexpr const char* kV4FrameTail[] = {
    "ENDV", " VWNO 0", " VWID PV", "FLEN", " GRPN CAD", " USER VUZEV", " PNFN CADBMI          DAT",
};
// The fixed attributes of a linear dimension before its values.
constexpr const char* kLinearDimHead[] = {
    "DIMI", " ITYP 3", " END1 31", " END2 32", " END3 4", " END4 4", " SHO1 1", " SHO2 1",
};

// The longest number line: a keyword and three fields with their commas.
constexpr std::size_t kNumberLineBytes = 8 + 3 * (kBmiDoubleChars + 1);

class V4Writer : public BmiTextWriter {
 public:
  V4Writer(const Drawing& drawing, ChunkedOutput& out) : BmiTextWriter(drawing, out) {}

  void Write(int page) {
    Frame(kV4FrameHead, page, kV4FrameTail, [this](std::int32_t first) { Entity(first); });
  }

 private:

  /// " LTYP n" for line types 0-4; nothing for the others.
  void LineType(int lineType) {
    if (lineType >= 0 && lineType <= 4) Line(8).Text(" LTYP ").Char(BmiLineTypeChar(lineType)).End();
  }
  /// A keyword line of one number ("KEY value") or of a pair ("KEY x,y").
  void Value(std::string_view key, double v) { Line(kNumberLineBytes).Text(key).Double(v).End(); }
  void Pair(std::string_view key, double x, double y) {
    Line(kNumberLineBytes).Text(key).Double(x).Char(',').Double(y).End();
  }

  void Entity(std::int32_t i) {
    const EntityHeader& h = d_.Header(i);
    const EntityGeometry& g = d_.Geometry(i);
    const int lt = h.LineType();
    const bool construction = lt == kLineConstruction;
    switch (h.Type()) {
      case kEntityPoint: {
        const PointGeometry p = GetPoint(g);
        Emit("PONT");
        LineType(lt);
        Pair(" PTXY ", p.x, p.y);
        break;
      }
      case kEntityLine: {
        if (construction) break;
        const LineGeometry l = GetLine(g);
        Emit("LINE");
        LineType(lt);
        Pair(" STXY ", l.x1, l.y1);
        Pair(" EDXY ", l.x2, l.y2);
        break;
      }
      case kEntityCircle:
      case kEntityArc: {
        if (construction) break;
        const ArcGeometry a = GetArc(g);
        const bool arc = h.Type() == kEntityArc;
        Emit("CIRC");
        LineType(lt);
        Emit(arc ? " IIPT 2" : " IIPT 1");
        Value(" RADS ", a.r);
        Pair(" CTRP ", a.cx, a.cy);
        if (arc) {
          Value(" SANG ", RadToDeg(a.start));
          Value(" EANG ", RadToDeg(a.end));
        }
        break;
      }
      case kEntityLinearDim: {
        const std::string text = PoolText(g.I(10));
        for (const char* line : kLinearDimHead) Emit(line);
        Pair(" TXTP ", g.F(0), g.F(1));
        Value(" DOMV ", g.DW(8));
        Pair(" EXY1 ", g.F(2), g.F(3));
        Pair(" EXY2 ", g.F(4), g.F(5));
        Pair(" EAB1 ", g.F(6), g.F(7));
        Emit(" NCHR " + std::to_string(text.size()));
        Emit(" TEXT " + text);
        break;
      }
      default: LeaveOut(h.Type()); break;  // the dialect carries no other kind
    }
  }

};

}  // namespace

std::string EncodeBmiV4(const Drawing& drawing, int page) {
  ChunkedOutput out;
  V4Writer(drawing, out).Write(page);
  return out.Take();
}

ExportOutcome WriteBmiV4(const Drawing& drawing, int page, const std::string& path, ExistingFile existing) {
  int skipped = 0, textsCut = 0;
  std::map<int, int> leftOut;
  const ExportOutcome outcome = ExportFile(path, existing, [&](ChunkedOutput& out) {
    V4Writer writer(drawing, out);
    writer.Write(page);
    skipped = writer.Skipped();
    leftOut = writer.LeftOut();
    textsCut = writer.TextsCut();
  });
  ReportBmiSkipped(outcome, skipped, leftOut, textsCut);
  return outcome;
}

}  // namespace orvel
