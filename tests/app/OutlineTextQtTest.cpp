// The Tools menu's outline text under the offscreen Qt platform: the dialog "袋文字作成" opens
// from its menu item, keeps its text and font, and its OK turns the text in the chosen font
// into lines of a new drawing window "TTFont"; an empty text opens nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "../support/MissingTool.h"
#include "../support/ScopedSettings.h"
#include "FakeShell.h"
#include "QtTestApp.h"
#include "annotation/FreeTypeFont.h"
#include "annotation/qt/TtTextDlg.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/TOrvelForm.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace outline_text_qt_test {

using testing::App;
using testing::Resolved;
using testing::TempFolder;
using testing::UiInstall;

class OutlineTextQt : public ::testing::Test {
 protected:
  OutlineTextQt() {
    App();
    SetProgramFolder(home.Path());
    form = std::make_unique<TOrvelForm>(ProgramFolder(), std::nullopt);
    form->show();
    QApplication::processEvents();
  }
  ~OutlineTextQt() override { form.reset(); }

  /// Runs the menu item; while the dialog is shown, act plays on it.
  void RunItem(const std::function<void(TTtTextDlg&)>& act) {
    QAction* item = form->Widgets()->Action("TtTextItem");
    ASSERT_NE(item, nullptr);
    QTimer::singleShot(0, [this, act] {
      auto* dialog = form->findChild<TTtTextDlg*>("TtTextDlg");
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->isVisible());
      act(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    item->trigger();
    QApplication::processEvents();
  }

  ScopedSettings settings;  // the main window loads the settings file
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
  std::unique_ptr<TOrvelForm> form;
};

TEST_F(OutlineTextQt, OkTurnsTheTextIntoLinesOfANewWindow) {
  const std::optional<FontFile> file = FindFontFile("IPAGothic", "");
  if (!file || file->family != "IPAGothic")
    ORVEL_SKIP_OR_FAIL("the IPA Gothic font (package fonts-ipafont-gothic) is not installed");
  RunItem([](TTtTextDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "袋文字作成");
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(96);
    dialog.Edit1()->setFont(font);
    dialog.Edit1()->setText(QString::fromUtf8("■"));
    dialog.OKBtn()->click();
    EXPECT_FALSE(dialog.isVisible());
  });
  ASSERT_EQ(form->Windows().size(), 1u);
  auto* window = static_cast<MdiDrawingWindow*>(form->Windows()[0]);
  EXPECT_EQ(window->Caption(), "TTFont");
  EXPECT_EQ(window->Form().drawing().Count(), 4);  // the square's four sides
  // The dialog keeps its text for the next use; an empty text beeps and opens nothing.
  RunItem([this](TTtTextDlg& dialog) {
    EXPECT_EQ(dialog.Edit1()->text().toStdString(), "■");
    dialog.Edit1()->clear();
    const int beeps = ui.Beeps();
    dialog.OKBtn()->click();
    EXPECT_EQ(ui.Beeps(), beeps + 1);
    EXPECT_TRUE(dialog.isVisible());
  });
  EXPECT_EQ(form->Windows().size(), 1u);
  // The font button opens the font dialog inside the main window, over the outline dialog;
  // the font confirmed there with Enter becomes the edit box's, a cancelled one changes nothing.
  RunItem([this](TTtTextDlg& dialog) {
    struct Case {
      bool accept;
      const char* family;
    } cases[] = {{false, "IPAGothic"}, {true, "IPAMincho"}};
    for (const Case& c : cases) {
      dialog.Button1()->click();
      auto* fonts = qobject_cast<QFontDialog*>(InWindowDialogShown());
      ASSERT_NE(fonts, nullptr);
      EXPECT_EQ(fonts->window(), form.get());
      EXPECT_EQ(fonts->windowTitle().toStdString(), "フォント選択");
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      // The dialog lists a face by the name fontconfig gives first in the user's locale
      // (IPA明朝 under ja_JP), as the user sees it.
      QFont chosen(Resolved("IPAMincho"));
      chosen.setPixelSize(40);
      fonts->setCurrentFont(chosen);
      EXPECT_EQ(QFontInfo(dialog.Edit1()->font()).family(), Resolved("IPAGothic"));
      if (c.accept) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(fonts->isAncestorOf(QApplication::focusWidget()));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &enter);
      } else {
        fonts->reject();
      }
      EXPECT_EQ(InWindowDialogShown(), &dialog);
      EXPECT_EQ(QFontInfo(dialog.Edit1()->font()).family(), Resolved(c.family)) << c.accept;
    }
  });
}

}  // namespace outline_text_qt_test
}  // namespace orvel
