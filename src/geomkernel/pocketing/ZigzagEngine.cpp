// The zigzag engine: sweeps the cells of a region one after the other, each from the edge it is
// entered by, and links the passes into open paths so that the tool stays down as long as it
// can. Within a cell the passes alternate in direction and are joined along the cell boundary;
// from one cell the path goes on across a cut into the next. Marks left on the cut edges by the
// boundary links (kZzMarkStart / kZzMarkEnd) and the preferences set before the sweep
// (kZzPreferA / kZzPreferB) decide on which side of its entry edge the next cell is started.
//
// Sweep direction d of a cell entered by E: 0 walks the loop forward, through E from its start
// when E is still to be cut, else from E's end; 1 walks backward, through E from its end, else
// from E's start. The exit direction is 0 when the path reaches the exit cut at its start, 1 at
// its end. Links between passes and to the exit go the shorter way along the boundary that does
// not pass over an edge already cut (that would lift the tool).
#include "geomkernel/pocketing/ZigzagEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel {

namespace {

constexpr uint32_t kCutSides = kCellCutAbove | kCellCutBelow;
constexpr int kUndecided = -1;

bool IsCut(const GeoEdge* e) { return (e->flags & kCutSides) != 0; }

bool IsHorizontalEdge(const GeoEdge* e) {
  GeoPoint a, b;
  if (!e->curve || e->curve->kind != kCurveLine || !EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b)) return false;
  return std::fabs(a.y - b.y) <= GeoTolerance && !PointsCoincide(a, b);
}

GeoPoint EdgeStartOf(const GeoEdge* e) {
  GeoPoint p{0, 0};
  EdgeStartPoint(e, &p);
  return p;
}

GeoPoint EdgeEndOf(const GeoEdge* e) {
  GeoPoint p{0, 0};
  EdgeEndPoint(e, &p);
  return p;
}

// The direction a pair of marks or preferences gives: a alone gives whenA, b alone the other;
// both or neither leave it undecided.
int DirectionFromBits(uint32_t flags, uint32_t a, uint32_t b, int whenA) {
  const bool hasA = (flags & a) != 0, hasB = (flags & b) != 0;
  if (hasA == hasB) return kUndecided;
  return hasA ? whenA : 1 - whenA;
}

// Sets a bit on a cut edge and the complementary one on its twin.
void MarkPair(GeoEdge* e, uint32_t bit, uint32_t twinBit) {
  e->flags |= bit;
  if (e->twin) e->twin->flags |= twinBit;
}

// Arc-length positions along one cell loop, so that boundary walks can be measured both ways.
class CellWalk {
 public:
  explicit CellWalk(GeoLoop* cell) : cell_(cell) {
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
      edges_.push_back(NodeEdge(n));
      starts_.push_back(total_);
      total_ += EdgeLength(NodeEdge(n), nullptr, nullptr);
    }
  }
  const std::vector<GeoEdge*>& Edges() const { return edges_; }
  int IndexOf(const GeoEdge* e) const {
    for (size_t i = 0; i < edges_.size(); ++i)
      if (edges_[i] == e) return static_cast<int>(i);
    return -1;
  }
  double Position(const EdgeRef& r) const {
    const int i = IndexOf(r.edge);
    if (i < 0) return 0;
    const CurveParam s = EdgeStartParam(r.edge);
    return starts_[i] + EdgeLength(r.edge, &s, &r.pos);
  }
  /// Length walked forward from a to b (0 when they coincide).
  double Forward(const EdgeRef& a, const EdgeRef& b) const {
    if (total_ <= 0) return 0;
    double d = std::fmod(Position(b) - Position(a), total_);
    if (d < 0) d += total_;
    if (total_ - d <= GeoTolerance) d = 0;
    return d;
  }
  double Backward(const EdgeRef& a, const EdgeRef& b) const { return Forward(b, a); }
  /// True when the walk from a to b passes over a whole edge already cut: the tool would lift.
  bool Blocked(const EdgeRef& a, const EdgeRef& b, bool forward) const {
    const int n = static_cast<int>(edges_.size());
    const int ia = IndexOf(a.edge), ib = IndexOf(b.edge);
    if (ia < 0 || ib < 0) return true;
    const double d = forward ? Forward(a, b) : Backward(a, b);
    if (ia == ib) {
      const double within = std::fabs(Position(b) - Position(a));
      if (std::fabs(within - d) <= GeoTolerance) return false;
    }
    int i = ia;
    for (int k = 0; k < n; ++k) {
      i = ((i + (forward ? 1 : -1)) % n + n) % n;
      if (i == ib) break;
      if (edges_[i]->flags & kZzDone) return true;
    }
    return false;
  }
  /// Length of the walk, a lift counted as going round the loop twice more.
  double Cost(const EdgeRef& a, const EdgeRef& b, bool forward) const {
    const double d = forward ? Forward(a, b) : Backward(a, b);
    return Blocked(a, b, forward) ? d + 2 * total_ : d;
  }
  GeoLoop* Cell() const { return cell_; }

 private:
  GeoLoop* cell_;
  std::vector<GeoEdge*> edges_;
  std::vector<double> starts_;
  double total_ = 0;
};

