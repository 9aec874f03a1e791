// Loop edits: reversing, orienting, restarting, trimming, side marks, flags and rigid moves.
#include "geomkernel/loops/LoopEdits.h"

#include <cmath>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Left and right swap because the direction of travel flips; every other code comes back
// unchanged.
uint8_t MirrorTurn(uint8_t t) {
  if (t == TurnLeft) return TurnRight;
  if (t == TurnRight) return TurnLeft;
  return t;
}

// Frees an edge and removes its node from the loop.
void DropEdge(GeoLoop* loop, GeoEdge* e) {
  // Unlinked before it is freed, so the loop's list holds no pointer to a dead edge.
  ListRemove(loop->edges, e);
  FreeEdge(e);
}

// A length in parameter units, the same for either sense. The trims below compare it with
// GeoResolution to find edges that have shrunk to nothing.
double EdgeRange(const GeoEdge* e) { return std::fabs(e->curve->end.t - e->curve->start.t); }

// The next node is read after fn returns, so fn may change the edge but must not unlink or free
// it.
template <typename Fn>
void ForEachEdge(GeoLoop* loop, Fn fn) {
  if (!loop) return;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) fn(NodeEdge(n));
}

template <typename Fn>
void ForEachRegionLoop(GeoRegion* region, Fn fn) {
  if (!region) return;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) fn(NodeLoop(n));
}
}  // namespace

// An edge's transition and gap point belong to the joint at its end. Reversed, that joint is the
// one its old predecessor ended with, so edges A, B, C become C, B, A where C takes B's values, B
// takes A's and A takes C's.
void ReverseLoop(GeoLoop* loop) {
  if (!loop || ListCount(loop->edges) == 0) return;
  ListReverse(loop->edges);
  GeoEdge* first = LoopFirstEdge(loop);
  // The new first edge is overwritten first, yet the new last edge needs its old values, so they
  // are kept here.
  uint8_t savedT = first->transition;
  GeoPoint savedP = first->gapPoint;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    e->sense = -e->sense;
    if (ListNext(n)) {
      GeoEdge* nx = NodeEdge(ListNext(n));
      e->transition = MirrorTurn(nx->transition);
      e->gapPoint = nx->gapPoint;
    } else {
      e->transition = MirrorTurn(savedT);
      e->gapPoint = savedP;
    }
  }
  // The links follow the order of the edges, so their list turns round as well.
  ListReverse(loop->links);
}

void ReverseRegionLoops(GeoRegion* region) { ForEachRegionLoop(region, ReverseLoop); }

void OrientLoop(GeoLoop* loop, bool wantCcw) {
  if (!loop || !loop->closed) return;
  bool ccw = LoopOrientation(loop) == kLoopCcw;
  if (ccw != wantCcw) ReverseLoop(loop);
}

// Makes the end nearer to p the start of the loop. Only an actual reversal answers true; a tie, a
// closed loop or a missing end point answers false and leaves the loop as it is.
bool OrientOpenLoopTowards(GeoLoop* loop, const GeoPoint& p) {
  if (!loop || loop->closed) return false;
  GeoPoint s, e;
  if (!LoopStartPoint(loop, &s) || !LoopEndPoint(loop, &e)) return false;
  if (PointDistance2(p, e) < PointDistance2(p, s)) {
    ReverseLoop(loop);
    return true;
  }
  return false;
}

// The new edge is the part before the cut in the direction of travel, and the given edge keeps the
// part after it, so pointers to the old edge mean the rear part from now on.
GeoEdge* SplitEdgeAtRef(GeoLoop* loop, const EdgeRef& ref) {
  GeoEdge* e = ref.edge;
  if (!loop || !e || !e->curve) return nullptr;
  CurveParam s = EdgeStartParam(e), f = EdgeEndParam(e);
  if (std::fabs(ref.pos.t - s.t) <= GeoResolution || std::fabs(ref.pos.t - f.t) <= GeoResolution)
    return nullptr;
  // The copy is taken and inserted while the edge still has its full range. If either step fails,
  // the loop is unchanged.
  GeoEdge* first = CopyEdgePart(e, nullptr, &ref.pos);
  if (!first) return nullptr;
  GeoListNode* node = ListFind(loop->edges, e);
  if (!InsertEdgeAtNode(loop, node, first, true)) {
    FreeEdge(first);
    return nullptr;
  }
  SetEdgeParams(e, &ref.pos, nullptr);
  return first;
}

