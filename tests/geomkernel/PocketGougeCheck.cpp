// Clipper-based sweep of toolpaths for the no-gouging check (see PocketGougeCheck.h).
#include "PocketGougeCheck.h"

#include <gtest/gtest.h>

#include <clipper.hpp>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "geomkernel/curves/GeoCurve.h"

namespace orvel::test {

namespace pocket_gouge_check {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Clipper works on integers: one unit is 1e-7 mm.
constexpr double kScale = 1e7;
// Chord error of the polygonised curves, well inside the check's slack.
constexpr double kChordError = 1e-5;

IntPoint ToInt(const GeoPoint& p) {
  return IntPoint(static_cast<cInt>(std::llround(p.x * kScale)),
                  static_cast<cInt>(std::llround(p.y * kScale)));
}

void AppendPoint(Path* path, const GeoPoint& p) {
  IntPoint q = ToInt(p);
  if (path->empty() || path->back() != q) path->push_back(q);
}

// The edge's points in travel order (the first point left out when `skipFirst`).
void AppendEdge(Path* path, const GeoEdge* e, bool skipFirst) {
  const GeoCurve* c = e->curve;
  if (!c) return;
  int n = 2;
  if (c->kind == kCurveArc) {
    double r = ArcCurveRadius(c);
    double sweep = std::fabs(ArcCurveSweep(c));
    if (r > 0) {
      double step = 2 * std::acos(std::max(-1.0, 1 - kChordError / r));
      n = std::max(2, static_cast<int>(std::ceil(sweep / step)) + 1);
    }
  } else if (c->kind != kCurveLine) {
    n = 64;
  }
  for (int i = skipFirst ? 1 : 0; i < n; ++i) {
    double f = static_cast<double>(i) / (n - 1);
    if (e->sense < 0) f = 1 - f;
    CurveParam p{c->start.t + f * (c->end.t - c->start.t), 0};
    GeoPoint pt;
    if (CurveEvalPoint(c, p, &pt)) AppendPoint(path, pt);
  }
}

Path LoopPath(const GeoLoop* loop) {
  Path path;
  bool first = true;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    AppendEdge(&path, NodeEdge(n), !first);
    first = false;
  }
  return path;
}

Paths PocketPolygons(const GeoList* regions) {
  Paths out;
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      out.push_back(LoopPath(NodeLoop(l)));
  // Union with the non-zero rule fixes orientation quirks; outer loops are ccw, islands cw.
  ClipperLib::Clipper c;
  c.AddPaths(out, ClipperLib::ptSubject, true);
  Paths solution;
  c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return solution;
}

// Arc tolerance of the swept discs: their polygons lie inside the true discs by at most this.
constexpr double kSweepArcError = 1e-5;
// The uncut share is only reported, so its sweep may be coarse.
constexpr double kReportArcError = 2e-3;
constexpr double kReportSpacing = 0.2;
// Points per piece of a move in the sweep check.
constexpr size_t kSweepChunk = 16;

Paths Offset(const Paths& in, double delta, ClipperLib::EndType end, double arcError = kChordError) {
  ClipperLib::ClipperOffset off;
  off.ArcTolerance = arcError * kScale;
  off.AddPaths(in, ClipperLib::jtRound, end);
  Paths out;
  off.Execute(out, delta * kScale);
  return out;
}

double AreaOf(const Paths& p) {
  double a = 0;
  for (const Path& q : p) a += ClipperLib::Area(q);
  return a / (kScale * kScale);
}

Paths Clip(const Paths& subject, const Paths& clip, ClipperLib::ClipType type) {
  ClipperLib::Clipper c;
  c.AddPaths(subject, ClipperLib::ptSubject, true);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

double PathLength(const Path& p) {
  double len = 0;
  for (size_t i = 1; i < p.size(); ++i)
    len += std::hypot(double(p[i].X - p[i - 1].X), double(p[i].Y - p[i - 1].Y));
  return len / kScale;
}

}  // namespace pocket_gouge_check

std::string GougeReport::Describe() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "moves %d, length %.3f mm, outside %.3g mm^2, centre outside %.3g mm, uncut %.2f%%",
                cuttingMoves, pathLength, outsideArea, centreOutside, uncutShare * 100);
  return buf;
}

