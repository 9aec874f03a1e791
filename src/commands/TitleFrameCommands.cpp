// Title-frame placement and saving.
#include "commands/TitleFrameCommands.h"

#include <filesystem>
#include <span>

#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DrawingView.h"
#include "document/QuestionTicket.h"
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
constexpr const char* kNoTitleFolderText = "図枠 フォルダが設定されていません。";
constexpr const char* kNameWithFolderText = "図枠名にフォルダは指定できません。";

/// The path of a typed name (CP932): the TitleFolder setting's folder, the name, ".WK4".
/// Empty, with the reason in whyNot, when that path would leave the folder: an empty setting
/// would make it a file at the root, a name with a "/" one in another folder.
std::string TypedFramePath(const std::string& name, std::string& whyNot) {
  const std::string file = Cp932ToUtf8(name);
  if (Settings.TitleFolder.empty()) {
    whyNot = kNoTitleFolderText;
    return "";
  }
  if (file.find('/') != std::string::npos) {
    whyNot = file + "\n" + kNameWithFolderText;
    return "";
  }
  return Settings.TitleFolder + "/" + file + ".WK4";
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

namespace {

/// The frame file a save asks about overwriting while the question is open.
struct FrameToOverwrite {
  std::string path;
};

void SaveFrameFile(TChildForm& w, const std::string& path) {
  const Drawing& d = w.drawing();
  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(d, d.CurrentPage());
  // A failed save leaves an existing frame file as it was.
  const AtomicSaveResult saved = WriteFileAtomically(path, std::span<const std::uint8_t>(bytes));
  if (!saved) ShowWarning(std::string(kSaveFailedText) + "\n" + saved.error);  // where and why
}

}  // namespace

void SaveTitleFrameCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "保存図枠名を入力して下さい。", 0, kInputText);
    session.step = 1;
    return;
  }
  // The step stays at 1 after each name: a further name saves another copy.
  if (session.step == 2) {  // the overwrite question is open
    const std::optional<QuestionAnswer> answer = AnswerOf(event);
    if (!answer) return Refuse();
    session.step = 1;
    if (answer->result == MsgResult::Ok) SaveFrameFile(w, session.StepState<FrameToOverwrite>().path);
    return;
  }
  std::string path;
  if (event == kEventTyped) {
    std::string whyNot;
    path = TypedFramePath(event.text, whyNot);
    if (path.empty()) {
      ShowWarning(std::string(kSaveFailedText) + "\n" + whyNot);
      return;
    }
  } else if (event == kEventFileChosen) {
    path = Cp932ToUtf8(event.text);
  } else {
    return Refuse();
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    session.StepState<FrameToOverwrite>().path = path;
    session.step = 2;
    const std::optional<QuestionAnswer> now =
        AskStep(w, MessageQuestion(path, kOverwriteCaption, MsgIcon::Question, MsgButtons::OkCancel));
    if (!now) return;  // the answer comes back as this step's event
    session.step = 1;
    if (now->result != MsgResult::Ok) return;
  }
  SaveFrameFile(w, path);
}

}  // namespace orvel