// Restarts a closed loop at the position, cutting the edge there unless the position is at one of
// its ends. A null reference, or one without an edge, asks for nothing and answers true.
bool StartLoopAt(GeoLoop* loop, const EdgeRef* ref) {
  if (!ref) return true;
  if (!loop || ListCount(loop->edges) == 0 || !loop->closed) return false;
  GeoEdge* E = ref->edge;
  if (!E) return true;
  GeoListNode* node = ListFind(loop->edges, E);
  if (!node) return false;
  double t = ref->pos.t;
  GeoListNode* target = node;
  GeoLink* remembered = nullptr;
  // The end of an edge is the start of the next one, so no cut is needed. After the last edge
  // comes the first, where the closed loop starts already.
  if (std::fabs(t - EdgeEndParam(E).t) <= GeoResolution) {
    if (!ListNext(node)) return true;
    target = ListNext(node);
  } else if (std::fabs(t - EdgeStartParam(E).t) > GeoResolution) {
    GeoEdge* first = CopyEdgePart(E, nullptr, &ref->pos);
    if (!first) return false;
    // The copy brings along the transition of E's end, but its own end is the fresh cut inside the
    // curve, where no gap exists. E keeps the gap at its real end.
    if (first->transition == TurnGap) first->transition = TurnSmooth;
    if (!InsertEdgeAtNode(loop, node, first, true)) {
      FreeEdge(first);
      return false;
    }
    SetEdgeParams(E, &ref->pos, nullptr);
    // E now covers only the part after the cut, so links before it must move to the new edge. The
    // first link that stays on E is remembered as the one to start the link list with.
    for (GeoListNode* ln = ListFirst(loop->links); ln; ln = ListNext(ln)) {
      GeoLink* l = NodeLink(ln);
      if (l->edge != E) continue;
      // With negative sense the parameter falls along the way: for an edge run from 1 to 0 and cut
      // at 0.4, a link at 0.7 lies before the cut.
      bool before = E->sense >= 0 ? l->param.t < t : l->param.t > t;
      if (before) l->edge = first;
      else if (!remembered) remembered = l;
    }
  }
  GeoEdge* startEdge = NodeEdge(target);
  if (!ListRotateTo(loop->edges, target)) return false;
  // The links must start where the edges do. Without a remembered link, the edges are walked in
  // their new order, and the first that carries a link supplies the new head.
  if (ListCount(loop->links) > 0) {
    GeoListNode* ln = remembered ? ListFind(loop->links, remembered) : nullptr;
    if (!ln) {
      for (GeoListNode* en = ListFirst(loop->edges); en && !ln; en = ListNext(en))
        for (GeoListNode* l = ListFirst(loop->links); l; l = ListNext(l))
          if (NodeLink(l)->edge == NodeEdge(en)) {
            ln = l;
            break;
          }
    }
    if (ln) ListRotateTo(loop->links, ln);
  }
  return LoopFirstEdge(loop) == startEdge;
}

bool StartLoopAtNearestPoint(GeoLoop* loop, const GeoPoint& p, bool withEnds, GeoPoint* out) {
  if (!loop || ListCount(loop->edges) == 0) return false;
  EdgeRef r;
  if (!NearestPointOnLoop(loop, p, withEnds, &r, out)) return false;
  return StartLoopAt(loop, &r);
}

// Rotates the edge list only: nothing is cut, the closed flag is not asked and the links keep
// their order.
bool StartLoopAtEdge(GeoLoop* loop, GeoEdge* edge) {
  if (!loop) return false;
  GeoListNode* n = ListFind(loop->edges, edge);
  if (!n) return false;
  ListRotateTo(loop->edges, n);
  return true;
}

