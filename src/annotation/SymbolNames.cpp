// Symbol names and the files they stand for.
#include "annotation/SymbolNames.h"

#include <span>

#include "annotation/SymbolFile.h"
#include "document/FolderFile.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace orvel {

bool SameSymbolName(std::string_view a, std::string_view b) {
  return UpperCp932(a) == UpperCp932(b);
}

std::string StripSymbolFolderPrefix(std::string_view sjisPath) {
  std::string name = UpperCp932(sjisPath);
  // The folder name is searched on character boundaries: a trail byte is never its start.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
      continue;
    }
    const std::string_view rest = std::string_view(name).substr(i);
    if (rest.starts_with("SYMBOL\\") || rest.starts_with("SYMBOL/"))
      return name.substr(i + 7);
  }
  return name;
}

FileDialogRequest SymbolFileRequest(const std::string& utf8Name) {
  FileDialogRequest request;
  request.filter = "オルベルシンボル形式(*.QMS)|*.QMS";
  request.defaultExtension = "QMS";
  request.initialFolder = Settings.SymbolFolder;
  request.fileName = utf8Name;
  request.preview = FilePreview::Drawing;
  request.previewColor = kMainPreviewColor;
  return request;
}

SymbolFileRead ReadSymbolFileOfName(std::string_view sjisName) {
  SymbolFileRead out;
  const auto path = ResolveFolderFile(Settings.SymbolFolder, sjisName);
  if (!path) return out;
  FileReadResult file = ReadFileBytes(path->string(), kMaxSymbolFileBytes);
  if (!file.FoundFile())
    return out;
  out.status = SymbolFileRead::Status::Foreign;
  if (file.status != FileReadResult::Status::Ok) return out;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
  SymbolFileResult parsed = ParseSymbolFile(std::span<const std::uint8_t>(data, file.bytes.size()));
  if (!parsed.valid) return out;
  out.status = SymbolFileRead::Status::Ok;
  out.primitives = std::move(parsed.primitives);
  return out;
}

}  // namespace orvel
