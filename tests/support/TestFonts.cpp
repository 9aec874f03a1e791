// Every test program sees only the fonts scripts/install-deps.sh installs, matched the same way
// on every machine (tests/fixtures/fonts/fonts.conf): a picture with text in it, or a drawing's
// extents measured with its texts, must not change with the fonts a machine happens to have.
// Set before main runs, so before fontconfig or Qt first reads a configuration; programs the
// tests start inherit it.
#include <cstdlib>

namespace {

const bool kTestFontsChosen = ::setenv("FONTCONFIG_FILE", ORVEL_TEST_FONTS_CONF, 1) == 0;

}  // namespace
