// The viewer panel's entity store: append, read back and clear.
#include "exchange/CadPanel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "platform/Ui.h"

namespace orvel {

namespace {

// Doubles a full array (from kPanelGrowth entries), so that a file of n entities copies the
// store a logarithmic number of times, not n / kPanelGrowth times. When the doubled room cannot
// be had, one step of kPanelGrowth is tried before giving up; false (after the system beep)
// when memory ran out.
template <typename T>
bool MakeRoom(std::vector<T>& v) {
  if (v.size() < v.capacity()) return true;
  const std::size_t step = std::max(v.capacity(), kPanelGrowth);
  for (const std::size_t grow : {step, kPanelGrowth}) {
    try {
      v.reserve(v.capacity() + grow);
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  TheUi().Beep();
  return false;
}

bool HasRepeatedNeighbour(const TArrayDPoint& points) {
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i] == points[i - 1]) return true;
  return false;
}

}  // namespace

int TCADPanel::AddDBase() {
  if (!MakeRoom(FRecords)) return -1;
  FRecords.emplace_back();
  return static_cast<int>(FRecords.size()) - 1;
}

int TCADPanel::CreatePoint(double x, double y) {
  if (!MakeRoom(FPoints)) return -1;
  FPoints.push_back({x, y});
  return static_cast<int>(FPoints.size()) - 1;
}

int TCADPanel::CreateMultiPoint(const TArrayDPoint& points, int high) {
  const std::size_t n = high < 0 ? 0 : std::min(points.size(), static_cast<std::size_t>(high) + 1);
  FPointLists.emplace_back(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<int>(FPointLists.size()) - 1;
}

TDPoint TCADPanel::GetPoint(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= FPoints.size()) return {};
  return FPoints[static_cast<std::size_t>(index)];
}

void TCADPanel::GetPoint(int index, double& x, double& y) const {
  const TDPoint p = GetPoint(index);
  x = p.x;
  y = p.y;
}

const TArrayDPoint& TCADPanel::PointList(int list) const {
  static const TArrayDPoint kEmpty;
  if (list < 0 || static_cast<std::size_t>(list) >= FPointLists.size()) return kEmpty;
  return FPointLists[static_cast<std::size_t>(list)];
}

int TCADPanel::AddLayer(const std::string& name) {
  const auto [at, added] = FLayerIndex.try_emplace(name, static_cast<int>(FLayers.size()));
  if (added) FLayers.push_back(name);
  return at->second;
}

std::string TCADPanel::QueryLayer(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= FLayers.size()) return {};
  return FLayers[static_cast<std::size_t>(index)];
}

void TCADPanel::Clear() {
  FRecords.clear();
  FRecords.shrink_to_fit();
  FPoints.clear();
  FPoints.shrink_to_fit();
  FPointLists.clear();
  FLayers.clear();
  FLayerIndex.clear();
}

