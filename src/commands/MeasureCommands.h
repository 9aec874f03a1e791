// The measuring commands of the Calc page: the distance (or crossing angle) between two
// elements, the perimeter, area and centre of gravity of a traced contour, and the removal of
// duplicate elements of the current page. Results go to the top of the information pane;
// each command restarts after its result, so it stays active until another one is chosen.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

/// 0x801 距離測定.
void DistanceCommand(TChildForm& window, const CommandEvent& event);
/// 0x802 周長測定.
void PerimeterCommand(TChildForm& window, const CommandEvent& event);
/// 0x803 面積測定.
void AreaCommand(TChildForm& window, const CommandEvent& event);
/// 0x804 重心.
void CentroidCommand(TChildForm& window, const CommandEvent& event);
/// 0x805 重複要素削除.
void DeleteDuplicatesCommand(TChildForm& window, const CommandEvent& event);

/// The area between an arc of the given sweep (radians) and its chord: (sweep − sin sweep)·r²/2.
double CircularSegmentArea(double sweep, double r);

}  // namespace orvel
