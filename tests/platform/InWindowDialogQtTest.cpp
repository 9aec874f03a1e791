// Dialogs shown inside a window, under the offscreen Qt platform: keys and clicks are handed to
// Qt as the window system hands them, to the main window, each at its turn. The dialog takes
// the keyboard at once and gives it back when it closes; Tab stays inside it; while it is open
// the rest of the window takes no click, shortcut or close request.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/ClosedPopupKeys.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/QtUi.h"

namespace orvel {
namespace in_window_dialog_qt_test {

// Made once and never destroyed: tearing Qt down among the other statics at exit crashes.
void App() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
}

/// A main window with an editor that has the keyboard, a button and a Ctrl+S action; a dialog
/// with two fields, OK (the default button) and Cancel.
struct Windows {
  Windows() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(mainEdit);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    main.setCentralWidget(central);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [this] { ++saves; });
    main.addAction(save);
    main.resize(600, 400);
    main.show();
    QApplication::setActiveWindow(&main);
    mainEdit->setFocus();
    auto* fields = new QVBoxLayout(&dialog);
    first->setObjectName("First");
    second->setObjectName("Second");
    second->setText("xy");
    fields->addWidget(first);
    fields->addWidget(second);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    fields->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.setWindowTitle("Dialog");
  }
  bool Open() {
    return OpenInWindow(dialog, main, QPoint(20, 20), [this](int r) {
      result = r;
      focusWhenDone = QApplication::focusWidget();
    });
  }
  /// One key as the window system gives it to the main window.
  void Key(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    qt_handleKeyEvent(main.windowHandle(), QEvent::KeyPress, key, mods, text);
    qt_handleKeyEvent(main.windowHandle(), QEvent::KeyRelease, key, mods, text);
  }
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) Key(static_cast<Qt::Key>(QChar(*c).toUpper().unicode()), QString(QChar(*c)));
  }

  bool app = (App(), true);  // before the widgets
  QMainWindow main;
  QLineEdit* mainEdit = new QLineEdit;
  QPushButton* button = new QPushButton("button");
  QAction* save = new QAction(&main);
  QDialog dialog{&main};
  QLineEdit* first = new QLineEdit;
  QLineEdit* second = new QLineEdit;
  int clicks = 0;
  int saves = 0;
  std::optional<int> result;
  QWidget* focusWhenDone = nullptr;
};

/// A folder of the temporary folder holding one file, gone with it, and a file request of a
/// filter that starts there.
struct OneFileFolder {
  OneFileFolder(const char* name, const char* file, const char* filter)
      : path(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(path);
    std::ofstream(path / file) << "x";
    request.filter = filter;
    request.initialFolder = path.string();
  }
  ~OneFileFolder() { std::filesystem::remove_all(path); }

  std::filesystem::path path;
  FileDialogRequest request;
};

// The keys typed after the one that opened the dialog go into it, in order and at once: its
// first field has the keyboard, Tab moves to the next selecting its text as a dialog window's
// Tab does, Enter presses OK; the key after Enter goes back to the editor that had the
// keyboard, which has it again before the dialog's answer is handed on.
TEST(InWindowDialogQt, TheDialogTakesTheKeysAtOnceAndGivesThemBack) {
  Windows w;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.dialog.window(), &w.main);
  EXPECT_TRUE(w.dialog.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), w.first);
  w.Type("ab");
  w.Key(Qt::Key_Tab);
  w.Type("77");
  w.Key(Qt::Key_Return, "\r");
  w.Type("c");
  EXPECT_EQ(w.first->text().toStdString(), "ab");
  EXPECT_EQ(w.second->text().toStdString(), "77");
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Accepted);
  EXPECT_EQ(w.focusWhenDone, w.mainEdit);
  EXPECT_FALSE(w.dialog.isVisible());
  EXPECT_EQ(w.mainEdit->text().toStdString(), "c");
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

