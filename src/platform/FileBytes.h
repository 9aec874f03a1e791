// Reading the files the program opens by path (drawings, settings, symbols, title frames, and
// every file the user names: DXF, DWG, BMI, NC programs, scripts, previews): only a regular
// file is opened, so a path naming a FIFO, a device or a folder is refused before open() could
// block on it or read something endless; and whole-file reads with a size limit, looked at
// before anything is read. The reasons of these refusals are the program's own words, for the
// messages the readers show. Files are written through the atomic save (AtomicSave.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace orvel {

/// Why a path was refused: it names no regular file (a folder, a FIFO, a device).
inline constexpr const char* kNotRegularFileText =
    "通常のファイルではありません（フォルダ、FIFO、デバイスは読めません）";
/// Why a path was refused: nothing of that name.
inline constexpr const char* kFileMissingText = "ファイルが見つかりません";
/// Why a file was refused: larger than its reader takes; the limit follows in bytes.
inline constexpr const char* kFileTooLargeText = "ファイルが大き過ぎます。読めるのは次のバイト数までです: ";

/// A regular file open for reading; closed with the object.
class RegularFileReader {
 public:
  enum class Status { Ok, Missing, NotRegular, Error };

  /// Opens path (following links) when it is a regular file.
  explicit RegularFileReader(const std::string& path);
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  Status status() const { return status_; }
  /// Why it could not be opened: kFileMissingText, kNotRegularFileText or the system's text;
  /// empty when open.
  const std::string& reason() const { return reason_; }
  /// The same after "path: ".
  const std::string& error() const { return error_; }
  /// The file's size in bytes when it was opened.
  std::uint64_t Size() const { return size_; }
  /// Reads up to into.size() bytes: the count read, 0 at the end, -1 on a read error.
  std::ptrdiff_t Read(std::span<std::uint8_t> into);
  /// Hands the open descriptor over (the caller closes it); -1 when none is open.
  int ReleaseDescriptor();

 private:
  void Refuse(const std::string& path, Status status, std::string reason);
  void RefuseForErrno(const std::string& path, int err);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  Status status_ = Status::Error;
  std::string reason_;
  std::string error_;
};

/// The same refusal for readers that take a C stream: the regular file at path open for
/// reading ("rb"), or null when it is missing, not a regular file or cannot be opened (why, as
/// RegularFileReader::error gives it, then goes to *error when given).
std::FILE* OpenRegularFileStream(const std::string& path, std::string* error = nullptr);

/// Why a file the user named cannot be read, found without reading it: the reason of
/// RegularFileReader, or kFileTooLargeText and maxBytes; empty when it is a regular file of at
/// most maxBytes. For messages given before a reader that takes a path is started.
std::string UnreadableReason(const std::string& path, std::uint64_t maxBytes);

struct FileReadResult {
  enum class Status { Ok, Missing, NotRegular, TooLarge, Error };
  Status status = Status::Error;
  std::string bytes;
  std::string error;  // why it failed ("path: " and the reason), empty when Ok
  /// Whether a regular file was there: read whole, or refused for its size.
  bool FoundFile() const { return status == Status::Ok || status == Status::TooLarge; }
};

/// Reads the whole file; a file larger than maxBytes is refused with TooLarge before any of it
/// is read (and when it grows past the limit while read), a path that is not a regular file
/// with NotRegular.
FileReadResult ReadFileBytes(const std::string& path, std::size_t maxBytes);

/// Reads at most maxBytes from the start of the file (all of a smaller one): what a preview
/// shows of a file of any size. Never TooLarge.
FileReadResult ReadFileStart(const std::string& path, std::size_t maxBytes);

}  // namespace orvel
