// Owners of the kernel's records for code outside the kernel: std::unique_ptr with the
// kernel's own free routine as the deleter, so a record is freed exactly once on every way out
// of a scope. The kernel itself keeps its plain pointers and free routines; get() hands a
// record to it and release() gives ownership back to it (a record appended to a list that
// owns its elements).
#pragma once

#include <memory>

#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/curves/Pcurve.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/offsets/OffsetTree.h"
#include "geomkernel/pocketing/PocketOptions.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel {

/// The deleter that calls the kernel's free routine Free.
template <auto Free>
struct KernelFree {
  template <typename T>
  void operator()(T* record) const {
    Free(record);
  }
};

inline void FreeCurveList(GeoList* curves) { ListFreeWith(curves, FreeCurveFn); }
inline void FreeIntersectionList(GeoList* found) { ListFreeWith(found, FreeIntersection); }

using CurvePtr = std::unique_ptr<GeoCurve, KernelFree<&FreeCurve>>;
using PcurvePtr = std::unique_ptr<Pcurve, KernelFree<&FreePcurve>>;
using LoopPtr = std::unique_ptr<GeoLoop, KernelFree<&FreeLoop>>;
using RegionPtr = std::unique_ptr<GeoRegion, KernelFree<&FreeRegion>>;
/// A list that owns only its nodes (its elements belong elsewhere).
using ListPtr = std::unique_ptr<GeoList, KernelFree<&ListFree>>;
/// Lists that own their elements too.
using CurveListPtr = std::unique_ptr<GeoList, KernelFree<&FreeCurveList>>;
/// What IntersectCurves found.
using IntersectionListPtr = std::unique_ptr<GeoList, KernelFree<&FreeIntersectionList>>;
using LoopListPtr = std::unique_ptr<GeoList, KernelFree<&FreeLoopList>>;
using RegionListPtr = std::unique_ptr<GeoList, KernelFree<&FreeRegionList>>;
using ToolpathPtr = std::unique_ptr<Toolpath, KernelFree<&FreeToolpath>>;
using PocketOptionsPtr = std::unique_ptr<PocketOptions, KernelFree<&FreePocketOptions>>;
using OffsetTreePtr = std::unique_ptr<OffsetTreeNode, KernelFree<&FreeOffsetTree>>;

}  // namespace orvel
