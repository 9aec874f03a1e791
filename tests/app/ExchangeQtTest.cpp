// The exchange menu inside the real main window under the offscreen Qt platform: a page written
// through the BMI "書き出し(&W)" items comes back through "読込み(&R)" into a new window; the DXF
// output options dialog's boxes, their order and remembered states, and "DXF書き出し(&W)".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "exchange/qt/TDxfOutOpDlg.h"
#include "document/RunState.h"
#include "exchange/ExportFile.h"
#include "platform/ProgramFolder.h"

namespace orvel {
namespace exchange_qt_test {

// Both write items run on one form, so the windows of the first pass are still there in the
// second. Each pass draws a single line in a new window, writes it, reads it back through the
// matching item and then checks whichever window is active.
TEST(ExchangeQt, APageWrittenToBmiComesBackIntoANewWindow) {
  testing::App();
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  testing::UiInstall install{ui};
  testing::TempFolder home;
  // Must come before the form is built, because ProgramFolder() is handed to its constructor and
  // the captions checked below lie under this folder.
  SetProgramFolder(home.Path());
  // The current attributes are shared by the whole program, so they are reset to keep an earlier
  // test from affecting the line drawn here.
  TheCurrentAttributes() = CurrentAttributes{};
  auto form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
  form->show();
  QApplication::processEvents();
  MainWindowWidgets* w = form->Widgets();

  for (const char* item : {"BmiOut", "BmiDoubleOut"}) {
    SCOPED_TRACE(item);
    form->Core().FileNewItemClick();
    QApplication::processEvents();
    ASSERT_NE(form->ActiveDrawingWindow(), nullptr);
    form->ActiveDrawingWindow()->Form().drawing().AddLine(false, 1, 2, 30, 40);
    const std::string path = home.Path() + "/" + item + ".txt";
    // The answer has to be queued before trigger(), which asks for a file while it runs. The same
    // path is queued twice, once for the write and once for the read.
    ui.QueueFile(path);
    w->Action(item)->trigger();
    ui.QueueFile(path);
    w->Action(std::string(item) == "BmiOut" ? "BmiIn" : "BmiDoubleIn")->trigger();
    QApplication::processEvents();
    const MdiDrawingWindow* read = form->ActiveDrawingWindow();
    ASSERT_NE(read, nullptr);
    // The caption is built from the name of the file read: BmiOut.txt becomes DRAW/BMIOUT.DG4
    // under the program folder, with the stem in capitals and the extension replaced.
    EXPECT_EQ(read->Caption(), home.Path() + "/DRAW/" + (std::string(item) == "BmiOut" ? "BMIOUT" : "BMIDOUBLEOUT") + ".DG4");
    const Drawing& d = read->Form().drawing();
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Header(0).Type(), kEntityLine);
    // Index 3 is the last of the four coordinates given to AddLine(false, 1, 2, 30, 40).
    EXPECT_DOUBLE_EQ(d.Geometry(0).D(3), 40);
  }
  EXPECT_TRUE(ui.Messages().empty());
  // The form goes while the scripted Ui, the temporary folder and the settings guard it ran under
  // still exist.
  form.reset();
}

/// The next widget the Tab key reaches (the focus chain also holds frames and the dialog).
QWidget* NextTabStop(QWidget* w) {
  // Steps on before testing, so passing a tab stop gives the one after it and passing the dialog
  // gives its first. The chain is a ring: at least one widget in it must take Tab focus, or the
  // loop never ends.
  do w = w->nextInFocusChain();
  while ((w->focusPolicy() & Qt::TabFocus) == 0);
  return w;
}

/// Runs the dialog's next showing: sets the boxes named in on/off, then presses the button.
void AnswerOptions(TDxfOutOpDlg* dialog, std::vector<const char*> on, std::vector<const char*> off,
                   const char* button) {
  // Call this before exec() or trigger(): those block, and the timer fires inside the dialog's own
  // event loop. The lists are captured by copy because the parameters are gone by then.
  QTimer::singleShot(0, dialog, [=] {
    for (const char* name : on) dialog->findChild<QCheckBox*>(name)->setChecked(true);
    for (const char* name : off) dialog->findChild<QCheckBox*>(name)->setChecked(false);
    dialog->findChild<QPushButton*>(button)->click();
  });
}

TEST(ExchangeQt, TheDxfOptionsDialogKeepsItsBoxesFromOneUseToTheNext) {
  testing::App();
  TDxfOutOpDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ＤＸＦ出力オプション"));
  const std::pair<const char*, const char*> boxes[] = {
      {"DrawCheck", "図形要素を出力する"}, {"DimCheck", "寸法線を出力する"},     {"TextCheck", "注記を出力する"},
      {"TitleCheck", "図枠を出力する"},    {"AllPageCheck", "全ページを出力する"}, {"PageNameOutCheck", "ページ名を出力する"}};
  // Tab order from the dialog's first stop: OK, キャンセル, then the boxes from the top.
  QWidget* w = NextTabStop(&dialog);
  EXPECT_EQ(w->objectName(), QStringLiteral("BitBtn1"));
  EXPECT_EQ(static_cast<QPushButton*>(w)->text(), QStringLiteral("OK"));
  w = NextTabStop(w);
  EXPECT_EQ(w->objectName(), QStringLiteral("BitBtn2"));
  EXPECT_EQ(static_cast<QPushButton*>(w)->text(), QStringLiteral("キャンセル"));
  for (const auto& [name, caption] : boxes) {
    w = NextTabStop(w);
    EXPECT_EQ(w->objectName(), QString::fromUtf8(name));
    EXPECT_EQ(static_cast<QCheckBox*>(w)->text(), QString::fromUtf8(caption));
  }
  // A default-constructed options struct supplies the expected starting state of the draw box.
  const DxfOutOptions initial;
  EXPECT_EQ(dialog.Options().draw, initial.draw);
  EXPECT_TRUE(dialog.Options().titleFrame);
  EXPECT_FALSE(dialog.Options().allPages);
  AnswerOptions(&dialog, {"AllPageCheck"}, {"DrawCheck"}, "BitBtn1");
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  // The second showing is cancelled with no box touched, so the checks after it show that the
  // states accepted in the first showing outlast both a reopening and a cancel.
  AnswerOptions(&dialog, {}, {}, "BitBtn2");
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_FALSE(dialog.Options().draw);
  EXPECT_TRUE(dialog.Options().allPages);
  EXPECT_TRUE(dialog.Options().dimensions);
}

// Three writes share one form and therefore one options dialog: nothing checked, drawing checked,
// and a target that is read-only.
TEST(ExchangeQt, DxfWriteWritesTheFileOnlyWithSomethingToWrite) {
  testing::App();
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  testing::UiInstall install{ui};
  testing::TempFolder home;
  SetProgramFolder(home.Path());
  auto form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
  form->show();
  QApplication::processEvents();
  form->Core().FileNewItemClick();
  QApplication::processEvents();
  ASSERT_NE(form->ActiveDrawingWindow(), nullptr);
  form->ActiveDrawingWindow()->Form().drawing().AddLine(false, 1, 2, 30, 40);
  QAction* write = form->Widgets()->Action("DxfOut");
  const std::string nothing = home.Path() + "/nothing.DXF";
  ui.QueueFile(nothing);
  // Turns off the four content boxes and leaves the two page boxes alone. OK is still pressed, so
  // the refusal comes from the write and not from a cancelled dialog.
  AnswerOptions(form->DxfOutOpDlg(), {}, {"DrawCheck", "DimCheck", "TextCheck", "TitleCheck"}, "BitBtn1");
  write->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(std::filesystem::exists(nothing));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kDxfNothingCheckedText);
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Error);
  const std::string drawn = home.Path() + "/drawn.DXF";
  ui.QueueFile(drawn);
  // Only DrawCheck needs setting, as the dialog still holds the other three content boxes off from
  // the previous run.
  AnswerOptions(form->DxfOutOpDlg(), {"DrawCheck"}, {}, "BitBtn1");
  write->trigger();
  QApplication::processEvents();
  std::ifstream in(drawn, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The entity name is followed by group code 8, the layer, with the value 0. Lines end in CR LF,
  // which is why the file is opened in binary mode.
  EXPECT_NE(text.find("LINE\r\n  8\r\n0\r\n"), std::string::npos);
  // A file the user may not write: refused with the reason before the options dialog shows.
  ASSERT_EQ(::chmod(drawn.c_str(), 0444), 0);
  // Drops the message recorded by the first write, which would otherwise make the count below 2.
  ui.Clear();
  ui.QueueFile(drawn);
  bool optionsShown = false;
  // If the options dialog did open, this would cancel it, so the test would fail rather than hang
  // in a modal loop. Otherwise the timer fires in processEvents() below, while the captured flag
  // is still alive.
  QTimer::singleShot(0, form->DxfOutOpDlg(), [&] {
    optionsShown = form->DxfOutOpDlg()->isVisible();
    if (optionsShown) form->DxfOutOpDlg()->findChild<QPushButton*>("BitBtn2")->click();
  });
  write->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(optionsShown);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, std::string(kExportFailedText) + "\n" + drawn + ": " + std::strerror(EACCES));
  std::ifstream again(drawn, std::ios::binary);
  // The refused write must leave the earlier content byte for byte as it was.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), text);
  form.reset();
}

}  // namespace exchange_qt_test
}  // namespace orvel
