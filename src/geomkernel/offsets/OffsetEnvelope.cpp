// Walking the envelope of a raw offset through its crossings.
#include "geomkernel/offsets/OffsetEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopPositions.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/OffsetTrim.h"

namespace orvel {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A span lies at the offset distance when its sample point lies no deeper in the source's band
// than the tolerance, or than this share of the drawing's size: a point of an arc close to a
// full circle is evaluated only that well (its parameter's weight nearly cancels at the middle).
constexpr double kRelativeDepth = 1e-9;
// Zero-length spans (links at one place) looked past for a sample, at most.
constexpr int kLookAhead = 8;
// A walk that runs off a piece's end within this many merge distances of where it began went
// along a sliver (two raw pieces meeting at a joint that barely turns, where the offset has
// next to no width).
constexpr double kSliverMerges = 10;
// Loops of raw pieces one walk goes round before it gives up.
constexpr int kMaxDetours = 64;
// Spans looked through at a place where several pieces meet, at most.
constexpr size_t kMaxMeeting = 32;

double Distance(const GeoPoint& a, const GeoPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The distance from p to the edge's curve: its foot where that lies on a line or an arc (the
// nearest point there), else the nearer end.
double EdgeDistance(const GeoEdge* e, const GeoPoint& p) {
  double best = kInfinity;
  CurveParam c;
  GeoPoint q;
  if (ProjectPointOnCurve(e->curve, p, &c, &q)) {
    best = Distance(p, q);
    if (e->curve->kind == kCurveLine || e->curve->kind == kCurveArc) return best;
  }
  if (EdgeStartPoint(e, &q)) best = std::fmin(best, Distance(p, q));
  if (EdgeEndPoint(e, &q)) best = std::fmin(best, Distance(p, q));
  return best;
}

double EdgeOffsetDistance(const OffsetParams* params, const GeoEdge* e, double d) {
  double out = d;
  if (params) FindOffsetOverride(params->overrides, e, d, &out);
  return std::fabs(out);
}

// Where a walk is: a span of a piece, from one position (a link, or the piece's start) to the
// next (a link, or the piece's end).
struct Position {
  GeoEdge* edge;
  CurveParam param;
};

// A piece's links are links_[firstLink, firstLink + spans - 1), its spans
// [firstSpan, firstSpan + spans).
struct RawPiece {
  GeoLoop* loop;
  int firstLink;
  int firstSpan;
  int spans;
};

// Where a link sits: the piece and its place in the piece's links.
struct LinkPlace {
  const GeoLink* link;
  int piece;
  int index;
};

class EnvelopeWalk {
 public:
  EnvelopeWalk(const GeoLoop* source, double distance, const OffsetParams* params, GeoList* pieces)
      : tree_(source), distance_(distance), params_(params) {
    int links = 0;
    for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) links += ListCount(NodeLoop(n)->links);
    links_.reserve(static_cast<size_t>(links));
    where_.reserve(static_cast<size_t>(links));
    GeoBox box = source->box;
    const double size = std::fabs(box.xmin) + std::fabs(box.xmax) + std::fabs(box.ymin) + std::fabs(box.ymax);
    depthTolerance_ = std::fmax(GeoTolerance, kRelativeDepth * (size + std::fabs(distance)));
    for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) {
      GeoLoop* l = NodeLoop(n);
      if (ListCount(l->edges) == 0) continue;
      const int index = static_cast<int>(pieces_.size());
      RawPiece p{l, static_cast<int>(links_.size()), static_cast<int>(spanPiece_.size()), 0};
      for (GeoListNode* m = ListFirst(l->links); m; m = ListNext(m)) {
        where_.push_back({NodeLink(m), index, static_cast<int>(links_.size()) - p.firstLink});
        links_.push_back(NodeLink(m));
      }
      // From the start to the first link, between links, from the last link to the end; on a
      // closed piece the last span goes on into the first at the piece's start.
      p.spans = static_cast<int>(links_.size()) - p.firstLink + 1;
      for (int k = 0; k < p.spans; ++k) spanPiece_.push_back(index);
      pieces_.push_back(p);
    }
    std::sort(where_.begin(), where_.end(), [](const LinkPlace& a, const LinkPlace& b) { return a.link < b.link; });
    depth_.assign(spanPiece_.size(), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
      const RawPiece& p = pieces_[static_cast<size_t>(i)];
      GeoPoint s;
      if (!p.loop->closed && LoopStartPoint(p.loop, &s)) starts_.push_back({s, i});
    }
    std::sort(starts_.begin(), starts_.end(), [](const StartPoint& a, const StartPoint& b) { return a.p.x < b.p.x; });
  }

