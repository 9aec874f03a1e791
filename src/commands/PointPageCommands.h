// The Point page: points at typed or clicked coordinates, at an offset from a reference
// point, at the intersection of two elements, at an element's defining points and at its
// division points; deleting and highlighting all points of the current page.
#pragma once

namespace orvel {

class TChildForm;
struct CommandEvent;

void PointCommand(TChildForm& w, const CommandEvent& event);              // 0x000 "点"
void RelativePointCommand(TChildForm& w, const CommandEvent& event);      // 0x001 "相対点"
void IntersectionPointCommand(TChildForm& w, const CommandEvent& event);  // 0x002 "交点"
void DefinitionPointsCommand(TChildForm& w, const CommandEvent& event);   // 0x003 "定義点"
void DivisionPointsCommand(TChildForm& w, const CommandEvent& event);     // 0x004 "分割点"
void DeleteAllPointsCommand(TChildForm& w, const CommandEvent& event);    // 0x005 "点削除"
void HighlightPointsCommand(TChildForm& w, const CommandEvent& event);    // 0x006 "点強調表示"

/// Enters the Point page's step functions into the dispatch table.
void RegisterPointPageCommands();

}  // namespace orvel
