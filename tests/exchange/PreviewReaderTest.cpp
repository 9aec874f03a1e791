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
#include "../support/BytesRead.h"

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

// A preview reads within a budget far below the import's: choosing a small DXF whose block is
// inserted many times (which the import expands to millions of records) drove the preview to
// a gigabyte and seconds, and a large file was read whole. The import keeps its own limits.
TEST_F(PreviewReaderTest, APreviewStaysWithinItsBudgetOfRecordsAndBytes) {
  {
    std::ofstream out(folder / "fan.dxf", std::ios::binary);
    out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n";
    for (int i = 0; i < 2000; ++i) out << "0\nLINE\n8\n0\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n5\n";
    out << "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 150; ++i) out << "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n" << 10 * i << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
  }
  TCADPanel preview, import;
  ReadPanelPreview(preview, Path("fan.dxf"));
  EXPECT_GT(preview.RecordLength(), 0);
  EXPECT_LE(preview.RecordLength(), kPreviewRecords);
  EXPECT_EQ(import.ReadDXF(Path("fan.dxf")), "");
  EXPECT_EQ(import.RecordLength(), 2000 * 150);
  // A drawing file is read up to the same number of records.
  Drawing big{DrawingLimits{kPreviewRecords + 500, 299}};
  ASSERT_TRUE(big.Allocate());
  big.Reset();
  for (int i = 0; i < kPreviewRecords + 500; ++i) big.AddLine(false, 0, 0, 1 + i % 100, 0);
  const std::vector<std::uint8_t> bytes = EncodeDrawing(big);
  std::ofstream(folder / "big.dg4", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ReadPanelPreview(preview, Path("big.dg4"));
  EXPECT_EQ(preview.RecordLength(), kPreviewRecords);
  // Of a DXF larger than the budget only the start is read; what it holds is shown.
  const std::string large = WriteLines("large.dxf", 500'000);
  ASSERT_GT(std::filesystem::file_size(large), kPreviewDxfBytes + (1u << 20));
  ASSERT_TRUE(bytes_read::Available());
  const std::uint64_t before = bytes_read::BytesRead();
  ReadPanelPreview(preview, large);
  EXPECT_LT(bytes_read::BytesRead() - before, kPreviewDxfBytes + (std::uint64_t{1} << 20));
  EXPECT_GT(preview.RecordLength(), 1000);
}

}  // namespace preview_reader_test
}  // namespace orvel::test