// While the dialog is open the window's other widgets take no click and its shortcuts do
// nothing (as under a modal dialog), a close request from the desktop is refused, and Tab from
// the last field comes round to the first; Esc cancels, and then all of it works again.
TEST(InWindowDialogQt, TheRestOfTheWindowIsBlockedWhileTheDialogIsOpen) {
  Windows w;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(InWindowDialogShown(), &w.dialog);
  QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {}, w.button->mapTo(&w.main, w.button->rect().center()));
  w.Key(Qt::Key_S, "s", Qt::ControlModifier);
  // As the desktop asks it (the title bar's close button).
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  qApp->notify(&w.main, &close);
  EXPECT_EQ(w.clicks, 0);
  EXPECT_EQ(w.saves, 0);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_TRUE(w.main.isVisible());
  EXPECT_FALSE(w.Open()) << "open already";
  w.second->setFocus();
  // Past the last field and the buttons the keyboard comes back to the first field.
  for (int i = 0; i < 3 && QApplication::focusWidget() != w.first; ++i) w.Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.first);
  w.Key(Qt::Key_Escape);
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Rejected);
  QTest::mouseClick(w.main.windowHandle(), Qt::LeftButton, {}, w.button->mapTo(&w.main, w.button->rect().center()));
  w.Key(Qt::Key_S, "s", Qt::ControlModifier);
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(w.saves, 1);
}

// Whatever gives the keyboard to another widget of the window while the dialog is open (the
// MDI area activating its drawing window as the desktop restores the minimised main window, a
// drawing window opened or closed meanwhile) does not take the keys from the dialog: the next
// key brings the keyboard back to the dialog's field that had it, the keys answer the dialog,
// and after it the keyboard goes where it was given.
TEST(InWindowDialogQt, TheDialogKeepsTheKeysWhenTheWindowGivesTheKeyboardElsewhere) {
  Windows w;
  ASSERT_TRUE(w.Open());
  w.Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w.second);
  w.button->setFocus();
  w.mainEdit->setFocus(Qt::ActiveWindowFocusReason);
  w.Type("5");
  EXPECT_EQ(QApplication::focusWidget(), w.second);
  w.mainEdit->setFocus();
  w.Key(Qt::Key_Return, "\r");
  w.Type("c");
  EXPECT_EQ(w.second->text().toStdString(), "xy5");
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Accepted);
  EXPECT_EQ(w.focusWhenDone, w.mainEdit);
  EXPECT_EQ(w.mainEdit->text().toStdString(), "c");
  // The last widget given the keyboard gets it after the dialog; a key Ctrl+S of the window
  // is still none of the window's shortcuts.
  w.result.reset();
  ASSERT_TRUE(w.Open());
  w.button->setFocus();
  w.Key(Qt::Key_S, "s", Qt::ControlModifier);
  w.Key(Qt::Key_Escape);
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Rejected);
  EXPECT_EQ(w.focusWhenDone, w.button);
  EXPECT_EQ(w.saves, 0);
  // So also when the dialog is answered by a click, its field given the keyboard back by it.
  w.result.reset();
  w.mainEdit->setFocus();
  ASSERT_TRUE(w.Open());
  w.button->setFocus();
  w.first->setFocus(Qt::MouseFocusReason);
  w.dialog.accept();
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(w.focusWhenDone, w.button);
}

// The keys that reach the window while Qt holds another window of the program active (a
// closed completion list the window system said was focused late) go into the dialog in
// turn, though the window's keyboard was given to its editor meanwhile: they were dropped, and
// the overwrite question after a file dialog stayed unanswered.
TEST(InWindowDialogQt, TheDialogTakesTheKeysThatReachItsWindowWhileAnotherIsActive) {
  Windows w;
  QWidget other;
  auto* otherEdit = new QLineEdit(&other);
  other.show();
  ASSERT_TRUE(w.Open());
  w.mainEdit->setFocus(Qt::ActiveWindowFocusReason);
  QApplication::setActiveWindow(&other);
  otherEdit->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), otherEdit);
  w.Type("7");
  w.Key(Qt::Key_Return, "\r");
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Accepted);
  EXPECT_EQ(w.first->text().toStdString(), "7");
  EXPECT_EQ(w.mainEdit->text().toStdString(), "");
  EXPECT_EQ(otherEdit->text().toStdString(), "");
}

// What waits for the open dialogs runs once the last one is answered, after its answer and
// before the keys typed after it; with none open it runs at once.
TEST(InWindowDialogQt, WhatWaitsForTheDialogsRunsOnceTheLastIsAnswered) {
  Windows w;
  std::vector<std::string> order;
  WhenNoDialogOpen([&order] { order.push_back("at once"); });
  ASSERT_TRUE(OpenInWindow(w.dialog, w.main, std::nullopt, [&order](int) { order.push_back("answer"); }));
  WhenNoDialogOpen([&order, &w] { order.push_back("then, keys in " + w.mainEdit->text().toStdString()); });
  EXPECT_EQ(order, std::vector<std::string>{"at once"});
  w.Key(Qt::Key_Escape);
  w.Type("c");
  EXPECT_EQ(order, (std::vector<std::string>{"at once", "answer", "then, keys in "}));
  EXPECT_EQ(w.mainEdit->text().toStdString(), "c");
}