void TCADPanel::Reserve(std::size_t records, std::size_t points) {
  try {
    FRecords.reserve(records);
    FPoints.reserve(points);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void TCADPanel::TakeContents(TCADPanel& from) {
  Clear();
  std::swap(FRecords, from.FRecords);
  std::swap(FPoints, from.FPoints);
  std::swap(FPointLists, from.FPointLists);
  std::swap(FLayers, from.FLayers);
  std::swap(FLayerIndex, from.FLayerIndex);
  ExtMinX = from.ExtMinX;
  ExtMinY = from.ExtMinY;
  SetDimScale(from.DimScale());
}

TDrawBase* TCADPanel::NewRecord(TEntitie kind, int color, const std::string& layer) {
  const int i = AddDBase();
  if (i < 0) return nullptr;
  TDrawBase& r = FRecords[static_cast<std::size_t>(i)];
  r.Kind = kind;
  r.Color = static_cast<std::uint8_t>(color);
  r.Layer = AddLayer(layer);
  return &r;
}

void TCADPanel::AddPoint(double x, double y, int color, const std::string& layer) {
  if (TDrawBase* r = NewRecord(etPoint, color, layer)) r->P1 = Pt(x, y);
}

void TCADPanel::AddLine(double x1, double y1, double x2, double y2, int lineType, int width,
                        int color, const std::string& layer) {
  if (std::hypot(x2 - x1, y2 - y1) < kPanelMinLength) return;
  TDrawBase* r = NewRecord(etLine, color, layer);
  if (!r) return;
  r->LineType = static_cast<std::uint8_t>(lineType);
  r->Width = static_cast<std::uint8_t>(width);
  r->P1 = Pt(x1, y1);
  r->P2 = Pt(x2, y2);
}

void TCADPanel::AddCircle(double cx, double cy, double r, int lineType, int width, int color,
                          const std::string& layer) {
  if (!(r >= kPanelMinLength)) return;
  TDrawBase* d = NewRecord(etCircle, color, layer);
  if (!d) return;
  d->LineType = static_cast<std::uint8_t>(lineType);
  d->Width = static_cast<std::uint8_t>(width);
  d->P1 = Pt(cx, cy);
  d->Radius = r;
}

void TCADPanel::AddArc(double cx, double cy, double r, double start, double end, int lineType,
                       int width, int color, const std::string& layer) {
  if (!(r >= kPanelMinLength)) return;
  if (start > end) start -= 2 * std::numbers::pi;
  if (start > end) return;
  TDrawBase* d = NewRecord(etArc, color, layer);
  if (!d) return;
  d->LineType = static_cast<std::uint8_t>(lineType);
  d->Width = static_cast<std::uint8_t>(width);
  d->P1 = Pt(cx, cy);
  d->Radius = r;
  d->StartAngle = start;
  d->EndAngle = end;
}

void TCADPanel::AddElps(double cx, double cy, double angle, double rx, double ry, double start,
                        double end, int lineType, int width, int color,
                        const std::string& layer) {
  if (!(rx >= kPanelMinLength) || !(ry >= kPanelMinLength) || start > end) return;
  TDrawBase* d = NewRecord(etElps, color, layer);
  if (!d) return;
  d->LineType = static_cast<std::uint8_t>(lineType);
  d->Width = static_cast<std::uint8_t>(width);
  d->P1 = Pt(cx, cy);
  d->Angle = angle;
  d->RadiusX = rx;
  d->RadiusY = ry;
  d->StartAngle = start;
  d->EndAngle = end;
}

void TCADPanel::AddSolid(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, int color, const std::string& layer) {
  if ((x1 == x2 && y1 == y2) || (x2 == x3 && y2 == y3)) return;
  TDrawBase* d = NewRecord(etSolid, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->P3 = Pt(x3, y3);
  d->P4 = Pt(x4, y4);
}

void TCADPanel::AddHatch(const TArrayDPoint& points, int color, const std::string& layer) {
  if (HasRepeatedNeighbour(points)) return;
  TDrawBase* d = NewRecord(etHatch, color, layer);
  if (!d) return;
  d->List = CreateMultiPoint(points, static_cast<int>(points.size()) - 1);
}

void TCADPanel::AddSpline(const TArrayDPoint& points, bool closed, int lineType, int /*width*/,
                          int color, const std::string& layer) {
  if (HasRepeatedNeighbour(points)) return;
  TDrawBase* d = NewRecord(etSpln, color, layer);
  if (!d) return;
  d->LineType = static_cast<std::uint8_t>(lineType);
  d->List = CreateMultiPoint(points, static_cast<int>(points.size()) - 1);
  d->Closed = closed ? 1 : 0;
}

void TCADPanel::AddDim(double x1, double y1, double x2, double y2, double x3, double y3,
                       double angle, int arrow1, int arrow2, int color, const std::string& text,
                       const std::string& layer) {
  TDrawBase* d = NewRecord(etDim, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->P3 = Pt(x3, y3);
  d->Angle = angle;
  d->Arrow1 = static_cast<std::uint8_t>(arrow1);
  d->Arrow2 = static_cast<std::uint8_t>(arrow2);
  d->Text = text;
}

void TCADPanel::AddDimPie(double x1, double y1, double x2, double y2, double r, int arrow1,
                          int arrow2, int color, const std::string& text,
                          const std::string& layer) {
  TDrawBase* d = NewRecord(etDimPie, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->Radius = r;
  d->Arrow1 = static_cast<std::uint8_t>(arrow1);
  d->Arrow2 = static_cast<std::uint8_t>(arrow2);
  d->Text = text;
}

void TCADPanel::AddDimR(double x1, double y1, double x2, double y2, double r, double leader,
                        int arrow, int color, const std::string& text,
                        const std::string& layer) {
  TDrawBase* d = NewRecord(etDimR, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->Radius = r;
  d->Leader = leader;
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
  d->Text = text;
}

void TCADPanel::AddDimRin(double x1, double y1, double x2, double y2, double r, double leader,
                          int arrow, int color, const std::string& text,
                          const std::string& layer) {
  AddDimR(x1, y1, x2, y2, r, leader, arrow, color, text, layer);
  if (!FRecords.empty() && FRecords.back().Kind == etDimR) FRecords.back().Kind = etDimRin;
}

void TCADPanel::AddDimAngl(double x1, double y1, double x2, double y2, double start, double end,
                           double r1, double r2, int arrow1, int arrow2, int color,
                           const std::string& text, const std::string& layer) {
  TDrawBase* d = NewRecord(etDimAngl, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->StartAngle = start;
  d->EndAngle = end;
  d->Radius = r1;
  d->Radius2 = r2;
  d->Arrow1 = static_cast<std::uint8_t>(arrow1);
  d->Arrow2 = static_cast<std::uint8_t>(arrow2);
  d->Text = text;
}

void TCADPanel::AddDimCf(double x1, double y1, double x2, double y2, double x3, double y3,
                         int arrow, int color, const std::string& text,
                         const std::string& layer) {
  TDrawBase* d = NewRecord(etDimCf, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->P3 = Pt(x3, y3);
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
  d->Text = text;
}

void TCADPanel::AddText(double x, double y, double angle, double height, int color,
                        const std::string& text, const std::string& layer) {
  TDrawBase* d = NewRecord(etText, color, layer);
  if (!d) return;
  d->P1 = Pt(x, y);
  d->Angle = angle;
  d->Height = height;
  d->Text = text;
}

void TCADPanel::AddText(const DxfTextPlacement& t, int color, const std::string& text,
                        const std::string& layer) {
  TDrawBase* d = NewRecord(etText, color, layer);
  if (!d) return;
  d->P1 = Pt(t.x1, t.y1);
  d->Angle = t.angle;
  d->Height = t.height;
  d->Text = text;
  d->HAlign = t.hAlign;
  d->VAlign = t.vAlign;
  if (t.hAlign != kDxfLeft || t.vAlign != kDxfBaseline) d->P2 = Pt(t.x2, t.y2);
}

void TCADPanel::AddTxArrow(double x1, double y1, double x2, double y2, int arrow, int color,
                           const std::string& text, const std::string& layer) {
  TDrawBase* d = NewRecord(etArrow, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
  d->Text = text;
}

void TCADPanel::AddSecAr1(double x1, double y1, double x2, double y2, int arrow, int color,
                          const std::string& layer) {
  TDrawBase* d = NewRecord(etSecAr1, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
}

void TCADPanel::AddSecAr2(double x1, double y1, double x2, double y2, double x3, double y3,
                          int arrow, int color, const std::string& layer) {
  TDrawBase* d = NewRecord(etSecAr2, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->P3 = Pt(x3, y3);
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
}

void TCADPanel::AddSecAr3(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4, int arrow, int color, const std::string& layer) {
  TDrawBase* d = NewRecord(etSecAr3, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->P3 = Pt(x3, y3);
  d->P4 = Pt(x4, y4);
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
}

void TCADPanel::AddBaln(double x1, double y1, double x2, double y2, double r, int arrow,
                        int color, const std::string& text, const std::string& layer) {
  TDrawBase* d = NewRecord(etBaln, color, layer);
  if (!d) return;
  d->P1 = Pt(x1, y1);
  d->P2 = Pt(x2, y2);
  d->Radius = r;
  d->Arrow1 = static_cast<std::uint8_t>(arrow);
  d->Text = text;
}

// ---- read back --------------------------------------------------------------------------

const TDrawBase* TCADPanel::At(int i) const {
  if (i < 0 || i >= RecordLength()) return nullptr;
  return &FRecords[static_cast<std::size_t>(i)];
}

bool TCADPanel::ReadHeader(int i, TPanelHeader& h) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  h.kind = r->Kind;
  h.lineType = r->LineType;
  h.width = r->Width;
  h.color = r->Color;
  h.layer = QueryLayer(r->Layer);
  return true;
}

bool TCADPanel::ReadPoint(int i, double& x, double& y) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, x, y);
  return true;
}

bool TCADPanel::ReadLine(int i, double& x1, double& y1, double& x2, double& y2) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, x1, y1);
  GetPoint(r->P2, x2, y2);
  return true;
}

bool TCADPanel::ReadCircle(int i, double& cx, double& cy, double& rad) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, cx, cy);
  rad = r->Radius;
  return true;
}

bool TCADPanel::ReadArc(int i, double& cx, double& cy, double& rad, double& start,
                        double& end) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, cx, cy);
  rad = r->Radius;
  start = r->StartAngle;
  end = r->EndAngle;
  return true;
}

bool TCADPanel::ReadElps(int i, double& cx, double& cy, double& angle, double& rx, double& ry,
                         double& start, double& end) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, cx, cy);
  angle = r->Angle;
  rx = r->RadiusX;
  ry = r->RadiusY;
  start = r->StartAngle;
  end = r->EndAngle;
  return true;
}

bool TCADPanel::ReadSolid(int i, TDPoint (&c)[4]) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  c[0] = GetPoint(r->P1);
  c[1] = GetPoint(r->P2);
  c[2] = GetPoint(r->P3);
  c[3] = GetPoint(r->P4);
  return true;
}

