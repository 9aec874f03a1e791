// The program-wide Ui slot: the silent default answers with the first button, an installed Ui
// takes over, and uninstalling restores the default.
#include "platform/Ui.h"

#include <gtest/gtest.h>

namespace orvel {
namespace ui_test {

TEST(UiSlot, SilentDefaultAnswersFirstButton) {
  InstallUi(nullptr);
  EXPECT_EQ(TheUi().MessageBox("x", "c", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
  EXPECT_EQ(TheUi().MessageBox("x", "c", MsgIcon::Warning, MsgButtons::OkCancel), MsgResult::Ok);
  TheUi().SetStatusText(0, "prompt");
  EXPECT_EQ(TheUi().StatusText(0), "prompt");
  const std::optional<QuestionAnswer> file = AskNowOrLater(FileQuestion({}, false), {});
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(file->Accepted());
}

}  // namespace ui_test
}  // namespace orvel
