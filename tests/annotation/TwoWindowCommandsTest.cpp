// Dimension, note and symbol commands in two drawing windows at once: each window's command
// keeps its own elements, points and names between its events, and its own remembered values.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SymbolFixture.h"
#include "annotation/DimPageCommands.h"
#include "platform/Encoding.h"

namespace orvel {
namespace two_window_commands_test {

using test::HeadlessWindow;
using test::SymbolTest;

class TwoWindowCommandsTest : public SymbolTest {
 public:
  void SetUp() override {
    SymbolTest::SetUp();
    RegisterDimPageCommands();
    WriteSymbol("BOLT.QMS", {Line(0, 0, 10, 0)});
    WriteSymbol("NUT.QMS", {Line(0, 0, 0, 10)});
  }

  /// A new drawing window beside the fixture's, created and drawn once.
  std::unique_ptr<HeadlessWindow> NewWindow() {
    auto w = std::make_unique<HeadlessWindow>(limits, drawingSettings,
                                              WindowSettings{256, folder}, renderSettings);
    EXPECT_TRUE(w->Create());
    return w;
  }

  // Input as a window's input logic gives it: the point, value or text goes into that
  // window's session and the event carries it.
  static void Click(TChildForm& f, CommandEventKind kind, Point2 p) {
    f.session().cursorPoint = p;
    DispatchCommandEvent(f, kind);
  }
  static void PickIn(TChildForm& f, std::int32_t index, Point2 p) {
    f.pickedEntity = index;
    Click(f, kEventEntityPicked, p);
  }
  static void TextIn(TChildForm& f, const std::string& text) {
    DispatchCommandEvent(f, TypedEvent(f, kEventTyped, 0, text));
  }
  static void NumberIn(TChildForm& f, double v) { DispatchCommandEvent(f, TypedEvent(f, kEventTyped, v)); }

