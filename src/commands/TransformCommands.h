// The Move page's transforms of the trapped elements of the current page (0x705-0x709):
// translate by a typed vector, move from one point to another, rotate about a centre, mirror
// about a picked line, scale about a base point. With CopyMode on they append transformed
// copies (translation and rotation up to 256 times, each one step further) and leave the
// sources, released; the newest copies are then the trapped set. Each run is one undo group.
#pragma once

#include <cstdint>

namespace orvel {

class TChildForm;
struct CommandEvent;
struct ElementTransform;

/// The Move page's copy switch ("コピー有り" / "コピー無し"), program-wide, off at start.
bool& CopyMode();

void TranslateCommand(TChildForm& window, const CommandEvent& event);     // 0x705
void MoveByPointsCommand(TChildForm& window, const CommandEvent& event);  // 0x706
void RotateCommand(TChildForm& window, const CommandEvent& event);        // 0x707
void MirrorCommand(TChildForm& window, const CommandEvent& event);        // 0x708
void ScaleCommand(TChildForm& window, const CommandEvent& event);         // 0x709

/// Transforms the trapped elements of the current page that t changes: in place, or with
/// CopyMode as `copies` copies (1-256). Warns "トラップ要素がありません。" when there are none
/// and "総要素量を超過します。" when the copies would reach the entity limit, changing nothing.
void TransformTrapped(TChildForm& window, const ElementTransform& t, int copies);

}  // namespace orvel
