// The settings dialog on Qt widgets (offscreen): what it shows of the settings file, green
// captions of the settings that wait for the next start, "更新" through the widgets, the
// refused update that leaves the dialog open at the field, the "標準" colours, the script
// list, and the main window's Ctrl+O.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/TConfigDlg.h"
#include "app/qt/TOrvelForm.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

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

TEST_F(ConfigDlgQt, CtrlOOfTheMainWindowShowsTheDialog) {
  TOrvelForm form(ProgramFolder(), std::nullopt);
  form.show();
  QApplication::processEvents();
  QString shown;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = modal->objectName();
      modal->close();
    }
  });
  QAction* config = form.findChild<QAction*>("AcConfig");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  config->trigger();
  EXPECT_EQ(shown, QStringLiteral("ConfigDlg"));
}

}  // namespace config_dlg_qt_test
}  // namespace orvel