// A cut not yet run whose cell across is already done: no link will run it now, and the passes
// of the two cells may lie up to two steps apart across it, so it is cut like a horizontal
// boundary line.
bool Stranded(const GeoEdge* e) {
  return IsCut(e) && !(e->flags & kZzDone) &&
         !(e->twin && e->twin->owner && !(e->twin->owner->flags & kZzDone));
}

EdgeRef StartRef(GeoEdge* e) { return EdgeRef{e, EdgeStartParam(e)}; }
EdgeRef EndRef(GeoEdge* e) { return EdgeRef{e, EdgeEndParam(e)}; }

GeoPoint RefPoint(const EdgeRef& r) {
  GeoPoint p{0, 0};
  EdgePointAt(r.edge, r.pos, &p);
  return p;
}

class Engine {
 public:
  Engine(GeoList* cells, double step, const GeoPoint* start, GeoList* paths)
      : cells_(cells), step_(step), paths_(paths), hasStart_(start != nullptr), start_(start ? *start : GeoPoint{0, 0}) {}

  void Run();

 private:
  GeoEdge* WorkCell(GeoEdge* entry);
  int SweepDirection(const GeoEdge* e) const;
  GeoEdge* FindExit(const CellWalk& w, const GeoEdge* e, int d) const;
  HatchSet* CellHatchSet(const GeoLoop* cell, const GeoEdge* e, const GeoEdge* x, int parity) const;
  // Boundary link from a to b walking forward or backward; the edges go into the paths.
  void Link(const CellWalk& w, const EdgeRef& a, const EdgeRef& b, bool forward);
  void MarkCutsAt(const CellWalk& w, const GeoPoint& p);
  void AddSegment(const GeoPoint& a, const GeoPoint& b);
  void Emit(GeoList* edges, bool whole);
  GeoEdge* NextCell(GeoEdge* candidate);
  EdgeRef SweepPasses(const CellWalk& w, const HatchSet* h, GeoEdge* entry, const GeoEdge* exit, bool crossExit,
                      int d, bool* walkForward);
  GeoEdge* ExitLink(const CellWalk& w, GeoEdge* exit, EdgeRef* at);
  GeoEdge* CutHorizontalEdges(const CellWalk& w, EdgeRef* at);

  GeoList* cells_;
  double step_;
  GeoList* paths_;
  bool hasStart_;
  GeoPoint start_;
  bool haveCur_ = false;
  GeoPoint cur_{0, 0};
  int keptDir_ = kUndecided;
  int lastExitDir_ = kUndecided;
};

// Step 1 of working a cell: the direction the marks and preferences give.
int Engine::SweepDirection(const GeoEdge* e) const {
  if (!(e->flags & kZzDone)) {
    const int d = DirectionFromBits(e->flags, kZzMarkStart, kZzMarkEnd, 0);
    if (d != kUndecided) return d;
  }
  if ((e->flags & kZzStart) && keptDir_ != kUndecided) return keptDir_;
  if (lastExitDir_ != kUndecided) return 1 - lastExitDir_;
  return DirectionFromBits(e->flags, kZzPreferA, kZzPreferB, 1);
}

// The cut of the opposite kind met first walking from E in the sweep direction, else any other
// cut of the cell.
GeoEdge* Engine::FindExit(const CellWalk& w, const GeoEdge* e, int d) const {
  const std::vector<GeoEdge*>& edges = w.Edges();
  const int n = static_cast<int>(edges.size());
  const int at = w.IndexOf(e);
  if (at < 0) return nullptr;
  const uint32_t want = IsCut(e) ? (kCutSides & ~(e->flags & kCutSides)) : kCutSides;
  const int stepDir = d == 1 ? -1 : 1;
  for (int k = 1; k < n; ++k) {
    GeoEdge* c = edges[((at + stepDir * k) % n + n) % n];
    if (c->flags & want) return c;
  }
  for (int k = 1; k < n; ++k) {
    GeoEdge* c = edges[((at + stepDir * k) % n + n) % n];
    if (IsCut(c)) return c;
  }
  return nullptr;
}