GougeReport CheckNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius) {
  using namespace pocket_gouge_check;
  GougeReport rep;
  // Cutting moves as open centre lines; a plunge or entry is a one-point line.
  Paths moves;
  for (GeoListNode* n = ListFirst(path->elements); n; n = ListNext(n)) {
    const ToolpathElement* e = NodeElement(n);
    Path p;
    if (e->kind == ToolpathLoop) {
      p = LoopPath(static_cast<const GeoLoop*>(e->data));
    } else if (e->kind == ToolpathFeed) {
      auto* d = static_cast<const ToolpathPairData*>(e->data);
      if (d->hasA) AppendPoint(&p, d->a);
      AppendPoint(&p, d->b);
    } else if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
      auto* d = static_cast<const ToolpathPointData*>(e->data);
      if (d->hasPoint) AppendPoint(&p, d->point);
    }
    if (p.empty()) continue;
    ++rep.cuttingMoves;
    rep.pathLength += PathLength(p);
    moves.push_back(p);
  }
  Paths pocket = PocketPolygons(pocketRegions);
  Paths pocketSlack = Offset(pocket, kGougeTolerance, ClipperLib::etClosedPolygon);
  // Short pieces of each move, one at a time: the sweep of a long zigzag overlaps itself so
  // often that one offset of it (or a union of everything) would be far too slow.
  for (const Path& m : moves) {
    for (size_t i = 0; i < m.size(); i += kSweepChunk - 1) {
      Path piece(m.begin() + static_cast<long>(i),
                 m.begin() + static_cast<long>(std::min(m.size(), i + kSweepChunk)));
      Paths swept = Offset(Paths{piece}, toolRadius, ClipperLib::etOpenRound, kSweepArcError);
      rep.outsideArea += AreaOf(Clip(swept, pocketSlack, ClipperLib::ctDifference));
      if (m.size() == 1) break;
    }
  }
  // The uncut share is only reported: a thinned path is close enough.
  Paths thin;
  for (const Path& m : moves) {
    Path t;
    for (const IntPoint& q : m)
      if (t.empty() || std::hypot(double(q.X - t.back().X), double(q.Y - t.back().Y)) > kReportSpacing * kScale)
        t.push_back(q);
    if (t.back() != m.back()) t.push_back(m.back());
    thin.push_back(t);
  }
  Paths swept = Offset(thin, toolRadius, ClipperLib::etOpenRound, kReportArcError);
  double pocketArea = AreaOf(pocket);
  double uncut = AreaOf(Clip(pocket, swept, ClipperLib::ctDifference));
  rep.uncutShare = pocketArea > 0 ? uncut / pocketArea : 0;

  Paths centre = Offset(pocket, -toolRadius + kGougeTolerance, ClipperLib::etClosedPolygon);
  ClipperLib::Clipper c;
  c.AddPaths(moves, ClipperLib::ptSubject, false);
  c.AddPaths(centre, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  Paths outside;
  ClipperLib::OpenPathsFromPolyTree(tree, outside);
  for (const Path& p : outside) rep.centreOutside += PathLength(p);
  return rep;
}

void ExpectNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                   const std::string& label) {
  GougeReport rep = CheckNoGouge(pocketRegions, path, toolRadius);
  std::printf("[gouge] %s: %s\n", label.c_str(), rep.Describe().c_str());
  EXPECT_GT(rep.cuttingMoves, 0) << label;
  // Polygonised sweeps and boundaries differ from the true ones by far less than this.
  EXPECT_LT(rep.outsideArea, 1e-6) << label << ": " << rep.Describe();
  EXPECT_LT(rep.centreOutside, 1e-6) << label << ": " << rep.Describe();
}

}  // namespace orvel::test
