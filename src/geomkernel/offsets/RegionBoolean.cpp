// Region Booleans: the two-operand forms clean their operands and hand them, as every list form
// does, to the one-pass Boolean of offsets/BooleanArrangement; overlapping regions are grouped
// by a box tree first, so that a merge of many regions costs about n log n.
#include "geomkernel/offsets/RegionBoolean.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/BooleanArrangement.h"

namespace orvel {

namespace {

// Times GeoResolution: an edge shorter and narrower gives a Boolean no direction; it is dropped.
constexpr double kTinyEdgeResolutions = 100;

// The box grown by m on every side, and by a little more for the rounding of coordinates of
// its size, so that whatever lies within m of the box by the kernel's tests meets it.
GeoBox GrownBox(const GeoBox& b, double m) {
  const double slack = m + kRelativeRounding * std::max({std::fabs(b.xmin), std::fabs(b.ymin),
                                                         std::fabs(b.xmax), std::fabs(b.ymax)});
  return GeoBox{b.xmin - slack, b.ymin - slack, b.xmax + slack, b.ymax + slack};
}

GeoLoop* FirstLoop(const GeoRegion* r) {
  return r ? static_cast<GeoLoop*>(ListFirstData(r->loops)) : nullptr;
}

// The Boolean of the operands appended to out (made when null). Null, with out as it was
// (and none made), when memory ran out or no right result could be made.
GeoList* Combine(const std::vector<const GeoRegion*>& ops, BooleanOp op, GeoList* out) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  if (!CombineOperands(ops, op, result)) {
    ListFree(result);
    return nullptr;
  }
  if (!out) return result;
  ListConcat(out, result);
  ListFree(result);
  return out;
}

GeoList* RunBoolean(GeoRegion* a, GeoRegion* b, GeoList* out, BooleanOp op) {
  if (!a || !b) return out;
  // Only tiny edges are cleaned away in place; near-coincident joints are left where they are,
  // the Boolean's vertices merge them.
  RemoveTinyEdges(a);
  RemoveTinyEdges(b);
  return Combine({a, b}, op, out);
}

}  // namespace

void RemoveTinyEdges(GeoRegion* region) {
  if (!region) return;
  const double tiny = kTinyEdgeResolutions * GeoResolution;
  for (GeoListNode* ln = ListFirst(region->loops); ln; ln = ListNext(ln)) {
    GeoLoop* l = NodeLoop(ln);
    for (GeoListNode* n = ListFirst(l->edges); n && ListCount(l->edges) > 1;) {
      GeoEdge* e = NodeEdge(n);
      GeoListNode* next = ListNext(n);
      // A curve reaching farther than that across its box is longer.
      const GeoBox& b = e->curve->box;
      if (std::max(b.xmax - b.xmin, b.ymax - b.ymin) < tiny && CurveLength(e->curve) < tiny) {
        GeoListNode* prevNode = ListPrev(n) ? ListPrev(n) : (l->closed ? ListLast(l->edges) : nullptr);
        GeoListNode* nextNode = next ? next : (l->closed ? ListFirst(l->edges) : nullptr);
        ListRemoveNode(l->edges, n);
        FreeEdge(e);
        if (prevNode && nextNode && prevNode != n && nextNode != n && prevNode != nextNode) {
          GeoEdge* pe = NodeEdge(prevNode);
          GeoEdge* ne = NodeEdge(nextNode);
          ConnectCurves(pe->curve, pe->sense, ne->curve, ne->sense);
        }
        next = next ? ListNext(next) : nullptr;  // the follower is not tested in this pass
      }
      n = next;
    }
    UpdateLoopBox(l);
  }
}

GeoList* UniteRegions(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BooleanOp::Unite);
}
GeoList* SubtractRegion(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BooleanOp::Subtract);
}
GeoList* IntersectRegions(GeoRegion* a, GeoRegion* b, GeoList* out) {
  return RunBoolean(a, b, out, BooleanOp::Intersect);
}