// Hatch set of a cell, from the entry E toward the exit X; parity 1 asks for an odd number of
// intervals between two cuts, 0 for an even one, -1 for no adjustment.
HatchSet* Engine::CellHatchSet(const GeoLoop* cell, const GeoEdge* e, const GeoEdge* x, int parity) const {
  const bool eCut = e && IsCut(e), xCut = x && IsCut(x);
  if (eCut && xCut) {
    const GeoPoint es = EdgeStartOf(e), xs = EdgeStartOf(x);
    const double d = std::fabs(xs.y - es.y);
    if (d > GeoTolerance) {
      // At least two intervals: the lines on the two cuts give no pass (they run along the
      // boundary), and nothing makes the links run both cuts, so a cell lower than a step
      // would be left between them uncut.
      int n = std::max(2, static_cast<int>(std::trunc(d / step_ + 1 - GeoResolution)));
      if ((parity == 1 && n % 2 == 0) || (parity == 0 && n % 2 == 1)) ++n;
      // A cell barely higher than the tolerance takes fewer lines: the hatch refuses a spacing
      // at or below it, and the engine would stop there.
      while (n > 1 && !(d / n > GeoTolerance)) --n;
      HatchSet* h = HatchLoop(cell, &es, d / n, 0);
      if (h && es.y > xs.y) ReverseHatchSet(h);
      return h;
    }
  }
  if (eCut || (e && (e->flags & kZzHorizontal))) {
    const GeoPoint es = EdgeStartOf(e);
    bool up = (e->flags & kCellCutBelow) != 0;
    if (!eCut) up = EdgeEndOf(e).x > es.x;
    HatchSet* h = HatchLoop(cell, &es, step_, 0);
    if (h && !up) ReverseHatchSet(h);
    return h;
  }
  if (xCut) {
    const GeoPoint xe = EdgeEndOf(x);
    HatchSet* h = HatchLoop(cell, &xe, step_, 0);
    if (h && !(x->flags & kCellCutAbove)) ReverseHatchSet(h);
    return h;
  }
  bool up = true;
  bool top = false, bottom = false;
  for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
    top = top || (NodeEdge(n)->flags & kCellCutAbove);
    bottom = bottom || (NodeEdge(n)->flags & kCellCutBelow);
  }
  if (top != bottom) {
    up = top;
  } else if (!top) {
    GeoPoint ts{1, 0}, te{1, 0};
    EdgeStartTangent(LoopFirstEdge(cell), &ts);
    EdgeEndTangent(LoopLastEdge(cell), &te);
    const double ls = std::hypot(ts.x, ts.y), le = std::hypot(te.x, te.y);
    if (ls > 0) ts = GeoPoint{ts.x / ls, ts.y / ls};
    if (le > 0) te = GeoPoint{te.x / le, te.y / le};
    if (ts.y > GeoResolution && te.y < -GeoResolution) {
      up = true;
    } else if (ts.y < -GeoResolution && te.y > GeoResolution) {
      up = false;
    } else {
      up = (std::fabs(ts.y) <= GeoResolution ? ts.x : te.x) > 0;
    }
  }
  HatchSet* h = HatchLoop(cell, nullptr, step_, 0);
  if (h && !up) ReverseHatchSet(h);
  return h;
}

void Engine::Emit(GeoList* edges, bool whole) {
  if (!edges) return;
  if (ListCount(edges) > 0) {
    AppendEdgesToChains(whole, &cur_, edges, paths_);
    haveCur_ = true;
  }
  ListFreeWith(edges, FreeEdgeFn);
}

void Engine::AddSegment(const GeoPoint& a, const GeoPoint& b) {
  if (AppendLineToChains(paths_, &cur_, a, b)) haveCur_ = true;
}

