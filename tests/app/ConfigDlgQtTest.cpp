// The settings dialog on Qt widgets (offscreen): what it shows of the settings file, green
// captions of the settings that wait for the next start, "更新" through the widgets, the
// refused update that leaves the dialog open at the field, the "標準" colours, the script
// list, the main window's Ctrl+O, and the question, colour and file choices answered later
// inside the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <fstream>
#include <iterator>

#include "../document/RecordingUi.h"
#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/TConfigDlg.h"
#include "app/qt/TOrvelForm.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace config_dlg_qt_test {

using testing::App;
using testing::ReadAll;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

class ConfigDlgQt : public ::testing::Test {
 protected:
  ConfigDlgQt() {
    App();
    SetProgramFolder(home.Path());
  }
  void Show(const std::string& ini, const std::vector<std::string>& quickTexts = {}) {
    home.Write("Orvel6.ini", ini);
    dialog.FormShow(quickTexts);
    dialog.show();
    QApplication::processEvents();
  }
  QLineEdit* Edit(const char* name) { return qobject_cast<QLineEdit*>(dialog.Control(name)); }
  int CheckedIndex(const char* name) {
    auto* group = dialog.Control(name)->findChild<QButtonGroup*>();
    return group ? group->checkedId() : -2;
  }
  std::string Key(const char* section, const char* key) {
    return IniFile::Load(IniFilePath()).ini.Find(section, key).value_or("(missing)");
  }

  // The application exists before the widgets below are made.
  QApplication& app = App();
  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  int applied = 0;
  TConfigDlg dialog{nullptr, [this] { ++applied; }};
};

TEST_F(ConfigDlgQt, ShowsTheFileWithChoicesForUnlistedValues) {
  Show("[CONFIG]\r\nScale=1.25\r\nScrollFac=300\r\n[PLOTTER]\r\nBaudRate=19200\r\nCommPort=3\r\nByteSize=7\r\n",
       {"\x83\x5C\x83\x74\x83\x67"});  // ソフト
  EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
  EXPECT_EQ(Edit("Scale")->text(), QStringLiteral("1.25"));
  EXPECT_EQ(Edit("ScrollFac")->text(), QStringLiteral("300"));
  EXPECT_EQ(CheckedIndex("BaudRate"), 3);
  EXPECT_EQ(dialog.Control("BaudRate")->findChild<QButtonGroup*>()->checkedButton()->text(), QStringLiteral("9600"));
  EXPECT_EQ(CheckedIndex("CommPort"), 1);
  EXPECT_EQ(CheckedIndex("ByteSize"), 0);
  EXPECT_EQ(dialog.QuickTextEditor()->toPlainText(), QStringLiteral("ソフト\n"));
  EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Control("Font"))->currentText(), QStringLiteral("ＭＳ ゴシック"));
  auto* autoPens = dialog.findChild<QGroupBox*>("AutoPenGroup");
  ASSERT_NE(autoPens, nullptr);
  EXPECT_EQ(autoPens->title(), QStringLiteral(" AUTO色設定　　　　"));
  for (const char* pen : {"AutoPenLine", "AutoPenDim", "AutoPenText", "AutoPenSymbol"})
    EXPECT_TRUE(autoPens->isAncestorOf(dialog.Control(pen))) << pen;
}

TEST_F(ConfigDlgQt, CaptionsOfNextStartSettingsAreGreen) {
  Show("");
  const QColor green(0, 128, 0);
  for (const ConfigControl& c : ConfigControls()) {
    QWidget* caption = dialog.Caption(c.name);
    ASSERT_NE(caption, nullptr) << c.name;
    EXPECT_EQ(caption->palette().color(QPalette::WindowText) == green, c.nextStart) << c.name;
  }
  for (const char* list : {"QuickText", "ScriptList"})
    EXPECT_EQ(dialog.Caption(list)->palette().color(QPalette::WindowText), green) << list;
}

