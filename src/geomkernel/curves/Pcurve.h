// Pcurve: a bulge polyline, a chain of straight and circular segments stored as vertices with
// bulges (the bulge of segment i sits on vertex i). Parameters: T runs 0..(segments); segment
// j = trunc(T - GeoResolution) covers [j, j + 1] with local parameter T - j. A Pcurve with one
// vertex is a point. Optional continuation chains (other chains whose segments are numbered on
// after those before) are carried over by copies and trims; the kernel never starts one itself.
// All memory comes from GeoAlloc.
//
// Continuation chains and parameters outside a chain: a global T belongs to the first chain
// whose segment range [offset, offset + segments] contains it (widened by GeoResolution); a T
// beyond the last chain's end extrapolates its last segment. Range operations (length, box,
// trims, point tests) clip the range to each chain.
#pragma once

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/numerics/GeoBox.h"

namespace orvel {

struct GeoList;

struct PcurveVertex {
  double x, y;
  double bulge;  // of the segment that starts here; unused on the last vertex
};

struct Pcurve {
  PcurveVertex* vertices;  // owned; null while the capacity is 0
  int count;               // vertices n (segments n - 1)
  int capacity;
  GeoList* chains;  // continuation chains (Pcurve headers without chains), or null
};

Pcurve* NewPcurve(int capacity, int count);
Pcurve* NewPcurveFromPoints(const GeoPoint* pts, int n);
Pcurve* CopyPcurve(const Pcurve* pc);
/// Frees the array, every chain and the header; null is ignored.
void FreePcurve(Pcurve* pc);
/// As a list destructor.
void FreePcurveFn(void* pc);
int PcurveVertexCount(const Pcurve* pc);

/// Segment k (global numbering) as a bulge arc; false when there is none.
bool PcurveSegment(const Pcurve* pc, int k, BulgeArc* out);
/// Writes segment k back (start, bulge, end); false when there is none.
bool PcurveSetSegment(Pcurve* pc, int k, const BulgeArc& arc);
bool PcurveSegmentEnds(const Pcurve* pc, int k, GeoPoint* start, GeoPoint* end, double* bulge);
/// Locates T on one chain with n vertices: the segment j and T kept, reduced or clamped.
bool PcurveSegmentAt(const Pcurve* chain, double* T, int* j);

/// Point and derivatives 0..n at T; false for a negative T (evaluated at 0) or an empty Pcurve.
bool PcurveEvaluate(const Pcurve* pc, double T, int n, GeoPoint* out);
bool PcurvePointAt(const Pcurve* pc, double T, GeoPoint* pt, GeoPoint* tangent);
double PcurveCurvatureAt(const Pcurve* pc, double T);
double PcurveLength(const Pcurve* pc, double T0, double T1);
bool PointOnPcurve(const Pcurve* pc, double T0, double T1, const GeoPoint& q, double e, double* T,
                   double* dist);
bool ProjectPointOnPcurve(const Pcurve* pc, double T0, double T1, const GeoPoint& q, double* T,
                          GeoPoint* proj);
/// Appends AxisExtreme records; the count, or -1 on allocation failure.
int PcurveAxisExtremes(const Pcurve* pc, double T0, double T1, int axis, GeoList* list);
void PcurveBox(const Pcurve* pc, double T0, double T1, GeoBox* box);
void PcurveExtendBoxByLastSegment(const Pcurve* pc, GeoBox* box);
/// The range T0..T1 as a new Pcurve (continuation chains carried over).
Pcurve* SubPcurve(const Pcurve* pc, double T0, double T1);
/// One chain (offset c) trimmed to T0..T1 into out (a new chain header when null); null
/// when the range misses the chain.
Pcurve* TrimPcurve(const Pcurve* chain, double T0, double T1, double c, Pcurve* out);

// Chain helpers.
Pcurve* PcurveLastChain(const Pcurve* pc);
bool PcurveLastSegment(const Pcurve* pc, BulgeArc* out);
bool GrowPcurve(Pcurve* chain, int extra);
bool SetPcurveCapacity(Pcurve* chain, int capacity);

// Building at the end of the last chain; each returns the Pcurve, or null when nothing applied.
Pcurve* PcurveAppendVertex(Pcurve* chain, const GeoPoint& p, double bulge);
Pcurve* PcurveAppendArc(Pcurve* chain, const BulgeArc* arc);
/// Appends the segment P-Q (bulge b) at whichever of its ends touches the current end within e.
Pcurve* PcurveAppendSegment(Pcurve* pc, const GeoPoint& P, const GeoPoint& Q, double b, double e);
Pcurve* PcurveAppendArcAboutCentre(Pcurve* pc, const GeoPoint& centre, const GeoPoint& end);
Pcurve* PcurveAppendTangentArc(Pcurve* pc, const GeoPoint& end);

// Maps, in place on every chain.
void TranslatePcurve(Pcurve* pc, const GeoPoint& v);
void RotatePcurve(Pcurve* pc, const GeoPoint& centre, double cs, double sn);
/// Mirrors every vertex and negates every bulge.
void MirrorPcurve(Pcurve* pc, const GeoPoint& o, const GeoPoint& n);

}  // namespace orvel
