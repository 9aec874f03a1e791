// CurveIntersection: one intersection of two curves, the record every intersection producer of
// the kernel appends to a GeoList, and the helpers that merge, swap and drop such records.
// Types: 1 transversal crossing, 2 tangential contact (odd/even for higher orders), -2 an end of
// a stretch where the curves coincide, -1 a single touching point of coinciding stretches.
#pragma once

#include "geomkernel/curves/CurveParam.h"
#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoList;

struct CurveIntersection {
  GeoPoint pt;
  double dist;  // distance of the curves here; every producer writes 0
  double t1;
  int j1;
  double t2;
  int j2;
  int type;
  unsigned char nearTangent;  // two crossings within a tolerance of tangency
};

/// A zeroed record through GeoAlloc; null when out of memory.
CurveIntersection* NewIntersectionRecord();
/// Appends a new record holding r; false (nothing left allocated) when out of memory.
bool AppendIntersectionRecord(GeoList* list, const CurveIntersection& r);
/// Frees a record; usable as a list destructor.
void FreeIntersection(void* record);
/// Appends a record unless a near duplicate exists (walking back from the end); a coincidence
/// record or a smaller dist replaces the duplicate's data. True only when a record was appended.
bool AddIntersection(GeoList* list, const CurveParam& p1, const CurveParam& p2, const GeoPoint& pt,
                     double dist, int type, bool nearTangent);
/// Exchanges the two sides of the last n records.
void SwapIntersectionSides(GeoList* list, int n);
/// Among the last n records, removes positive-type records at `end` on side 1 (j1, t1) or 2
/// (j2, t2); returns the number removed.
int DropClosedEndDuplicates(const CurveParam& end, int side, GeoList* list, int n);

}  // namespace orvel
