// The previews of the file dialogs.
#include "exchange/FilePreview.h"

#include <array>
#include <filesystem>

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

bool PreviewFileInPanel(TCADPanel& panel, const std::string& path) {
  const PanelPreviewKind kind = PanelPreviewKindOf(path);
  std::error_code ec;
  if (kind == PanelPreviewKind::None || !std::filesystem::is_regular_file(path, ec)) return false;
  panel.Clear();
  switch (kind) {
    case PanelPreviewKind::Drawing: panel.ReadDG4(path, true); break;
    case PanelPreviewKind::Symbol: panel.ReadQMS(path); break;
    case PanelPreviewKind::Dxf: panel.ReadDXF(path); break;
    case PanelPreviewKind::None: break;
  }
  panel.AutoScale();
  return true;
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
