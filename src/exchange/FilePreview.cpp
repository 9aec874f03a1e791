// The previews of the file dialogs.
#include "exchange/FilePreview.h"

#include <array>
#include <filesystem>
#include <utility>

#include "document/ShiftJisText.h"
#include "exchange/CadPanel.h"
#include "platform/FileBytes.h"

namespace orvel {

PanelPreviewKind PanelPreviewKindOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == ".dg4") return PanelPreviewKind::Drawing;
  if (ext == ".qms") return PanelPreviewKind::Symbol;
  if (ext == ".dxf") return PanelPreviewKind::Dxf;
  return PanelPreviewKind::None;
}

bool IsPanelPreviewFile(const std::string& path) {
  std::error_code ec;
  return PanelPreviewKindOf(path) != PanelPreviewKind::None &&
         std::filesystem::is_regular_file(path, ec);
}

void ReadPanelPreview(TCADPanel& panel, const std::string& path) {
  panel.Clear();
  panel.PreviewBytes = kPreviewDxfBytes;
  panel.PreviewRecords = kPreviewRecords;
  switch (PanelPreviewKindOf(path)) {
    case PanelPreviewKind::Drawing: panel.ReadDG4(path, true); break;
    case PanelPreviewKind::Symbol: panel.ReadQMS(path); break;
    case PanelPreviewKind::Dxf: panel.ReadDXF(path); break;
    case PanelPreviewKind::None: break;
  }
}

PreviewReader::PreviewReader(Done done) : done_(std::move(done)) {}

PreviewReader::~PreviewReader() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    waiting_.reset();
  }
  stop_ = true;
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t PreviewReader::Request(const std::string& path) {
  std::lock_guard lock(mutex_);
  waiting_.emplace(++lastTicket_, path);
  stop_ = true;  // the read under way, if any, is no longer wanted
  if (!thread_.joinable()) thread_ = std::thread(&PreviewReader::Run, this);
  wake_.notify_one();
  return lastTicket_;
}

void PreviewReader::Run() {
  for (;;) {
    std::pair<std::uint64_t, std::string> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || waiting_.has_value(); });
      if (closing_) return;
      job = std::move(*waiting_);
      waiting_.reset();
      stop_ = false;
    }
    auto store = std::make_unique<TCADPanel>();
    store->StopRequest = &stop_;
    ReadPanelPreview(*store, job.second);
    store->StopRequest = nullptr;
    std::lock_guard lock(mutex_);
    // A read stopped part way, or overtaken by a newer request, is not shown.
    if (closing_ || waiting_.has_value() || stop_) continue;
    done_(job.first, std::move(store));
  }
}

std::string TextPreviewOf(const std::string& path) {
  RegularFileReader file(path);
  if (!file.IsOpen()) return {};
  // One byte more than is shown tells whether the last character shown is whole.
  std::array<std::uint8_t, kTextPreviewBytes + 1> buffer{};
  std::size_t got = 0;
  while (got < buffer.size()) {
    const std::ptrdiff_t n = file.Read(std::span(buffer).subspan(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::string head =
      CutShiftJis({reinterpret_cast<const char*>(buffer.data()), got}, kTextPreviewBytes);
  // CR and LF are never trail bytes, so the breaks are found byte by byte.
  std::string text;
  text.reserve(head.size());
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\r') {
      text += '\n';
      if (i + 1 < head.size() && head[i + 1] == '\n') ++i;
    } else {
      text += head[i];
    }
  }
  return text;
}

}  // namespace orvel
