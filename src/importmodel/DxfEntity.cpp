// The entity base class and the simple entities of the imported-drawing model.
#include "importmodel/DxfEntity.h"

#include <algorithm>
#include <cmath>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/Extrusion.h"
#include "importtext/ImportCaches.h"
#include "importtext/ModelText.h"

namespace orvel {

TzkLines& SolidLines() {
  AwaitImportCaches();
  static TzkLines solid;
  return solid;
}

bool TzkDXFEntity::GetVisible() const {
  const TzkDXFLayer* layer = GetLayer();
  if (layer && (layer->GetFrozen() || layer->FrozenInViewport || !layer->GetVisible()))
    return false;
  return GetVisibility();
}

void TzkDXFEntity::Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) {
  if (IsInvoke(Converter)) Proc(Data, this);
}

bool TzkDXFEntity::IsInvoke(TzkDXFConverter* Converter) {
  if (!Converter || Converter->ImportMode != imImport || !Converter->Clipping) return true;
  const TFRect box = GetBox();
  if (IsBadRect(box) || IsBadRect(Converter->ClipBox)) return false;
  const TFMatrix m = Converter->CurrentIterate ? Converter->CurrentIterate->Matrix : TFMatrix{};
  const TFPoint a = PtXMat(box.TopLeft(), m), b = PtXMat(box.BottomRight(), m);
  TFRect r{a.X, a.Y, a.Z, b.X, b.Y, b.Z};
  NormalizeFRect(r);
  const TFRect& c = Converter->ClipBox;
  return !(r.Right < c.Left || r.Left > c.Right || r.Top < c.Bottom || r.Bottom > c.Top);
}

std::string TzkDXFEntity::EntName() {
  const char* start = GetSrcStart();
  const char* end = GetSrcEnd();
  TzkDXFConverter* conv = GetConverter();
  // The source text may have been dropped since the object was read: read it only while the
  // converter still holds that text.
  if (start && end && conv && conv->SourceHolds(start, end)) {
    const char* cursor = start;
    std::string_view line = TrimView(ReadSourceLine(cursor, end));
    if (line == "0") line = TrimView(ReadSourceLine(cursor, end));
    if (!line.empty()) return std::string(line);
  }
  std::string name = UpperCase(ClassName());
  if (name.rfind("TZK", 0) == 0) name.erase(0, 6);
  return name;
}

bool TzkDXFEntity::GetBoxPoints(bool All, TFPointProc Proc, void* Data) {
  const TFRect r = GetBox();
  if (IsBadRect(r)) return false;
  Proc(Data, {r.Left, r.Top, r.Z1});
  Proc(Data, {r.Right, r.Bottom, r.Z2});
  if (All) {
    Proc(Data, {r.Left, r.Top, r.Z2});
    Proc(Data, {r.Left, r.Bottom, r.Z1});
    Proc(Data, {r.Left, r.Bottom, r.Z2});
    Proc(Data, {r.Right, r.Top, r.Z1});
    Proc(Data, {r.Right, r.Top, r.Z2});
    Proc(Data, {r.Right, r.Bottom, r.Z1});
  }
  return false;
}

void TzkDXFObjectEntity::AssignEntity(TzkDXFEntity* E) {
  if (!EntityCast<TzkDXFObjectEntity>(E)) return;
  Converter = E->GetConverter();
  Layer = E->GetLayer();
  OnDraw = E->GetOnDraw();
  PaperSpace = E->GetPaperSpace();
  SrcEnd = E->GetSrcEnd();
  SrcStart = E->GetSrcStart();
  Visibility = E->GetVisibility();
  Handle = E->GetHandle();
}

void TzkDXFPenEntity::AssignEntity(TzkDXFEntity* E) {
  TzkDXFObjectEntity::AssignEntity(E);
  if (auto* p = EntityCast<TzkDXFPenEntity>(E)) Pen = p->Pen;
}

std::string TzkDXFPenTableItem::EntName() {
  return Name.empty() ? TzkDXFEntity::EntName() : Name;
}

void TzkDXFLineType::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (UpperCase(Name) == "CONTINUOUS") Lines.Clear();
}

void TzkDXFLayer::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (Pen.Color < 0) {
    Pen.Color = TzkDXFConverter::IntToColor(-Pen.Color);
    Visible = false;
  }
  if (Handle == -1 && C) Handle = C->GetCount(csLayers);
}

TzkDXFGroup::~TzkDXFGroup() { ClearChildren(); }

void TzkDXFGroup::ClearChildren() {
  std::vector<TzkDXFEntity*> children;
  children.swap(Children);
  FirstViewport = nullptr;
  for (TzkDXFEntity* e : children) delete e;
}

