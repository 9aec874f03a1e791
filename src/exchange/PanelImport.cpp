// The DXF import through the viewer panel's store.
#include "exchange/PanelImport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/MainWindowLink.h"
#include "document/RunState.h"
#include "document/WorldText.h"
#include "exchange/CadPanel.h"
#include "exchange/ImportedValues.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// Panel colours are pen + 1; the two measured points of a dimension closer than this give none.
constexpr int kPanelColors = 16;
constexpr double kPanelSamePoint = 0.00005;
/// Kinds of entity the ordinary import leaves that DXF救済読込み takes into the drawing (its
/// splines, ellipses, hatches and traces come to nothing there either).
constexpr std::string_view kRescueKinds[] = {"MTEXT", "3DFACE", "LEADER"};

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
  int refused = 0;    // records left out for a value the drawing cannot hold
  int textsLeft = 0;  // records with a text left out for the drawing's strings at their limit

  void Record(int i, int kind) {
    switch (Take(i, kind)) {
      case Taken::Yes: break;
      case Taken::NotFinite: ++refused; break;
      case Taken::NoString: ++textsLeft; break;
    }
  }

 private:
  enum class Taken { Yes, NotFinite, NoString };
  Taken Take(int i, int kind) {
    // The kinds with a text are refused whole rather than stored without it.
    if (HasText(kind) && !PoolTakesText(d_, p_.Record(i).Text)) return Taken::NoString;
    return Append(i, kind) ? Taken::Yes : Taken::NotFinite;
  }
  static bool HasText(int kind) {
    return kind == etText || kind == etDim || kind == etDimPie || kind == etDimR ||
           kind == etDimAngl;
  }
  // Appends the record; false when a value would not fit its word (nothing appended).
  bool Append(int i, int kind) {
    switch (kind) {
      case etPoint: {
        double x, y;
        p_.ReadPoint(i, x, y);
        if (!FiniteValues({x - x0, y - y0})) return false;
        d_.AddPoint(false, x - x0, y - y0);
        return true;
      }
      case etLine: {
        double x1, y1, x2, y2;
        p_.ReadLine(i, x1, y1, x2, y2);
        if (!FiniteValues({x1 - x0, y1 - y0, x2 - x0, y2 - y0})) return false;
        d_.AddLine(false, x1 - x0, y1 - y0, x2 - x0, y2 - y0);
        return true;
      }
      case etCircle: {
        double cx, cy, r;
        p_.ReadCircle(i, cx, cy, r);
        if (!FiniteValues({cx - x0, cy - y0, r})) return false;
        d_.AddCircle(false, cx - x0, cy - y0, r);
        return true;
      }
      case etArc: {
        double cx, cy, r, s, e;
        p_.ReadArc(i, cx, cy, r, s, e);
        if (!FiniteValues({cx - x0, cy - y0, r, s, e})) return false;
        d_.AddArc(false, cx - x0, cy - y0, r, s, e);
        return true;
      }
      case etElps: {
        // The panel's DXF reader makes these of circles and arcs that a block reference
        // stretches.
        EllipseGeometry e;
        p_.ReadElps(i, e.cx, e.cy, e.rotation, e.a, e.b, e.start, e.end);
        e.cx -= x0;
        e.cy -= y0;
        if (!FiniteValues({e.cx, e.cy, e.rotation, e.a, e.b, e.start, e.end})) return false;
        if (e.a >= kMinEntityLength && e.b >= kMinEntityLength) d_.AddEllipse(false, e);
        return true;
      }
      case etSolid: {
        TDPoint c[4];
        p_.ReadSolid(i, c);
        for (const TDPoint& a : c)
          if (!FiniteValues({a.x - x0, a.y - y0})) return false;
        for (int k = 0; k < 4; ++k) {
          const TDPoint& a = c[k];
          const TDPoint& b = c[(k + 1) % 4];
          d_.AddLine(false, a.x - x0, a.y - y0, b.x - x0, b.y - y0);
        }
        return true;
      }
      case etDim: return Linear(i);
      case etDimPie:
      case etDimR: return Radial(i, kind == etDimPie);
      case etDimAngl: return Angle(i);
      case etText: {
        double x, y, angle, height;
        std::string text;
        p_.ReadText(i, x, y, angle, height, text);
        // A DXF text's justification is met with the note's own width: one square cell of
        // the text height per character.
        DxfTextPlacement t;
        p_.ReadTextPlacement(i, t);
        const PlacedText at = PlaceDxfText(t, TextLengthChars(text));
        if (!FloatValues({at.x - x0, at.y - y0, at.angle, at.height})) return false;
        EntityGeometry g;
        SetPoint(g, 0, at.x, at.y);
        g.SetF(2, static_cast<float>(at.angle));
        g.SetF(3, static_cast<float>(at.height));
        g.SetI(4, AddElementText(d_, text));
        d_.AddText(kEntityNote, false, g);
        return true;
      }
      default: return true;  // kinds the drawing takes no record of (ImportsPanelKind)
    }
  }

  void SetPoint(EntityGeometry& g, int w, double x, double y) const {
    g.SetF(w, static_cast<float>(x - x0));
    g.SetF(w + 1, static_cast<float>(y - y0));
  }
  bool FloatPoints(std::initializer_list<TDPoint> points) const {
    for (const TDPoint& p : points)
      if (!FloatValues({p.x - x0, p.y - y0})) return false;
    return true;
  }
  bool Linear(int i) {
    TDPoint p1, p2, p3;
    double angle;
    int a1, a2;
    std::string text;
    p_.ReadDim(i, p1, p2, p3, angle, a1, a2, text);
    const double distance = std::hypot(p3.x - p2.x, p3.y - p2.y);
    if (!FloatPoints({p1, p2, p3}) || !FiniteValues({angle, distance})) return false;
    if (!(distance > kPanelSamePoint)) return true;
    EntityGeometry g;
    SetPoint(g, 0, p1.x, p1.y);
    SetPoint(g, 2, p2.x, p2.y);
    SetPoint(g, 4, p3.x, p3.y);
    g.SetF(6, static_cast<float>(std::cos(angle)));
    g.SetF(7, static_cast<float>(std::sin(angle)));
    g.SetDW(8, distance);
    g.SetI(10, AddElementText(d_, text));
    g.SetI(11, -1);
    g.SetI(12, -1);
    d_.AddDimension(kEntityLinearDim, false, g);
    return true;
  }
  bool Radial(int i, bool diameter) {
    TDPoint p1, p2;
    double r, leader = 0;
    int a1, a2;
    std::string text;
    if (diameter) p_.ReadDimPie(i, p1, p2, r, a1, a2, text);
    else p_.ReadDimR(i, p1, p2, r, leader, a1, text);
    if (p1 == p2) p1.x += 1.0;  // a placement on the centre gives the value no direction
    if (!FloatPoints({p1, p2}) || !FloatValues({r, 2 * r})) return false;
    EntityGeometry g;
    SetPoint(g, 0, p1.x, p1.y);
    SetPoint(g, 2, p2.x, p2.y);
    g.SetF(4, static_cast<float>(r));
    g.SetF(5, 0);
    g.SetDW(6, diameter ? 2 * r : r);
    g.SetI(8, AddElementText(d_, text));
    g.SetI(9, -1);
    g.SetI(10, -1);
    d_.AddDimension(diameter ? kEntityDiameterDim : kEntityRadiusDim, false, g);
    return true;
  }
  bool Angle(int i) {
    TDPoint p1, p2;
    double s, e, r1, r2;
    int a1, a2;
    std::string text;
    p_.ReadDimAngl(i, p1, p2, s, e, r1, r2, a1, a2, text);
    const double degrees = (e - s) * 180 / std::numbers::pi;
    if (!FloatPoints({p1, p2}) || !FloatValues({s, e, r1, r2}) || !FiniteValues({degrees}))
      return false;
    EntityGeometry g;
    SetPoint(g, 0, p1.x, p1.y);
    SetPoint(g, 2, p2.x, p2.y);
    g.SetF(4, static_cast<float>(s));
    g.SetF(5, static_cast<float>(e));
    g.SetF(6, static_cast<float>(r1));
    g.SetF(7, static_cast<float>(r2));
    g.SetDW(8, degrees);
    g.SetI(10, AddElementText(d_, text));
    g.SetI(11, -1);
    g.SetI(12, -1);
    d_.AddDimension(kEntityAngleDim, false, g);
    return true;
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

bool RescueReadsKind(std::string_view dxfKind) {
  return std::find(std::begin(kRescueKinds), std::end(kRescueKinds), dxfKind) != std::end(kRescueKinds);
}

std::string PanelOmissionsText(const TCADPanel& panel) {
  const TCADPanel::TDxfOmissions& o = panel.DxfOmissions;
  std::string rescued;
  // The reader's kinds, then the panel's records of kinds the import leaves (hatches and
  // splines; the DXF reader makes no other).
  std::vector<std::pair<std::string, int>> kinds = o.leftKinds;
  int hatches = 0, splines = 0;
  for (int i = 0; i < panel.RecordLength(); ++i) {
    hatches += panel.Record(i).Kind == etHatch;
    splines += panel.Record(i).Kind == etSpln;
  }
  for (const auto& [name, count] : {std::pair{"HATCH", hatches}, std::pair{"SPLINE", splines}})
    if (count > 0) kinds.emplace_back(name, count);
  if (o.otherLeft > 0) kinds.emplace_back(kLeftOthersText, o.otherLeft);
  for (const auto& [name, count] : kinds)
    if (RescueReadsKind(name)) rescued += (rescued.empty() ? "" : "、") + name;
  return JoinLines({o.binary ? kBinaryDxfText : "", o.nestingCut ? kNestingCutText : "", LeftKindsText(kinds),
                    rescued.empty() ? rescued : rescued + kRescueReadsText});
}

std::string LeftKindsText(const std::vector<std::pair<std::string, int>>& kinds) {
  std::string left;
  for (const auto& [name, count] : kinds)
    left += (left.empty() ? kLeftKindsText : "、") + name + " " + std::to_string(count);
  return left;
}

std::string NothingImportedMessage(const std::string& path, const std::string& readerMessage) {
  std::string text = "[" + path + "] " + kNothingImportedText;
  if (!readerMessage.empty()) text += "\n" + readerMessage;
  return text;
}

std::string ImportPanelRecords(Drawing& drawing, const TCADPanel& panel, bool expandLayers,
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
  // The reader stopped at its budget: the file held more than the drawing takes.
  if (panel.DxfOmissions.recordsCut) ReportCapacityExceeded();

  attrs = saved;
  drawing.SetCurrentPage(0);
  const int refused = importer.refused + panel.DxfOmissions.notFinite;
  return JoinLines({refused > 0 ? CountedText(kRefusedValuesFormat, refused) : std::string(),
                    importer.textsLeft > 0 ? CountedText(kTextsLeftFormat, importer.textsLeft)
                                           : std::string(),
                    table.unnamedPages > 0 ? CountedText(kUnnamedPagesFormat, table.unnamedPages)
                                           : std::string()});
}

std::string ImportPanelRecords(TChildForm& window, const TCADPanel& panel, bool expandLayers,
                               const PanelImportSettings& settings) {
  std::string said = ImportPanelRecords(window.drawing(), panel, expandLayers, settings);
  window.ZoomExtents();
  window.Redraw(false);
  window.link().RefreshPageList();
  return said;
}

}  // namespace orvel
