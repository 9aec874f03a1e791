// Helpers for iteration callbacks: the colour, layer and line type an entity is drawn with
// inside the chain of expanded block references, the scales of the iteration matrix and the
// arc record of curved entities.
#include <cmath>

#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/Extrusion.h"

namespace orvel {

namespace {
bool Concrete(std::int32_t c) { return c != kColorByLayer && c != kColorByBlock; }
bool NamedZero(const TzkDXFLayer* l) { return l && l->Name == "0"; }
}  // namespace

std::int32_t EntColor(TzkDXFEntity* E, TzkDXFInsert* Insert) {
  std::int32_t C = E->GetColor();
  if (C < 0) C = kColorDefault;
  TzkDXFLayer* layer = E->GetLayer();
  if (!layer) return C;
  if (C == kColorByLayer && !NamedZero(layer)) C = layer->GetColor();
  if (!Concrete(C)) {
    if (!Insert) {
      if (C == kColorByLayer) C = layer->GetColor();
    } else if (!(C == kColorByLayer && !NamedZero(layer))) {
      // Walk the chain of references outwards until a concrete colour appears.
      TzkDXFInsert* ins = Insert;
      for (int depth = 0; ins && depth <= kMaxBlockNesting; ++depth) {
        if (C == kColorByBlock) C = ins->GetColor();
        if (C == kColorByLayer && ins->Layer && !NamedZero(ins->Layer)) C = ins->Layer->GetColor();
        if (Concrete(C)) break;
        if (!ins->Owner) {
          if (C == kColorByLayer && ins->Layer) C = ins->Layer->GetColor();
          break;
        }
        ins = ins->Owner;
      }
    }
  }
  if (!Concrete(C)) C = kColorDefault;
  return C;
}

TzkDXFLayer* EntLayer(TzkDXFEntity* E, TzkDXFInsert* Insert) {
  TzkDXFLayer* layer = E->GetLayer();
  if (Insert && (!layer || NamedZero(layer) || dynamic_cast<TzkDXFDimension*>(Insert)))
    return Insert->RealLayer();
  return layer;
}

int EntStyle(TzkDXFEntity* E) {
  if (dynamic_cast<TzkCADHatch*>(E)) return 0;
  auto* p = dynamic_cast<TzkDXFPenLine*>(E);
  if (!p || !p->Lines || p->Lines->IsSolid()) return 0;
  const TzkLines& L = *p->Lines;
  const double t0 = L.GetTick(0), t1 = L.GetTick(1);
  if (t0 == 0 || std::fabs(t1 / t0) > 0.25) return 2;
  if (L.Count() >= 3 && std::fabs(L.GetTick(2) / t0) <= 0.125) return 3;
  return 1;
}

void DoScale2D(TzkCADIterate& Iter) {
  if (Iter.XScale != 0 || Iter.YScale != 0) return;
  const auto& m = Iter.Matrix.M;
  double x = std::hypot(m[0][0], m[0][1]);
  const double y = std::hypot(m[1][0], m[1][1]);
  if (std::fabs(x) < 1e-10) x = 0;
  if (m[0][1] * m[1][0] > m[0][0] * m[1][1]) x = -x;
  Iter.XScale = float(x);
  Iter.YScale = float(y);
  Iter.Angle = float(Degree(std::atan2(m[0][1], m[0][0])));
}

TzkArc EntArc(TzkDXFEntity* Arc, TzkCADIterate& Iter) {
  TzkArc r;
  auto* circle = dynamic_cast<TzkDXFCircle*>(Arc);
  if (!circle || IsNonDefaultExtrusion(circle->Extrusion) || circle->FlatPoints().empty()) return r;
  auto* ellipse = dynamic_cast<TzkDXFEllipse*>(Arc);
  if (ellipse && ellipse->MajorAxis.X != 0 && ellipse->MajorAxis.Y != 0) return r;
  const TFPoint c = circle->Point;
  TFPoint u{circle->Radius, 0, 0}, v{0, circle->Radius, 0};
  if (ellipse) {
    u = ellipse->MajorAxis;
    v = {-u.Y * ellipse->Ratio, u.X * ellipse->Ratio, 0};
  }
  TFRect box = cnstBadRect;
  for (int su : {-1, 1})
    for (const TFPoint& d : {u, v}) {
      TFPoint p{c.X + su * d.X, c.Y + su * d.Y, c.Z};
      ExpandFRect(box, PtXMat(p, Iter.Matrix));
    }
  r.Box = box;
  r.StartPoint = PtXMat(circle->FlatPoints().front(), Iter.Matrix);
  r.EndPoint = PtXMat(circle->FlatPoints().back(), Iter.Matrix);
  DoScale2D(Iter);
  if (Iter.XScale == 0) return r;
  if (Iter.XScale < 0) std::swap(r.StartPoint, r.EndPoint);
  r.Center = PtXMat(c, Iter.Matrix);
  r.RadiusX = (box.Right - box.Left) / 2;
  r.RadiusY = (box.Top - box.Bottom) / 2;
  r.StartAngle = AngleOf(r.StartPoint.X - r.Center.X, r.StartPoint.Y - r.Center.Y);
  r.EndAngle = AngleOf(r.EndPoint.X - r.Center.X, r.EndPoint.Y - r.Center.Y);
  r.Valid = true;
  return r;
}

}  // namespace orvel
