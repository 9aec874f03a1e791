// LoopContainment: which loops of a set enclose a point or run through it, asked of the few
// loops whose box holds the point instead of every loop. Nesting many loops into regions asks
// this for each loop's start point; a loop whose box lies apart from the point can neither
// enclose it (the ray that decides passes by, or starts outside the loop and crosses it in and
// out again) nor run through it.
//
// The loops are a snapshot: they must not change while the object is in use.
#pragma once

#include <memory>
#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/BoxTree.h"

namespace orvel {

class LoopContainment {
 public:
  explicit LoopContainment(const std::vector<const GeoLoop*>& loops);

  /// Calls visit(k, c) for each loop k (its index in the vector given) whose box holds p, with c
  /// = ClassifyPointInOrientedLoop(loop, p, true): kPointInside when the loop encloses p,
  /// kPointOnBoundary when it runs through it. Loops not visited answer kPointOutside.
  template <typename Visit>
  void ForEachHolder(const GeoPoint& p, Visit visit) {
    tree_.Collect(ReachOf(p), &found_);
    for (int k : found_) visit(k, Classify(k, p));
  }

 private:
  static GeoBox ReachOf(const GeoPoint& p);
  int Classify(int k, const GeoPoint& p);

  std::vector<const GeoLoop*> loops_;
  std::vector<std::unique_ptr<RegionRayIndex>> rays_;  // made when a loop is first asked
  BoxTree tree_;
  std::vector<int> found_;
};

}  // namespace orvel
