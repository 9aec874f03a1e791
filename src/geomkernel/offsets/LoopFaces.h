// Faces of two loops: the regions into which the boundaries of two loops divide the plane. Both
// loops are cut into pieces at their crossings as for the region Booleans, stretches the two
// share are left out (so shapes touching along a common edge come out as one face), and a
// planar walk over the remaining pieces, always taking the sharpest left turn, traces the faces.
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel {

struct FaceVertex {
  GeoPoint point;
  GeoList* edges;  // FaceEdge*, incident edges
  int closedOff;
};

struct FaceEdge {
  BoolPiece* piece;
  FaceVertex* start;
  FaceVertex* end;
  int used;
};

struct FaceStep {
  FaceEdge* edge;
  int direction;  // 1 along the piece's curve, 0 against it
};

struct Face {
  GeoList* steps;  // FaceStep*
};

struct FaceGraph {
  GeoList* pieces;    // BoolPiece*, not owned
  GeoList* edges;     // FaceEdge*
  GeoList* vertices;  // FaceVertex*
  GeoList* faces;     // Face*
  GeoBox box;
};

/// Appends the regions the two loops' boundaries divide the plane into (out new when null). The
/// loops stay with the caller, cleaned and snapped as for a Boolean. A null loop returns out.
GeoList* RegionsFromTwoLoops(GeoLoop* a, GeoLoop* b, GeoList* out);
/// Moves each to-classify piece of PA that lies on a piece of PB with the same ends (either
/// way round), and that piece, to their same-boundary lists.
void PairCoincidentPieces(RegionPieces* pa, RegionPieces* pb);
/// The graph of the pieces: vertices merged within d; vertices with fewer than two unused edges
/// are closed off in one pass (their edges marked used). Null when out of memory.
FaceGraph* NewFaceGraph(GeoList* pieces, double mergeDistance);
void FreeFaceGraph(FaceGraph* graph);
/// Walks the unused edges into faces until every edge is used.
void ExtractFaces(FaceGraph* graph);
/// Crossings of the ray with the graph's pieces, a hit at the ray's start or at a piece's end
/// not counted.
int CountRayCrossings(const FaceGraph* graph, const GeoCurve* ray);

/// A face record around a new empty step list; null when out of memory.
Face* NewFace();
/// Frees the face with its steps (a list destructor).
void FreeFace(void* face);
/// The first unused edge of the graph after `after` (from the start when null), or null.
FaceEdge* FirstUnusedFaceEdge(const FaceGraph* graph, const FaceEdge* after);

}  // namespace orvel