bool StartLoopAtNearestEdge(GeoLoop* loop, const GeoPoint& p) {
  EdgeRef r;
  if (!NearestPointOnLoop(loop, p, false, &r, nullptr)) return false;
  return StartLoopAtEdge(loop, r.edge);
}

// A given edge wins over p, p is used only without one, and the first edge serves when neither
// leads to an edge. StartLoopAt then cuts the chosen edge at its middle.
bool StartLoopAtEdgeMiddle(GeoLoop* loop, GeoEdge* edge, const GeoPoint* p) {
  if (!loop || ListCount(loop->edges) == 0) return false;
  EdgeRef r{};
  if (!edge && p) NearestEdgeMidPoint(loop, *p, nullptr, &r);
  GeoEdge* e = edge ? edge : (r.edge ? r.edge : LoopFirstEdge(loop));
  EdgeRef mid;
  mid.edge = e;
  EdgeMidParam(e, &mid.pos);
  return StartLoopAt(loop, &mid);
}

// Null also when the nearest point is at the end of an edge, since SplitEdgeAtRef cuts nothing
// there.
GeoEdge* SplitLoopAtNearestPoint(GeoLoop* loop, const GeoPoint& p, GeoPoint* out) {
  EdgeRef r;
  if (!NearestPointOnLoop(loop, p, true, &r, out)) return nullptr;
  return SplitEdgeAtRef(loop, r);
}

// Works in list order, front first: edges before S go, S is cut at p, then edges after F go and F
// is cut at q. A null edge stands for the first or last one. An S that is not in the loop empties
// it.
bool TrimLoop(GeoLoop* loop, GeoEdge* S, const CurveParam* p, GeoEdge* F, const CurveParam* q) {
  if (!loop || ListCount(loop->edges) == 0) return false;
  if (!S) S = LoopFirstEdge(loop);
  if (!F) F = LoopLastEdge(loop);
  while (LoopFirstEdge(loop) && LoopFirstEdge(loop) != S) DropEdge(loop, LoopFirstEdge(loop));
  if (!LoopFirstEdge(loop)) return false;
  if (p) SetEdgeParams(S, p, nullptr);
  // When S and F are the same edge its length is final only after the cut at q, so that case waits
  // for the test below.
  if (S != F && EdgeRange(S) <= GeoResolution) DropEdge(loop, S);
  // F may have been freed with the edges ahead of S. Then q is not used and the part runs on to
  // the end of the loop.
  if (ListFind(loop->edges, F)) {
    if (q) SetEdgeParams(F, nullptr, q);
    while (LoopLastEdge(loop) != F) DropEdge(loop, LoopLastEdge(loop));
    if (EdgeRange(F) <= GeoResolution) DropEdge(loop, F);
  }
  if (ListCount(loop->edges) == 0) {
    loop->closed = 0;
    return false;
  }
  return UpdateLoopClosed(loop);
}

// A closed loop is first restarted at edge a, so that a span running over the list's end becomes
// contiguous: of edges 0 to 3 with a = 3 and b = 1, the order becomes 3, 0, 1, 2 and the trim
// keeps 3, 0, 1.
bool TrimLoopBetween(GeoLoop* loop, GeoEdge* a, const CurveParam& pa, GeoEdge* b,
                     const CurveParam& pb) {
  if (loop && loop->closed) {
    EdgeRef r{a, EdgeStartParam(a)};
    StartLoopAt(loop, &r);
  }
  return TrimLoop(loop, a, &pa, b, &pb);
}