bool TzkDXFGroup::TakeOut(TzkDXFEntity* E) {
  auto it = std::find(Children.begin(), Children.end(), E);
  if (it == Children.end()) return false;
  Children.erase(it);
  if (FirstViewport == E) FirstViewport = nullptr;
  return true;
}

TzkDXFEntity* TzkDXFGroup::GetEntity(int I) const {
  return (I >= 0 && I < int(Children.size())) ? Children[std::size_t(I)] : nullptr;
}

void TzkDXFGroup::Loaded(TzkDXFConverter* C) {
  Converter = C;
  Box = cnstBadRect;
  for (TzkDXFEntity* e : Children)
    if (e->GetVisibility()) UnionFRect(Box, e->GetBox());
}

void TzkDXFGroup::Iterate(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!C || PaperSpace != C->CurrentSpace) return;
  // Children may be added while iterating (import-mode entities); walk by index.
  for (std::size_t i = 0; i < Children.size() && !C->Stopped(); ++i) {
    TzkDXFEntity* e = Children[i];
    const int saved = e->GetPaperSpace();
    e->SetPaperSpace(PaperSpace);
    e->Invoke(C, Proc, Data);
    e->SetPaperSpace(saved);
  }
}

void TzkDXFGroup::NumberViewport(TzkDXFEntity* E) {
  auto* vp = EntityCast<TzkDXFViewport>(E);
  if (!vp) return;
  ++ViewportCount;
  vp->ViewportKey = ViewportCount;
  auto* first = EntityCast<TzkDXFViewport>(FirstViewport);
  if (!first) {
    FirstViewport = vp;
  } else if (vp->GetHandle() < first->GetHandle()) {
    std::swap(vp->ViewportKey, first->ViewportKey);
    FirstViewport = vp;
  }
}

bool TzkDXFTable::AddEntity(TzkDXFEntity* E) {
  if (!E || EntityCast<TzkDXFSeqend>(E)) return false;
  NumberViewport(E);
  Children.push_back(E);
  return true;
}

std::string TzkDXFTable::EntName() { return Name.empty() ? TzkDXFEntity::EntName() : Name; }

bool TzkDXFSection::AddEntity(TzkDXFEntity* E) {
  if (EntityCast<TzkDXFLayout>(E) || EntityCast<TzkDXFSortEntsTable>(E)) {
    // The converter owns these; they register themselves when loaded.
    if (TzkDXFConverter* c = Converter) {
      c->Keep(E);
      return true;
    }
  }
  return TzkDXFTable::AddEntity(E);
}

void TzkDXFSection::Loaded(TzkDXFConverter* C) {
  TzkDXFGroup::Loaded(C);
  if (C && Name == "HEADER" && SrcEnd) C->HeaderEnd = SrcEnd;
}

void TzkDXFSection::Iterate(TzkDXFConverter* C, TzkCADEntityProc Proc, void* Data) {
  if (!C) return;
  for (std::size_t i = 0; i < Children.size() && !C->Stopped(); ++i) {
    TzkDXFEntity* e = Children[i];
    if (e->GetPaperSpace() == C->CurrentSpace) e->Invoke(C, Proc, Data);
  }
}

void TzkDXFCustomVertex::AssignEntity(TzkDXFEntity* E) {
  TzkDXFObjectEntity::AssignEntity(E);
  if (auto* v = EntityCast<TzkDXFCustomVertex>(E)) Point = v->Point;
}

void TzkDXFVertex::AssignEntity(TzkDXFEntity* E) {
  auto* v = EntityCast<TzkDXFVertex>(E);
  if (!v) return;
  Point = v->Point;
  PolyFaceIndexes.reset();
  if (v->PolyFaceIndexes)
    PolyFaceIndexes = std::make_unique<std::array<std::int32_t, 4>>(*v->PolyFaceIndexes);
  Bulge = v->Bulge;
  EndWidth = v->EndWidth;
  Flags = v->Flags;
  StartWidth = v->StartWidth;
}

void TzkDXFVertex::SetPolyFaceIndex(int K, std::int32_t V) {
  if (!PolyFaceIndexes) PolyFaceIndexes = std::make_unique<std::array<std::int32_t, 4>>();
  (*PolyFaceIndexes)[std::size_t(K)] = V;
}

void TzkDXFPenLine::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (IsNonDefaultExtrusion(Extrusion)) DoExtrusion(Point, Extrusion);
}