// The cut edges at a link end learn on which side the path stood (their twins the other side).
void Engine::MarkCutsAt(const CellWalk& w, const GeoPoint& p) {
  for (GeoEdge* e : w.Edges()) {
    if (!IsCut(e)) continue;
    if (PointsCoincide(EdgeStartOf(e), p)) MarkPair(e, kZzMarkStart, kZzMarkEnd);
    if (PointsCoincide(EdgeEndOf(e), p)) MarkPair(e, kZzMarkEnd, kZzMarkStart);
  }
}

void Engine::Link(const CellWalk& w, const EdgeRef& a, const EdgeRef& b, bool forward) {
  const GeoPoint pa = RefPoint(a), pb = RefPoint(b);
  MarkCutsAt(w, pa);
  MarkCutsAt(w, pb);
  if (PointsCoincide(pa, pb)) return;
  GeoList* piece = ListNew();
  if (!piece) return;
  bool whole = forward ? SubLoopBetween(a.edge, &a.pos, b.edge, &b.pos, kZzDone, piece)
                       : SubLoopBetween(b.edge, &b.pos, a.edge, &a.pos, kZzDone, piece);
  if (!forward && ListCount(piece) > 0) {
    GeoLoop* tmp = NewLoop(nullptr, piece);
    if (!tmp) {
      ListFreeWith(piece, FreeEdgeFn);
      return;
    }
    ReverseLoop(tmp);
    piece = tmp->edges;
    tmp->edges = nullptr;
    FreeLoopShell(tmp);
  }
  for (GeoListNode* n = ListFirst(piece); n; n = ListNext(n)) NodeEdge(n)->flags &= ~kZzEngineBits;
  if (GeoListNode* last = ListLast(piece))
    if (!IsCut(NodeEdge(last))) NodeEdge(last)->flags |= kZzLastLink;
  Emit(piece, whole);
}

// Step 8: the entry edge of the next cell, or null when every reachable cell is done.
GeoEdge* Engine::NextCell(GeoEdge* candidate) {
  if (candidate && candidate->twin && candidate->twin->owner && !(candidate->twin->owner->flags & kZzDone)) {
    if (PointsCoincide(cur_, EdgeEndOf(candidate))) {
      lastExitDir_ = 1;
    } else if (PointsCoincide(cur_, EdgeStartOf(candidate))) {
      lastExitDir_ = 0;
    }
    return candidate->twin;
  }
  lastExitDir_ = kUndecided;
  GeoEdge* best = nullptr;
  bool bestAtStart = false;
  double bestD = 0;
  for (GeoListNode* c = ListFirst(cells_); c; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    if (cell->flags & kZzDone) continue;
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      const bool done = (e->flags & kZzDone) != 0;
      for (int atStart = 0; atStart < 2; ++atStart) {
        if (!done && !(e->flags & (atStart ? kZzMarkStart : kZzMarkEnd))) continue;
        const GeoPoint p = atStart ? EdgeStartOf(e) : EdgeEndOf(e);
        const double d = haveCur_ ? PointDistance2(p, cur_) : 0;
        if (!best || d < bestD) {
          best = e;
          bestD = d;
          bestAtStart = atStart != 0;
        }
      }
    }
  }
  if (best) {
    best->flags |= bestAtStart ? kZzPreferA : kZzPreferB;
    best->flags &= ~(bestAtStart ? kZzPreferB : kZzPreferA);
    return best;
  }
  for (GeoListNode* c = ListFirst(cells_); c; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    if (cell->flags & kZzDone) continue;
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      if (!IsCut(e) || !e->twin || !e->twin->owner || !(e->twin->owner->flags & kZzDone)) continue;
      // The finished side's marks, seen from this side.
      const uint32_t t = e->twin->flags;
      if (t & kZzMarkStart) e->flags |= kZzMarkEnd;
      if (t & kZzMarkEnd) e->flags |= kZzMarkStart;
      return e;
    }
  }
  return nullptr;
}