  /// The loops into out; false (nothing appended) as TraceOffsetEnvelope says.
  bool Run(GeoList* out, bool pastMicroLoops) {
    const size_t count = spanPiece_.size();
    used_.assign(count, 0);
    onWalk_.assign(count, -1);
    pos_.assign(count, 0);
    avoided_.assign(count, -1);
    GeoList* made = ListNew();
    if (!made) return false;
    bool ok = true;
    for (int s = 0; s < static_cast<int>(count) && ok; ++s)
      if (!used_[static_cast<size_t>(s)] && MayStart(s, false)) ok = Walk(s, made);
    // Asked past micro loops, a piece no walk touched is asked again without their crossings.
    if (pastMicroLoops) {
      std::vector<char> touched(pieces_.size(), 0);
      for (size_t s = 0; s < count; ++s)
        if (used_[s]) touched[static_cast<size_t>(spanPiece_[s])] = 1;
      for (int s = 0; s < static_cast<int>(count) && ok; ++s)
        if (!touched[static_cast<size_t>(spanPiece_[static_cast<size_t>(s)])] && !used_[static_cast<size_t>(s)] &&
            MayStart(s, true))
          ok = Walk(s, made);
    }
    if (!ok) {
      FreeLoopList(made);
      return false;
    }
    ListConcat(out, made);
    ListFree(made);
    return true;
  }

 private:
  struct StartPoint {
    GeoPoint p;
    int piece;
  };

  // Where the link sits among the pieces' links; null for a link on none of them.
  const LinkPlace* Find(const GeoLink* link) const {
    const auto it = std::lower_bound(where_.begin(), where_.end(), link,
                                     [](const LinkPlace& a, const GeoLink* l) { return a.link < l; });
    return it != where_.end() && it->link == link ? &*it : nullptr;
  }

  const RawPiece& PieceOf(int span) const { return pieces_[static_cast<size_t>(spanPiece_[static_cast<size_t>(span)])]; }
  int Local(int span) const { return span - PieceOf(span).firstSpan; }

  // The link a span starts from (null: the piece's start) and the one it ends at (null: the
  // piece's end).
  GeoLink* StartLink(int span) const {
    const RawPiece& p = PieceOf(span);
    const int k = Local(span);
    return k == 0 ? nullptr : links_[static_cast<size_t>(p.firstLink + k - 1)];
  }
  GeoLink* EndLink(int span) const {
    const RawPiece& p = PieceOf(span);
    const int k = Local(span);
    return k == p.spans - 1 ? nullptr : links_[static_cast<size_t>(p.firstLink + k)];
  }
  Position StartOf(int span) const {
    if (GeoLink* l = StartLink(span)) return {l->edge, l->param};
    GeoEdge* f = LoopFirstEdge(PieceOf(span).loop);
    return {f, EdgeStartParam(f)};
  }
  Position EndOf(int span) const {
    if (GeoLink* l = EndLink(span)) return {l->edge, l->param};
    GeoEdge* e = LoopLastEdge(PieceOf(span).loop);
    return {e, EdgeEndParam(e)};
  }
  // A span has no length where its ends lie on one edge within the resolution, or at one
  // joint: links at the end of an edge and the start of the next are one place and keep either
  // order, so a span between two of them may start on the later edge. Read as a stretch of the
  // piece, that span would run from there round to the earlier edge: past the piece's end to
  // its start, a gap the loop traced through it would bridge with a wrong corner.
  bool ZeroLength(int span) const {
    const Position a = StartOf(span), b = EndOf(span);
    if (a.edge == b.edge) return std::fabs(a.param.t - b.param.t) <= GeoResolution;
    return SameJointPlace(a.edge, a.param, b.edge, b.param, false);
  }

  // The span of the piece that starts at its k-th link.
  int SpanFrom(int piece, int k) const { return pieces_[static_cast<size_t>(piece)].firstSpan + k + 1; }
  // The next span along the same piece: past a closed piece's end its first, past an open
  // one's end none (-1).
  int Following(int span) const {
    const RawPiece& p = PieceOf(span);
    const int k = Local(span);
    if (k + 1 < p.spans) return span + 1;
    return p.loop->closed ? p.firstSpan : -1;
  }

