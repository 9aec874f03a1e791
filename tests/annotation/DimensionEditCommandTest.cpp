// Moving, aligning and editing dimensions played as event sequences on a headless window.
#include <cmath>

#include "DimCommandFixture.h"
#include "annotation/DimEditRules.h"

namespace orvel::test {
namespace dimension_edit_command_test {

constexpr std::int32_t kHorizontal = 0x400, kRadius = 0x404, kProgressive = 0x40A,
                       kMove = 0x40C, kAlign = 0x40D, kEdit = 0x40E;

class DimensionEditCommandTest : public DimCommandTest {
 protected:
  /// A horizontal dimension of the line (x1, y) - (x2, y) placed at (px, py).
  std::int32_t Horizontal(double x1, double x2, double y, double px, double py) {
    const std::int32_t line = drawing().AddLine(false, x1, y, x2, y);
    Start(kHorizontal);
    Pick(line, x1, y);
    Place(px, py);
    return Last();
  }
};

TEST_F(DimensionEditCommandTest, MovingAProgressiveXDimensionChangesItsHeightOnly) {
  const std::int32_t base = drawing().AddLine(false, 0, 0, 0, 50);
  Start(kProgressive);
  Pick(base, 0, 10);
  Snap(30, 5);
  Place(30, 40);
  const std::int32_t dim = Last();
  const EntityGeometry before = G(dim);
  const int groups = UndoGroups();
  Start(kMove);
  EXPECT_EQ(Prompt(), "移動する寸法線を選択して下さい。");
  EXPECT_EQ(window->pickMask(), kPickDimensions | kPickCurrentPageOnly);
  Pick(dim, 30, 40);
  EXPECT_EQ(Prompt(), "異動先の座標を入力して下さい。");
  EXPECT_EQ(window->rubberBand().kind(), kRubberDimension);
  Place(55, 60);
  EXPECT_EQ(window->rubberBand().kind(), kRubberNone);
  EXPECT_FLOAT_EQ(G(dim).F(0), 30);
  EXPECT_FLOAT_EQ(G(dim).F(1), 60);
  for (int w = 2; w < 16; ++w) EXPECT_EQ(G(dim).I(w), before.I(w)) << w;
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_EQ(Step(), 1);
  UndoLastGroup(*window);
  EXPECT_EQ(G(dim), before);
}

TEST_F(DimensionEditCommandTest, MovingOtherKindsTakesThePointAndRecentresLinearTexts) {
  const std::int32_t circle = drawing().AddCircle(false, 0, 0, 5);
  Start(kRadius);
  Pick(circle, 5, 0);
  Place(10, 10);
  const std::int32_t radius = Last();
  Start(kMove);
  Pick(radius, 10, 10);
  Place(-8, 12);
  EXPECT_FLOAT_EQ(G(radius).F(0), -8);
  EXPECT_FLOAT_EQ(G(radius).F(1), 12);

  const std::int32_t linear = Horizontal(0, 40, 0, 70, 20);
  link.centred = true;
  Start(kMove);
  Pick(linear, 70, 20);
  Place(90, -15);
  // The dimension line passes through the new point; the text is centred between the feet.
  EXPECT_FLOAT_EQ(G(linear).F(1), -15);
  EXPECT_FLOAT_EQ(G(linear).F(0), 16.8f);
}

TEST_F(DimensionEditCommandTest, MoveRefusesEverythingButAPickOfADimension) {
  Start(kMove);
  for (CommandEventKind event :
       {kEventTyped, kEventRightClick, kEventIntersection, kEventFileChosen}) {
    DispatchCommandEvent(*window, event);
    EXPECT_EQ(Step(), 1);
  }
  EXPECT_EQ(ui.beeps, 4);
}

// Three horizontal dimensions at different heights aligned on a fourth: each text point goes
// straight up or down onto the reference line, one undo group each.
TEST_F(DimensionEditCommandTest, AligningPutsTextsOnTheReferenceLine) {
  const std::int32_t reference = Horizontal(0, 40, 0, 20, 30);
  std::vector<std::int32_t> dims;
  for (double x : {60.0, 100.0, 140.0}) dims.push_back(Horizontal(x, x + 20, 0, x + 10, x / 10));
  const int groups = UndoGroups();
  Start(kAlign);
  EXPECT_EQ(Prompt(), "整列基準になる寸法線を選択して下さい。");
  Pick(reference, 20, 30);
  EXPECT_EQ(Prompt(), "整列する寸法線を選択して下さい。");
  EXPECT_EQ(window->pickMask(), kPickDimensions);
  for (std::int32_t d : dims) {
    const float x = G(d).F(0);
    Pick(d, x, G(d).F(1));
    EXPECT_NEAR(G(d).F(0), x, 1e-4);
    EXPECT_NEAR(G(d).F(1), 30, 1e-4);
    EXPECT_EQ(Step(), 2);
  }
  EXPECT_EQ(UndoGroups(), groups + 3);
}

TEST_F(DimensionEditCommandTest, AligningAcceptsOnlyLinearDimensions) {
  const std::int32_t circle = drawing().AddCircle(false, 0, 0, 5);
  Start(kRadius);
  Pick(circle, 5, 0);
  Place(10, 10);
  const std::int32_t radius = Last();
  const std::int32_t linear = Horizontal(20, 40, 0, 30, 10);
  Start(kAlign);
  Pick(radius, 10, 10);
  EXPECT_EQ(LastMessage(), "整列対象は水平.垂直.距離寸法のみです。");
  EXPECT_EQ(Step(), 1);
  Pick(linear, 30, 10);
  Pick(radius, 10, 10);
  EXPECT_EQ(LastMessage(), "整列対象は水平.垂直.距離寸法のみです。");
  EXPECT_EQ(Step(), 2);
}

TEST_F(DimensionEditCommandTest, EditShowsTheEditorAndRedrawsAfterOk) {
  const std::int32_t dim = Horizontal(0, 25, 0, 10, 10);
  link.editor = [](TChildForm& w, std::int32_t entity) {
    DimEditRules r;
    r.FormShow(w.drawing(), entity);
    r.FitClick(FitZone::H7);
    return r.OkBtnClick(w);
  };
  Start(kEdit);
  EXPECT_EQ(Prompt(), "編集する寸法線を選択して下さい。");
  Pick(dim, 10, 10);
  EXPECT_EQ(link.editorShown, 1);
  EXPECT_EQ(Text(dim, 10), "25H7");
  EXPECT_TRUE(drawing().State(dim).Has(EntityState::kDrawn));
  EXPECT_EQ(Step(), 1);
  UndoLastGroup(*window);
  EXPECT_EQ(Text(dim, 10), "25");
  EXPECT_EQ(G(dim).I(11), -1);
}

// The editor shown inside the main window answers when it closes: its OK has written the texts,
// and the dimension is drawn again and the command starts anew; before that the command waits.
TEST_F(DimensionEditCommandTest, AnEditAnsweredLaterRedrawsWhenTheEditorCloses) {
  const std::int32_t dim = Horizontal(0, 25, 0, 10, 10);
  link.later = true;
  Start(kEdit);
  Pick(dim, 10, 10);
  ASSERT_TRUE(link.question);
  EXPECT_EQ(Step(), 2);
  drawing().State(dim).Set(EntityState::kDrawn, false);
  DimEditRules r;
  r.FormShow(drawing(), dim);
  r.FitClick(FitZone::H7);
  ASSERT_TRUE(r.OkBtnClick(*window));
  link.question(AnswerOk(true));
  EXPECT_EQ(Text(dim, 10), "25H7");
  EXPECT_TRUE(drawing().State(dim).Has(EntityState::kDrawn));
  EXPECT_EQ(Step(), 1);
  // Cancelled later: nothing is drawn and the command starts anew.
  Pick(dim, 10, 10);
  drawing().State(dim).Set(EntityState::kDrawn, false);
  link.question(AnswerOk(false));
  EXPECT_FALSE(drawing().State(dim).Has(EntityState::kDrawn));
  EXPECT_EQ(Step(), 1);
}

TEST_F(DimensionEditCommandTest, ACancelledEditChangesNothing) {
  const std::int32_t dim = Horizontal(0, 25, 0, 10, 10);
  const EntityGeometry before = G(dim);
  const int groups = UndoGroups();
  link.editor = [](TChildForm&, std::int32_t) { return false; };
  Start(kEdit);
  Pick(dim, 10, 10);
  EXPECT_EQ(link.editorShown, 1);
  EXPECT_EQ(G(dim), before);
  EXPECT_EQ(UndoGroups(), groups);
  EXPECT_EQ(Step(), 1);
}

}  // namespace dimension_edit_command_test
}  // namespace orvel::test