// Replaces the way from a on A forward to b on B by a straight line. The end points are evaluated
// before anything is cut.
void ReplaceSpanByLine(GeoLoop* loop, GeoEdge* A, const CurveParam& a, GeoEdge* B,
                       const CurveParam& b) {
  if (!loop || !A || !B) return;
  GeoPoint PA, PB;
  if (!EdgePointAt(A, a, &PA) || !EdgePointAt(B, b, &PB)) return;
  GeoListNode* na = ListFind(loop->edges, A);
  GeoListNode* nb = ListFind(loop->edges, B);
  if (!na || !nb) return;
  bool wraps = false;
  if (A == B) {
    // With a before b on one edge, the span is inside it: on a forward edge from 0 to 1 with a =
    // 0.3 and b = 0.6, A keeps 0 to 0.3 and a copy with 0.6 to 1 follows it. Otherwise the span
    // leads round the whole loop, and only b to a of this edge survives.
    bool aBefore = A->sense >= 0 ? a.t < b.t : a.t > b.t;
    if (aBefore) {
      GeoEdge* rest = CopyEdgePart(A, &b, nullptr);
      if (rest) InsertEdgeAtNode(loop, na, rest, false);
      SetEdgeParams(A, nullptr, &a);
    } else {
      wraps = true;
      for (GeoListNode* n = ListFirst(loop->edges); n;) {
        GeoListNode* next = ListNext(n);
        if (NodeEdge(n) != A) DropEdge(loop, NodeEdge(n));
        n = next;
      }
      SetEdgeParams(A, &b, &a);
    }
  } else {
    // The list positions tell whether the span runs over the list's end. With A at 3 and B at 1 of
    // five edges, edges 4 and 0 are dropped while 1, 2 and 3 stay.
    int ia = 0, ib = 0, i = 0;
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n), ++i) {
      if (n == na) ia = i;
      if (n == nb) ib = i;
    }
    if (ia < ib) {
      while (ListNext(ListFind(loop->edges, A)) && NodeEdge(ListNext(ListFind(loop->edges, A))) != B)
        DropEdge(loop, NodeEdge(ListNext(ListFind(loop->edges, A))));
    } else {
      while (LoopFirstEdge(loop) != B) DropEdge(loop, LoopFirstEdge(loop));
      while (LoopLastEdge(loop) != A) DropEdge(loop, LoopLastEdge(loop));
    }
    SetEdgeParams(A, nullptr, &a);
    SetEdgeParams(B, &b, nullptr);
  }
  // Points within the tolerance in both coordinates need no line between them.
  if (std::fabs(PA.x - PB.x) > GeoTolerance || std::fabs(PA.y - PB.y) > GeoTolerance) {
    GeoCurve* line = NewLineCurve(PA, PB);
    if (line) {
      GeoEdge* e = NewEdge(loop, line, 1);
      if (e) {
        e->flags = A->flags;
        InsertEdgeAtNode(loop, ListFind(loop->edges, A), e, false);
      } else {
        FreeCurve(line);
      }
    }
  }
  // Empty remainders go only now, because the line needed A as its place in the list and as the
  // source of its flags.
  if (!wraps) {
    if (EdgeRange(A) <= GeoResolution) DropEdge(loop, A);
    if (B != A && ListFind(loop->edges, B) && EdgeRange(B) <= GeoResolution) DropEdge(loop, B);
  }
  UpdateLoopClosed(loop);
  UpdateLoopBox(loop);
}

// Works on a copy, so the source keeps its start. A reference with an edge wins over p; if the
// copy cannot be restarted, it is freed and null is returned.
GeoLoop* CopyLoopStarting(const GeoLoop* loop, const GeoPoint* p, const EdgeRef* ref) {
  GeoLoop* c = CopyLoop(loop, nullptr, nullptr);
  if (!c) return nullptr;
  bool ok = true;
  if (ref && ref->edge) {
    // The position names an edge of the source; carry it over to that edge's copy.
    EdgeRef r{FindEdgeCopy(ref->edge, c), ref->pos};
    ok = r.edge && StartLoopAt(c, &r);
  } else if (p) {
    ok = StartLoopAtNearestPoint(c, *p, true, nullptr);
  }
  if (!ok) {
    FreeLoop(c);
    return nullptr;
  }
  return c;
}