  bool SamplePoint(int span, GeoPoint* out) const {
    const Position a = StartOf(span), b = EndOf(span);
    if (a.edge == b.edge) return MidParamPoint(a.edge, a.param, b.param, out);
    GeoEdge* between = NextEdge(a.edge);
    if (between && between != b.edge) return EdgeMidPoint(between, out);
    const double da = std::fabs(EdgeEndParam(a.edge).t - a.param.t);
    const double db = std::fabs(b.param.t - EdgeStartParam(b.edge).t);
    if (da > db) return MidParamPoint(a.edge, a.param, EdgeEndParam(a.edge), out);
    return MidParamPoint(b.edge, EdgeStartParam(b.edge), b.param, out);
  }

  // How deep the span lies in the source's band; a span of no length is judged by the spans
  // that follow it on its piece.
  double Depth(int span) {
    double& cached = depth_[static_cast<size_t>(span)];
    if (!std::isnan(cached)) return cached;
    int s = span;
    for (int i = 0; i < kLookAhead && s >= 0 && ZeroLength(s); ++i) s = Following(s);
    GeoPoint q;
    cached = s >= 0 && SamplePoint(s, &q) ? OffsetBandDepth(tree_, distance_, params_, q) : kInfinity;
    return cached;
  }

  // Whether a walk may start on the span: it has a length, its sample lies at the offset
  // distance, and neither crossing at its ends says it runs in the other piece's band (near a
  // joint that barely turns, a stretch past the crossing can lie at the distance within
  // rounding all the same).
  bool MayStart(int span, bool pastMicroLoops) {
    if (ZeroLength(span) || MicroLoop(span) || PastStretch(span) != span) return false;
    const GeoLink* a = StartLink(span);
    const GeoLink* b = EndLink(span);
    // A crossing that closes a micro loop (a joint taken for a crossing, which the walk passes
    // over) has directions read from tangents a few rounding steps long: they may say nothing.
    if (pastMicroLoops) {
      const bool afterMicro = a && MicroLoop(span - 1), beforeMicro = b && MicroLoop(span + 1);
      if (!afterMicro && !beforeMicro) return false;
      if (afterMicro) a = nullptr;
      if (beforeMicro) b = nullptr;
    }
    const bool afterInside = a && a->twin && (a->flags & LinkAfterInside) && !(a->flags & LinkAfterOutside);
    const bool beforeInside = b && b->twin && (b->flags & LinkBeforeInside) && !(b->flags & LinkBeforeOutside);
    // The crossings are read first: they turn down most spans off the offset without a search.
    return !afterInside && !beforeInside && Depth(span) <= depthTolerance_;
  }

  // The span past the crossing at a link: from its twin, on the other piece; -1 where none.
  int PastCrossing(const GeoLink* link) const {
    const LinkPlace* t = link && link->twin ? Find(link->twin) : nullptr;
    return t ? SpanFrom(t->piece, t->index) : -1;
  }

  // Where the span starts a stretch along which its piece runs against another (sides of the
  // source exactly twice the distance apart: the offset has no width there), the other piece's
  // span from the stretch's far end, which lies at the same place; else the span itself. The
  // links at one place keep any order, so the stretch's start may come before the link a walk
  // enters the piece by.
  int PastStretch(int span) const {
    for (int s = span, i = 0; i <= kLookAhead; ++i, --s) {
      const GeoLink* a = StartLink(s);
      if (!a) return span;
      if (a->flags & LinkOppositeStart) {
        const int past = PastCrossing(a);
        return past >= 0 ? past : span;
      }
      // A link at a piece's start has a span before it on the same piece.
      if (!ZeroLength(s - 1)) return span;
    }
    return span;
  }

  // Whether a walk that ran off a piece's end shows a crossing missing: it went all the way at
  // the offset distance, and further than along a sliver. A walk that passed through a span
  // in the source's band had started on a span that only looked right (one of a tangle of
  // crossings at the distance within rounding) and shows nothing.
  bool ProvesMissingCrossing(const std::vector<int>& path) {
    if (WalkLength(path) <= kSliverMerges * GeoMergeFactor * GeoTolerance) return false;
    for (int span : path)
      if (!ZeroLength(span) && !(Depth(span) <= depthTolerance_)) return false;
    return true;
  }

