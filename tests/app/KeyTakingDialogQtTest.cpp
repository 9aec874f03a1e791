// Dialogs that take every key typed from the moment they are asked for, under the offscreen
// Qt platform. Keys are handed to Qt as the window system hands them, each to a window: the
// main window's until the desktop has moved the keyboard to the new dialog, the dialog's after
// it closed until the desktop has given the keyboard back. Qt drops the keys of a window that
// a modal dialog blocks, and nothing takes the keys of a closed one.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "QtTestApp.h"
#include "platform/qt/KeyTakingDialog.h"

namespace orvel {
namespace key_taking_dialog_qt_test {

using testing::App;

/// A main window with an editor, and a dialog with an editor that Enter accepts.
struct Windows {
  Windows() {
    main.setCentralWidget(mainEdit);
    main.show();
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    mainEdit->setFocus();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(dialogEdit);
    QObject::connect(dialogEdit, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    dialog.winId();  // its window exists, for the keys sent to it
  }
  bool app = (App(), true);  // before the widgets
  QMainWindow main;
  QLineEdit* mainEdit = new QLineEdit;
  QDialog dialog{&main};
  QLineEdit* dialogEdit = new QLineEdit;
};

/// Where the window system sends a key: to the main window, or to the dialog's window.
enum class To { Main, Dialog };

/// One key of text ('\n' is Enter) as the window system sends it to a window.
void Send(QWindow* window, char c) {
  const Qt::Key key = c == '\n' ? Qt::Key_Return : static_cast<Qt::Key>(QChar(c).toUpper().unicode());
  const QString text = c == '\n' ? QStringLiteral("\r") : QString(QChar(c));
  qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

/// Queues the keys of text as one burst, each to the window chosen for it when it is
/// delivered; returns once all are delivered, closing the dialog if they left it open (so that
/// a lost Enter fails the test instead of hanging it).
void Burst(Windows& w, const std::string& text, const std::function<To(std::size_t)>& to) {
  std::size_t delivered = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    QMetaObject::invokeMethod(qApp, [&w, &to, &delivered, i, c = text[i]] {
      Send(to(i) == To::Main ? w.main.windowHandle() : w.dialog.windowHandle(), c);
      ++delivered;
    }, Qt::QueuedConnection);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == text.size(); }, 5000));
  if (w.dialog.isVisible()) w.dialog.reject();
}

// Every key typed while a dialog is asked for and shows reaches its editor in order, whichever
// window the window system sent it to: a burst sent to the main window, whose keys Qt used to
// drop while the dialog blocked it before the desktop had focused the dialog ("120,80" came
// out as "1"), and one split between the two windows.
TEST(KeyTakingDialogQt, KeysSentToTheMainWindowWhileTheDialogShowsReachTheDialog) {
  const std::vector<std::pair<const char*, std::function<To(std::size_t)>>> cases = {
      {"all to the main window", [](std::size_t) { return To::Main; }},
      {"the first keys to the main window", [](std::size_t i) { return i < 3 ? To::Main : To::Dialog; }},
      {"alternating", [](std::size_t i) { return i % 2 == 0 ? To::Main : To::Dialog; }},
  };
  for (const auto& [name, to] : cases) {
    Windows w;
    int result = -1;
    QTimer::singleShot(0, &w.main, [&] { Burst(w, "120,80\n", to); });
    result = ExecTakingKeys(w.dialog);
    EXPECT_EQ(result, QDialog::Accepted) << name;
    EXPECT_EQ(w.dialogEdit->text().toStdString(), "120,80") << name;
    EXPECT_EQ(w.mainEdit->text().toStdString(), "") << name;
  }
}

// Keys typed after Enter closed the dialog belong to the window that had the keys before, in
// their order, also those the window system still sends to the closed dialog's window (they
// used to go to the closed dialog, where nothing took them).
TEST(KeyTakingDialogQt, KeysTypedAfterTheDialogClosedGoBackInOrder) {
  Windows w;
  QTimer::singleShot(0, &w.main, [&] {
    Burst(w, "12\n345", [](std::size_t i) { return i == 4 ? To::Main : To::Dialog; });
  });
  EXPECT_EQ(ExecTakingKeys(w.dialog), QDialog::Accepted);
  EXPECT_EQ(w.dialogEdit->text().toStdString(), "12");
  // The rest wait for the dialog's run to end, then the main window's editor takes them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.mainEdit->text().size() == 3; }, 5000));
  EXPECT_EQ(w.mainEdit->text().toStdString(), "345");
}

// While the dialog shows, the other windows get no click and cannot be closed, as under Qt's
// own modality; Esc cancels the dialog; DialogTakingKeys names it meanwhile.
TEST(KeyTakingDialogQt, OtherWindowsAreBlockedWhileTheDialogShows) {
  Windows w;
  w.mainEdit->setText(QStringLiteral("text"));
  bool mainSelected = false;
  bool mainClosed = true;
  QDialog* taking = nullptr;
  QObject::connect(w.mainEdit, &QLineEdit::selectionChanged, [&] { mainSelected = true; });
  QTimer::singleShot(0, &w.main, [&] {
    taking = DialogTakingKeys();
    QTest::mouseDClick(w.mainEdit, Qt::LeftButton);  // would select the word
    mainClosed = w.main.close();
    qt_handleKeyEvent(w.dialog.windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString());
  });
  EXPECT_EQ(ExecTakingKeys(w.dialog), QDialog::Rejected);
  EXPECT_EQ(taking, &w.dialog);
  EXPECT_EQ(DialogTakingKeys(), nullptr);
  EXPECT_FALSE(mainSelected);
  EXPECT_FALSE(mainClosed);
  EXPECT_TRUE(w.main.isVisible());
}

}  // namespace key_taking_dialog_qt_test
}  // namespace orvel