TEST_F(ConfigDlgQt, UpdateWritesTheFileAppliesAndCloses) {
  Show("[PLOTTER]\r\nBaudRate=19200\r\n[TEXT]\r\nQuickTextCount=1\r\nQuickText0=A\r\n");
  Edit("Scale")->setText(QStringLiteral("abc"));
  qobject_cast<QCheckBox*>(dialog.Control("ShowGrid"))->setChecked(true);
  dialog.QuickTextEditor()->setPlainText(QString());
  ui.QueueAnswer(MsgResult::Ok);
  dialog.findChild<QPushButton*>("OkBtn")->click();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Key("CONFIG", "Scale"), "0");
  EXPECT_EQ(Settings.Scale, 0.5);
  EXPECT_TRUE(Settings.ShowGrid);
  EXPECT_EQ(Key("PLOTTER", "BaudRate"), "9600");
  EXPECT_EQ(Key("TEXT", "QuickTextCount"), "0");
}

// The quick texts take effect at the next start, yet a second showing in the same run showed
// the start's list again, and its "更新" wrote that list back over the user's new texts.
TEST_F(ConfigDlgQt, QuickTextsWrittenByUpdateAreShownAgainInTheSameRun) {
  Show("", {"A"});
  dialog.QuickTextEditor()->setPlainText(QStringLiteral("B\nC\n"));
  ui.QueueAnswer(MsgResult::Ok);
  dialog.findChild<QPushButton*>("OkBtn")->click();
  Show(ReadAll(IniFilePath()), {"A"});
  EXPECT_EQ(dialog.QuickTextEditor()->toPlainText(), QStringLiteral("B\nC\n"));
  ui.QueueAnswer(MsgResult::Ok);
  dialog.findChild<QPushButton*>("OkBtn")->click();
  EXPECT_EQ(Key("TEXT", "QuickText1"), "C");
}

TEST_F(ConfigDlgQt, ARefusedUpdateKeepsTheDialogOpenAtTheField) {
  const std::string ini = "[CONFIG]\r\nZoomFac=1.5\r\n";
  Show(ini);
  dialog.activateWindow();
  Edit("ZoomFac")->setText(QStringLiteral("1,5"));
  dialog.Pages()->setCurrentIndex(3);
  ui.QueueAnswer(MsgResult::Ok);
  dialog.findChild<QPushButton*>("OkBtn")->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(Texts(ui).back(), "'1,5' は有効な浮動小数点数値ではありません。");
  EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
  EXPECT_EQ(QApplication::focusWidget(), Edit("ZoomFac"));
  EXPECT_EQ(ReadAll(IniFilePath()), ini);
}

// Enter in a one-line field presses the default button, which closes without writing.
TEST_F(ConfigDlgQt, EnterAndEscCloseWithoutWriting) {
  const std::string ini = "[CONFIG]\r\nScale=2\r\n";
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    Show(ini);
    Edit("Scale")->setText(QStringLiteral("3"));
    Edit("Scale")->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(Edit("Scale"), &press);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible()) << key;
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ReadAll(IniFilePath()), ini);
  }
}

TEST_F(ConfigDlgQt, StandardButtonsGiveTheDefaultColours) {
  Show("[CONFIG]\r\nScreenColor=255\r\nTempColor=0\r\n");
  for (const char* name : {"ScreenColor", "TempColor"}) {
    dialog.findChild<QPushButton*>(QString::fromUtf8(name) + QStringLiteral("Def"))->click();
    EXPECT_EQ(dialog.Form()[name].color, FindConfigControl(name)->defaultColor) << name;
  }
  EXPECT_EQ(dialog.Form()["HitColor"].color, 0x00D7FFu);
}

TEST_F(ConfigDlgQt, ScriptListKeepsItsLinesBetweenShowingsAndTakesAddedScripts) {
  dialog.SetScriptList({"/s/a.pas", ""});
  Show("");
  const std::string added = home.Write("Script/b.pas", "");
  ui.QueueFile(added);
  dialog.ScriptAddBtnClick();
  Show("");
  EXPECT_EQ(dialog.Form().scripts, (std::vector<std::string>{"/s/a.pas", "", added}));
}