  // Whether the span runs from a crossing of its piece with itself back to the same crossing
  // and keeps within the merge distance of it all the way.
  // On a closed piece the loop may run across its seam: from a link on its last span, through
  // the piece's end and start, to the link ending its first span (the closing joint taken for a
  // crossing); the two spans are then each such a micro loop.
  bool MicroLoop(int span) const {
    const GeoLink* a = StartLink(span);
    const GeoLink* b = EndLink(span);
    if (a && b) return b->twin == a && Negligible(span);
    const RawPiece& p = PieceOf(span);
    if (!p.loop->closed || p.spans < 3) return false;
    const int first = p.firstSpan, last = p.firstSpan + p.spans - 1;
    const GeoLink* from = StartLink(last);
    const GeoLink* to = EndLink(first);
    return (span == first || span == last) && from && to && to->twin == from && Negligible(first) &&
           Negligible(last);
  }

  // Whether the span's ends and its middle lie within the merge distance of its start.
  bool Negligible(int span) const {
    const Position a = StartOf(span);
    GeoPoint p, m;
    const double merge = GeoMergeFactor * GeoTolerance;
    return SpanChord(span) <= merge && EdgePointAt(a.edge, a.param, &p) && SamplePoint(span, &m) &&
           PointDistance2(p, m) <= merge;
  }

  // The distance between a span's ends.
  double SpanChord(int span) const {
    const Position a = StartOf(span), b = EndOf(span);
    GeoPoint p, q;
    return EdgePointAt(a.edge, a.param, &p) && EdgePointAt(b.edge, b.param, &q) ? PointDistance2(p, q) : 0;
  }

  // The length of a walk's spans, by their chords.
  double WalkLength(const std::vector<int>& path) const {
    double len = 0;
    for (int span : path) len += SpanChord(span);
    return len;
  }

  // The two ways on from a span's end: the span the walk takes, and the other continuation
  // at a crossing (-1 where there is none).
  struct Ways {
    int taken;
    int other;
    // The two continuations met without a crossing's direction (a touch).
    bool touch = false;
  };

  Ways WaysOn(int span) {
    GeoLink* L = EndLink(span);
    // A closed piece that nothing crosses is a loop of its own.
    if (!L) return {PieceOf(span).loop->closed ? Following(span) : AfterPieceEnd(span), -1};
    const int piece = spanPiece_[static_cast<size_t>(span)];
    const int stay = SpanFrom(piece, Find(L)->index);
    const int past = PastCrossing(L);
    if (past < 0) return {stay, -1};
    const int other = PastStretch(past);
    // A piece that crosses itself again within the merge distance of this crossing, all of the
    // stretch between that near (a joint of two of its edges taken for a crossing), makes no
    // loop of its own: the walk passes over it.
    if (MicroLoop(stay)) return {other, -1};
    const bool afterInside = L->flags & LinkAfterInside, afterOutside = L->flags & LinkAfterOutside;
    // A crossing with a direction: this piece runs on into the other's band (after inside) or
    // away from it.
    if (afterInside && !afterOutside) return AtOffset({other, stay});
    if (afterOutside && !afterInside) return AtOffset({stay, other});
    // The start of a stretch where the two pieces run against each other: the offset has no
    // width along it and goes on along the other piece from the stretch's far end.
    if (L->flags & LinkOppositeStart) return {other, stay};
    // A touch twinned with the link the span began at (a piece touching itself where two of its
    // edges join, within rounding of the joint) leads nowhere new.
    if (other == span) return {stay, -1};
    // More links at the same place (a crossing at a joint of the piece, or more pieces meeting
    // there): the walk goes on to them, where a crossing tells the way.
    if (ZeroLength(stay) && EndLink(stay)) return AtOffset({stay, other});
    // A touch, a shared stretch's end or a crossing at a tangent: this piece where it goes on at
    // the offset distance (at the end of a stretch where two pieces ran against each other the
    // other one turns back along it, into a loop of no area), else whichever continuation lies
    // nearer the distance.
    const double stayDepth = Depth(stay);
    return stayDepth > depthTolerance_ && Depth(other) < stayDepth ? Ways{other, stay, true} : Ways{stay, other, true};
  }