// Steps 4 and 5: from the entry to the first pass, then every pass, each joined to the next
// along the boundary on the side where it ended. Returns where the path stands; walkForward
// is the direction of the last boundary link.
EdgeRef Engine::SweepPasses(const CellWalk& w, const HatchSet* h, GeoEdge* entry, const GeoEdge* exit,
                            bool crossExit, int d, bool* walkForward) {
  const bool entryDone = (entry->flags & kZzDone) != 0;
  const bool forward = d == 0;
  // Segments along the entry or the exit cut are left to the boundary links that run the cut.
  std::vector<int> segs;
  const double yE = EdgeStartOf(entry).y;
  const double yX = exit ? EdgeStartOf(exit).y : 0;
  for (int i = 0; i + 1 < h->count; i += 2) {
    const GeoPoint a = h->points[i], b = h->points[i + 1];
    if (PointsCoincide(a, b) || !h->edges[i] || !h->edges[i + 1]) continue;
    const double y = (a.y + b.y) / 2;
    if (IsCut(entry) && std::fabs(y - yE) <= GeoTolerance) continue;
    if (crossExit && std::fabs(y - yX) <= GeoTolerance) continue;
    segs.push_back(i);
  }
  EdgeRef at = entryDone ? (forward ? EndRef(entry) : StartRef(entry)) : (forward ? StartRef(entry) : EndRef(entry));
  // A path that starts inside the entry (the start point on the edge a start split made, or the
  // tool standing on the entry) goes on from there. The first part of a split cell leaves the
  // rest of that edge to the other part, which starts at the same point and, keeping the
  // direction, runs the rest.
  const bool fromStart = hasStart_ && (entry->flags & kZzStart);
  if (!entryDone && (fromStart || haveCur_)) {
    const GeoPoint p = fromStart ? start_ : cur_;
    CurveParam t;
    GeoPoint foot;
    if (EdgeProjectPoint(entry, p, &t, &foot) && PointsCoincide(foot, p) && !PointsCoincide(p, EdgeStartOf(entry)) &&
        !PointsCoincide(p, EdgeEndOf(entry)))
      at = EdgeRef{entry, t};
  }
  *walkForward = forward;
  bool first = true;
  for (int i : segs) {
    const EdgeRef ra{h->edges[i], h->params[i]}, rb{h->edges[i + 1], h->params[i + 1]};
    bool fromA;
    if (first) {
      // The first pass begins at its end met first walking from the entry in the sweep direction.
      const double da = forward ? w.Forward(at, ra) : w.Backward(at, ra);
      const double db = forward ? w.Forward(at, rb) : w.Backward(at, rb);
      fromA = da <= db;
      first = false;
    } else {
      // The next pass begins on the side where this one ended.
      const double fa = w.Cost(at, ra, true), ba = w.Cost(at, ra, false);
      const double fb = w.Cost(at, rb, true), bb = w.Cost(at, rb, false);
      fromA = std::min(fa, ba) <= std::min(fb, bb);
      *walkForward = fromA ? fa <= ba : fb <= bb;
    }
    Link(w, at, fromA ? ra : rb, *walkForward);
    const EdgeRef& from = fromA ? ra : rb;
    const EdgeRef& to = fromA ? rb : ra;
    AddSegment(RefPoint(from), RefPoint(to));
    at = to;
  }
  if (first && !entryDone) {
    // No pass fits: the entry is still cut along its length.
    const EdgeRef far = forward ? EndRef(entry) : StartRef(entry);
    Link(w, at, far, forward);
    at = far;
  }
  return at;
}

// Step 6: along the boundary to the nearer end of the exit. Returns the candidate exit: the
// last cut of the exit's kind passed over on the way, else the exit.
GeoEdge* Engine::ExitLink(const CellWalk& w, GeoEdge* exit, EdgeRef* at) {
  const EdgeRef xs = StartRef(exit), xe = EndRef(exit);
  const bool forward = w.Cost(*at, xs, true) <= w.Cost(*at, xe, false);
  const EdgeRef to = forward ? xs : xe;
  GeoEdge* candidate = exit;
  const uint32_t kind = exit->flags & kCutSides;
  const std::vector<GeoEdge*>& edges = w.Edges();
  const int n = static_cast<int>(edges.size());
  const int stop = w.IndexOf(exit);
  int i = w.IndexOf(at->edge);
  for (int k = 0; k < n && i >= 0 && stop >= 0; ++k) {
    i = ((i + (forward ? 1 : -1)) % n + n) % n;
    if (i == stop) break;
    if ((edges[i]->flags & kind) && !(edges[i]->flags & kZzDone)) candidate = edges[i];
  }
  Link(w, *at, to, forward);
  *at = to;
  return candidate;
}