// Enter in any field presses the dialog's default button and the keys typed after it reach the
// window: an editable combo box with its text selected once took the first Enter for itself,
// and "⏎ 0,0⏎" appended "0,0" to a CAM start dialog's post name.
TEST(InWindowDialogQt, EnterInAnEditableComboWithItsTextSelectedPressesTheDefaultButton) {
  Windows w;
  auto* combo = new QComboBox(&w.dialog);
  combo->setEditable(true);
  combo->addItems({"SAMPLE.CUT", "SAMPLE2.CUT"});
  combo->setCurrentIndex(0);
  w.dialog.layout()->addWidget(combo);
  ASSERT_TRUE(w.Open());
  combo->setFocus();
  combo->lineEdit()->selectAll();
  w.Key(Qt::Key_Return, "\r");
  w.Type("0,0");
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Accepted);
  EXPECT_EQ(combo->currentText().toStdString(), "SAMPLE.CUT");
  EXPECT_EQ(w.mainEdit->text().toStdString(), "0,0");
}

// A key the window system hands to a field's completion list after the Enter that closed it
// and its dialog (the list's keyboard grab ends only once the window system has the ungrab)
// reaches the window that has the keyboard, in its turn: such keys went into the closed
// dialog's field, and "⏎11,22" in the file-open dialog left the drawing it opened without its
// point. The main window's shortcuts act on them too.
TEST(InWindowDialogQt, KeysHandedToAClosedCompletionListReachTheWindowWithTheKeyboard) {
  Windows w;
  RouteClosedPopupKeys();  // once the application is there
  auto* name = new QLineEdit(&w.dialog);
  auto* completer = new QCompleter(QStringList{"abc", "abd"}, name);
  name->setCompleter(completer);
  // As a file dialog's name field, whose Enter accepts.
  QObject::connect(name, &QLineEdit::returnPressed, &w.dialog, &QDialog::accept);
  w.dialog.layout()->addWidget(name);
  ASSERT_TRUE(w.Open());
  name->setFocus();
  w.Type("a");
  QWidget* list = completer->popup();
  ASSERT_TRUE(list->isVisible());
  QWindow* grabbed = list->windowHandle();
  ASSERT_NE(grabbed, nullptr);
  const auto key = [grabbed](Qt::Key k, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    qt_handleKeyEvent(grabbed, QEvent::KeyPress, k, mods, text);
    qt_handleKeyEvent(grabbed, QEvent::KeyRelease, k, mods, text);
  };
  key(Qt::Key_Return, "\r");
  ASSERT_TRUE(w.result.has_value());
  EXPECT_EQ(*w.result, QDialog::Accepted);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), w.mainEdit);
  for (const char c : std::string("11,22")) key(static_cast<Qt::Key>(c), QString(QChar(c)));
  key(Qt::Key_S, "s", Qt::ControlModifier);
  EXPECT_EQ(w.mainEdit->text().toStdString(), "11,22");
  EXPECT_EQ(name->text().toStdString(), "a");
  EXPECT_EQ(w.saves, 1);
}

// The focus changes the X server reports for a keyboard grab and its end never reach Qt: they
// may come after the popup that grabbed has closed, and Qt made the closed completion list the
// active window, which left the main window's keyboard on the command pages' tabs. The focus
// changes of the window manager (also while a grab lasts) reach it.
TEST(InWindowDialogQt, TheFocusChangesOfAKeyboardGrabNeverReachQt) {
  App();
  RouteClosedPopupKeys();
  const struct {
    uint8_t mode;
    bool dropped;
  } cases[] = {{XCB_NOTIFY_MODE_NORMAL, false},
               {XCB_NOTIFY_MODE_GRAB, true},
               {XCB_NOTIFY_MODE_UNGRAB, true},
               {XCB_NOTIFY_MODE_WHILE_GRABBED, false}};
  for (const auto& c : cases) {
    for (const uint8_t kind : {XCB_FOCUS_IN, XCB_FOCUS_OUT}) {
      xcb_focus_in_event_t event{};
      event.response_type = kind;
      event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
      event.mode = c.mode;
      qintptr result = 0;
      EXPECT_EQ(QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result),
                c.dropped)
          << "focus event " << int(kind) << " of mode " << int(c.mode);
    }
  }
}