  // Where more than two pieces meet at one place (corner rounds and sides of parts that touch
  // there), the crossing of two of them tells the way between those two only: the way taken
  // may run on into a third one's band. The walk then goes on along the span from that place,
  // past the links there, that lies at the offset distance, if any does; the other way only
  // where none does, as its crossing put it in the way taken's band (where the two pieces part
  // at a near tangent, its link may lie up to a merge distance early, and the stretch past it
  // lies at the distance within the tolerance until it runs off its piece's end). Where the
  // way taken lies at the distance and the other is a span of no length (a third piece meets
  // there), a span past it at the distance too is a part of the offset touching this one there
  // (a side's offset ending on a corner round that passes at a tangent): the touch's other way.
  Ways AtOffset(Ways ways) {
    if (ways.taken < 0) return ways;
    if (Depth(ways.taken) <= depthTolerance_) {
      const int beside =
          ways.other >= 0 && ZeroLength(ways.other) ? AtDistanceFrom({ways.other}, 0) : -1;
      return beside >= 0 && beside != ways.taken ? Ways{ways.taken, beside, true} : ways;
    }
    const int s = AtDistanceFrom({ways.taken, ways.other}, 2);
    return s >= 0 ? Ways{s, ways.taken} : ways;
  }

  // The first span from the place where the spans seen start that lies at the offset distance,
  // the first `skip` of them asked only after all the others; -1 where none does. Links at one
  // place keep either order along their piece, so where none past them does, the links before
  // them there (behind spans of no length) are asked too.
  int AtDistanceFrom(std::vector<int> seen, size_t skip) {
    auto add = [&](int span) {
      if (span >= 0 && std::find(seen.begin(), seen.end(), span) == seen.end()) seen.push_back(span);
    };
    for (bool before : {false, true})
      for (size_t i = 0; i < seen.size() && seen.size() < kMaxMeeting; ++i) {
        const int s = seen[i];
        if (s < 0) continue;
        if (before && Local(s) > 0 && ZeroLength(s - 1)) {
          add(s - 1);
          add(PastCrossing(StartLink(s - 1)));
        }
        if (!ZeroLength(s)) {
          if (i >= skip && Depth(s) <= depthTolerance_) return s;
          continue;
        }
        // A span of no length lies at the place: the spans after it, on its piece and past its
        // end's crossing, start there too.
        add(Following(s));
        add(PastCrossing(EndLink(s)));
      }
    for (size_t i = 0; i < skip && i < seen.size(); ++i)
      if (seen[i] >= 0 && !ZeroLength(seen[i]) && Depth(seen[i]) <= depthTolerance_) return seen[i];
    return -1;
  }

