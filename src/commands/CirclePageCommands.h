// The Circle page: circles by centre and radius or through three points, arcs through two
// points with a radius or through three points, circles tangent to two or three elements,
// ellipses, and the conversions between full and partial circles and ellipses.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

void CircleCommand(TChildForm& w, const CommandEvent& event);                     // 0x200 "円"
void TangentCircleCommand(TChildForm& w, const CommandEvent& event);              // 0x201 "接円"
void ThreeElementTangentCircleCommand(TChildForm& w, const CommandEvent& event);  // 0x202 "３要素接円"
void ThreePointCircleCommand(TChildForm& w, const CommandEvent& event);           // 0x203 "３点円"
void TwoPointArcCommand(TChildForm& w, const CommandEvent& event);                // 0x204 "２点円弧"
void ThreePointArcCommand(TChildForm& w, const CommandEvent& event);              // 0x205 "３点円弧"
void EllipseCommand(TChildForm& w, const CommandEvent& event);                    // 0x206 "楕円"
void EllipseAngleCommand(TChildForm& w, const CommandEvent& event);               // 0x207 "楕円回転"
void EllipseToLinesCommand(TChildForm& w, const CommandEvent& event);             // 0x208 "楕円分解"
void ArcToCircleCommand(TChildForm& w, const CommandEvent& event);                // 0x209 "弧を円"
void CircleToArcCommand(TChildForm& w, const CommandEvent& event);                // 0x20A "円を弧"

/// The radius the circle, tangent circle and two-point arc commands offer as their default in
/// the window; every radius they take is stored here at once (also one then refused). 10.0 in
/// a new window.
double& RememberedRadius(TChildForm& w);

/// Enters the Circle page's step functions into the dispatch table.
void RegisterCirclePageCommands();

}  // namespace orvel