GeoList* MergeOverlappingRegions(GeoList* list, GeoList* out) {
  if (!list) return out ? out : ListNew();
  // Regions whose first loops' boxes overlap, directly or through others, form a group; a
  // group of one goes to out as it is, a larger one is united in one pass.
  std::vector<GeoRegion*> regions;
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n)) regions.push_back(NodeRegion(n));
  const int count = static_cast<int>(regions.size());
  std::vector<GeoBox> boxes;
  for (GeoRegion* r : regions) {
    const GeoLoop* l = FirstLoop(r);
    // A region without loops overlaps nothing.
    boxes.push_back(l ? l->box : GeoBox{INFINITY, INFINITY, INFINITY, INFINITY});
  }
  const BoxTree tree(boxes);
  std::vector<int> group(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) group[static_cast<size_t>(i)] = i;
  auto root = [&](int i) {
    while (group[static_cast<size_t>(i)] != i)
      i = group[static_cast<size_t>(i)] = group[static_cast<size_t>(group[static_cast<size_t>(i)])];
    return i;
  };
  std::vector<int> near;
  for (int i = 0; i < count; ++i) {
    if (!FirstLoop(regions[static_cast<size_t>(i)])) continue;
    tree.Collect(GrownBox(boxes[static_cast<size_t>(i)], kReachFactor * GeoTolerance), &near);
    for (int j : near) {
      if (j == i || !FirstLoop(regions[static_cast<size_t>(j)]) ||
          !BoxesOverlapTol(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(j)]))
        continue;
      const int a = root(i), b = root(j);
      if (a != b) group[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
  }
  std::vector<std::vector<const GeoRegion*>> members(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    members[static_cast<size_t>(root(i))].push_back(regions[static_cast<size_t>(i)]);
  // Every group's union is made before anything is handed over: should one fail, the list
  // stays as it was.
  std::vector<GeoList*> unions(static_cast<size_t>(count), nullptr);
  for (int g = 0; g < count; ++g) {
    if (members[static_cast<size_t>(g)].size() < 2) continue;
    GeoList* u = ListNew();
    if (u && CombineOperands(members[static_cast<size_t>(g)], BooleanOp::Unite, u)) {
      unions[static_cast<size_t>(g)] = u;
      continue;
    }
    if (u) ListFree(u);
    for (GeoList* done : unions) FreeRegionList(done);
    return nullptr;
  }
  GeoList* target = out ? out : ListNew();
  if (!target) {
    for (GeoList* done : unions) FreeRegionList(done);
    return nullptr;
  }
  ListClear(list);
  for (int g = 0; g < count; ++g) {
    const auto& m = members[static_cast<size_t>(g)];
    if (m.size() == 1) {
      GeoRegion* r = const_cast<GeoRegion*>(m[0]);
      if (!ListAppend(target, r)) FreeRegion(r);
    } else if (m.size() > 1) {
      ListConcat(target, unions[static_cast<size_t>(g)]);
      ListFree(unions[static_cast<size_t>(g)]);
      for (const GeoRegion* r : m) FreeRegion(const_cast<GeoRegion*>(r));
    }
  }
  return target;
}

GeoList* SubtractRegions(const GeoRegion* a, const GeoList* list, GeoList* out) {
  if (!a) return out ? out : ListNew();
  if (ListCount(list) == 0) {
    GeoRegion* c = CopyRegion(a);
    GeoList* target = c ? (out ? out : ListNew()) : nullptr;
    if (!target || !ListAppend(target, c)) {
      FreeRegion(c);
      if (target && target != out) ListFree(target);
      return nullptr;
    }
    return target;
  }
  // The Boolean leaves its operands as they are: A and the list are taken as they come.
  std::vector<const GeoRegion*> ops{a};
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n))
    if (NodeRegion(n)) ops.push_back(NodeRegion(n));
  return Combine(ops, BooleanOp::Subtract, out);
}

GeoList* IntersectRegionWithList(GeoRegion* a, const GeoList* list, GeoList* out) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  for (GeoListNode* s = ListFirst(list); s; s = ListNext(s)) {
    if (IntersectRegions(a, NodeRegion(s), result)) continue;
    FreeRegionList(result);
    return nullptr;
  }
  if (!out) return result;
  ListConcat(out, result);
  ListFree(result);
  return out;
}

GeoList* IntersectAllRegions(const GeoList* list, GeoList* out) {
  if (ListCount(list) == 0) return out ? out : ListNew();
  // The running result starts from a copy of the first region (an empty start would stay
  // empty through every intersection).
  GeoList* running = ListNew();
  GeoRegion* first = CopyRegion(NodeRegion(ListFirst(list)));
  if (!running || !first || !ListAppend(running, first)) {
    ListFree(running);
    FreeRegion(first);
    return nullptr;
  }
  for (GeoListNode* s = ListSecond(list); s && ListCount(running) > 0; s = ListNext(s)) {
    GeoList* next = ListNew();
    bool ok = next != nullptr;
    for (GeoListNode* r = ListFirst(running); r && ok; r = ListNext(r)) {
      GeoRegion* sCopy = CopyRegion(NodeRegion(s));
      ok = sCopy && IntersectRegions(NodeRegion(r), sCopy, next);
      FreeRegion(sCopy);
    }
    FreeRegionList(running);
    running = next;
    if (!ok) {
      FreeRegionList(running);
      return nullptr;
    }
  }
  if (!out) return running;
  ListConcat(out, running);
  ListFree(running);
  return out;
}

GeoList* SubtractRegionsFromLoop(GeoLoop* loop, const GeoList* regions, GeoList* out) {
  GeoRegion* r = RegionFromLoop(loop);
  if (!r) return nullptr;
  GeoList* result = SubtractRegions(r, regions, out);
  FreeRegionShell(r);
  return result;
}

GeoList* SubtractLoops(GeoLoop* loop, const GeoList* loops, GeoList* out) {
  GeoList* regions = ListNew();
  if (!regions) return nullptr;
  bool ok = true;
  for (GeoListNode* n = ListFirst(loops); n && ok; n = ListNext(n)) {
    GeoRegion* r = RegionFromLoop(NodeLoop(n));
    ok = r && ListAppend(regions, r);
    if (!ok && r) FreeRegionShell(r);
  }
  GeoList* result = ok ? SubtractRegionsFromLoop(loop, regions, out) : nullptr;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) FreeRegionShell(NodeRegion(n));
  ListFree(regions);
  return result;
}

}  // namespace orvel
