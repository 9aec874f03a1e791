// The common road of the exchange writers (BMI, DXF): refuse a file the user may not write,
// ask before replacing an existing file, write the file's text under the busy cursor straight
// into the temporary file of the program's atomic save, block by block, so that a failed write
// leaves the old file as it was and is reported, never passed off as written.
#pragma once

#include <functional>
#include <string>

#include "platform/ChunkedOutput.h"

namespace orvel {

/// Text of the question before an existing file is replaced.
inline constexpr const char* kExportOverwriteText = "上書きしますか！";
/// First line of the message when the file cannot be written (the system's reason follows).
inline constexpr const char* kExportFailedText = "ファイルを作成できませんでした。";

enum class ExportOutcome {
  Written,   // the file holds the new content
  Declined,  // the overwrite question was answered No: nothing was written
  Failed,    // the file could not be written (reported): the old file, if any, is untouched
};

/// A file the user may not write (or in a folder that cannot take it) is refused first, with
/// "ファイルを作成できませんでした。" and the reason, before any question or work. When path
/// names an existing file, asks "上書きしますか！" (question icon, Yes/No, the RunState
/// caption); No declines. Then write() puts the file's text into the output, which hands it to
/// the file in blocks; a failure shows the same message with the reason.
ExportOutcome ExportFile(const std::string& path, const std::function<void(ChunkedOutput&)>& write);

}  // namespace orvel
