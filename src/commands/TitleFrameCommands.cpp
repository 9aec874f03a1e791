// Title-frame placement and saving.
#include "commands/TitleFrameCommands.h"

#include <filesystem>

#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DrawingView.h"
#include "document/RenderSettings.h"
#include "document/TitleFrameFile.h"
#include "platform/AtomicSave.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr const char* kOverwriteCaption = "図枠更新しますか！";
constexpr const char* kSaveFailedText = "保存失敗";

/// The path of a typed name (CP932): the TitleFolder setting's folder, the name, ".WK4".
std::string TypedFramePath(const std::string& name) {
  return Settings.TitleFolder + "/" + Cp932ToUtf8(name) + ".WK4";
}

}  // namespace

void PlaceTitleFrameCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "図枠配置基準座標を入力して下さい。", kPickShapes, kInputPoint);
    session.step = 1;
    return;
  }
  if (!IsPointEvent(event)) return Refuse();
  const Point2 base = TakenPoint(w, event);
  Drawing& d = w.drawing();
  DrawTitleFrame(w.view(), d, kPenScreen);
  PageRecord& page = d.Page(d.CurrentPage());
  page.titleBaseX = base.x;
  page.titleBaseY = base.y;
  DrawTitleFrame(w.view(), d, kPenTitle);
  w.modified = true;
  RestartCommand(w);
}

void SaveTitleFrameCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "保存図枠名を入力して下さい。", 0, kInputText);
    session.step = 1;
    return;
  }
  std::string path;
  if (event == kEventTyped) path = TypedFramePath(event.text);
  else if (event == kEventFileChosen) path = Cp932ToUtf8(event.text);
  else return Refuse();
  std::error_code ec;
  if (std::filesystem::exists(path, ec) &&
      TheUi().MessageBox(path, kOverwriteCaption, MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok)
    return;
  const Drawing& d = w.drawing();
  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(d, d.CurrentPage());
  // A failed save leaves an existing frame file as it was.
  if (!WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    ShowWarning(kSaveFailedText);
  // The step stays: a further name saves another copy.
}

}  // namespace orvel
