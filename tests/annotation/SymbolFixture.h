// The headless window of the annotation tests with a symbol folder of its own (the SymbolFolder
// setting points into the test's temporary folder) and the Symbol page registered.
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "AnnotationFixture.h"
#include "annotation/SymbolFile.h"
#include "annotation/SymbolPageCommands.h"
#include "platform/Settings.h"

namespace orvel::test {

class SymbolTest : public AnnotationTest {
 public:
  void SetUp() override {
    AnnotationTest::SetUp();
    RegisterSymbolPageCommands();
    symbols = folder / "SYMBOL";
    std::filesystem::create_directories(symbols);
    Settings.SymbolFolder = symbols.string();
  }

  /// Writes a symbol file of the primitives below the symbol folder.
  std::filesystem::path WriteSymbol(const std::string& name, const std::vector<SymbolPrimitive>& prims) {
    const std::vector<std::uint8_t> bytes = EncodeSymbolFile(prims);
    const std::filesystem::path path = symbols / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static SymbolPrimitive Line(double x1, double y1, double x2, double y2, int lineType = 0) {
    SymbolPrimitive p;
    p.kind = 1;
    p.lineType = lineType;
    p.v[0] = x1, p.v[1] = y1, p.v[2] = x2, p.v[3] = y2;
    return p;
  }
  static SymbolPrimitive Arc(double cx, double cy, double r, double start, double end) {
    SymbolPrimitive p;
    p.kind = 3;
    p.v[0] = cx, p.v[1] = cy, p.v[2] = r, p.v[3] = start, p.v[4] = end;
    return p;
  }
  /// A typed symbol name (".QMS" is added by the command).
  void Name(const std::string& typed) { Text(typed); }
  SymbolGeometry Ref(std::int32_t i) { return GetSymbol(drawing().Geometry(i)); }
  SymbolUnit& symbolUnit() { return session().StepState<SymbolUnit>(); }

  std::filesystem::path symbols;
};

}  // namespace orvel::test
