// The CUT writers: one machining operation each, as NC lines in the work files (with the
// operation's key in front) and as moves in the tool-path journal. Closed contours are cut
// from an approach point with a bridge left standing (the stop length) which the cut-off
// program cuts from the other side; open contours run from their first line to their last;
// round holes are entered straight or along a 30° arc; a single line, circle or arc is cut as
// it stands. Every writer begins with the operation head: the N line, the positioning to the
// approach point and block B. X and Y words are relative to the machining origin, I and J to
// the start of the move. A writer writes into the files of the CutJob its step built and returns
// the cut length (mm) the caller adds to the run.
#pragma once

#include <optional>

#include "document/ContourList.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;
struct CamRunState;
struct CutJob;

/// Moves the traced closed contour's start to the foot of p on its first segment and cuts
/// the bridge (stop length, plus the overcut past the start) out of it as the last piece;
/// returns the new start point.
Point2 SplitCutContourStart(const CutJob& job, ContourList& list, Point2 p);
/// A closed contour from approach point q with the contour starting at s.
double WriteCutContourNc(TChildForm& w, const CutJob& job, const ContourList& list, Point2 q, Point2 s);
/// Its cut-off program: the bridge (the last piece) backwards, from the other side.
void WriteCutOffContourNc(TChildForm& w, const CutJob& job, const ContourList& list, Point2 q, Point2 s);
/// An open contour whose first segment is a line starting at q and whose last is a line.
double WriteCutOpenContourNc(TChildForm& w, const CutJob& job, const ContourList& list, Point2 q);

/// A round hole (or outline) of centre c and radius r from approach point q.
double WriteCutCircleNc(TChildForm& w, const CutJob& job, Point2 q, Point2 c, double r);
void WriteCutOffCircleNc(TChildForm& w, const CutJob& job, Point2 c, double r, Point2 q);
/// A circle too small for the bridge: its radius is below the run's stop length.
bool CircleTooSmallForStop(const CamRunState& run, double r);

/// A line, circle or arc entity cut as it stands, from the end nearer the click point k.
double WriteCutSingleElementNc(TChildForm& w, const CutJob& job, std::int32_t entity, Point2 k);

}  // namespace orvel
