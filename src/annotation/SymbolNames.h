// Symbol names as references store them: the file name relative to the symbol folder (the
// SymbolFolder setting), with its ".QMS", in Shift-JIS. This file holds how a name is made from
// a typed text or a chosen path, how two names compare, and how the file a name stands for is
// found and read for the commands that must check it or take its records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "document/SymbolSource.h"
#include "platform/Ui.h"

namespace orvel {

/// The extension a typed name gets.
inline constexpr std::string_view kSymbolExtension = ".QMS";
/// Longest name a reference can store (the drawing file's string limit, in bytes).
inline constexpr std::size_t kMaxSymbolNameBytes = 126;
/// Largest symbol file the commands read (bytes).
inline constexpr std::size_t kMaxSymbolFileBytes = std::size_t{1} << 27;

/// Whether two names are the same without regard to the case of letters.
bool SameSymbolName(std::string_view a, std::string_view b);
/// The name of a path chosen in the symbol dialog: upper-cased, and everything up to and
/// including the first "SYMBOL\" (or "SYMBOL/") removed; a path outside a folder named SYMBOL
/// stays whole.
std::string StripSymbolFolderPrefix(std::string_view sjisPath);

/// The main window's symbol-file dialog (QMSOpenDialog): an open dialog on the symbol folder
/// for "*.QMS", its file name starting with utf8Name (the key that opened it).
FileDialogRequest SymbolFileRequest(const std::string& utf8Name = {});

/// What became of reading the file of a name below the symbol folder.
struct SymbolFileRead {
  enum class Status { Ok, Missing, Foreign };
  Status status = Status::Missing;
  SymbolPrimitives primitives;  // Ok: every record of kind 1-3 in file order
};
/// Reads the symbol file of a name below the SymbolFolder setting, found case-insensitively.
/// A name that would leave the folder counts as missing; a file without the version-1 magic, or
/// larger than kMaxSymbolFileBytes, as foreign.
SymbolFileRead ReadSymbolFileOfName(std::string_view sjisName);

}  // namespace orvel
