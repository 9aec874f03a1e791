// Every button of the Dim page starts its own command once the program has entered its
// commands: the first step asks for something (a prompt, and a pick or an input it accepts).
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "app/CommandPages.h"
#include "app/CommandRegistry.h"

namespace orvel::pagestest {
namespace dim_page_buttons_test {

class DimPageButtonsTest : public PagesTest {
 protected:
  CommandPageLogic logic{ctx};
};

TEST_F(DimPageButtonsTest, EachButtonStartsACommandThatPrompts) {
  RegisterAllCommandSteps();
  TChildForm& w = OpenWindow();
  for (const CommandRow& b : CommandPageAt(kDimPage)->buttons) {
    EXPECT_NE(StepFunctionOf(b.code), &PlaceholderStep) << b.button;
    logic.CommandButtonClick(b.code);
    EXPECT_EQ(w.session().commandCode, b.code) << b.button;
    EXPECT_EQ(w.session().step, 1) << b.button;
    EXPECT_FALSE(w.prompt().empty()) << b.button;
    EXPECT_TRUE(w.pickMask() != 0 || w.inputFlags() != 0) << b.button;
  }
}

}  // namespace dim_page_buttons_test
}  // namespace orvel::pagestest