  // One walk from span s; false when it shows the trace cannot be trusted (see Run) or memory
  // ran out.
  bool Walk(int s, GeoList* made) {
    const int walk = walks_++;
    std::vector<int> path;
    int detours = 0;
    // The walk went on past a loop already traced other than at a touch: where it then breaks
    // off, it was no part of the offset (a span of a tangle lying at the distance within
    // rounding, which led into the loop) and shows nothing, as it would have ended there.
    bool past = false;
    auto step = [&](int span) {
      onWalk_[static_cast<size_t>(span)] = walk;
      pos_[static_cast<size_t>(span)] = static_cast<int>(path.size());
      path.push_back(span);
    };
    auto open = [&](int span) {
      return span >= 0 && avoided_[static_cast<size_t>(span)] != walk &&
             (onWalk_[static_cast<size_t>(span)] != walk || span == path.front());
    };
    // The last touch passed where the other way on also lay at the distance: the path's length
    // there and that way.
    size_t touchAt = 0;
    int touchOther = -1;
    // Into a loop already traced past a touch, the walk had followed the traced part's stretch
    // from the touch: its own part goes on the touch's other way. So where it can go no further:
    // the way it kept at the touch, at the distance within the tolerance for a stub, led on into
    // the band. False where no touch was passed.
    auto backToTouch = [&](int* next) {
      if (touchOther < 0 || touchAt > path.size() || used_[static_cast<size_t>(touchOther)] || !open(touchOther))
        return false;
      for (size_t i = touchAt; i < path.size(); ++i) avoided_[static_cast<size_t>(path[i])] = walk;
      path.resize(touchAt);
      *next = touchOther;
      touchOther = -1;
      return true;
    };
    step(s);
    for (;;) {
      const int cur = path.back();
      const Ways ways = WaysOn(cur);
      int next = ways.taken;
      if (next >= 0 && used_[static_cast<size_t>(next)]) {
        // Into a loop already traced: the walk led into it, or it meets it where the two touch
        // (parts of the offset meeting at one point, where a crossing at a near tangent may
        // give either direction) and goes on along its own part, the other way at the distance.
        if (!open(ways.other) || used_[static_cast<size_t>(ways.other)] ||
            !(Depth(ways.other) <= depthTolerance_)) {
          if (!backToTouch(&next)) return true;
        } else {
          past = past || !ways.touch;
          next = ways.other;
        }
      } else if (ways.touch && next >= 0 && open(ways.other) && !used_[static_cast<size_t>(ways.other)] &&
                 Depth(ways.other) <= depthTolerance_) {
        touchAt = path.size();
        touchOther = ways.other;
      }
      if (next >= 0 && onWalk_[static_cast<size_t>(next)] == walk && avoided_[static_cast<size_t>(next)] != walk) {
        // Back on this walk: the spans from there on close a loop.
        const int k = pos_[static_cast<size_t>(next)];
        std::vector<int> cycle(path.begin() + k, path.end());
        const Emitted e = EmitLoop(cycle, made);
        if (e == Emitted::NoMemory || e == Emitted::Broken) return e == Emitted::Broken && past;
        if (k == 0 || e == Emitted::Made) {
          for (int c : cycle) used_[static_cast<size_t>(c)] = 1;
          if (k == 0) return true;
          // The spans before a loop made led into it, or are a part of their own that touches
          // it there: the walk goes on from its entrance past it.
          for (int c : cycle) avoided_[static_cast<size_t>(c)] = walk;
          path.resize(static_cast<size_t>(k));
          past = true;
          continue;
        }
        // A small loop of raw pieces the walk fell into (a missed crossing leaves a closed
        // piece crossed once) is no part of the offset: the walk goes on past its entrance.
        if (++detours > kMaxDetours) return true;
        for (int c : cycle) avoided_[static_cast<size_t>(c)] = walk;
        path.resize(static_cast<size_t>(k));
        const Ways back = WaysOn(path.back());
        next = open(back.other) && back.other != next ? back.other : -1;
        if (next < 0 && !backToTouch(&next)) return past || !ProvesMissingCrossing(path);
      } else if (!open(next)) {
        next = open(ways.other) ? ways.other : -1;
      }
      if (next < 0 && !backToTouch(&next)) return past || !ProvesMissingCrossing(path);
      if (used_[static_cast<size_t>(next)] && !backToTouch(&next)) return true;
      if (next == path.front()) {
        const Emitted e = EmitLoop(path, made);
        for (int c : path) used_[static_cast<size_t>(c)] = 1;
        return e != Emitted::NoMemory && (e != Emitted::Broken || past);
      }
      step(next);
    }
  }

  // Past an open piece's end, the walk goes on where another piece starts at that end (two
  // runs that meet without a crossing found between them); -1 when none does.
  int AfterPieceEnd(int span) const {
    GeoPoint e;
    if (!LoopEndPoint(PieceOf(span).loop, &e)) return -1;
    const double merge = GeoMergeFactor * GeoTolerance;
    auto it = std::lower_bound(starts_.begin(), starts_.end(), e.x - merge,
                               [](const StartPoint& s, double x) { return s.p.x < x; });
    int best = -1;
    double bestD = kInfinity;
    for (; it != starts_.end() && it->p.x <= e.x + merge; ++it) {
      const double d = PointDistance2(it->p, e);
      if (d <= merge && d < bestD && it->piece != spanPiece_[static_cast<size_t>(span)]) {
        best = it->piece;
        bestD = d;
      }
    }
    return best < 0 ? -1 : pieces_[static_cast<size_t>(best)].firstSpan;
  }

  // The edges from the start of one span to the end of a later one on the same piece.
  bool AppendSpanEdges(int from, int to, GeoList* edges) const {
    Position a = StartOf(from), b = EndOf(to);
    if (from == to && ZeroLength(from)) return true;
    return SubLoopBetween(a.edge, &a.param, b.edge, &b.param, 0, edges);
  }

  // Broken: the spans do not meet end to end, so the walk cannot be trusted.
  enum class Emitted { Made, Rejected, NoMemory, Broken };

