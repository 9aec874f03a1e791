// The CAM run's work files.
#include "cam/NcWorkFile.h"

#include "cam/CamRunState.h"
#include "cam/PrintfText.h"

namespace orvel {

void NcWorkFile::WriteLine(std::string_view text) {
  // With no file open the line is dropped without an error, so callers need not check first.
  if (!file_.IsOpen()) return;
  file_.Append(text);
  file_.Append("\r\n");
}

std::vector<std::string> NcWorkFile::Lines() const {
  std::vector<std::string> lines;
  std::string text(static_cast<std::size_t>(file_.Size()), '\0');
  // A short or failed read gives an empty list, not the part that was read.
  if (file_.Read(0, text) != static_cast<std::ptrdiff_t>(text.size())) return lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    std::string_view line(text.data() + at, end - at);
    // The CR goes only with its LF: "001X5\r\n" gives "001X5", while a last piece without LF is
    // kept as it stands.
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }
  return lines;
}

NcWorkFile& TheNcWorkFile() {
  static NcWorkFile file;
  return file;
}

NcWorkFile& TheCutOffWorkFile() {
  static NcWorkFile file;
  return file;
}

std::string OperationKey(const CamRunState& run) { return PrintfText("%03i", run.OperationCount); }

int LineOperation(std::string_view line) {
  int n = 0, digits = 0;
  // Stopping after three digits keeps the key apart from a digit right behind it: "0125" gives 12.
  // Fewer digits also count, so "7X" gives 7.
  while (digits < 3 && digits < static_cast<int>(line.size()) && line[digits] >= '0' && line[digits] <= '9')
    n = n * 10 + (line[digits++] - '0');
  return digits == 0 ? -1 : n;
}

}  // namespace orvel
