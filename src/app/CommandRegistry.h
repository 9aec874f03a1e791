// The one place where every page's step functions are entered into the dispatch table. Each
// subsystem that builds commands offers a Register...Commands() function next to its steps
// that binds them to their rows of the command catalogue; this file calls them all, so the
// program and the replay tool run the same commands.
#pragma once

namespace orvel {

/// Binds every command's step function to its catalogue row and enters the transparent
/// operations. Safe to call more than once.
void RegisterAllCommandSteps();

}  // namespace orvel
