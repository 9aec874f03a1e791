// The drawing the dimension replay scripts play on (tests/fixtures/replay/dims-geometry.DG4):
// built here, so that the committed file is known to hold exactly the geometry the scripts
// click at. ORVEL_REFRESH_GOLDENS=1 rewrites it on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/DrawingFile.h"
#include "platform/AtomicSave.h"
#include "platform/FileBytes.h"

namespace orvel {
namespace replay_drawing_test {

namespace fs = std::filesystem;
const fs::path kFile = fs::path(ORVEL_FIXTURES) / "replay" / "dims-geometry.DG4";

// Entity indices, in the order the scripts count them:
//  0 point (-30, 20)          1 circle (-10, 20) r 5      2 line (-80,-60)-(-40,-60)
//  3 line (-60,-75)-(-60,-45) 4 circle (10, 10) r 3       5 arc (60,-60) r 10, 0..π/2
//  6 point (100, 5)           7 line (-100,20)-(-100,80)  8 point (-85, 50)
//  9 point (-115, 60)         10-12 points (50,45) (50,60) (70,45)
// The drawing opens fitted to its page (zoom about 0.44), where a click picks within about
// 10 mm: what the scripts click at lies farther than that from everything else.
void BuildReplayDrawing(Drawing& d) {
  d.AddPoint(false, -30, 20);
  d.AddCircle(false, -10, 20, 5);
  d.AddLine(false, -80, -60, -40, -60);
  d.AddLine(false, -60, -75, -60, -45);
  d.AddCircle(false, 10, 10, 3);
  d.AddArc(false, 60, -60, 10, 0, kHalfPi);
  d.AddPoint(false, 100, 5);
  d.AddLine(false, -100, 20, -100, 80);
  d.AddPoint(false, -85, 50);
  d.AddPoint(false, -115, 60);
  d.AddPoint(false, 50, 45);
  d.AddPoint(false, 50, 60);
  d.AddPoint(false, 70, 45);
}

TEST(DimensionReplayDrawing, TheCommittedFileHoldsTheDocumentedGeometry) {
  Drawing d(DrawingLimits::FromMemory(1000));
  ASSERT_TRUE(d.Allocate());
  d.Reset();
  BuildReplayDrawing(d);
  const std::vector<std::uint8_t> bytes = EncodeDrawing(d);
  const char* refresh = std::getenv("ORVEL_REFRESH_GOLDENS");
  if (refresh && std::string(refresh) == "1") {
    const AtomicSaveResult saved = WriteFileAtomically(kFile, bytes);
    ASSERT_TRUE(saved) << saved.error;
    return;
  }
  const FileReadResult file = ReadFileBytes(kFile.string(), 1u << 20);
  ASSERT_EQ(file.status, FileReadResult::Status::Ok) << "missing " << kFile;
  const std::vector<std::uint8_t> stored(file.bytes.begin(), file.bytes.end());
  EXPECT_TRUE(stored == bytes)
      << kFile << " no longer holds the geometry the scripts click at";
}

}  // namespace replay_drawing_test
}  // namespace orvel