// Step 7: walks on to every horizontal boundary line not yet cut, nearest first, and cuts it,
// with an uncut cut side right after it. Returns the last edge cut, or null.
GeoEdge* Engine::CutHorizontalEdges(const CellWalk& w, EdgeRef* at) {
  GeoEdge* last = nullptr;
  const std::vector<GeoEdge*>& edges = w.Edges();
  const int n = static_cast<int>(edges.size());
  // Each round cuts one edge, so n rounds are enough.
  for (int k = 0; k < n; ++k) {
    int best = -1;
    bool forward = true;
    double bestCost = 0;
    for (int i = 0; i < n; ++i) {
      GeoEdge* c = edges[i];
      if ((c->flags & kZzDone) || !((c->flags & kZzHorizontal) || Stranded(c))) continue;
      for (bool fwd : {true, false}) {
        const double cost = w.Cost(*at, fwd ? StartRef(c) : EndRef(c), fwd);
        if (best < 0 || cost < bestCost) {
          best = i;
          forward = fwd;
          bestCost = cost;
        }
      }
    }
    if (best < 0) break;
    GeoEdge* c = edges[best];
    const EdgeRef nearEnd = forward ? StartRef(c) : EndRef(c);
    const EdgeRef farEnd = forward ? EndRef(c) : StartRef(c);
    Link(w, *at, nearEnd, forward);
    Link(w, nearEnd, farEnd, forward);
    MarkPair(c, kZzDone, kZzDone);
    *at = farEnd;
    last = c;
    GeoEdge* after = edges[((best + (forward ? 1 : -1)) % n + n) % n];
    if (IsCut(after) && !(after->flags & kZzDone)) {
      const EdgeRef far = forward ? EndRef(after) : StartRef(after);
      Link(w, *at, far, forward);
      MarkPair(after, kZzDone, kZzDone);
      *at = far;
      last = after;
    }
  }
  return last;
}

GeoEdge* Engine::WorkCell(GeoEdge* entry) {
  GeoLoop* cell = entry->owner;
  cell->flags |= kZzDone;
  CellWalk w(cell);
  const bool entryDone = (entry->flags & kZzDone) != 0;
  int d = SweepDirection(entry);
  // An entry already cut is left from where the path stands on it.
  if (entryDone && haveCur_) {
    if (PointsCoincide(cur_, EdgeStartOf(entry))) d = 1;
    else if (PointsCoincide(cur_, EdgeEndOf(entry))) d = 0;
  }
  // Step 2, and the direction in which the exit wants to be reached.
  GeoEdge* exit = FindExit(w, entry, d == kUndecided ? 0 : d);
  int exitDir = kUndecided;
  if (exit && !(exit->flags & kZzDone)) exitDir = DirectionFromBits(exit->flags, kZzMarkStart, kZzMarkEnd, 0);
  if (exit && exitDir == kUndecided) exitDir = DirectionFromBits(exit->flags, kZzPreferA, kZzPreferB, 1);
  bool top = false, bottom = false;
  for (GeoEdge* e : w.Edges()) {
    top = top || (e->flags & kCellCutAbove);
    bottom = bottom || (e->flags & kCellCutBelow);
  }
  const bool bothKinds = top && bottom;
  // Step 3. A cell without cuts is hatched from its box centre whatever edge it is entered by.
  const int parity = (d == kUndecided || exitDir == kUndecided) ? -1 : (d == exitDir ? 1 : 0);
  HatchSet* h = CellHatchSet(cell, (top || bottom) ? entry : nullptr, bothKinds ? exit : nullptr, parity);
  if (!h) return nullptr;
  if (bothKinds && d == kUndecided) {
    const bool mult4 = h->count % 4 == 0;
    d = exitDir == 0 ? (mult4 ? 0 : 1) : (mult4 ? 1 : 0);
  }
  if (d == kUndecided && (haveCur_ || hasStart_)) {
    // Nothing decides: begin on the side of the entry nearer to where the tool is.
    const GeoPoint p = haveCur_ ? cur_ : start_;
    const GeoPoint side0 = entryDone ? EdgeEndOf(entry) : EdgeStartOf(entry);
    const GeoPoint side1 = entryDone ? EdgeStartOf(entry) : EdgeEndOf(entry);
    d = PointDistance2(p, side1) < PointDistance2(p, side0) ? 1 : 0;
  }
  if (d == kUndecided) d = 0;
  if (entry->flags & kZzStart) keptDir_ = d;

  bool walkForward = d == 0;
  EdgeRef at = SweepPasses(w, h, entry, exit, exit && bothKinds, d, &walkForward);
  FreeHatchSet(h);
  GeoEdge* candidate = exit ? ExitLink(w, exit, &at) : nullptr;
  if (GeoEdge* cut = CutHorizontalEdges(w, &at)) {
    candidate = cut;
  } else if (candidate && haveCur_ && IsCut(candidate) && !PointsCoincide(EdgeStartOf(candidate), cur_) &&
             !PointsCoincide(EdgeEndOf(candidate), cur_)) {
    // The cut of the same kind already cut whose end is nearest to the tool.
    const uint32_t kind = candidate->flags & kCutSides;
    GeoEdge* best = nullptr;
    double bestD = 0;
    for (GeoEdge* e : w.Edges()) {
      if (!(e->flags & kind) || !(e->flags & kZzDone)) continue;
      const double dd = std::min(PointDistance2(EdgeStartOf(e), cur_), PointDistance2(EdgeEndOf(e), cur_));
      if (!best || dd < bestD) {
        best = e;
        bestD = dd;
      }
    }
    if (best) candidate = best;
  }
  return NextCell(candidate);
}

