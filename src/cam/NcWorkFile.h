// The work files of a CAM run: WORK/NCDATA.OUT, which collects the NC lines of every
// operation, and WORK/NCDATA2.OUT, the CUT run's cut-off program. Every line begins with the
// number of the operation that owns it ("%03i", the OperationKey), so that the program
// assembled at the end of the run can leave out the lines of operations that were taken back.
// Lines end in CR LF; they have no length limit. Lines go to the file through a buffer
// (AppendFile): the run flushes it after every step of its commands (FlushCamRunFiles), so the
// file on disk holds each operation once its step is done, and reading gives every line written,
// even those a full disk refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/AppendFile.h"

namespace orvel {

struct CamRunState;

class NcWorkFile {
 public:
  NcWorkFile() = default;
  ~NcWorkFile() { Close(); }
  NcWorkFile(const NcWorkFile&) = delete;
  NcWorkFile& operator=(const NcWorkFile&) = delete;

  /// Creates the file empty for writing and reading; false when it cannot be created.
  bool Create(const std::string& path) { return file_.Create(path); }
  /// Writes out what is buffered and closes the file.
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  /// Appends text and CR LF (into the buffer).
  void WriteLine(std::string_view text);
  /// Writes out what is buffered; false when the system refused some of it.
  bool Flush() { return file_.Flush(); }
  /// Every line written since Create, without its line end; none when the file is closed.
  std::vector<std::string> Lines() const;
  /// "path: reason" of the first write the system refused since Create, once (else empty).
  std::string TakeNewWriteError() { return file_.TakeNewWriteError(); }

 private:
  AppendFile file_;
};

/// The run's main work file and the CUT run's cut-off work file.
NcWorkFile& TheNcWorkFile();
NcWorkFile& TheCutOffWorkFile();

/// The key of the lines the next operation writes: its number, "%03i".
std::string OperationKey(const CamRunState& run);

/// The operation number a work-file line begins with (up to three digits), -1 for none.
int LineOperation(std::string_view line);

}  // namespace orvel