// The dialog shows inside the main window, not in a window of its own, and Enter in its
// first field presses its default button "閉じる", which writes nothing.
TEST_F(ConfigDlgQt, CtrlOShowsTheDialogInsideTheMainWindowAndEnterClosesIt) {
  TOrvelForm form(ProgramFolder(), std::nullopt);
  form.show();
  QApplication::processEvents();
  const std::string ini = ReadAll(IniFilePath());
  QAction* config = form.findChild<QAction*>("AcConfig");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  config->trigger();
  QDialog* shown = InWindowDialogShown();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), QStringLiteral("ConfigDlg"));
  EXPECT_EQ(shown->window(), &form);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Shown again while open: refused, the user's edits stay.
  qobject_cast<QLineEdit*>(form.ConfigDlg()->Control("Scale"))->setText(QStringLiteral("7"));
  EXPECT_FALSE(form.ConfigDlg()->Execute({}));
  EXPECT_EQ(qobject_cast<QLineEdit*>(form.ConfigDlg()->Control("Scale"))->text(), QStringLiteral("7"));
  QWidget* field = QApplication::focusWidget();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(shown->isAncestorOf(field));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  EXPECT_EQ(shown->result(), QDialog::Rejected);
  EXPECT_EQ(ReadAll(IniFilePath()), ini);
}

// In a main window too small for the dialog its frame stays inside the window, and the pages
// scroll to every control: "更新" and "閉じる" stay in reach.
TEST_F(ConfigDlgQt, InASmallMainWindowTheDialogFitsAndItsPagesScroll) {
  TOrvelForm form(ProgramFolder(), std::nullopt);
  form.show();
  struct Case {
    QSize window;
    bool scrolls;
  } cases[] = {{QSize(1600, 1200), false}, {QSize(560, 420), true}};
  for (const Case& c : cases) {
    form.resize(c.window);
    QApplication::processEvents();
    ASSERT_TRUE(form.ConfigDlg()->Execute({}));
    QDialog* shown = InWindowDialogShown();
    ASSERT_EQ(shown, form.ConfigDlg());
    QApplication::processEvents();
    const QWidget* frame = shown->parentWidget();
    EXPECT_TRUE(form.rect().contains(frame->geometry())) << c.window.width();
    auto* scroll = shown->findChild<QScrollArea*>("PagesScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0 || scroll->horizontalScrollBar()->maximum() > 0, c.scrolls)
        << c.window.width();
    for (const char* button : {"OkBtn", "CanBtn"}) {
      const QWidget* b = shown->findChild<QPushButton*>(button);
      EXPECT_TRUE(form.rect().contains(QRect(b->mapTo(&form, QPoint(0, 0)), b->size()))) << button;
    }
    shown->reject();
  }
}

// "更新"'s question waits in the main window: nothing is written, applied or closed before
// its answer, which then writes what the dialog held when "更新" was pressed; a dialog gone
// before the answer takes no part in it, while the answer is still written.
TEST_F(ConfigDlgQt, UpdateActsWhenItsQuestionIsAnsweredLater) {
  Show("[CONFIG]\r\nScale=2\r\n");
  test::RecordingUi later;
  later.answerLater = true;
  Edit("Scale")->setText(QStringLiteral("3"));
  dialog.findChild<QPushButton*>("OkBtn")->click();
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.text, kConfigConfirmText);
  QApplication::processEvents();
  Edit("Scale")->setText(QStringLiteral("4"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Key("CONFIG", "Scale"), "2");
  later.AnswerPending(MsgResult::Ok);
  EXPECT_EQ(Key("CONFIG", "Scale"), "3");
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(dialog.isVisible());

  // A refused field takes the keyboard once the notice is answered.
  Show("[CONFIG]\r\nScale=2\r\n");
  dialog.activateWindow();
  Edit("ZoomFac")->setText(QStringLiteral("x"));
  dialog.findChild<QPushButton*>("OkBtn")->click();
  later.AnswerPending(MsgResult::Ok);
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_NE(QApplication::focusWidget(), Edit("ZoomFac"));
  later.AnswerPending(MsgResult::Ok);
  EXPECT_EQ(QApplication::focusWidget(), Edit("ZoomFac"));
  EXPECT_TRUE(dialog.isVisible());

  int appliedByGone = 0;
  auto gone = std::make_unique<TConfigDlg>(nullptr, [&appliedByGone] { ++appliedByGone; });
  gone->FormShow({});
  qobject_cast<QLineEdit*>(gone->Control("Scale"))->setText(QStringLiteral("5"));
  gone->findChild<QPushButton*>("OkBtn")->click();
  gone.reset();
  later.AnswerPending(MsgResult::Ok);
  EXPECT_EQ(Key("CONFIG", "Scale"), "5");
  EXPECT_EQ(appliedByGone, 0);
}

// The colour button opens the colour choice inside the window; Enter takes the colour shown,
// Cancel keeps the old one, and a settings dialog gone meanwhile takes nothing.
TEST_F(ConfigDlgQt, TheColourChoiceOpensInsideTheWindowAndEnterTakesIt) {
  Show("[CONFIG]\r\nScreenColor=255\r\n");
  auto* button = qobject_cast<QPushButton*>(dialog.Control("ScreenColor"));
  ASSERT_NE(button, nullptr);
  struct Case {
    bool accept;
    ColorRef color;
  } cases[] = {{false, 255}, {true, 0x563412}};
  for (const Case& c : cases) {
    button->click();
    auto* colors = qobject_cast<QColorDialog*>(InWindowDialogShown());
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->window(), &dialog);
    EXPECT_EQ(colors->currentColor(), QColor(255, 0, 0));
    colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
    QApplication::processEvents();
    EXPECT_EQ(dialog.Form()["ScreenColor"].color, 255u);
    if (c.accept) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &enter);
    } else {
      colors->reject();
    }
    EXPECT_EQ(InWindowDialogShown(), nullptr);
    EXPECT_EQ(dialog.Form()["ScreenColor"].color, c.color) << c.accept;
  }
  auto gone = std::make_unique<TConfigDlg>(nullptr, [] {});
  gone->FormShow({});
  gone->show();
  qobject_cast<QPushButton*>(gone->Control("GridColor"))->click();
  QPointer<QColorDialog> colors = qobject_cast<QColorDialog*>(InWindowDialogShown());
  ASSERT_NE(colors, nullptr);
  gone.reset();
  EXPECT_EQ(colors, nullptr);  // it went with the window it stood in
}

