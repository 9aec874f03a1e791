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
#include "exchange/ImportedValues.h"
#include "exchange/PageLayerNames.h"
#include "exchange/PanelImport.h"
#include "exchange/PlacedCurves.h"
#include "importdwg/DwgBits.h"
#include "importdwg/DwgImage.h"
#include "importdwg/DxfImage.h"
#include "importdwg/ImportWarmUp.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfMText.h"
#include "importmodel/DxfPolyline.h"
#include "importmodel/DxfReader.h"
#include "importmodel/DxfText.h"
#include "importmodel/Extrusion.h"
#include "importtext/ImportGeometry.h"
#include "importtext/ModelText.h"
#include "annotation/StrokeFont.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr int kBlackPen = 0, kWhitePen = 7;
// DXF polyline flags and vertex flags of poly-face meshes.
constexpr std::int32_t kPolyFaceMeshFlags = 64;
constexpr std::uint8_t kPolyFaceRecord = 128;
constexpr std::int32_t kPolyline3D = 8, kPolygonMesh = 16, kClosedInN = 32;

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
  TzkDXFConverter& converter;
  TzkCADIterate iter;
  bool expandLayers;
  int foregroundPen;
  const CapacityReportOnce& capacity;  // the import's one capacity message
  int refused = 0;  // elements left out for a value the drawing cannot hold
  int textsLeft = 0;  // notes left out for the drawing's strings at their limit
  std::vector<std::pair<std::string, int>> leftKinds;  // kinds this road does not take, as met
};

// The DXF kind of an entity this road does not take into the drawing, or null: hatches (solid
// ones too), ellipses, points and splines (a leader, which is drawn, is a spline of the model).
const char* LeftKindOf(const TzkDXFEntity* E) {
  if (dynamic_cast<const TzkCADPolyPolygon*>(E)) return "HATCH";
  if (dynamic_cast<const TzkDXFEllipse*>(E)) return "ELLIPSE";
  if (dynamic_cast<const TzkDXFPoint*>(E)) return "POINT";
  if (dynamic_cast<const TzkDXFSpline*>(E) && !dynamic_cast<const TzkDXFLeader*>(E)) return "SPLINE";
  return nullptr;
}

void NoteLeftKind(Import& im, const char* kind) {
  auto& kinds = im.leftKinds;
  const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
  if (it != kinds.end()) ++it->second;
  else kinds.emplace_back(kind, 1);
}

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

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The note's text: the DXF control codes of three signs and the percent sign, in this order,
// each pass one copy of the text however many codes it holds.
std::string NoteText(std::string text) {
  static const std::pair<const char*, std::string> codes[] = {
      {"%%c", Utf8ToCp932("φ")}, {"%%d", Utf8ToCp932("°")}, {"%%p", Utf8ToCp932("±")},
      {"%%%", "%"}};
  for (const auto& [code, sign] : codes) {
    if (text.find(code) == std::string::npos) continue;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(code, from)) != std::string::npos; from = at + 3) {
      out.append(text, from, at - from);
      out += sign;
    }
    out.append(text, from);
    text = std::move(out);
  }
  return text;
}

// A circle or arc of an entity's plane where its extrusion and the block references it stands
// in place it: a circle or arc of the scaled radius, an ellipse where a reference stretches it.
// What the map flattens, or leaves too small to keep, is not appended; what it carries past a
// double is counted as left for its values.
void AppendPlaced(Import& im, Drawing& d, const PlacedCurve& c) {
  switch (c.kind) {
    case PlacedCurve::Kind::Circle: d.AddCircle(false, c.cx, c.cy, c.radius); break;
    case PlacedCurve::Kind::Arc: d.AddArc(false, c.cx, c.cy, c.radius, c.start, c.end); break;
    case PlacedCurve::Kind::Ellipse:
      if (c.b >= kMinEntityLength)
        d.AddEllipse(false, {c.cx, c.cy, c.rotation, c.a, c.b, c.start, c.end});
      break;
    case PlacedCurve::Kind::NotFinite: ++im.refused; break;
    case PlacedCurve::Kind::None: break;
  }
}

