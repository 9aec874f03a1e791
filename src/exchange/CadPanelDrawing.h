// The viewer panel's drawing-file reader: the elements of a drawing file (.DG4) that the panel
// can show, converted into its records for the open dialog's preview, with page 0's title
// frame laid under them. Each record goes on the layer named after its page. Symbol
// references, curves and the coordinate, automatic and progressive dimensions are passed over;
// an unknown kind ends the reading. The file is untrusted: every record is read through a
// bounded cursor, the hatch line count is clamped, strings are bounded, the store stops at the
// entity limit, and no failure escapes as an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvel {

class ByteReader;
class TCADPanel;
struct TitleFrameContent;

/// The parsed title-frame file of a stored Shift-JIS name, or null when it is missing or not a
/// title-frame file.
using PanelTitleFrames = std::function<std::shared_ptr<const TitleFrameContent>(std::string_view)>;

/// Colour argument of the title frame's records; the panel keeps its low byte (128), which
/// lies outside the palette and paints in the default black.
inline constexpr int kPanelTitleColor = 0x800080;
/// Arrowhead kind given to every dimension, leader and balloon of a drawing.
inline constexpr int kPanelDrawingArrow = 9;
/// A hatch-lines record holds at most this many lines, whatever its count bits say.
inline constexpr int kPanelMaxHatchLines = 4;

/// Appends the drawing's records to the panel (the panel is not cleared). With pageZeroOnly
/// only page 0's elements are read; hatch lines and dimensions are read of page 0 only in any
/// case. Stops after recordLimit panel records. Returns "" when the records read to the end (or
/// to an unknown kind), "ZeroDivide" when page 0's drawing scale is 0 and a title frame is to be
/// scaled by it, "InvalidOp" for a linear dimension whose direction is not finite, and
/// "DG4 Read Error Line is : N" (N the points, lines, circles and arcs read so far) for a record
/// cut short or a read that failed; what was appended before stays.
std::string ReadPanelDrawing(TCADPanel& panel, ByteReader& reader, bool pageZeroOnly,
                             const PanelTitleFrames& titleFrames, std::int32_t recordLimit);

}  // namespace orvel
