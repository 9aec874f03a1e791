// Every button of the Text and Symbol pages starts its own command once the program has entered
// its commands: the first step asks for something (a prompt, and a pick or an input it accepts).
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "app/CommandPages.h"
#include "app/CommandRegistry.h"

namespace orvel::pagestest {
namespace annotation_page_buttons_test {

class AnnotationPageButtonsTest : public PagesTest, public ::testing::WithParamInterface<int> {
 protected:
  CommandPageLogic logic{ctx};
};

TEST_P(AnnotationPageButtonsTest, EachButtonStartsACommandThatPrompts) {
  RegisterAllCommandSteps();
  TChildForm& w = OpenWindow();
  const CommandPageInfo* page = CommandPageAt(GetParam());
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->buttons.empty());
  for (const CommandRow& b : page->buttons) {
    EXPECT_NE(StepFunctionOf(b.code), &PlaceholderStep) << b.button;
    logic.CommandButtonClick(b.code);
    EXPECT_EQ(w.session().commandCode, b.code) << b.button;
    // Some commands skip straight to their picking step: any step past the start will do.
    EXPECT_GT(w.session().step, 0) << b.button;
    EXPECT_FALSE(w.prompt().empty()) << b.button;
    EXPECT_TRUE(w.pickMask() != 0 || w.inputFlags() != 0) << b.button;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, AnnotationPageButtonsTest,
                         ::testing::Values(static_cast<int>(kTextPage),
                                           static_cast<int>(kSymbolPage)),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == kTextPage ? std::string("Text")
                                                          : std::string("Symbol");
                         });

}  // namespace annotation_page_buttons_test
}  // namespace orvel::pagestest