bool TCADPanel::ReadHatch(int i, TArrayDPoint& points) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  const TArrayDPoint& list = PointList(r->List);
  if (!list.empty()) points = list;
  return true;
}

bool TCADPanel::ReadSpline(int i, TArrayDPoint& points, bool& closed) const {
  if (!ReadHatch(i, points)) return false;
  closed = FRecords[static_cast<std::size_t>(i)].Closed != 0;
  return true;
}

bool TCADPanel::ReadDim(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, double& angle,
                        int& arrow1, int& arrow2, std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  p3 = GetPoint(r->P3);
  angle = r->Angle;
  arrow1 = r->Arrow1;
  arrow2 = r->Arrow2;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadDimPie(int i, TDPoint& p1, TDPoint& p2, double& rad, int& arrow1,
                           int& arrow2, std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  rad = r->Radius;
  arrow1 = r->Arrow1;
  arrow2 = r->Arrow2;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadDimR(int i, TDPoint& p1, TDPoint& p2, double& rad, double& leader,
                         int& arrow, std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  rad = r->Radius;
  leader = r->Leader;
  arrow = r->Arrow1;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadDimRin(int i, TDPoint& p1, TDPoint& p2, double& rad, double& leader,
                           int& arrow, std::string& text) const {
  return ReadDimR(i, p1, p2, rad, leader, arrow, text);
}

bool TCADPanel::ReadDimAngl(int i, TDPoint& p1, TDPoint& p2, double& start, double& end,
                            double& r1, double& r2, int& arrow1, int& arrow2,
                            std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  start = r->StartAngle;
  end = r->EndAngle;
  r1 = r->Radius;
  r2 = r->Radius2;
  arrow1 = r->Arrow1;
  arrow2 = r->Arrow2;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadDimCf(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, int& arrow,
                          std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  p3 = GetPoint(r->P3);
  arrow = r->Arrow1;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadText(int i, double& x, double& y, double& angle, double& height,
                         std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, x, y);
  angle = r->Angle;
  height = r->Height;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadTextPlacement(int i, DxfTextPlacement& t) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  GetPoint(r->P1, t.x1, t.y1);
  t.x2 = t.x1;
  t.y2 = t.y1;
  t.hAlign = r->HAlign;
  t.vAlign = r->VAlign;
  if (t.hAlign != kDxfLeft || t.vAlign != kDxfBaseline) GetPoint(r->P2, t.x2, t.y2);
  t.angle = r->Angle;
  t.height = r->Height;
  return true;
}

bool TCADPanel::ReadTxArrow(int i, TDPoint& p1, TDPoint& p2, int& arrow,
                            std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  arrow = r->Arrow1;
  text = r->Text;
  return true;
}

bool TCADPanel::ReadSecAr1(int i, TDPoint& p1, TDPoint& p2, int& arrow,
                           std::string& text) const {
  return ReadTxArrow(i, p1, p2, arrow, text);
}

bool TCADPanel::ReadSecAr2(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, int& arrow,
                           std::string& text) const {
  if (!ReadTxArrow(i, p1, p2, arrow, text)) return false;
  p3 = GetPoint(FRecords[static_cast<std::size_t>(i)].P3);
  return true;
}

bool TCADPanel::ReadSecAr3(int i, TDPoint& p1, TDPoint& p2, TDPoint& p3, TDPoint& p4,
                           int& arrow, std::string& text) const {
  if (!ReadSecAr2(i, p1, p2, p3, arrow, text)) return false;
  p4 = GetPoint(FRecords[static_cast<std::size_t>(i)].P4);
  return true;
}

bool TCADPanel::ReadBaln(int i, TDPoint& p1, TDPoint& p2, double& rad, int& arrow,
                         std::string& text) const {
  const TDrawBase* r = At(i);
  if (!r) return false;
  p1 = GetPoint(r->P1);
  p2 = GetPoint(r->P2);
  rad = r->Radius;
  arrow = r->Arrow1;
  text = r->Text;
  return true;
}

}  // namespace orvel