// Copies the edges into new loops, one for each run of equal side marks: marks 1, 1, 2, 2, 1 give
// three loops flagged 1, 2 and 1. Runs at the two ends of the list are not joined. The caller owns
// the list, which holds what was built so far if a loop cannot be made.
GeoList* SplitLoopBySideMarks(const GeoLoop* loop) {
  GeoList* out = ListNew();
  if (!out || !loop) return out;
  int run = 0;
  GeoLoop* cur = nullptr;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    bool starts = run == 0 || (run == 1 && !(e->flags & SideMark1)) ||
                  (run == 2 && !(e->flags & SideMark2));
    if (starts) {
      if (e->flags & SideMark1) run = 1;
      else if (e->flags & SideMark2) run = 2;
      cur = NewLoop(nullptr, nullptr);
      if (!cur || !ListAppend(out, cur)) {
        FreeLoop(cur);
        return out;
      }
      cur->flags |= static_cast<uint32_t>(run);
    }
    GeoEdge* c = CopyEdge(e);
    if (c && !InsertEdgeInLoop(cur, c, false)) FreeEdge(c);
  }
  return out;
}

// Both side marks are cleared before one is set, so an edge never carries the old and the new one
// together. Its other flags survive.
static void MarkRegionEdges(void* region, uint32_t mark) {
  ForEachRegionLoop(static_cast<GeoRegion*>(region), [mark](GeoLoop* l) {
    ForEachEdge(l, [mark](GeoEdge* e) { e->flags = (e->flags & ~(SideMark1 | SideMark2)) | mark; });
  });
}
void MarkRegionEdges1(void* region) { MarkRegionEdges(region, SideMark1); }
void MarkRegionEdges2(void* region) { MarkRegionEdges(region, SideMark2); }

void OrLoopEdgeFlags(GeoLoop* loop, uint32_t mask) {
  ForEachEdge(loop, [mask](GeoEdge* e) { e->flags |= mask; });
}
void OrRegionEdgeFlags(GeoRegion* region, uint32_t mask) {
  ForEachRegionLoop(region, [mask](GeoLoop* l) { OrLoopEdgeFlags(l, mask); });
}
void OrEdgeFlags(GeoList* edges, uint32_t mask) {
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) NodeEdge(n)->flags |= mask;
}
// Clears the whole flag word, side marks included.
void ClearRegionEdgeFlags(GeoRegion* region) {
  ForEachRegionLoop(region, [](GeoLoop* l) { ForEachEdge(l, [](GeoEdge* e) { e->flags = 0; }); });
}
void OrLoopFlags(GeoLoop* loop, uint32_t mask) {
  if (loop) loop->flags |= mask;
}
void OrRegionLoopFlags(GeoRegion* region, uint32_t mask) {
  ForEachRegionLoop(region, [mask](GeoLoop* l) { l->flags |= mask; });
}
void ClearRegionLoopFlags(GeoRegion* region) {
  ForEachRegionLoop(region, [](GeoLoop* l) { l->flags = 0; });
}

// The box is rebuilt after the curves have moved; the same order holds for the rotations and the
// mirror below.
void TranslateLoop(GeoLoop* loop, const GeoPoint& v) {
  ForEachEdge(loop, [&v](GeoEdge* e) { TranslateCurve(e->curve, v); });
  UpdateLoopBox(loop);
}
void TranslateRegion(GeoRegion* region, const GeoPoint& v) {
  ForEachRegionLoop(region, [&v](GeoLoop* l) { TranslateLoop(l, v); });
}
void RotateLoopCS(GeoLoop* loop, const GeoPoint& centre, double cs, double sn) {
  ForEachEdge(loop, [&](GeoEdge* e) { RotateCurveCS(e->curve, centre, cs, sn); });
  UpdateLoopBox(loop);
}
void RotateLoop(GeoLoop* loop, const GeoPoint& centre, double angle) {
  RotateLoopCS(loop, centre, std::cos(angle), std::sin(angle));
}
void RotateRegion(GeoRegion* region, const GeoPoint& centre, double angle) {
  ForEachRegionLoop(region, [&](GeoLoop* l) { RotateLoop(l, centre, angle); });
}
// Only the curves and the box change; the order of the edges and their senses are not touched.
void MirrorLoopInLine(GeoLoop* loop, const GeoPoint& q, const GeoPoint& n) {
  ForEachEdge(loop, [&](GeoEdge* e) { MirrorCurve(e->curve, q, n); });
  UpdateLoopBox(loop);
}

}  // namespace orvel