void Engine::Run() {
  PairCutEdges(cells_);
  GeoEdge* entry = nullptr;
  for (GeoListNode* c = ListFirst(cells_); c && !entry; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    if (cell->flags & kZzDone) continue;
    for (GeoListNode* n = ListFirst(cell->edges); n && !entry; n = ListNext(n))
      if (NodeEdge(n)->flags & kZzStart) entry = NodeEdge(n);
  }
  if (GeoLoop* last = static_cast<GeoLoop*>(ListLastData(paths_))) haveCur_ = LoopEndPoint(last, &cur_);
  // Every cell is worked at most once.
  const int limit = ListCount(cells_);
  for (int k = 0; entry && k < limit; ++k) {
    if (!entry->owner || (entry->owner->flags & kZzDone)) break;
    entry = WorkCell(entry);
  }
  for (GeoListNode* p = ListFirst(paths_); p; p = ListNext(p))
    for (GeoListNode* n = ListFirst(NodeLoop(p)->edges); n; n = ListNext(n)) NodeEdge(n)->flags &= ~kZzLastLink;
}

// Step 2: cut sides of the cells, preferences between consecutive cuts and around horizontal
// boundary lines.
void MarkCells(GeoList* cells) {
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    std::vector<GeoEdge*> edges;
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) edges.push_back(NodeEdge(n));
    const size_t n = edges.size();
    for (size_t i = 0; i < n; ++i) {
      GeoEdge* e = edges[i];
      cell->flags |= e->flags & kCutSides;
      if (n < 2) continue;
      GeoEdge* next = edges[(i + 1) % n];
      if (next != e && IsCut(e) && (e->flags & next->flags & kCutSides)) {
        MarkPair(e, kZzPreferA, kZzPreferB);
        MarkPair(next, kZzPreferB, kZzPreferA);
      }
      if (!IsCut(e) && IsHorizontalEdge(e)) {
        e->flags |= kZzHorizontal;
        cell->flags |= kZzHorizontal;
        GeoEdge* prev = edges[(i + n - 1) % n];
        if (IsCut(prev)) MarkPair(prev, kZzPreferA, kZzPreferB);
        if (IsCut(next)) MarkPair(next, kZzPreferB, kZzPreferA);
      }
    }
  }
}

}  // namespace

GeoList* RunZigzagEngine(GeoList* cells, double step, double toolRadius, const GeoPoint* start,
                         bool openSide, const GeoPoint& entry) {
  (void)toolRadius;
  if (!cells || !(step > GeoTolerance)) return nullptr;
  // Bits left from an earlier use mean nothing here; an open-side entry already prepared keeps
  // its start marks.
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    const bool keep = openSide && (cell->flags & kZzStart);
    cell->flags &= keep ? ~(kZzEngineBits & ~kZzStart) : ~kZzEngineBits;
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      const uint32_t kept = (keep && (e->flags & kZzStart)) ? (kZzStart | kZzMarkStart | kZzMarkEnd) : 0;
      e->flags &= ~(kZzEngineBits & ~kept);
    }
  }
  PairCutEdges(cells);
  MarkCells(cells);
  GeoList* paths = ListNew();
  if (!paths) return nullptr;
  if (!PrepareZigzagStart(cells, start, openSide, entry, paths)) {
    FreeLoopList(paths);
    return nullptr;
  }
  Engine engine(cells, step, start, paths);
  engine.Run();
  return paths;
}

}  // namespace orvel