// An arc's angles (degrees, counter-clockwise from start to end) brought into a turn before
// they become radians: far past a turn, radians would keep too few digits for the arc's place
// and sweep (1e15° is good to a thousandth of a radian at best). Angles a turn or two from 0
// are left exactly as read.
std::pair<double, double> ArcDegreesInATurn(double start, double end) {
  constexpr double kNear = 720;
  if (std::fabs(start) <= kNear && std::fabs(end) <= kNear) return {start, end};
  if (!std::isfinite(start) || !std::isfinite(end)) return {start, end};
  if (end == start) return {0, 0};
  double sweep = std::fmod(end - start, 360.0);
  if (sweep <= 0) sweep += 360;
  const double from = std::fmod(start, 360.0);
  return {from, from + sweep};
}

Point2 Placed(const TFMatrix& map, const TFPoint& p) {
  const TFPoint q = PtXMat(p, map);
  return {q.X, q.Y};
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
void ConvertPolyline(Import& im, Drawing& d, const TzkDXFPolyline& p, Line&& line,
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
  // 3D polylines and meshes hold world points; the others points of their own plane.
  const bool planar = (p.Flags & (kPolyline3D | kPolygonMesh)) == 0;
  const TFMatrix map = planar ? EntityMap(p.Extrusion, im.iter.Matrix) : im.iter.Matrix;
  // The model marks a closed polyline with a thickness closed in N instead (a mesh's flag).
  const bool closed = p.GetClosed() || (planar && (p.Flags & kClosedInN) != 0);
  const std::size_t segments = corners.size() - (closed ? 0 : 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const Corner& a = corners[i];
    const Corner& b = corners[(i + 1) % corners.size()];
    const Point2 from = Placed(map, a.point), to = Placed(map, b.point);
    // An arc that cannot be told from its chord where it is placed is the chord.
    if (BulgeLooksStraight(map, a.point, b.point, a.bulge)) {
      line(from, to);
      continue;
    }
    // The bulge's arc in the polyline's plane, counter-clockwise from start to end; an arc
    // too flat to bend is its chord.
    const BulgeSegmentArc arc = BulgeArcOf(a.point, b.point, a.bulge);
    const double start = a.bulge > 0 ? arc.A1 : arc.A2, end = a.bulge > 0 ? arc.A2 : arc.A1;
    const PlacedCurve placed = PlaceCircle(map, {arc.Center.X, arc.Center.Y, a.point.Z},
                                           arc.Radius, false, start, end);
    if (placed.kind == PlacedCurve::Kind::None) {
      line(from, to);
      continue;
    }
    page();
    AppendPlaced(im, d, placed);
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
// A text grows with the block references it stands in, as they stretch the direction across
// its baseline.
double TextScale(const TFMatrix& m, double degrees) {
  if (m.M[0][0] == 1 && m.M[0][1] == 0 && m.M[1][0] == 0 && m.M[1][1] == 1) return 1;
  const double a = Radians(degrees), s = std::sin(a), c = std::cos(a);
  return std::hypot(c * m.M[1][0] - s * m.M[0][0], c * m.M[1][1] - s * m.M[0][1]);
}
// A text's baseline turns with the block references it stands in; where they stretch it
// unevenly or mirror it, it runs along its mapped direction (as ezdxf and the ordinary import
// place it: a text turned 30° in a reference scaled (2, 1) runs at 16.1°, not 30°).
double NoteAngle(const TFMatrix& m, double degrees, double turn) {
  const auto& k = m.M;
  if (k[0][0] == k[1][1] && k[0][1] == -k[1][0]) return Radians(degrees + turn);
  const double a = Radians(degrees), c = std::cos(a), s = std::sin(a);
  return std::atan2(c * k[0][1] + s * k[1][1], c * k[0][0] + s * k[1][0]);
}
NotePlace PlaceNote(const Import& im, const TzkDXFText& t, const std::string& note) {
  const double height = t.Height * TextScale(im.iter.Matrix, t.Rotation);
  NotePlace place{Mapped(im, t.StartPoint),
                  NoteAngle(im.iter.Matrix, t.Rotation, im.iter.Angle), height};
  if (t.MTextPart || (t.HAlign == 0 && t.VAlign == 0)) return place;
  const Point2 first = MappedFrom(im, t.Point, t.Extrusion);
  Point2 second = MappedFrom(im, t.Point1, t.Extrusion);
  DxfTextPlacement given;
  given.hAlign = t.HAlign;
  given.vAlign = t.VAlign;
  if (t.VAlign == kDxfBottom && t.HAlign <= kDxfRight) {
    // The baseline of a bottom-aligned text stands a descender above its alignment point, a
    // third of its height, as ezdxf and the model's own layout put it (whatever the file gives
    // as its first point).
    second.x -= std::sin(place.angle) * height / 3;
    second.y += std::cos(place.angle) * height / 3;
    given.vAlign = kDxfBaseline;
    if (t.HAlign == kDxfLeft) place.start = second;
  }
  given.x1 = first.x;
  given.y1 = first.y;
  given.x2 = second.x;
  given.y2 = second.y;
  given.angle = place.angle;
  given.height = height;
  if (given.hAlign == kDxfLeft && given.vAlign == kDxfBaseline) return place;
  const PlacedText placed = PlaceDxfText(given, StrokeTextCharCount(note));
  // Texts the renderer leaves as given keep the model's start point.
  if (placed.x == first.x && placed.y == first.y && placed.angle == place.angle &&
      placed.height == height)
    return place;
  return {{placed.x, placed.y}, placed.angle, placed.height};
}

void ConvertDxfEntity(void* Data, TzkDXFEntity* E) {
  Import& im = *static_cast<Import*>(Data);
  Drawing& d = im.window.drawing();
  // Once an append was refused for the limit (and said so, once), nothing more is handed out.
  if (im.capacity.Reported()) {
    im.converter.IterationStopped = true;
    return;
  }
  if (const char* kind = LeftKindOf(E)) {
    NoteLeftKind(im, kind);
    return;
  }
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
    if (!Finite(a) || !Finite(b)) {
      ++im.refused;
      return;
    }
    page();
    d.AddLine(false, a.x, a.y, b.x, b.y);
  };
  if (auto* f = dynamic_cast<TzkDXF3dFace*>(E)) {
    // A face's corners run along its outline, unlike a solid's.
    const Point2 p[4] = {Mapped(im, f->Point), Mapped(im, f->Point1), Mapped(im, f->Point2),
                         Mapped(im, f->Point3)};
    for (int k = 0; k < 4; ++k) line(p[k], p[(k + 1) % 4]);
  } else if (auto* s = dynamic_cast<TzkDXFSolid*>(E)) {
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
  } else if (auto* a = dynamic_cast<TzkDXFArc*>(E)) {
    page();
    const auto [from, to] = ArcDegreesInATurn(a->StartAngle, a->EndAngle);
    AppendPlaced(im, d, PlaceCircle(EntityMap(a->Extrusion, im.iter.Matrix), a->Point, a->Radius,
                                    false, Radians(from), Radians(to)));
  } else if (auto* c = dynamic_cast<TzkDXFCircle*>(E)) {
    page();
    AppendPlaced(im, d, PlaceCircle(EntityMap(c->Extrusion, im.iter.Matrix), c->Point, c->Radius,
                                    true, 0, 0));
  } else if (auto* p = dynamic_cast<TzkDXFPolyline*>(E)) {
    ConvertPolyline(im, d, *p, line, page);
  } else if (auto* t = dynamic_cast<TzkDXFText*>(E)) {
    const std::string note = NoteText(t->Text);
    const NotePlace place = PlaceNote(im, *t, note);
    // The note's words are floats: a height of 1e300 would be stored as infinity.
    if (!FloatValues({place.start.x, place.start.y, place.angle, place.height})) {
      ++im.refused;
      return;
    }
    page();
    if (!PoolTakesText(d, note)) {
      ++im.textsLeft;
      return;
    }
    EntityGeometry g;
    g.SetF(0, float(place.start.x));
    g.SetF(1, float(place.start.y));
    g.SetF(2, float(place.angle));
    g.SetF(3, float(place.height));
    g.SetI(4, AddElementText(d, note));
    d.AddText(kEntityNote, false, g);
  }
}

// The spaces other than the current one that entities of the drawing lie in, in order.
std::set<int> SpacesBesidesCurrent(const TzkDXFConverter& c) {
  std::set<int> spaces;
  if (c.Entities)
    for (TzkDXFEntity* e : c.Entities->Children)
      if (e->GetPaperSpace() != c.CurrentSpace) spaces.insert(e->GetPaperSpace());
  return spaces;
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

namespace {

/// The start of an import: page 0 current, no layer pages named yet; the user's attributes,
/// which the import gives back at its end.
CurrentAttributes BeginImport(Drawing& d) {
  d.SetCurrentPage(0);
  TheImportLayerTable() = ImportLayerTable{};
  return TheCurrentAttributes();
}

/// Sets the picture's converter up for an import with the budget of Records.
void PrepareImport(TzkCADImage& picture, long Records) {
  if (TzkDXFConverter* c = picture.GetConverter()) {
    c->RecordBudget = Records;
    c->DrawsHatchPatterns = false;  // no hatch reaches the drawing
  }
}

/// Converts the entities of a loaded picture into the window's drawing (see
/// ImportWithDrawingModel); FileName names the source in what the user is told.
std::string ConvertPicture(TChildForm& Window, std::unique_ptr<TzkCADImage> picture,
                           const std::string& FileName, bool ExpandLayers,
                           const CurrentAttributes& saved) {
  Drawing& d = Window.drawing();
  if (!ExpandLayers) d.InitPage(0);
  const CapacityReportOnce capacity;
  TzkDXFConverter* c = picture->GetConverter();
  Import im{Window, *c, {}, ExpandLayers, ForegroundPen(Window.render().penColors), capacity};
  im.iter.Matrix = TFMatrix{};
  c->ImportMode = imImport;
  c->ExpandInserts = true;
  const std::int32_t before = d.Count();
  c->Iterate(ConvertDxfEntity, &im, im.iter);
  // A space that gives nothing (a drawing saved with paper space on keeps all it draws there,
  // in a file that may say model space is current) leaves the drawing to the other spaces
  // that hold entities, model space first.
  for (const int space : SpacesBesidesCurrent(*c)) {
    if (d.Count() != before || capacity.Reported()) break;
    c->CurrentSpace = space;
    c->Iterate(ConvertDxfEntity, &im, im.iter);
  }
  // What the model cut is said once each: the budget of records (unless the drawing's limit
  // said it already) and the nesting of block references; then the kinds this road leaves,
  // with how many, as the ordinary road names them.
  const std::string cuts = JoinLines({c->CapacityExceeded && !capacity.Reported() ? kCapacityExceededText : "",
                                      c->NestingCut ? kNestingCutText : "", LeftKindsText(im.leftKinds)});
  // What the reader left out for its numbers (none a double holds) goes with what the drawing
  // could not hold; what it left for its group codes is said apart.
  const long refusedCount = im.refused + c->NonFiniteObjects;
  const long malformed = c->MalformedObjects;
  picture.reset();
  TheCurrentAttributes() = saved;
  d.SetCurrentPage(0);
  auto counted = [](const char* format, long n) { return n > 0 ? CountedText(format, n) : ""; };
  const std::string said = JoinLines({cuts, counted(kRefusedValuesFormat, refusedCount),
                                      counted(kMalformedElementsFormat, malformed),
                                      counted(kTextsLeftFormat, im.textsLeft),
                                      counted(kUnnamedPagesFormat, TheImportLayerTable().unnamedPages)});
  // A file that gave nothing must not look like an empty drawing.
  if (d.Count() == before) return NothingImportedMessage(FileName, said);
  return said;
}

}  // namespace

std::string DwgRefusalText(const std::string& readerMessage) {
  const std::string_view m = readerMessage;
  // The reader's version messages end in the file's six characters, quoted.
  for (const auto& [head, text] : {std::pair{std::string_view(sUnsupportedOldDWGVer), kDwgOldVersionText},
                                   std::pair{std::string_view(sUnsupportedNewDWGVer), kDwgNewVersionText}})
    if (m.starts_with(head)) return "版 " + std::string(TrimView(m.substr(head.size()))) + " " + text;
  if (m == sEncryptedByPassword) return kDwgEncryptedText;
  // Whatever a damage message adds after its own words is kept.
  for (const auto& [head, text] : {std::pair{std::string_view(sDwgTruncated), kDwgDamagedText},
                                   std::pair{std::string_view(sDwgNothingRead), kDwgNothingReadText}})
    if (m.starts_with(head)) return text + std::string(TrimView(m.substr(head.size())));
  return readerMessage;
}

std::string ImportWithDrawingModel(TChildForm& Window, const std::string& FileName,
                                   bool ExpandLayers, long Records) {
  const CurrentAttributes saved = BeginImport(Window.drawing());
  std::string ext = std::filesystem::path(FileName).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::unique_ptr<TzkCADImage> picture = CreateCADImageByExtension(ext);
  if (!picture) return FileName + "\n" + kWrongFormatText;
  // What cannot be read (a FIFO, a folder, a file past the reader's size) is said so in the
  // program's words before the picture tries it.
  const std::size_t maxBytes = ext == ".dwg" ? kMaxDwgFileBytes : kMaxDxfFileBytes;
  if (const std::string why = UnreadableReason(FileName, maxBytes); !why.empty())
    return FileName + kCannotOpenSuffix + "\n" + why;
  PrepareImport(*picture, Records);
  try {
    if (!picture->LoadFromFile(FileName)) return FileName + kCannotOpenSuffix;
  } catch (const EdwgError& e) {
    return FileName + kCannotOpenSuffix + "\n" + DwgRefusalText(e.what());
  } catch (const std::exception& e) {
    return e.what();
  }
  return ConvertPicture(Window, std::move(picture), FileName, ExpandLayers, saved);
}

std::string ImportDxfBytesWithDrawingModel(TChildForm& Window, std::span<const char> Bytes,
                                           const std::string& Name, const std::string& Folder,
                                           bool ExpandLayers) {
  const CurrentAttributes saved = BeginImport(Window.drawing());
  if (Bytes.size() > kMaxDxfFileBytes) return Name + kCannotOpenSuffix;
  auto picture = std::make_unique<TzkDXFImage>();
  PrepareImport(*picture, RecordBudgetOfDrawing(Window.drawing().Limits().entityLimit));
  try {
    picture->LoadFromBytes(Bytes, Folder);
  } catch (const std::exception& e) {
    return e.what();
  }
  return ConvertPicture(Window, std::move(picture), Name, ExpandLayers, saved);
}

std::string ImportWithDrawingModel(TChildForm& Window, const std::string& FileName,
                                   bool ExpandLayers) {
  return ImportWithDrawingModel(Window, FileName, ExpandLayers,
                                RecordBudgetOfDrawing(Window.drawing().Limits().entityLimit));
}

ModelImportWarmUp::ModelImportWarmUp() : warmUp_(std::make_unique<ImportWarmUp>()) {}
ModelImportWarmUp::~ModelImportWarmUp() = default;

int ForegroundPen(const std::array<ColorRef, kPenCount>& PenColors) {
  const double screen = Luminance(PenColors[kPenScreen]);
  const double black = std::fabs(Luminance(PenColors[kBlackPen]) - screen);
  const double white = std::fabs(Luminance(PenColors[kWhitePen]) - screen);
  return white > black ? kWhitePen : kBlackPen;
}

}  // namespace orvel
