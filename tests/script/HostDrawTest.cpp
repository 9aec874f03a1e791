// The drawing host functions' attribute procedures on a headless drawing window: the line
// type, width and pen they set reach the entities appended after them; values outside their
// lists fall back or change nothing; a full drawing ends even GetActivePage's run as a stop.
#include <gtest/gtest.h>

#include "../document/WindowFixture.h"
#include "document/RunState.h"
#include "script/ScriptRunControl.h"

namespace orvel {
namespace host_draw_test {

class HostDrawTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    TheCurrentAttributes() = CurrentAttributes{};
    runner = std::make_unique<ScriptRunner>(ScriptRunHooks{[this] { return window; }, {}, {}, {}}, nullptr);
  }
  void TearDown() override {
    TheCurrentAttributes() = CurrentAttributes{};
    WindowTest::TearDown();
  }
  const EntityHeader& At(int i) { return window->drawing().Header(i); }
  std::unique_ptr<ScriptRunner> runner;
};

TEST_F(HostDrawTest, AttributeProceduresReachLaterEntities) {
  ASSERT_TRUE(runner->ExecuteScript(
      "begin PenNo(5); LineWidth(2); LineType(2); Line(0, 0, 10, 0);"
      " PenNo(17); LineWidth(1); LineType(5); Line(0, 0, 0, 10);"
      " LineType(6); PenNo(0); LineWidth(0); Line(0, 0, 10, 10); end."));
  EXPECT_EQ(runner->StatusText(), " 正常終了");
  ASSERT_EQ(window->drawing().Count(), 3);
  EXPECT_EQ(At(0).Pen(), 4);
  EXPECT_TRUE(At(0).Thick());
  EXPECT_EQ(At(0).LineType(), 2);
  EXPECT_EQ(At(1).Pen(), 4) << "PenNo(17) changes nothing";
  EXPECT_FALSE(At(1).Thick()) << "only 2 is thick";
  EXPECT_EQ(At(1).LineType(), 0) << "5 is no line type";
  EXPECT_EQ(At(2).LineType(), 6);
  EXPECT_EQ(TheCurrentAttributes().pen, -1);
  const std::int32_t automatic = window->drawing().AddLine(false, 0, 0, 5, 5);
  EXPECT_EQ(At(2).Pen(), At(automatic).Pen()) << "PenNo(0) is the automatic pen";
}

TEST_F(HostDrawTest, AFullDrawingEndsEvenAPageQuestion) {
  while (window->drawing().Count() < window->drawing().Limits().entityLimit) window->drawing().AddPoint(false, 0, 0);
  EXPECT_TRUE(runner->ExecuteScript("var n: Integer; begin n := GetActivePage; n := Random(0); end."));
  EXPECT_EQ(runner->StatusText(), kRunDrawingFullText);  // not the user's stop
}

}  // namespace host_draw_test
}  // namespace orvel