void TzkDXFPenLine::AssignEntity(TzkDXFEntity* E) {
  TzkDXFPenEntity::AssignEntity(E);
  auto* p = EntityCast<TzkDXFPenLine>(E);
  if (!p) return;
  Extrusion = p->Extrusion;
  Layer = p->Layer;
  Lines = p->Lines;
  LineTypeScale = p->LineTypeScale;
  Pen = p->Pen;
  Point = p->Point;
  LineWeight = p->LineWeight;
  ZThick = p->ZThick;
}

void TzkDXFPenLine::SetLType(TzkDXFEntity* E) {
  if (!E) Lines = &SolidLines();
  else if (auto* lt = EntityCast<TzkDXFLineType>(E)) Lines = &lt->Lines;
}

void TzkDXFPenLine::SetLWeight(double W) {
  if (LineWeight == 0) LineWeight = float(W / 100);
}

void TzkDXFPenLine::AddThickness(TFRect& R) const {
  if (LineWeight <= 0) return;
  const double h = LineWeight / 2.0;
  R.Left -= h;
  R.Right += h;
  R.Top += h;
  R.Bottom -= h;
}

void TzkDXFPenLine::SetLines() {
  if (!Lines) Lines = (Layer && Layer->Lines) ? Layer->Lines : &SolidLines();
  Lines->Check();
}

TFRect TzkDXFLine::GetBox() {
  TFRect r{Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z};
  ExpandFRect(r, Point1);
  AddZThick(r);
  AddThickness(r);
  return r;
}

void TzkDXFLine::AddZThick(TFRect& R) const {
  if (ZThick == 0) return;
  ExpandFRect(R, {Point.X, Point.Y, Point.Z + ZThick});
  ExpandFRect(R, {Point1.X, Point1.Y, Point1.Z + ZThick});
}

void TzkDXFLine::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (!Layer && C) Layer = C->LayerByName("0");
  SetLines();
  Lines->SetScale((C ? C->GetLScale() : 1.0) * LineTypeScale);
  Dots.clear();
  if (Lines->IsSolid()) {
    Dots.assign({Point, Point1});  // one allocation
  } else {
    Lines->Line(Point, Point1, Dots);
  }
}

void TzkDXFLine::AssignEntity(TzkDXFEntity* E) {
  TzkDXFPenLine::AssignEntity(E);
  if (auto* l = EntityCast<TzkDXFLine>(E)) Point1 = l->Point1;
}

bool TzkDXFLine::GetBoxPoints(bool All, TFPointProc Proc, void* Data) {
  if (ZThick != 0) return TzkDXFEntity::GetBoxPoints(All, Proc, Data);
  Proc(Data, Point);
  Proc(Data, Point1);
  return true;
}

void TzkDXFPoint::Loaded(TzkDXFConverter* C) {
  Point1 = Point;
  TzkDXFLine::Loaded(C);
}

bool TzkDXFPoint::GetBoxPoints(bool, TFPointProc Proc, void* Data) {
  Proc(Data, Point);
  return true;
}

TFRect TzkDXFSolid::GetBox() {
  TFRect r{Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z};
  ExpandFRect(r, Point1);
  ExpandFRect(r, Point2);
  ExpandFRect(r, Point3);
  AddZThick(r);
  AddThickness(r);
  return r;
}

void TzkDXFSolid::Loaded(TzkDXFConverter* C) {
  TzkDXFLine::Loaded(C);
  if (IsNonDefaultExtrusion(Extrusion)) {
    DoExtrusion(Point, Extrusion);
    DoExtrusion(Point1, Extrusion);
    DoExtrusion(Point2, Extrusion);
    DoExtrusion(Point3, Extrusion);
  }
}

void TzkDXFSolid::AssignEntity(TzkDXFEntity* E) {
  TzkDXFLine::AssignEntity(E);
  if (auto* s = EntityCast<TzkDXFSolid>(E)) {
    Point2 = s->Point2;
    Point3 = s->Point3;
  }
}

bool TzkDXFSolid::GetBoxPoints(bool All, TFPointProc Proc, void* Data) {
  const bool own = TzkDXFLine::GetBoxPoints(All, Proc, Data);
  Proc(Data, Point2);
  Proc(Data, Point3);
  return own;
}

void TzkDXF3dFace::AssignEntity(TzkDXFEntity* E) {
  TzkDXFSolid::AssignEntity(E);
  if (auto* f = EntityCast<TzkDXF3dFace>(E)) Flags = f->Flags;
}

void TzkDXFSortEntsTable::Loaded(TzkDXFConverter* C) {
  Converter = C;
  if (C) C->SortTable = this;  // the previous table stays kept by the converter
}

}  // namespace orvel
