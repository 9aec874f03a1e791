// The common road of the exchange writers (BMI, DXF): refuse a file the user may not write,
// replace an existing file only when the caller asked the user before the writing started,
// write the file's text under the busy cursor straight into the temporary file of the
// program's atomic save, block by block, so that a failed write leaves the old file as it was
// and is reported, never passed off as written.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ChunkedOutput.h"
#include "platform/Ui.h"

namespace orvel {

/// Text of the question before an existing file is replaced.
inline constexpr const char* kExportOverwriteText = "上書きしますか！";
/// First line of the message when the file cannot be written (the system's reason follows).
inline constexpr const char* kExportFailedText = "ファイルを作成できませんでした。";

enum class ExportOutcome {
  Written,   // the file holds the new content
  Declined,  // an existing file was not to be replaced: nothing was written
  Failed,    // the file could not be written (reported): the old file, if any, is untouched
};

/// What becomes of a file that exists at the path when the writing starts: Replace only after
/// the user said Yes to ExportOverwriteQuestion; Keep (no file was there when asked) declines
/// rather than replace a file that came meanwhile unasked.
enum class ExistingFile { Keep, Replace };

/// The question before an existing file is replaced: "上書きしますか！" (question icon, Yes/No,
/// the RunState caption); nullopt when no file of that name exists.
std::optional<Question> ExportOverwriteQuestion(const std::string& path);

/// What a writer does once its questions are answered: a file the user may not write is
/// refused, with "ファイルを作成できませんでした。" and the reason, before any question; an
/// existing file brings ExportOverwriteQuestion. write then runs with the answer (Replace after
/// Yes, Keep when there was no file), at once or later when the user answers while asker lives;
/// after No it never runs. The writers themselves ask nothing.
void AskBeforeExport(const std::string& path, AskerWatch asker, std::function<void(ExistingFile)> write);

/// A file the user may not write (or in a folder that cannot take it) is refused first, with
/// "ファイルを作成できませんでした。" and the reason, before any work. An existing file is
/// declined unless existing is Replace. Then write() puts the file's text into the output,
/// which hands it to the file in blocks; a failure shows the same message with the reason.
ExportOutcome ExportFile(const std::string& path, ExistingFile existing,
                         const std::function<void(ChunkedOutput&)>& write);

}  // namespace orvel
