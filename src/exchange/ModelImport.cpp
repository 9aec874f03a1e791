// DXF and DWG import through the imported-drawing model.
#include "exchange/ModelImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <functional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "document/DrawingFile.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "document/RenderSettings.h"
#include "document/RunState.h"
#include "exchange/DxfTextAlignment.h"
#include "exchange/PageLayerNames.h"
#include "exchange/PanelImport.h"
#include "importdwg/DwgImage.h"
#include "importdwg/DxfImage.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/DxfReader.h"
#include "importmodel/DxfText.h"
#include "importmodel/Extrusion.h"
#include "annotation/StrokeFont.h"
#include "platform/AngleTurns.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"

namespace orvel {

namespace {

constexpr double kSameArcPoint = 0.005;
constexpr int kBlackPen = 0, kWhitePen = 7;
// DXF polyline flags and vertex flags of poly-face meshes.
constexpr std::int32_t kPolyFaceMeshFlags = 64;
constexpr std::uint8_t kPolyFaceRecord = 128;

struct PenColours {
  int pen;
  std::array<std::uint32_t, 5> colours;
  int count;
};
constexpr PenColours kPens[] = {
    {0, {0x000000, 0x808080}, 2},           {1, {0x0000CC, 0x0000FF}, 2},
    {2, {0x00CC00, 0x00FF00}, 2},           {3, {0xFF0000}, 1},
    {4, {0x00CCCC, 0x00FFFF}, 2},           {5, {0xCC00CC, 0xFF00FF}, 2},
    {6, {0xBFFF00, 0xFFFF00}, 2},           {7, {0xFFFFFF}, 1},
    {8, {0x9900CC}, 1},                     {9, {0x6699CC}, 1},
    {10, {0x007FFF, 0x00BFFF}, 2},          {11, {0x4C994C, 0x66CC00}, 2},
    {12, {0x999900, 0xCC9900, 0xCCCC00, 0xDEC4B0, 0xFF7F00}, 5},
    {13, {0x4C4C99, 0xFF7F9F}, 2},          {14, {0x848484, 0xC0C0C0}, 2},
    {15, {0x333333}, 1},
};

// The running import: the window, the iteration record, whether layers become pages and the
// pen that stands for the foreground colour.
struct Import {
  TChildForm& window;
  TzkCADIterate iter;
  bool expandLayers;
  int foregroundPen;
  const CapacityReportOnce& capacity;  // the import's one capacity message
};

Point2 Mapped(const Import& im, const TFPoint& p) {
  return {TransformCoordinate(0, p.X, p.Y, p.Z, im.iter),
          TransformCoordinate(1, p.X, p.Y, p.Z, im.iter)};
}

// A point of an entity's own coordinate system (its extrusion), mapped into the drawing.
Point2 MappedFrom(const Import& im, TFPoint p, const TFPoint& extrusion) {
  if (IsNonDefaultExtrusion(extrusion)) DoExtrusion(p, extrusion);
  return Mapped(im, p);
}

bool Finite(Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Luminance(ColorRef c) {
  return 0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF);
}

double Degrees(double radians) { return radians * 180.0 / kPi; }
double Radians(double degrees) { return degrees * kPi / 180.0; }

Point2 OnCircle(Point2 c, double r, double degrees) {
  return {c.x + r * std::cos(Radians(degrees)), c.y + r * std::sin(Radians(degrees))};
}

// The note's text: the DXF control codes of three signs and the percent sign, in this order.
std::string NoteText(std::string text) {
  static const std::pair<const char*, std::string> codes[] = {
      {"%%c", Utf8ToCp932("φ")}, {"%%d", Utf8ToCp932("°")}, {"%%p", Utf8ToCp932("±")},
      {"%%%", "%"}};
  for (const auto& [code, sign] : codes)
    for (std::size_t at = 0; (at = text.find(code, at)) != std::string::npos; at += sign.size())
      text.replace(at, 3, sign);
  return text;
}

void ConvertArc(Import& im, Drawing& d, TzkDXFArc& arc) {
  const Point2 c = Mapped(im, arc.Point);
  const double r = arc.Radius;
  const Point2 s = Mapped(im, arc.GetStartingPoint());
  const Point2 e = Mapped(im, arc.GetEndingPoint());
  double a1 = arc.StartAngle + im.iter.Angle, a2 = arc.EndAngle + im.iter.Angle;
  // Both are lowered by whole turns until neither is above one turn.
  const double turns = TurnsDownTo(std::fmax(a1, a2), 360, 360);
  a1 = WithTurns(a1, turns, -360);
  a2 = WithTurns(a2, turns, -360);
  if (a1 > a2) a1 -= 360;
  const double sweep = std::fabs(a2 - a1);
  const double A = Degrees(PseudoAngleToAngle(PseudoAngle(c, s)));
  const double B = Degrees(PseudoAngleToAngle(PseudoAngle(c, e)));
  const bool turned = Distance(OnCircle(c, r, A), OnCircle(c, r, a1)) >= kSameArcPoint ||
                      Distance(OnCircle(c, r, B), OnCircle(c, r, a2)) >= kSameArcPoint;
  const double from = turned ? A - sweep : A;
  if (!Finite(c) || !std::isfinite(r) || !std::isfinite(from) || !std::isfinite(sweep)) return;
  d.AddArc(false, c.x, c.y, r, Radians(from), Radians(from + sweep));
}

// The arc of a polyline segment with a bulge, from the drawing points of its ends and middle
// (a mirroring transform turns its direction); an arc too flat to bend is its chord.
void AppendBulgeArc(Drawing& d, Point2 p, Point2 m, Point2 q, double bulge) {
  const double cross = (q.x - p.x) * (m.y - p.y) - (q.y - p.y) * (m.x - p.x);
  if (cross == 0) {
    d.AddLine(false, p.x, p.y, q.x, q.y);
    return;
  }
  // Seen along the chord, a counter-clockwise arc bulges to the right.
  const double b = cross < 0 ? std::fabs(bulge) : -std::fabs(bulge);
  const BulgeArc arc = BulgeArcOf({p.x, p.y, 0}, {q.x, q.y, 0}, b);
  const double start = b > 0 ? arc.A1 : arc.A2, end = b > 0 ? arc.A2 : arc.A1;
  if (!std::isfinite(arc.Center.X) || !std::isfinite(arc.Center.Y) ||
      !std::isfinite(arc.Radius) || !std::isfinite(start) || !std::isfinite(end))
    return;
  d.AddArc(false, arc.Center.X, arc.Center.Y, arc.Radius, start, end);
}

// A vertex that is a point of the polyline's path: not a spline frame point, not a face record.
bool PathVertex(const TzkDXFVertex& v) { return !(v.Flags & 16) && v.Flags != kPolyFaceRecord; }

// A poly-face mesh: the visible edges of its faces, each once. A face's indices count the
// mesh's points from 1; a negative index hides the edge that starts at it.
template <class Line>
void ConvertPolyFace(const Import& im, const TzkDXFPolyline& p, Line&& line) {
  std::vector<Point2> points;
  for (const TzkDXFVertex* v : p.Vertexes)
    if (PathVertex(*v)) points.push_back(Mapped(im, v->Point));
  std::set<std::pair<std::int32_t, std::int32_t>> drawn;
  for (const TzkDXFVertex* v : p.Vertexes) {
    if (v->Flags != kPolyFaceRecord) continue;
    std::vector<std::int32_t> corners;
    for (int k = 0; k < 4; ++k)
      if (const std::int32_t i = v->GetPolyFaceIndex(k); i != 0) corners.push_back(i);
    for (std::size_t k = 0; k < corners.size(); ++k) {
      const std::int32_t from = corners[k], to = std::abs(corners[(k + 1) % corners.size()]);
      const std::int32_t a = std::abs(from);
      if (from < 0 || a == to || a > std::int32_t(points.size()) ||
          to > std::int32_t(points.size()))
        continue;
      if (!drawn.insert({std::min(a, to), std::max(a, to)}).second) continue;
      line(points[std::size_t(a - 1)], points[std::size_t(to - 1)]);
    }
  }
}

// A polyline's path: straight segments as lines, bulged ones as arcs.
template <class Line>
void ConvertPolyline(const Import& im, Drawing& d, const TzkDXFPolyline& p, Line&& line,
                     const std::function<void()>& page) {
  if (p.Flags == kPolyFaceMeshFlags) return ConvertPolyFace(im, p, line);
  struct Corner {
    TFPoint point;  // in the polyline's own coordinate system
    double bulge;
  };
  std::vector<Corner> corners;
  for (int i = 0; i < p.GetCount(); ++i) {
    const TzkDXFEntity* child = p.GetEntity(i);
    if (auto* v = dynamic_cast<const TzkDXFVertex*>(child)) {
      if (PathVertex(*v)) corners.push_back({v->Point, v->Bulge});
    } else if (auto* c = dynamic_cast<const TzkDXFCustomVertex*>(child)) {
      corners.push_back({c->Point, 0});
    }
  }
  if (corners.size() < 2) return;
  const std::size_t segments = corners.size() - (p.GetClosed() ? 0 : 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const Corner& a = corners[i];
    const Corner& b = corners[(i + 1) % corners.size()];
    const Point2 from = MappedFrom(im, a.point, p.Extrusion), to = MappedFrom(im, b.point, p.Extrusion);
    if (a.bulge == 0 || !std::isfinite(a.bulge)) {
      line(from, to);
      continue;
    }
    const Point2 middle = MappedFrom(im, BulgeArcMiddle(a.point, b.point, a.bulge), p.Extrusion);
    if (!Finite(from) || !Finite(middle) || !Finite(to)) continue;
    page();
    AppendBulgeArc(d, from, middle, to, a.bulge);
  }
}

// Where and how tall a text's note stands. A note is drawn in the program's own font, whose
// every character takes a square cell of the note's height, so a justified text is placed by
// the width of those cells as the panel's renderer places it.
struct NotePlace {
  Point2 start;
  double angle;   // radians
  double height;
};
NotePlace PlaceNote(const Import& im, const TzkDXFText& t, const std::string& note) {
  NotePlace place{Mapped(im, t.StartPoint), Radians(t.Rotation + im.iter.Angle), t.Height};
  if (t.MTextPart || (t.HAlign == 0 && t.VAlign == 0)) return place;
  const Point2 first = MappedFrom(im, t.Point, t.Extrusion);
  const Point2 second = MappedFrom(im, t.Point1, t.Extrusion);
  DxfTextPlacement given;
  given.x1 = first.x;
  given.y1 = first.y;
  given.x2 = second.x;
  given.y2 = second.y;
  given.angle = place.angle;
  given.height = t.Height;
  given.hAlign = t.HAlign;
  given.vAlign = t.VAlign;
  const PlacedText placed = PlaceDxfText(given, StrokeTextCharCount(note));
  // Texts the renderer leaves as given keep the model's start point.
  if (placed.x == first.x && placed.y == first.y && placed.angle == place.angle &&
      placed.height == t.Height)
    return place;
  return {{placed.x, placed.y}, placed.angle, placed.height};
}

void ConvertDxfEntity(void* Data, TzkDXFEntity* E) {
  Import& im = *static_cast<Import*>(Data);
  Drawing& d = im.window.drawing();
  // Once an append was refused for the limit (and said so, once), the rest is passed over.
  if (im.capacity.Reported()) return;
  DoScale2D(im.iter);
  TzkDXFLayer* layer = EntLayer(E, im.iter.Insert);
  CurrentAttributes& attrs = TheCurrentAttributes();
  const std::int32_t colour = EntColor(E, im.iter.Insert);
  int pen = colour == kColorDefault ? im.foregroundPen : RgbToPenNumber(colour);
  if ((Settings.BlackConvert && pen == 0) || (Settings.WhiteConvert && pen == 7))
    pen = Settings.AutoPenLine;
  attrs.pen = pen;
  attrs.lineType = EntStyle(E);
  auto page = [&] {
    if (im.expandLayers && layer) FindOrAddPageByName(d, layer->Name);
  };
  auto line = [&](Point2 a, Point2 b) {
    if (!Finite(a) || !Finite(b)) return;
    page();
    d.AddLine(false, a.x, a.y, b.x, b.y);
  };
  if (auto* s = dynamic_cast<TzkDXFSolid*>(E)) {
    const Point2 p1 = Mapped(im, s->Point), p2 = Mapped(im, s->Point1);
    const Point2 p3 = Mapped(im, s->Point2), p4 = Mapped(im, s->Point3);
    line(p1, p2);
    line(p2, p4);
    if (p4.x != p3.x || p4.y != p3.y) {
      line(p4, p3);
      line(p3, p1);
    } else {
      line(p4, p1);
    }
  } else if (auto* l = dynamic_cast<TzkDXFLine*>(E)) {
    attrs.width = std::trunc(l->LineWeight) >= 1 ? 1 : 0;
    line(Mapped(im, l->Point), Mapped(im, l->Point1));
  } else if (dynamic_cast<TzkDXFEllipse*>(E)) {
    // not converted
  } else if (auto* a = dynamic_cast<TzkDXFArc*>(E)) {
    page();
    ConvertArc(im, d, *a);
  } else if (auto* c = dynamic_cast<TzkDXFCircle*>(E)) {
    const Point2 centre = Mapped(im, c->Point);
    if (!Finite(centre) || !std::isfinite(c->Radius)) return;
    page();
    d.AddCircle(false, centre.x, centre.y, c->Radius);
  } else if (auto* p = dynamic_cast<TzkDXFPolyline*>(E)) {
    ConvertPolyline(im, d, *p, line, page);
  } else if (auto* t = dynamic_cast<TzkDXFText*>(E)) {
    const std::string note = NoteText(t->Text);
    const NotePlace place = PlaceNote(im, *t, note);
    if (!Finite(place.start) || !std::isfinite(place.angle) || !std::isfinite(place.height))
      return;
    page();
    EntityGeometry g;
    g.SetF(0, float(place.start.x));
    g.SetF(1, float(place.start.y));
    g.SetF(2, float(place.angle));
    g.SetF(3, float(place.height));
    g.SetI(4, d.AddPoolString(note));
    d.AddText(kEntityNote, false, g);
  }
}

}  // namespace

int RgbToPenNumber(std::int32_t Color) {
  const std::uint32_t rgb = std::uint32_t(Color) & 0xFFFFFF;
  for (const PenColours& p : kPens)
    for (int i = 0; i < p.count; ++i)
      if (p.colours[std::size_t(i)] == rgb) return p.pen;
  return Settings.AutoPenLine;
}

double TransformCoordinate(int I, double X, double Y, double Z, const TzkCADIterate& Iter) {
  const TFMatrix& m = Iter.Matrix;
  const double* v = &m.M[0][0];
  return v[I] * X + v[I + 3] * Y + v[I + 6] * Z + v[I + 9];
}

std::string ImportWithDrawingModel(TChildForm& Window, const std::string& FileName,
                                   bool ExpandLayers, long Records) {
  Drawing& d = Window.drawing();
  const CurrentAttributes saved = TheCurrentAttributes();
  d.SetCurrentPage(0);
  TheImportLayerTable() = ImportLayerTable{};
  std::string ext = std::filesystem::path(FileName).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::unique_ptr<TzkCADImage> picture = CreateCADImageByExtension(ext);
  if (!picture) return FileName + "\n" + kWrongFormatText;
  // What cannot be read (a FIFO, a folder, a file past the reader's size) is said so in the
  // program's words before the picture tries it.
  const std::size_t maxBytes = ext == ".dwg" ? kMaxDwgFileBytes : kMaxDxfFileBytes;
  if (const std::string why = UnreadableReason(FileName, maxBytes); !why.empty())
    return FileName + kCannotOpenSuffix + "\n" + why;
  if (TzkDXFConverter* c = picture->GetConverter()) c->RecordBudget = Records;
  try {
    if (!picture->LoadFromFile(FileName)) return FileName + kCannotOpenSuffix;
  } catch (const std::exception& e) {
    return e.what();
  }
  if (!ExpandLayers) d.InitPage(0);
  const CapacityReportOnce capacity;
  Import im{Window, {}, ExpandLayers, ForegroundPen(Window.render().penColors), capacity};
  im.iter.Matrix = TFMatrix{};
  TzkDXFConverter* c = picture->GetConverter();
  c->ImportMode = imImport;
  c->ExpandInserts = true;
  const std::int32_t before = d.Count();
  c->Iterate(ConvertDxfEntity, &im, im.iter);
  const bool cut = c->CapacityExceeded;
  picture.reset();
  TheCurrentAttributes() = saved;
  d.SetCurrentPage(0);
  // A file that gave nothing must not look like an empty drawing.
  if (d.Count() == before) return NothingImportedMessage(FileName, {});
  // The model's own budget cut the file: said here, unless the drawing's limit said it already.
  if (cut && !capacity.Reported()) return kCapacityExceededText;
  return {};
}

std::string ImportWithDrawingModel(TChildForm& Window, const std::string& FileName,
                                   bool ExpandLayers) {
  return ImportWithDrawingModel(Window, FileName, ExpandLayers, kMaxImportRecords);
}

int ForegroundPen(const std::array<ColorRef, kPenCount>& PenColors) {
  const double screen = Luminance(PenColors[kPenScreen]);
  const double black = std::fabs(Luminance(PenColors[kBlackPen]) - screen);
  const double white = std::fabs(Luminance(PenColors[kWhitePen]) - screen);
  return white > black ? kWhitePen : kBlackPen;
}

}  // namespace orvel