  // The loop of the cycle's spans, into made when it lies at the offset distance along every
  // span and bounds some area.
  Emitted EmitLoop(const std::vector<int>& cycle, GeoList* made) {
    for (int s : cycle)
      if (!ZeroLength(s) && !(Depth(s) <= depthTolerance_)) return Emitted::Rejected;  // not the offset's boundary
    GeoList* edges = ListNew();
    if (!edges) return Emitted::NoMemory;
    // Spans the walk took one after the other along a piece are copied as one stretch, so the
    // links it went straight through cut no edge.
    for (size_t i = 0; i < cycle.size();) {
      size_t j = i;
      while (j + 1 < cycle.size() && cycle[j + 1] == cycle[j] + 1 && spanPiece_[static_cast<size_t>(cycle[j + 1])] == spanPiece_[static_cast<size_t>(cycle[i])])
        ++j;
      AppendSpanEdges(cycle[i], cycle[j], edges);
      i = j + 1;
    }
    if (ListCount(edges) == 0) {
      ListFree(edges);
      return Emitted::Rejected;
    }
    GeoLoop* l = NewLoop(nullptr, edges);
    if (!l) {
      ListFreeWith(edges, FreeEdgeFn);
      return Emitted::NoMemory;
    }
    l->closed = 1;
    // Every joint of the loop meets within the merge distance, its spans meeting at their links:
    // a loop with a gap bridged later would be a wrong region.
    const double merge = GeoMergeFactor * GeoTolerance;
    for (GeoListNode* q = ListFirst(l->edges); q; q = ListNext(q)) {
      GeoPoint e, s;
      if (!EdgeEndPoint(NodeEdge(q), &e) || !EdgeStartPoint(NodeEdge(ListNextCyclic(q, l->edges)), &s) ||
          !(PointDistance2(e, s) <= merge)) {
        FreeLoop(l);
        return Emitted::Broken;
      }
    }
    if (std::fabs(LoopSignedArea(l)) <= GeoTolerance) {
      FreeLoop(l);
      return Emitted::Rejected;
    }
    if (!ListAppend(made, l)) {
      FreeLoop(l);
      return Emitted::NoMemory;
    }
    return Emitted::Made;
  }

  OffsetSource tree_;
  double distance_;
  const OffsetParams* params_;
  double depthTolerance_ = 0;
  std::vector<RawPiece> pieces_;
  std::vector<int> spanPiece_;
  std::vector<double> depth_;
  std::vector<GeoLink*> links_;
  std::vector<LinkPlace> where_;  // by the link's address
  std::vector<StartPoint> starts_;
  // Per span: traced into a loop; the walk it lies on and where; the walk that goes round it.
  std::vector<char> used_;
  std::vector<int> onWalk_, pos_, avoided_;
  int walks_ = 0;
};

}  // namespace

double OffsetBandDepth(const OffsetSource& source, double distance, const OffsetParams* params,
                       const GeoPoint& p) {
  const GeoList* overrides = params ? params->overrides : nullptr;
  if (ListCount(overrides) == 0) {
    // One distance for every edge: the depth is that distance less the nearest edge's.
    const double nearest = source.byPlace().NearestFirst(p, [&](int i) {
      const GeoEdge* e = source.edge(i);
      return e && e->curve ? EdgeDistance(e, p) : kInfinity;
    });
    return std::isfinite(nearest) ? std::fabs(distance) - nearest : 0;
  }
  const double reach = std::fabs(MaxOffsetDistance(distance, overrides));
  double deepest = -kInfinity;
  source.byPlace().Query(GeoBox{p.x - reach, p.y - reach, p.x + reach, p.y + reach}, [&](int i) {
    const GeoEdge* e = source.edge(i);
    if (e && e->curve) deepest = std::fmax(deepest, EdgeOffsetDistance(params, e, distance) - EdgeDistance(e, p));
  });
  return std::isfinite(deepest) ? deepest : 0;
}

bool TraceOffsetEnvelope(const GeoLoop* source, double distance, const OffsetParams* params,
                         GeoList* pieces, GeoList* out, bool pastMicroLoops) {
  if (!source || !out) return false;
  EnvelopeWalk walk(source, distance, params, pieces);
  return walk.Run(out, pastMicroLoops);
}

}  // namespace orvel
