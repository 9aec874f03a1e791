// The Symbol page's commands, codes 0x300-0x308: placing symbol references, moving, scaling,
// turning and flipping them, quoting the positions of references of other pages, replacing and
// exploding them (SymbolCommands.cpp), and the registration that writes symbol files
// (SymbolRegistration.h).
#pragma once

#include <cstdint>
#include <string>

namespace orvel {

class TChildForm;
struct CommandEvent;

/// What a run of a Symbol page command keeps between its steps: a window's
/// `session().StepState<SymbolUnit>()`.
struct SymbolUnit {
  std::string name;             // Shift-JIS, relative to the symbol folder
  std::int32_t moved = -1;
};

/// The values the Symbol page's commands remember from run to run, each shown as its step's
/// default the next time: a window's `session().Remembered<RememberedSymbolValues>()`.
struct RememberedSymbolValues {
  double placementAngle = 0.0;  // radians
  double newScale = 1.0;
  double newAngle = 0.0;        // radians
};

/// Enters the nine step functions into the dispatch table.
void RegisterSymbolPageCommands();

void PlaceSymbolCommand(TChildForm& w, const CommandEvent& event);
void MoveSymbolCommand(TChildForm& w, const CommandEvent& event);
void ScaleSymbolCommand(TChildForm& w, const CommandEvent& event);
void RotateSymbolCommand(TChildForm& w, const CommandEvent& event);
void FlipSymbolCommand(TChildForm& w, const CommandEvent& event);
void QuoteSymbolPositionCommand(TChildForm& w, const CommandEvent& event);
void ReplaceSymbolCommand(TChildForm& w, const CommandEvent& event);
void ExplodeSymbolCommand(TChildForm& w, const CommandEvent& event);

/// A reference's angle turned by π: brought below 2π, and 0 when it comes out within 0.00005
/// of 0 or exactly 2π.
double FlippedSymbolAngle(double angle);

/// Explodes symbol reference index into the lines, circles and arcs of its file, placed by the
/// reference and drawn in its pen, and erases it (journalled in two groups). The whole file and
/// the room for its records are checked first: on any refusal (with its warning) nothing
/// changes. True when exploded.
bool ExplodeSymbol(TChildForm& w, std::int32_t index);

}  // namespace orvel
