// The primitives of a symbol file as DrawSymbol draws them, and the interface through which
// the renderer gets them by the file name a symbol reference stores. The symbol-file reader
// (annotation/SymbolFile.h) implements it over the symbol folder.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace orvel {

/// One record of a symbol file: kind 1 line, 2 circle, 3 arc (others are never kept).
struct SymbolPrimitive {
  int kind = 0;
  int lineType = 0;
  int pen = 0;    // the record's own pen (plotting); screen drawing uses the reference's pen
  int width = 0;  // 1 thick
  double v[5] = {0, 0, 0, 0, 0};  // line x1 y1 x2 y2 0; circle cx cy r 0 2π; arc cx cy r start end
};

using SymbolPrimitives = std::vector<SymbolPrimitive>;

class SymbolSource {
 public:
  virtual ~SymbolSource() = default;
  /// The primitives of the symbol file the Shift-JIS name stands for, or null when the file is
  /// missing or not a symbol file.
  virtual std::shared_ptr<const SymbolPrimitives> Load(std::string_view sjisName) = 0;
};

}  // namespace orvel
