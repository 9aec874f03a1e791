// Refusal, overwrite question, busy cursor and streamed atomic save for the exchange writers.
#include "exchange/ExportFile.h"

#include <filesystem>
#include <system_error>

#include "document/RunState.h"
#include "platform/AtomicSave.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

ExportOutcome ExportFailed(const std::string& reason) {
  ShowWarning(std::string(kExportFailedText) + "\n" + reason);
  return ExportOutcome::Failed;
}

}  // namespace

std::optional<Question> ExportOverwriteQuestion(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  return MessageQuestion(kExportOverwriteText, TheRunState().messageCaption, MsgIcon::Question, MsgButtons::YesNo);
}

void AskBeforeExport(const std::string& path, AskerWatch asker, std::function<void(ExistingFile)> write) {
  if (!WarnUnlessReplaceable(path, kExportFailedText)) return;
  const std::optional<Question> question = ExportOverwriteQuestion(path);
  if (!question) {
    write(ExistingFile::Keep);
    return;
  }
  TheUi().Ask(*question, std::move(asker), [write = std::move(write)](const QuestionAnswer& a) {
    if (a.result == MsgResult::Yes) write(ExistingFile::Replace);
  });
}

ExportOutcome ExportFile(const std::string& path, ExistingFile existing,
                         const std::function<void(ChunkedOutput&)>& write) {
  if (!WarnUnlessReplaceable(path, kExportFailedText)) return ExportOutcome::Failed;
  std::error_code ec;
  if (existing == ExistingFile::Keep && std::filesystem::exists(path, ec)) return ExportOutcome::Declined;
  TheUi().SetBusyCursor(true);
  AtomicFileWriter file;
  AtomicSaveResult saved = file.Open(path);
  if (saved) {
    ChunkedOutput out(file);
    write(out);
    out.Finish();
    saved = file.Commit();
  }
  TheUi().SetBusyCursor(false);
  return saved ? ExportOutcome::Written : ExportFailed(saved.error);
}

}  // namespace orvel
