// Operations that change one or two line or arc curves: joining the adjoining ends of two
// consecutive loop edges in one point (ConnectCurves), moving a curve's start or end while
// keeping its parametrisation, and the normalisation of a curve list before chaining.
// Polylines and corner points are refused (false, nothing changed) unless stated otherwise.
//
// Edge senses: +1 runs from the curve's start parameter to its end, -1 the other way; the joint
// is always the end of edge 1 meeting the start of edge 2. A line keeps its parameter values
// (its end points are refitted); a rebuilt arc gets new geometry and the range 0..1.
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

struct GeoList;

/// True when the end of edge 1 and the start of edge 2 now coincide; false for polylines,
/// corner points and collapsed arcs.
bool ConnectCurves(GeoCurve* c1, int sense1, GeoCurve* c2, int sense2);
/// ConnectCurves leaving both boxes as they were: whether the curves were lines or arcs (and so
/// changed, their boxes now to be updated), with the joint's result in Joined.
bool ConnectCurvesKeepingBoxes(GeoCurve* c1, int sense1, GeoCurve* c2, int sense2, bool* Joined);
bool ConnectLines(GeoCurve* l1, double fixed1, double moving1, GeoCurve* l2, double moving2,
                  double fixed2);
bool ConnectLineArc(GeoCurve* line, double fixedL, double movingL, int senseL, GeoCurve* arc,
                    double movingA, double fixedA, int senseA);
bool ConnectArcArc(GeoCurve* a1, double fixed1, double moving1, int sense1, GeoCurve* a2,
                   double moving2, double fixed2, int sense2);
/// The tangent two-arc joint: both arcs keep their fixed end and tangent and meet on the line of
/// their centres.
bool ArcArcJoin(GeoCurve* a1, double fixed1, int sense1, GeoCurve* a2, double fixed2, int sense2,
                const GeoPoint& p1m, const GeoPoint& p2m, const GeoPoint& t1m, const GeoPoint& t2m);
/// Admissible radius pairs of the two-arc joint; returns how many (0..2).
int SolveTangentRadii(double A, double B, double C, double E, double Fc, double G, double H,
                      double r1[2], double r2[2]);
/// Rewrites the line so that parameter a gives A and b gives B (unchanged when a ~ b).
void RefitLine(GeoLine* line, const GeoPoint& A, const GeoPoint& B, double a, double b);
/// Rewrites the arc's end points, bulge kept, so that a gives P and b gives Q (unchanged
/// when singular).
void RefitArc(BulgeArc* arc, const GeoPoint& P, const GeoPoint& Q, double a, double b);
/// Rebuilds an arc curve so that its moving end (the edge's end / start) lies at X.
void RebuildArcEnd(GeoCurve* arc, double fixed, int sense, const GeoPoint& X);
void RebuildArcStart(GeoCurve* arc, double fixed, int sense, const GeoPoint& X);

GeoCurve* MoveCurveStart(GeoCurve* c, const GeoPoint& p);
GeoCurve* MoveCurveEnd(GeoCurve* c, const GeoPoint& p);
/// Splits full circles into halves and explodes polylines; true when anything changed.
bool NormaliseCurveList(GeoList* list);

}  // namespace orvel
