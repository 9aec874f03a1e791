// The Line page: lines through points, rectangles, centre lines, lines at a fixed direction
// (angle, relative angle, parallel, perpendicular, bisector), tangent lines, curves and their
// conversion to lines, and moving a line's end point.
#pragma once

#include <cstdint>

namespace orvel {

class TChildForm;
struct CommandEvent;

void TwoPointLineCommand(TChildForm& w, const CommandEvent& event);       // 0x100 "２点線"
void OrthoLineCommand(TChildForm& w, const CommandEvent& event);          // 0x101 "水平垂直線"
void RectangleCommand(TChildForm& w, const CommandEvent& event);          // 0x102 "四角形"
void CenterLineCommand(TChildForm& w, const CommandEvent& event);         // 0x103 "中心線"
void CircleCenterLineCommand(TChildForm& w, const CommandEvent& event);   // 0x104 "円中心線"
void AngleLineCommand(TChildForm& w, const CommandEvent& event);          // 0x105 "角度線"
void RelativeAngleLineCommand(TChildForm& w, const CommandEvent& event);  // 0x106 "相対角度線"
void ParallelLineCommand(TChildForm& w, const CommandEvent& event);       // 0x107 "平行線"
void PerpendicularLineCommand(TChildForm& w, const CommandEvent& event);  // 0x108 "直交線"
void TangentLineCommand(TChildForm& w, const CommandEvent& event);        // 0x109 "接線"
void MiddleLineCommand(TChildForm& w, const CommandEvent& event);         // 0x10A "中線"
void CurveCommand(TChildForm& w, const CommandEvent& event);              // 0x10B "曲線"
void CurveToLinesCommand(TChildForm& w, const CommandEvent& event);       // 0x10C "曲線分解"
void MoveLineEndCommand(TChildForm& w, const CommandEvent& event);        // 0x10D "端点移動"

/// The window's line direction (radians, counter-clockwise from +X) that the angle-
/// constrained lines share and the angle rubber band draws; 0 when the window is created.
double& CommandAngle(TChildForm& w);

/// Appends the lines that follow the curve starting at record first, resolution segments per
/// span (drawn at once, one undo group); 1 when finished, 0 when it stopped at the entity
/// limit. The curve itself is left as it is.
int CurveToLines(TChildForm& w, std::int32_t first, int resolution);

/// Enters the Line page's step functions into the dispatch table.
void RegisterLinePageCommands();

}  // namespace orvel
