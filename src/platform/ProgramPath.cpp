// Paths below the program folder and the symbol folder.
#include "platform/ProgramPath.h"

#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

namespace orvel {

std::string ProgramPath(std::string_view first, std::string_view second) {
  std::string path = ProgramFolder();
  path += first;
  path += second;
  return path;
}

std::string SymbolPath(std::string_view fileName) {
  std::string path = Settings.SymbolFolder;
  path += '/';
  path += fileName;
  return path;
}

}  // namespace orvel
