// What the preview file dialogs show for the file selected in their list: the drawing dialog
// reads a drawing (page 0 only), a symbol or a DXF file into its viewer panel, chosen by the
// extension without regard to case, and fits the view; the text dialog shows the start of any
// file. A drawing preview is read by a PreviewReader on a thread of its own, so that a large
// file never holds the dialog: the dialog shows the picture when it is ready, and a newer
// selection stops the read that is no longer wanted. The Qt dialogs
// (exchange/qt/PreviewFileDialogs.h) only call these and repaint.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvel {

class TCADPanel;

/// The text preview shows at most this many bytes of the start of a file.
inline constexpr std::size_t kTextPreviewBytes = 1024;
/// The drawing preview's budget: records drawn, and bytes read from the start of a DXF file.
/// Far more than a picture 292 pixels wide can show, far less than an import takes.
inline constexpr int kPreviewRecords = 100'000;
inline constexpr std::size_t kPreviewDxfBytes = std::size_t{16} << 20;

enum class PanelPreviewKind { None, Drawing, Symbol, Dxf };

/// ".dg4", ".qms" or ".dxf" in any letter case; None for any other name.
PanelPreviewKind PanelPreviewKindOf(const std::string& path);

/// Whether the panel previews the file: a regular file of a kind it shows. A folder, a missing
/// file or another kind leave the preview as it was.
bool IsPanelPreviewFile(const std::string& path);

/// Clears the panel and reads the file into it (a drawing with page 0 only) within the
/// preview's budget; the readers' messages are dropped, so a damaged file shows what was read
/// of it. Does not fit the view.
void ReadPanelPreview(TCADPanel& panel, const std::string& path);

/// Reads drawing previews one at a time on a thread of its own. A request stops the read under
/// way (the readers look at their stop request as they go) and replaces any request still
/// waiting, so only the newest selection is read to the end.
class PreviewReader {
 public:
  /// Called on the reader's thread with each read that was not stopped: the request's ticket
  /// and the store it filled (not fitted).
  using Done = std::function<void(std::uint64_t ticket, std::unique_ptr<TCADPanel> store)>;

  explicit PreviewReader(Done done);
  /// Stops the read under way and waits for the thread; Done is not called any more.
  ~PreviewReader();
  PreviewReader(const PreviewReader&) = delete;
  PreviewReader& operator=(const PreviewReader&) = delete;

  /// Queues the file for reading; its ticket (each request's is larger than the last).
  std::uint64_t Request(const std::string& path);

 private:
  void Run();

  Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::pair<std::uint64_t, std::string>> waiting_;
  std::uint64_t lastTicket_ = 0;
  bool closing_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // started by the first request
};

/// The start of a regular file as the text preview shows it: at most kTextPreviewBytes
/// Shift-JIS bytes, ended at the first NUL and on a character boundary, line breaks (CR LF,
/// CR, LF) as LF. Empty for a folder, a missing or unreadable file, or an empty one.
std::string TextPreviewOf(const std::string& path);

}  // namespace orvel
