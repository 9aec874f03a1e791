// The program-wide Ui slot: the silent default answers with the first button, an installed Ui
// takes over, and uninstalling restores the default. The one guard of every question: an
// answer reaches its asker only while the asker's life holds.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Ui.h"

namespace orvel {
namespace ui_test {

TEST(UiSlot, SilentDefaultAnswersFirstButton) {
  InstallUi(nullptr);
  const AskerLife asker;
  for (const auto& [buttons, first] : {std::pair{MsgButtons::YesNo, MsgResult::Yes},
                                       std::pair{MsgButtons::OkCancel, MsgResult::Ok},
                                       std::pair{MsgButtons::RetryCancel, MsgResult::Retry}}) {
    const std::optional<QuestionAnswer> a =
        AskNowOrLater(MessageQuestion("x", "c", MsgIcon::Question, buttons), asker, {});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->result, first);
  }
  TheUi().Notice("x", "c", MsgIcon::Warning);
  TheUi().SetStatusText(0, "prompt");
  EXPECT_EQ(TheUi().StatusText(0), "prompt");
  const std::optional<QuestionAnswer> file = AskNowOrLater(FileQuestion({}, false), asker, {});
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(file->Accepted());
}

/// A Ui with windows: it holds each question's continuation until the test answers it.
struct HoldingUi final : Ui {
  void Beep() override {}
  void Notice(const std::string&, const std::string&, MsgIcon) override {}
  void SetStatusText(int, const std::string&) override {}
  std::string StatusText(int) const override { return {}; }
  void SetBusyCursor(bool) override {}
  void Put(const Question&, AnswerHandler then) override { held.push_back(std::move(then)); }
  std::vector<AnswerHandler> held;
};

// An answer given later reaches its continuation only while the asker's life holds: not after
// the asker went, renewed its life (a form shown anew) or ended it (a window accepting its
// close), nor after the life it lives inside went (the window of a manager); a copy of the
// asker's life is another asker's and an assignment keeps the asker's own, so neither takes
// the asker's answer away. Without the guard an answer reached editors and windows that were
// gone.
TEST(UiAsk, AnAnswerReachesItsAskerOnlyWhileTheAskersLifeHolds) {
  struct Askers {
    std::optional<AskerLife> window{std::in_place};
    std::optional<AskerLife> asker{std::in_place, AskerWatch(*window)};
  };
  struct Case {
    const char* name;
    std::function<void(Askers&)> between;
    bool answered;
  };
  const Case cases[] = {
      {"still there", [](Askers&) {}, true},
      {"gone", [](Askers& a) { a.asker.reset(); }, false},
      {"renewed", [](Askers& a) { a.asker->Renew(); }, false},
      {"ended", [](Askers& a) { a.asker->End(); }, false},
      {"inside a window that went", [](Askers& a) { a.window.reset(); }, false},
      {"inside a window that renewed", [](Askers& a) { a.window->Renew(); }, false},
      {"copied, the copy gone", [](Askers& a) { AskerLife copy(*a.asker); copy.End(); }, true},
      {"assigned over", [](Askers& a) { *a.asker = AskerLife(); }, true},
  };
  HoldingUi ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Askers askers;
    int answers = 0;
    ui.held.clear();
    ui.Ask(MessageQuestion("x", "c", MsgIcon::Question, MsgButtons::YesNo), *askers.asker,
           [&answers](const QuestionAnswer&) { ++answers; });
    ASSERT_EQ(ui.held.size(), 1u);
    c.between(askers);
    ui.held.front()(QuestionAnswer{MsgResult::Yes, {}, 1});
    EXPECT_EQ(answers, c.answered ? 1 : 0);
  }
  // A watch of nobody never holds: a question asked for nobody is answered to nobody.
  ui.held.clear();
  bool reached = false;
  ui.Ask(MessageQuestion("x", "c", MsgIcon::Question, MsgButtons::Ok), AskerWatch(),
         [&reached](const QuestionAnswer&) { reached = true; });
  ui.held.front()(QuestionAnswer{MsgResult::Ok, {}, 1});
  EXPECT_FALSE(reached);
}

}  // namespace ui_test
}  // namespace orvel
