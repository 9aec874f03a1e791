// The element information command (Calc page, 要素解析): everything stored about one picked
// element — kind, index, coordinates, sizes, angles in degrees, pen, line type and page — as
// a report at the top of the information pane. It changes nothing and repeats after each
// report.
#pragma once

#include <cstdint>
#include <string>

namespace orvel {

class Drawing;
class TChildForm;
struct CommandEvent;

/// 0x800.
void ElementInfoCommand(TChildForm& window, const CommandEvent& event);

/// The report of entity index (UTF-8, CR LF line ends), or the empty text for a kind the
/// report does not cover.
std::string ElementReport(const Drawing& drawing, std::int32_t index);

/// The line type's name (実線 ... 作図線); 実線 for a value outside 0-6.
const char* LineTypeName(int lineType);

}  // namespace orvel
