// The converter's derivation passes: extents of the layouts, the draw order of the entities
// and the re-flattening of curves when the resolution changes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>

#include "importmodel/CadImage.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfXref.h"
#include "importmodel/Extrusion.h"

namespace orvel {

namespace {

bool LayerShown(const TzkDXFLayer* l) {
  return l->GetVisible() && !l->GetFrozen();
}

// Whether DoExtents leaves the entity out of its layout's box.
bool SkippedInExtents(TzkDXFEntity* e) {
  if (!e->GetOnDraw() || EntityCast<TzkDXFPoint>(e) || !e->GetVisibility()) return true;
  if (EntityCast<TzkDXFViewport>(e)) return false;
  TzkDXFLayer* layer = e->GetLayer();
  if (!layer || LayerShown(layer)) return false;
  // A reference on a layer that is only switched off still counts when its block shows
  // something.
  auto* insert = EntityCast<TzkDXFInsert>(e);
  if (insert && !layer->GetFrozen() && insert->Block)
    for (TzkDXFEntity* child : insert->Block->Children) {
      TzkDXFLayer* cl = child->GetLayer();
      if (cl && LayerShown(cl)) return false;
    }
  return true;
}

int CompareHandles(const TzkDXFEntity* a, const TzkDXFEntity* b) {
  const std::int32_t x = a->GetHandle(), y = b->GetHandle();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

void TzkDXFConverter::DoExtents() {
  ViewTwistMatrix = GetViewTwistMatrix(ViewDirection, ViewTwist);
  ComputingExtents = true;
  if (Entities)
    for (std::size_t i = 0; i < Entities->Children.size(); ++i) {
      TzkDXFEntity* e = Entities->Children[i];
      if (SkippedInExtents(e)) continue;
      const int space = e->GetPaperSpace();
      if (space >= 0 && space < int(Layouts.size()))
        UnionFRect(Layouts[std::size_t(space)]->Box, e->GetBox());
    }
  for (TzkDXFLayout* l : Layouts) l->DoClip();
  if (Layouts.size() > 1) CleaningLayouts(IsBadRect(Layouts[1]->GetBox()));
  ComputingExtents = false;
}

void TzkDXFConverter::SortEntities() {
  if (!Entities) return;
  std::vector<TzkDXFEntity*>& list = Entities->Children;
  if (!SortTable || list.size() < 2) {
    SortEntitiesInZDepth();
    return;
  }
  std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
  auto see = [&](std::int64_t h) {
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  };
  for (TzkDXFEntity* e : list) see(e->GetHandle());
  for (std::int32_t h : SortTable->EntityHandles) see(h);
  for (std::int32_t h : SortTable->SortHandles) see(h);
  const std::int64_t span = hi - lo + 1;
  const std::size_t pairs = std::min(SortTable->EntityHandles.size(), SortTable->SortHandles.size());
  if (span >= 1 && span <= 4999999) {
    // Slots by handle: every entity sits in its handle's slot; a sort pair moves the entity to
    // the slot of its sort handle, behind what is there. Entities that share a handle share a
    // slot, so none is ever lost.
    std::map<std::int64_t, std::vector<TzkDXFEntity*>> slots;
    std::unordered_map<std::int64_t, TzkDXFEntity*> byHandle;
    std::unordered_map<TzkDXFEntity*, std::int64_t> where;
    for (TzkDXFEntity* e : list) {
      slots[e->GetHandle()].push_back(e);
      byHandle[e->GetHandle()] = e;
      where[e] = e->GetHandle();
    }
    for (std::size_t i = 0; i < pairs; ++i) {
      const std::int64_t E = SortTable->EntityHandles[i], S = SortTable->SortHandles[i];
      if (E == 0) continue;
      auto it = byHandle.find(E);
      if (it == byHandle.end()) continue;
      TzkDXFEntity* e = it->second;
      std::vector<TzkDXFEntity*>& target = slots[S];
      if (std::find(target.begin(), target.end(), e) != target.end()) continue;
      std::erase(slots[where[e]], e);
      target.push_back(e);
      where[e] = S;
    }
    list.clear();
    for (auto& [handle, entities] : slots) list.insert(list.end(), entities.begin(), entities.end());
    return;
  }
  // Handles too far apart for slots: sort by handle, give each entity its sort handle, sort
  // again.
  SortList(list, CompareHandles, 0, int(list.size()) - 1);
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::int32_t E = SortTable->EntityHandles[i];
    int index = 0;
    if (BinSearch(list, [](TzkDXFEntity* item, std::int32_t h) {
          return item->GetHandle() < h ? -1 : (item->GetHandle() > h ? 1 : 0);
        }, index, E))
      list[std::size_t(index)]->SetHandle(SortTable->SortHandles[i]);
  }
  SortList(list, CompareHandles, 0, int(list.size()) - 1);
}

void TzkDXFConverter::SortEntitiesInZDepth() {
  if (!Entities || Entities->Children.size() < 2) return;
  std::vector<TzkDXFEntity*>& list = Entities->Children;
  struct Item {
    double z;
    TzkDXFEntity* e;
  };
  std::vector<Item> items;
  items.reserve(list.size());
  bool differ = false;
  for (TzkDXFEntity* e : list) {
    const TFRect b = e->GetBox();
    items.push_back({(b.Z1 + b.Z2) / 2, e});
    if (items.back().z != items.front().z) differ = true;
  }
  if (!differ) return;
  std::vector<Item*> order;
  for (Item& i : items) order.push_back(&i);
  SortList(order, [](const Item* a, const Item* b) {
    if (std::fabs(a->z - b->z) <= 1e-6) return 0;
    return a->z < b->z ? -1 : 1;
  }, 0, int(order.size()) - 1);
  for (std::size_t i = 0; i < order.size(); ++i) list[i] = order[i]->e;
}

void TzkDXFConverter::ReloadCurves(bool Splines) {
  auto reload = [&](TzkDXFEntity* e) {
    if (Splines ? EntityCast<TzkDXFSpline>(e) != nullptr
                : EntityCast<TzkDXFPolyline>(e) != nullptr)
      e->Loaded(this);
  };
  if (Entities)
    for (std::size_t i = 0; i < Entities->Children.size(); ++i) reload(Entities->Children[i]);
  if (Blocks)
    for (TzkDXFEntity* b : Blocks->Children)
      if (auto* g = EntityCast<TzkDXFGroup>(b))
        for (std::size_t i = 0; i < g->Children.size(); ++i) reload(g->Children[i]);
}

void TzkDXFConverter::SetNumberOfPartsInCircle(int N) {
  if (N == NumberOfPartsInCircle) return;
  NumberOfPartsInCircle = N <= 1 ? 47 : N;
  ReloadCurves(false);
  for (TzkDXFXref* x : XRefs)
    if (x->Image && x->Image->IsDXFImage() && x->Image->GetConverter())
      x->Image->GetConverter()->SetNumberOfPartsInCircle(N);
}

void TzkDXFConverter::SetNumberOfPartsInSpline(int N) {
  if (N == NumberOfPartsInSpline) return;
  NumberOfPartsInSpline = N <= 1 ? 24 : N;
  ReloadCurves(true);
  for (TzkDXFXref* x : XRefs)
    if (x->Image && x->Image->IsDXFImage() && x->Image->GetConverter())
      x->Image->GetConverter()->SetNumberOfPartsInSpline(N);
}

}  // namespace orvel
