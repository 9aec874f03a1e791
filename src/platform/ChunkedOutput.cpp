// Growth and hand-over of the output buffer.
#include "platform/ChunkedOutput.h"

#include <algorithm>

namespace orvel {

void ChunkedOutput::Grow(std::size_t n) {
  // Doubling keeps a whole output's growth linear; with a file the buffer stays near a block,
  // and a small output kept whole starts small.
  const std::size_t least = file_ != nullptr ? 2 * kBlockBytes : kFirstBytes;
  buffer_.resize(std::max({buffer_.size() * 2, used_ + n, least}));
}

void ChunkedOutput::HandOn() {
  if (!failed_ && !file_->Write(std::string_view(buffer_.data(), used_))) failed_ = true;
  used_ = 0;
}

void ChunkedOutput::AppendParts(std::string_view bytes) {
  if (file_ == nullptr || bytes.size() < kBlockBytes) {
    Append(bytes);
    Boundary();
    return;
  }
  if (used_ > 0) HandOn();
  if (!failed_ && !file_->Write(bytes)) failed_ = true;
}

AtomicSaveResult WriteLinesAtomically(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  AtomicFileWriter file;
  if (AtomicSaveResult opened = file.Open(path); !opened) return opened;
  ChunkedOutput out(file);
  for (const std::string& line : lines) {
    out.Append(line);
    out.Append("\r\n");
    out.Boundary();
  }
  out.Finish();
  return file.Commit();
}

}  // namespace orvel
