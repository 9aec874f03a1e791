// The MILL page's milling commands (contour with and without compensation, line, pocket).
#pragma once

namespace orvel {

/// Registers the step functions of the milling buttons (0xA03-0xA09).
void RegisterMillPathCommands();

}  // namespace orvel
