// Grid dialog rules: the pitch shown on opening and the range OK accepts (0.001-1000, although
// the label reads "Max 10000").
#include <gtest/gtest.h>

#include "document/GridDialogRules.h"
#include "RecordingUi.h"

namespace orvel {
namespace input_grid_dialog_test {

// Runs the grid dialog's rules without a dialog: Accept turns the typed text and the switch into a
// setting or into nothing, while PitchText and Shown reflect the setting the rules were built
// with. Refusals are also seen through the beeps a RecordingUi counts, so it is created before
// Accept is called.
TEST(InputGridDialog, AcceptsPitchesInRangeAndKeepsTheSwitch) {
  struct Case {
    const char* text;
    double pitch;
  };
  for (const Case& c : {Case{"0.001", 0.001}, Case{"1000", 1000.0}, Case{" 2.5 ", 2.5},
                        Case{"1e2", 100.0}, Case{"+5", 5.0}}) {
    test::RecordingUi ui;
    GridDialogRules rules({10.0, true});
    auto r = rules.Accept(c.text, false);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->pitch, c.pitch) << c.text;
    EXPECT_FALSE(r->shown);
    EXPECT_EQ(ui.beeps, 0) << c.text;
  }
}

TEST(InputGridDialog, RefusesWithABeepOutsideTheRangeOrNotANumber) {
  // Just outside either limit, then text that is no plain number: a trailing unit, a decimal
  // comma, blanks, and nan and inf, which a number parser may take.
  for (const char* text : {"5000", "0.0009", "1000.5", "abc", "", "   ", "10mm", "1,5", "-1",
                           "nan", "inf", "0"}) {
    test::RecordingUi ui;
    GridDialogRules rules({10.0, true});
    EXPECT_FALSE(rules.Accept(text, true)) << text;
    EXPECT_EQ(ui.beeps, 1) << text;
  }
}

TEST(InputGridDialog, ListItemsAreAllAccepted) {
  // One recorder serves the whole list, so the single check at the end covers each item.
  test::RecordingUi ui;
  GridDialogRules rules({1.0, true});
  for (const char* item : kGridPitchItems) EXPECT_TRUE(rules.Accept(item, true)) << item;
  EXPECT_EQ(ui.beeps, 0);
}

TEST(InputGridDialog, ShowsThePitchInGeneralFormat) {
  struct Case {
    double pitch;
    const char* text;
  };
  // One third shows the limit of 15 significant digits; whole pitches carry no decimal point.
  for (const Case& c : {Case{10.0, "10"}, Case{0.5, "0.5"}, Case{0.001, "0.001"},
                        Case{1.0 / 3.0, "0.333333333333333"}, Case{1000.0, "1000"}}) {
    GridDialogRules rules({c.pitch, false});
    EXPECT_EQ(rules.PitchText(), c.text);
    EXPECT_FALSE(rules.Shown());
  }
}

}  // namespace input_grid_dialog_test
}  // namespace orvel
