// The symbols shipped in data/SYMBOL are exactly what the sample maker writes, and each reads
// back as a symbol file with all its records.
#include <gtest/gtest.h>

#include <filesystem>

#include "SampleSymbols.h"
#include "WindowFixture.h"
#include "annotation/SymbolFile.h"

namespace orvel {
namespace sample_symbol_test {

const std::filesystem::path kShipped = std::filesystem::path(ORVEL_SOURCE_DIR) / "data" / "SYMBOL";

TEST(SampleSymbols, TheShippedFilesAreWhatTheMakerWrites) {
  ASSERT_FALSE(SampleSymbols().empty());
  for (const SampleSymbol& s : SampleSymbols()) {
    SCOPED_TRACE(s.fileName);
    const std::vector<std::uint8_t> shipped = test::ReadBytes(kShipped / s.fileName);
    ASSERT_FALSE(shipped.empty()) << "data/SYMBOL/" << s.fileName << " is missing";
    EXPECT_EQ(shipped, EncodeSymbolFile(s.records))
        << "run make_sample_symbols data/SYMBOL after changing the symbols";
    const SymbolFileResult r = ParseSymbolFile(shipped);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.primitives.size(), s.records.size());
  }
}

}  // namespace sample_symbol_test
}  // namespace orvel
