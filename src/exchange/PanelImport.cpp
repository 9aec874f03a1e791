// The DXF import through the viewer panel's store.
#include "exchange/PanelImport.h"

#include <cmath>
#include <numbers>

#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/MainWindowLink.h"
#include "document/RunState.h"
#include "document/WorldText.h"
#include "exchange/CadPanel.h"

namespace orvel {

namespace {

/// Panel colours are pen + 1; the two measured points of a dimension closer than this give none.
constexpr int kPanelColors = 16;
constexpr double kPanelSamePoint = 0.00005;

double OriginOf(double v) {
  const double a = std::fabs(v);
  return a < kPanelOriginNear || a > kPanelOriginFar ? 0 : v;
}

// The pen of a panel colour: 0 the kind's automatic pen; the foreground and DXF yellow as the
// window's background shows them; the black and white conversions give the AutoPenLine pen.
// Other colours past the palette are painted black by the panel, so they import as black too
// (a pen outside 0-15 would be no pen at all).
int PenOf(int color, const PanelImportSettings& s, int autoPenLine) {
  color = ResolvePanelColor(color, s.screenColor);
  if ((s.blackConvert && color == 1) || (s.whiteConvert && color == 8)) color = autoPenLine + 1;
  if (color > kPanelColors) color = 1;
  return color - 1;
}

class Importer {
 public:
  Importer(Drawing& d, const TCADPanel& p) : d_(d), p_(p) {}
  double x0 = 0, y0 = 0;

  void Record(int i, int kind) {
    switch (kind) {
      case etPoint: {
        double x, y;
        p_.ReadPoint(i, x, y);
        d_.AddPoint(false, x - x0, y - y0);
        break;
      }
      case etLine: {
        double x1, y1, x2, y2;
        p_.ReadLine(i, x1, y1, x2, y2);
        d_.AddLine(false, x1 - x0, y1 - y0, x2 - x0, y2 - y0);
        break;
      }
      case etCircle: {
        double cx, cy, r;
        p_.ReadCircle(i, cx, cy, r);
        d_.AddCircle(false, cx - x0, cy - y0, r);
        break;
      }
      case etArc: {
        double cx, cy, r, s, e;
        p_.ReadArc(i, cx, cy, r, s, e);
        d_.AddArc(false, cx - x0, cy - y0, r, s, e);
        break;
      }
      case etElps: {
        // The panel's DXF reader makes these of circles and arcs that a block reference
        // stretches.
        EllipseGeometry e;
        p_.ReadElps(i, e.cx, e.cy, e.rotation, e.a, e.b, e.start, e.end);
        e.cx -= x0;
        e.cy -= y0;
        if (e.a >= kMinEntityLength && e.b >= kMinEntityLength) d_.AddEllipse(false, e);
        break;
      }
      case etSolid: {
        TDPoint c[4];
        p_.ReadSolid(i, c);
        for (int k = 0; k < 4; ++k) {
          const TDPoint& a = c[k];
          const TDPoint& b = c[(k + 1) % 4];
          d_.AddLine(false, a.x - x0, a.y - y0, b.x - x0, b.y - y0);
        }
        break;
      }
      case etDim: Linear(i); break;
      case etDimPie:
      case etDimR: Radial(i, kind == etDimPie); break;
      case etDimAngl: Angle(i); break;
      case etText: {
        double x, y, angle, height;
        std::string text;
        p_.ReadText(i, x, y, angle, height, text);
        // A DXF text's justification is met with the note's own width: one square cell of
        // the text height per character.
        DxfTextPlacement t;
        p_.ReadTextPlacement(i, t);
        const PlacedText at = PlaceDxfText(t, TextLengthChars(text));
        EntityGeometry g;
        SetPoint(g, 0, at.x, at.y);
        g.SetF(2, static_cast<float>(at.angle));
        g.SetF(3, static_cast<float>(at.height));
        g.SetI(4, d_.AddPoolString(text));
        d_.AddText(kEntityNote, false, g);
        break;
      }
      default: break;  // kinds the drawing takes no record of (ImportsPanelKind)
    }
  }