// The browse buttons open the file dialog inside the window; the folder or file accepted there
// goes into the field, a cancelled one leaves it.
TEST_F(ConfigDlgQt, BrowseButtonsChooseInsideTheWindow) {
  Show("");
  const std::string tool = home.Write("bin/edit", "");
  struct Case {
    const char* control;
    std::string chosen;
    QFileDialog::FileMode mode;
  } cases[] = {{"Dg4Folder", home.Path() + "/bin", QFileDialog::Directory},
               {"NcViewTool", tool, QFileDialog::ExistingFile}};
  for (const Case& c : cases) {
    for (bool accept : {false, true}) {
      Edit(c.control)->setText(QStringLiteral("old"));
      dialog.findChild<QToolButton*>(QString::fromUtf8(c.control) + QStringLiteral("Browse"))->click();
      auto* chooser = qobject_cast<QFileDialog*>(InWindowDialogShown());
      ASSERT_NE(chooser, nullptr) << c.control;
      EXPECT_EQ(chooser->window(), &dialog);
      EXPECT_EQ(chooser->fileMode(), c.mode);
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromStdString(c.chosen));
      QDialog* asDialog = chooser;  // its accept is protected in QFileDialog
      if (accept) asDialog->accept();
      else asDialog->reject();
      QApplication::processEvents();
      EXPECT_EQ(InWindowDialogShown(), nullptr);
      EXPECT_EQ(Edit(c.control)->text().toStdString(), accept ? c.chosen : "old") << c.control;
    }
  }
}

}  // namespace config_dlg_qt_test
}  // namespace orvel
