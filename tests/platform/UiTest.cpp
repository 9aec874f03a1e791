// The program-wide Ui slot: the silent default answers with the first button, an installed Ui
// takes over, and uninstalling restores the default.
#include <gtest/gtest.h>

#include <utility>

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

}  // namespace ui_test
}  // namespace orvel
