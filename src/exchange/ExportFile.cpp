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

ExportOutcome ExportFile(const std::string& path, const std::function<void(ChunkedOutput&)>& write) {
  if (!WarnUnlessReplaceable(path, kExportFailedText)) return ExportOutcome::Failed;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) &&
      TheUi().MessageBox(kExportOverwriteText, TheRunState().messageCaption, MsgIcon::Question,
                         MsgButtons::YesNo) != MsgResult::Yes)
    return ExportOutcome::Declined;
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