// The file dialog a key opened (a symbol-name step's) shows inside the window with that key in
// its file name box and the keyboard there, the caret after it: the keys typed on continue the
// name ("S" then "YM" is "SYM"), and its Open answers with the path of SYM.QMS.
TEST(InWindowDialogQt, AFileDialogOpenedByAKeyStartsItsNameWithTheKey) {
  Windows w;
  QtUi ui(&w.main);
  OneFileFolder folder("in_window_dialog_qt_test", "SYM.QMS", "シンボル(*.QMS)|*.QMS");
  FileDialogRequest request = folder.request;
  request.defaultExtension = "QMS";
  request.fileName = "S";
  std::optional<std::optional<std::string>> chosen;
  ui.OpenFileDialogInWindow(request, w.main, [&chosen](std::optional<std::string> path) { chosen = path; }, nullptr);
  QDialog* dialog = InWindowDialogShown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window(), &w.main);
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), name);
  w.Type("YM");
  EXPECT_EQ(name->text().toStdString(), "SYM");
  // The dialog takes a name once its folder has been read (on the file model's own thread).
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  QPushButton* open = buttons->button(QDialogButtonBox::Open);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([open] { return open->isEnabled(); }, 10000));
  QTest::mouseClick(open, Qt::LeftButton);
  ASSERT_TRUE(chosen.has_value());
  ASSERT_TRUE(chosen->has_value());
  EXPECT_EQ(std::filesystem::path(**chosen).filename(), "SYM.QMS");
  EXPECT_EQ(QApplication::focusWidget(), w.mainEdit);
}

// An answered file dialog stays, hidden, until the next one is answered: the window of its
// name's completion list may still get the keys the window system sent it while the list held
// the keyboard, and once that window was deleted they were dropped unseen ("⏎11,22" typed at
// once after choosing a drawing lost every key). Only the one answered last stays.
TEST(InWindowDialogQt, AnAnsweredFileDialogStaysUntilTheNextIsAnswered) {
  Windows w;
  QtUi ui(&w.main);
  OneFileFolder folder("answered_file_dialog_test", "A.DG4", "図面(*.DG4)|*.DG4");
  FileDialogRequest request = folder.request;
  request.fileName = "A.DG4";
  const auto answered = [&]() -> QPointer<QDialog> {
    std::optional<QuestionAnswer> answer;
    const AskerLife asker;
    ui.Ask(FileQuestion(request, false), asker, [&answer](const QuestionAnswer& a) { answer = a; });
    const QPointer<QDialog> dialog = InWindowDialogShown();
    if (dialog == nullptr) return nullptr;
    dialog->accept();
    EXPECT_TRUE(answer.has_value() && answer->Accepted());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog;
  };
  const QPointer<QDialog> first = answered();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isVisible());
  const QPointer<QDialog> second = answered();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(first, nullptr) << "the dialog answered before the last one is gone";
}

// A notice is shown inside the window with its OK button alone, and Notice returns while it is
// still open: no event loop of its own runs (the keys typed meanwhile would go to it, out of
// turn). Its icon is the one asked for.
TEST(InWindowDialogQt, ANoticeIsShownInsideTheWindowWithOkAloneAndReturnsAtOnce) {
  Windows w;
  QtUi ui(&w.main);
  const struct {
    MsgIcon icon;
    QMessageBox::Icon shown;
  } cases[] = {
      {MsgIcon::Information, QMessageBox::Information},
      {MsgIcon::Warning, QMessageBox::Warning},
      {MsgIcon::Error, QMessageBox::Critical},
  };
  for (const auto& c : cases) {
    ui.Notice("notice", "caption", c.icon);
    auto* box = qobject_cast<QMessageBox*>(InWindowDialogShown());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->window(), &w.main);
    EXPECT_EQ(box->icon(), c.shown);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    box->button(QMessageBox::Ok)->click();
    EXPECT_EQ(InWindowDialogShown(), nullptr);
  }
}

}  // namespace in_window_dialog_qt_test
}  // namespace orvel
