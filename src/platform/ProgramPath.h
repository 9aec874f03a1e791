// ProgramPath and SymbolPath: the paths of the program's own files. They return the path by
// value, so a result stays valid however many later calls follow.
#pragma once

#include <string>
#include <string_view>

namespace orvel {

/// ProgramFolder() + first + second ("WORK/", "UNDO.DAT" → ".../WORK/UNDO.DAT"); an empty
/// second part adds nothing, so ProgramPath("WORK") has no trailing '/'.
std::string ProgramPath(std::string_view first, std::string_view second = {});
/// The SymbolFolder setting + '/' + fileName; the folder is taken as stored.
std::string SymbolPath(std::string_view fileName);

}  // namespace orvel