 private:
  void SetPoint(EntityGeometry& g, int w, double x, double y) const {
    g.SetF(w, static_cast<float>(x - x0));
    g.SetF(w + 1, static_cast<float>(y - y0));
  }
  void Linear(int i) {
    TDPoint p1, p2, p3;
    double angle;
    int a1, a2;
    std::string text;
    p_.ReadDim(i, p1, p2, p3, angle, a1, a2, text);
    const double distance = std::hypot(p3.x - p2.x, p3.y - p2.y);
    if (!(distance > kPanelSamePoint)) return;
    EntityGeometry g;
    SetPoint(g, 0, p1.x, p1.y);
    SetPoint(g, 2, p2.x, p2.y);
    SetPoint(g, 4, p3.x, p3.y);
    g.SetF(6, static_cast<float>(std::cos(angle)));
    g.SetF(7, static_cast<float>(std::sin(angle)));
    g.SetDW(8, distance);
    g.SetI(10, d_.AddPoolString(text));
    g.SetI(11, -1);
    g.SetI(12, -1);
    d_.AddDimension(kEntityLinearDim, false, g);
  }
  void Radial(int i, bool diameter) {
    TDPoint p1, p2;
    double r, leader = 0;
    int a1, a2;
    std::string text;
    if (diameter) p_.ReadDimPie(i, p1, p2, r, a1, a2, text);
    else p_.ReadDimR(i, p1, p2, r, leader, a1, text);
    if (p1 == p2) p1.x += 1.0;  // a placement on the centre gives the value no direction
    EntityGeometry g;
    SetPoint(g, 0, p1.x, p1.y);
    SetPoint(g, 2, p2.x, p2.y);
    g.SetF(4, static_cast<float>(r));
    g.SetF(5, 0);
    g.SetDW(6, diameter ? 2 * r : r);
    g.SetI(8, d_.AddPoolString(text));
    g.SetI(9, -1);
    g.SetI(10, -1);
    d_.AddDimension(diameter ? kEntityDiameterDim : kEntityRadiusDim, false, g);
  }
  void Angle(int i) {
    TDPoint p1, p2;
    double s, e, r1, r2;
    int a1, a2;
    std::string text;
    p_.ReadDimAngl(i, p1, p2, s, e, r1, r2, a1, a2, text);
    EntityGeometry g;
    SetPoint(g, 0, p1.x, p1.y);
    SetPoint(g, 2, p2.x, p2.y);
    g.SetF(4, static_cast<float>(s));
    g.SetF(5, static_cast<float>(e));
    g.SetF(6, static_cast<float>(r1));
    g.SetF(7, static_cast<float>(r2));
    g.SetDW(8, (e - s) * 180 / std::numbers::pi);
    g.SetI(10, d_.AddPoolString(text));
    g.SetI(11, -1);
    g.SetI(12, -1);
    d_.AddDimension(kEntityAngleDim, false, g);
  }

  Drawing& d_;
  const TCADPanel& p_;
};

}  // namespace

bool ImportsPanelKind(int kind) {
  switch (kind) {
    case etPoint: case etLine: case etCircle: case etArc: case etElps: case etSolid: case etDim:
    case etDimPie: case etDimR: case etDimAngl: case etText:
      return true;
    default:
      return false;
  }
}

bool HasImportablePanelRecords(const TCADPanel& panel, int from) {
  for (int i = from; i < panel.RecordLength(); ++i)
    if (ImportsPanelKind(panel.Record(i).Kind)) return true;
  return false;
}

std::string NothingImportedMessage(const std::string& path, const std::string& readerMessage) {
  std::string text = "[" + path + "] " + kNothingImportedText;
  if (!readerMessage.empty()) text += "\n" + readerMessage;
  return text;
}

void ImportPanelRecords(Drawing& drawing, const TCADPanel& panel, bool expandLayers,
                        const PanelImportSettings& settings, ImportLayerTable& table) {
  CurrentAttributes& attrs = TheCurrentAttributes();
  const CurrentAttributes saved = attrs;
  attrs = CurrentAttributes{0, 0, 0};
  table = ImportLayerTable{};
  drawing.SetCurrentPage(0);
  if (expandLayers)
    for (const std::string& name : panel.GetLayerList()) FindOrAddPageByName(drawing, name, table);

  Importer importer(drawing, panel);
  importer.x0 = OriginOf(panel.ExtMinX);
  importer.y0 = OriginOf(panel.ExtMinY);
  // The limit is said once, whether an append inside a record met it or a record is left over.
  const CapacityReportOnce capacity;
  for (int i = 0; i < panel.RecordLength(); ++i) {
    if (drawing.Count() >= drawing.Limits().entityLimit) {
      // Only records the import would take are lost: a drawing filled exactly says nothing.
      if (HasImportablePanelRecords(panel, i)) ReportCapacityExceeded();
      break;
    }
    TPanelHeader h;
    panel.ReadHeader(i, h);
    attrs.lineType = h.lineType;
    attrs.pen = PenOf(h.color, settings, drawing.Settings().autoPenLine);
    attrs.width = 0;
    FindOrAddPageByName(drawing, expandLayers ? std::string_view(h.layer) : "0", table);
    importer.Record(i, h.kind);
  }

  attrs = saved;
  drawing.SetCurrentPage(0);
}

void ImportPanelRecords(TChildForm& window, const TCADPanel& panel, bool expandLayers,
                        const PanelImportSettings& settings) {
  ImportPanelRecords(window.drawing(), panel, expandLayers, settings);
  window.ZoomExtents();
  window.Redraw(false);
  window.link().RefreshPageList();
}

}  // namespace orvel
