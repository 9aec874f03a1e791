// The preview reader's thread: a newer request stops the read under way, whose store is then
// never handed over; the panel's readers stop soon after their stop request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "document/DrawingFile.h"
#include "exchange/CadPanel.h"
#include "exchange/FilePreview.h"
#include "ExchangeFixture.h"

namespace orvel::test {
namespace preview_reader_test {

class PreviewReaderTest : public ExchangeTest {
 protected:
  // A DXF of n lines.
  std::string WriteLines(const std::string& name, int n) {
    std::ofstream out(folder / name, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) out << "0\nLINE\n8\n0\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n5\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return Path(name);
  }
  struct Delivered {
    std::uint64_t ticket;
    int records;
  };
  std::mutex mutex;
  std::vector<Delivered> delivered;
  PreviewReader::Done Recorder() {
    return [this](std::uint64_t ticket, std::unique_ptr<TCADPanel> store) {
      std::lock_guard lock(mutex);
      delivered.push_back({ticket, store->RecordLength()});
    };
  }
  bool WaitFor(std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(mutex);
        if (delivered.size() >= n) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(PreviewReaderTest, ANewerRequestStopsTheReadUnderWayAndOnlyItsStoreIsHandedOver) {
  const std::string large = WriteLines("large.dxf", 200'000), small = WriteLines("small.dxf", 3);
  PreviewReader reader(Recorder());
  EXPECT_EQ(reader.Request(large), 1u);
  EXPECT_EQ(reader.Request(small), 2u);
  ASSERT_TRUE(WaitFor(1));
  EXPECT_EQ(reader.Request(small), 3u);
  ASSERT_TRUE(WaitFor(2));
  std::lock_guard lock(mutex);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].ticket, 2u);
  EXPECT_EQ(delivered[0].records, 3);
  EXPECT_EQ(delivered[1].ticket, 3u);
}

// The readers look at their stop request as they go: a DXF read stops within a thousand
// lines, a drawing-file read at the next record, each keeping what it read.
TEST_F(PreviewReaderTest, TheReadersStopSoonAfterTheirStopRequest) {
  const std::string dxf = WriteLines("large.dxf", 10'000);
  for (int i = 0; i < 800; ++i) Line(0, 0, 1 + i, 0);
  const std::vector<std::uint8_t> bytes = EncodeDrawing(drawing);
  std::ofstream(folder / "large.dg4", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    std::atomic<bool> request{stop};
    TCADPanel dxfPanel, dg4Panel;
    dxfPanel.StopRequest = &request;
    dg4Panel.StopRequest = &request;
    EXPECT_EQ(dxfPanel.ReadDXF(dxf), "");
    dg4Panel.ReadDG4(Path("large.dg4"), true);
    if (stop) {
      EXPECT_LT(dxfPanel.RecordLength(), 1024 / 12 + 1);  // twelve lines a LINE
      EXPECT_EQ(dg4Panel.RecordLength(), 0);
    } else {
      EXPECT_EQ(dxfPanel.RecordLength(), 10'000);
      EXPECT_EQ(dg4Panel.RecordLength(), 800);
    }
  }
}

}  // namespace preview_reader_test
}  // namespace orvel::test
