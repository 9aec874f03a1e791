// The program-wide Ui slot and the silent Ui that answers before a real one is installed.
#include "platform/Ui.h"

#include <array>
#include <memory>

namespace orvel {
namespace {

MsgResult FirstAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
  }
  return MsgResult::Ok;
}

class SilentUi final : public Ui {
 public:
  void Beep() override {}
  void Notice(const std::string&, const std::string&, MsgIcon) override {}
  void SetStatusText(int panel, const std::string& text) override {
    if (panel >= 0 && panel < static_cast<int>(panels_.size())) panels_[panel] = text;
  }
  std::string StatusText(int panel) const override {
    if (panel >= 0 && panel < static_cast<int>(panels_.size())) return panels_[panel];
    return {};
  }
  void SetBusyCursor(bool) override {}

 protected:
  MsgResult MessageAnswer(const Question& q) override { return FirstAnswer(q.buttons); }

 private:
  std::array<std::string, 16> panels_;
};

SilentUi& Silent() {
  static SilentUi ui;
  return ui;
}

Ui* g_installed = nullptr;

}  // namespace

bool IsProgramDialog(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Message:
    case QuestionKind::Text:
    case QuestionKind::OpenFile:
    case QuestionKind::SaveFile: return false;
    default: return true;
  }
}

void Ui::Ask(const Question& question, AskerWatch asker, AnswerHandler then) {
  // Whatever the Ui, an asker that went gets nothing.
  Put(question, WhileAskerHolds(std::move(asker), std::move(then)));
}

void Ui::Put(const Question& q, AnswerHandler then) {
  QuestionAnswer a;
  switch (q.kind) {
    case QuestionKind::Message:
      a.result = MessageAnswer(q);
      break;
    case QuestionKind::Text: break;  // cancelled: no text to answer with
    default: break;  // the program's dialogs belong to its main window: cancelled here
    case QuestionKind::OpenFile:
      if (std::optional<std::string> path = OpenFileDialog(q.file)) {
        a.result = MsgResult::Ok;
        a.text = std::move(*path);
      }
      break;
    case QuestionKind::SaveFile:
      if (std::optional<FileChoice> choice = SaveFileDialogWithFilter(q.file)) {
        a.result = MsgResult::Ok;
        a.text = std::move(choice->path);
        a.filterIndex = choice->filterIndex;
      }
      break;
  }
  if (then) then(a);
}

std::optional<QuestionAnswer> AskNowOrLater(const Question& question, AskerWatch asker, AnswerHandler later) {
  struct Call {
    bool asking = true;
    std::optional<QuestionAnswer> now;
  };
  const auto call = std::make_shared<Call>();
  TheUi().Ask(question, std::move(asker), [call, later = std::move(later)](const QuestionAnswer& a) {
    if (call->asking) call->now = a;
    else if (later) later(a);
  });
  call->asking = false;
  return call->now;
}

AnswerHandler WhileAskerHolds(AskerWatch asker, AnswerHandler then) {
  return [asker = std::move(asker), then = std::move(then)](const QuestionAnswer& a) {
    if (then && asker.Holds()) then(a);
  };
}

Ui& TheUi() { return g_installed ? *g_installed : Silent(); }

void InstallUi(Ui* ui) { g_installed = ui; }

}  // namespace orvel