  static std::int32_t Last(const TChildForm& f) { return f.drawing().Count() - 1; }
  static const EntityGeometry& LastGeometry(TChildForm& f) {
    return f.drawing().Geometry(Last(f));
  }
  static int LastKind(TChildForm& f) { return f.drawing().Header(Last(f)).Type(); }
  static std::string PoolText(TChildForm& f, std::int32_t index, int word) {
    return Cp932ToUtf8(f.drawing().GetPoolString(f.drawing().Geometry(index).I(word)));
  }
  std::filesystem::path SavedSymbol(double d) const {
    return symbols / (d == 0 ? "FIRST.QMS" : "SECOND.QMS");
  }
};

// Each window's command must finish with what was given in that window: a command begun in
// one window, the same command begun in another, then both finished in turn. When a command's
// elements, points and names were one set for the program, the first window finished with
// what the second had given.
TEST_F(TwoWindowCommandsTest, ACommandBegunInTwoWindowsFinishesInEachWithItsOwnInput) {
  struct Case {
    const char* name;
    // The first steps of the command in a window whose drawing lies d mm off the origin.
    std::function<void(TChildForm&, double d)> begin;
    // The steps that finish it there.
    std::function<void(TChildForm&, double d)> finish;
    // What that window's drawing holds afterwards.
    std::function<void(TChildForm&, double d)> check;
  };
  const Case cases[] = {
      {"distance dimension between two points",
       [](TChildForm& f, double d) {
         f.drawing().AddPoint(false, d, d);
         f.drawing().AddPoint(false, d + 3, d + 4);
         StartCommand(f, 0x402);
         PickIn(f, 0, {d, d});
       },
       [](TChildForm& f, double d) {
         PickIn(f, 1, {d + 3, d + 4});
         Click(f, kEventRightClick, {d + 10, d});
       },
       [](TChildForm& f, double d) {
         ASSERT_EQ(LastKind(f), kEntityLinearDim);
         EXPECT_DOUBLE_EQ(LastGeometry(f).DW(8), 5);
         EXPECT_FLOAT_EQ(LastGeometry(f).F(2), static_cast<float>(d));
         EXPECT_FLOAT_EQ(LastGeometry(f).F(3), static_cast<float>(d));
       }},
      {"radius dimension of the circle picked",
       [](TChildForm& f, double d) {
         // The second window's circle has another index, so that a shared index shows.
         if (d != 0) f.drawing().AddPoint(false, 0, 0);
         f.drawing().AddCircle(false, d, d, d == 0 ? 5 : 7);
         StartCommand(f, 0x404);
         PickIn(f, Last(f), {d + 5, d});
       },
       [](TChildForm& f, double d) { Click(f, kEventRightClick, {d + 20, d + 20}); },
       [](TChildForm& f, double d) {
         ASSERT_EQ(LastKind(f), kEntityRadiusDim);
         EXPECT_DOUBLE_EQ(LastGeometry(f).DW(6), d == 0 ? 5 : 7);
         EXPECT_FLOAT_EQ(LastGeometry(f).F(2), static_cast<float>(d));
       }},
      {"coordinate dimension from the origin given",
       [](TChildForm& f, double d) {
         StartCommand(f, 0x409);
         Click(f, kEventTyped, {d, d});
       },
       [](TChildForm& f, double d) {
         Click(f, kEventIntersection, {d + 10, d + 20});
         Click(f, kEventRightClick, {d + 30, d + 30});
       },
       [](TChildForm& f, double) {
         ASSERT_EQ(LastKind(f), kEntityCoordinateDim);
         EXPECT_EQ(PoolText(f, Last(f), 4), "X10");
         EXPECT_EQ(PoolText(f, Last(f), 5), "Y20");
       }},
      {"leader note from the leader point given",
       [](TChildForm& f, double d) {
         StartCommand(f, 0x502);
         Click(f, kEventTyped, {d + 1, d + 2});
       },
       [](TChildForm& f, double d) {
         Click(f, kEventTyped, {d + 10, d + 10});
         TextIn(f, "A");
       },
       [](TChildForm& f, double d) {
         ASSERT_EQ(LastKind(f), kEntityLeaderNote);
         EXPECT_FLOAT_EQ(LastGeometry(f).F(2), static_cast<float>(d + 1));
         EXPECT_FLOAT_EQ(LastGeometry(f).F(3), static_cast<float>(d + 2));
       }},
      {"symbol placed under the name given",
       [](TChildForm& f, double d) {
         StartCommand(f, 0x300);
         TextIn(f, d == 0 ? "BOLT" : "NUT");
       },
       [](TChildForm& f, double d) {
         NumberIn(f, 0);
         Click(f, kEventTyped, {d, d});
       },
       [](TChildForm& f, double d) {
         ASSERT_EQ(LastKind(f), kEntitySymbol);
         EXPECT_EQ(f.drawing().GetPoolString(GetSymbol(LastGeometry(f)).name),
                   d == 0 ? "BOLT.QMS" : "NUT.QMS");
       }},
      {"symbol registered from the origin given",
       // Both circles lie where the windows show them (only what is drawn is collected); the
       // origins differ.
       [](TChildForm& f, double d) {
         f.drawing().AddCircle(true, 30, 40, 5);
         StartCommand(f, 0x308);
         Click(f, kEventTyped, {10 + d / 10, 10 + d / 10});
         Click(f, kEventTyped, {0, 0});
       },
       [this](TChildForm& f, double d) {
         ui.fileAnswers.push_back(SavedSymbol(d).string());
         Click(f, kEventTyped, {100, 100});
       },
       [this](TChildForm&, double d) {
         const SymbolFileResult file = ParseSymbolFile(test::ReadBytes(SavedSymbol(d)));
         ASSERT_TRUE(file.valid);
         ASSERT_EQ(file.primitives.size(), 1u);
         EXPECT_DOUBLE_EQ(file.primitives[0].v[0], 20 - d / 10);
         EXPECT_DOUBLE_EQ(file.primitives[0].v[1], 30 - d / 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<HeadlessWindow> first = NewWindow(), second = NewWindow();
    c.begin(first->form, 0);
    c.begin(second->form, 100);
    c.finish(first->form, 0);
    c.finish(second->form, 100);
    c.check(first->form, 0);
    c.check(second->form, 100);
  }
}

// A value a command remembers for its next use (the angled note's angle) is its window's: a
// new window offers the start value, and the first window still offers its own.
TEST_F(TwoWindowCommandsTest, ARememberedAngleIsOfferedOnlyInItsWindow) {
  const std::unique_ptr<HeadlessWindow> first = NewWindow(), second = NewWindow();
  StartCommand(first->form, 0x501);
  NumberIn(first->form, 30);
  StartCommand(second->form, 0x501);
  EXPECT_TRUE(second->form.defaultSet);
  EXPECT_EQ(second->form.defaultValue(), 0.0);
  StartCommand(first->form, 0x501);
  EXPECT_NEAR(first->form.defaultValue(), 30.0, 1e-9);
}

}  // namespace two_window_commands_test
}  // namespace orvel
