// The headless Ui: it records what was shown, answers questions from its queues in order, and
// fails loudly on a question nobody answered or an answer the box does not offer.
#include <gtest/gtest.h>

#include <concepts>
#include <optional>
#include <stdexcept>

#include "platform/Warning.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel {
namespace scripted_ui_test {

TEST(ScriptedUi, RecordsMessagesBeepsAndStatusTexts) {
  ScriptedUi ui;
  InstallUi(&ui);
  ShowWarning("ファイルが見つかりません。");
  TheUi().SetStatusText(0, "始点を入力して下さい。");
  TheUi().SetStatusText(2, "X=1");
  InstallUi(nullptr);
  EXPECT_EQ(ui.Beeps(), 1);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0], (ShownMessage{"ファイルが見つかりません。", kSystemMessageCaption,
                                            MsgIcon::Warning, MsgButtons::Ok}));
  EXPECT_EQ(ui.StatusText(0), "始点を入力して下さい。");
  EXPECT_EQ(ui.StatusText(1), "");
  EXPECT_EQ(ui.StatusHistory(),
            (std::vector<std::string>{"0:始点を入力して下さい。", "2:X=1"}));
}

// The button a message question put through Ask was answered with at once.
MsgResult Answered(Ui& ui, const std::string& text, MsgButtons buttons) {
  std::optional<MsgResult> got;
  const AskerLife asker;
  ui.Ask(MessageQuestion(text, "c", MsgIcon::Question, buttons), asker,
         [&](const QuestionAnswer& a) { got = a.result; });
  EXPECT_TRUE(got.has_value()) << text;
  return got.value_or(MsgResult::Cancel);
}

TEST(ScriptedUi, AnswersQuestionsFromTheQueueInOrder) {
  ScriptedUi ui;
  ui.QueueAnswer(MsgResult::No);
  ui.QueueAnswer(MsgResult::Cancel);
  ui.QueueFile("/tmp/a.dg4");
  ui.QueueFile(std::nullopt);
  EXPECT_EQ(Answered(ui, "保存しますか", MsgButtons::YesNoCancel), MsgResult::No);
  EXPECT_EQ(Answered(ui, "続けますか", MsgButtons::OkCancel), MsgResult::Cancel);
  EXPECT_EQ(ui.Messages().back(),
            (ShownMessage{"続けますか", "c", MsgIcon::Question, MsgButtons::OkCancel}));
  FileDialogRequest req;
  req.title = "開く";
  EXPECT_EQ(ui.OpenFileDialog(req), std::optional<std::string>("/tmp/a.dg4"));
  EXPECT_EQ(ui.SaveFileDialog(req), std::nullopt);
  EXPECT_EQ(ui.PendingAnswers(), 0u);
  ASSERT_EQ(ui.FileDialogs().size(), 2u);
  EXPECT_TRUE(ui.FileDialogs()[1].save);
}

TEST(ScriptedUi, UnexpectedQuestionsThrowNamingTheText) {
  ScriptedUi ui;
  try {
    Answered(ui, "オルベル 終了しますか。", MsgButtons::YesNo);
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("オルベル 終了しますか。"), std::string::npos);
  }
  ui.QueueAnswer(MsgResult::Yes);
  EXPECT_THROW(Answered(ui, "q", MsgButtons::OkCancel), std::logic_error);
  EXPECT_THROW(ui.OpenFileDialog({}), std::logic_error);
  // A question with OK alone informs; it asks nothing.
  EXPECT_EQ(Answered(ui, "info", MsgButtons::Ok), MsgResult::Ok);
}

// Whether a Ui lets a notice be given buttons, or answer with one: a choice made there would be
// the headless Ui's queued answer in a test and no answer at all in the program.
template <typename U>
concept NoticeTakesButtons = requires(U& ui) {
  ui.Notice("t", "c", MsgIcon::Question, MsgButtons::YesNo);
};
template <typename U>
concept NoticeAnswers = requires(U& ui) {
  { ui.Notice("t", "c", MsgIcon::Question) } -> std::convertible_to<MsgResult>;
};
template <typename U>
concept MessageBoxAnswers = requires(U& ui) {
  ui.MessageBox("t", "c", MsgIcon::Question, MsgButtons::YesNo);
};
static_assert(!NoticeTakesButtons<Ui> && !NoticeAnswers<Ui> && !MessageBoxAnswers<Ui>,
              "a choice is asked only through Ask");

// A notice is recorded with its OK button and takes none of the queued answers, which stay for
// the question they were queued for.
TEST(ScriptedUi, ANoticeTakesNoQueuedAnswer) {
  ScriptedUi ui;
  InstallUi(&ui);
  ui.QueueAnswer(MsgResult::Yes);
  TheUi().Notice("削除しました。", "c", MsgIcon::Information);
  EXPECT_EQ(ui.PendingAnswers(), 1u);
  EXPECT_EQ(Answered(TheUi(), "削除しますか", MsgButtons::YesNo), MsgResult::Yes);
  InstallUi(nullptr);
  EXPECT_EQ(ui.Messages(), (std::vector<ShownMessage>{
                               {"削除しました。", "c", MsgIcon::Information, MsgButtons::Ok},
                               {"削除しますか", "c", MsgIcon::Question, MsgButtons::YesNo}}));
}

// A text question is answered before Ask returns, from the queued texts in order (nullopt: the
// user cancelled); one nobody answered throws naming its prompt. A Ui that only knows the base
// answers would cancel every text question.
TEST(ScriptedUi, AnswersTextQuestionsAtOnceFromTheQueuedTexts) {
  ScriptedUi ui;
  ui.QueueText("12.5");
  ui.QueueText(std::nullopt);
  ui.QueueText("");
  struct Case {
    const char* prompt;
    MsgResult result;
    const char* text;
  };
  const Case cases[] = {
      {"工具径:", MsgResult::Ok, "12.5"},
      {"名前:", MsgResult::Cancel, ""},
      {"空:", MsgResult::Ok, ""},
  };
  const AskerLife asker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    Question q;
    q.kind = QuestionKind::Text;
    q.text = c.prompt;
    std::optional<QuestionAnswer> got;
    ui.Ask(q, asker, [&](const QuestionAnswer& a) { got = a; });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->result, c.result);
    EXPECT_EQ(got->text, c.text);
  }
  EXPECT_EQ(ui.Queries(), (std::vector<std::string>{"工具径:", "名前:", "空:"}));
  Question unanswered;
  unanswered.kind = QuestionKind::Text;
  unanswered.text = "深さ:";
  try {
    ui.Ask(unanswered, asker, [](const QuestionAnswer&) { FAIL() << "answered without a text"; });
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("深さ:"), std::string::npos);
  }
}

}  // namespace scripted_ui_test
}  // namespace orvel
