// Dialogs inside a window: the frame that holds one, and the modality of the open ones.
#include "platform/qt/InWindowDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Ui.h"

namespace orvel {
namespace {

constexpr int kFrameLine = 2;
constexpr int kCaptionMargin = 4;

/// Whether widget is ancestor or lies in it, across windows (a combo box's list is a window of
/// its own inside the dialog).
bool LiesIn(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

/// The first field of dialog in Tab order: the one a dialog window gives the keyboard to.
QWidget* FirstField(QDialog& dialog) {
  for (QWidget* w = dialog.nextInFocusChain(); w != nullptr && w != &dialog; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && w->isEnabled() && dialog.isAncestorOf(w))
      return w;
  }
  return nullptr;
}

/// Input that a modal dialog keeps from the rest of the program.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::ToolTip:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

/// Keyboard input, which goes to the widget holding the keyboard.
bool IsKey(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
         type == QEvent::InputMethod;
}

/// The widget Qt hands window's keys to first: its focus widget, else the window itself.
QWidget* KeyHolder(QWidget& window) {
  QWidget* focus = window.focusWidget();
  return focus != nullptr ? focus : &window;
}

/// Enter in a field of a dialog presses its default button, whatever field has the keyboard:
/// an editable combo box whose text is selected (its completion) would otherwise take the
/// first Enter for itself, and the keys typed after it would go into the field. A button, a
/// list, a multi-line text and an open drop-down list keep their own Enter.
bool PressDefaultButton(QWidget& field, const QKeyEvent& key) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  if (QApplication::activePopupWidget() != nullptr) return false;
  if (qobject_cast<QAbstractButton*>(&field) != nullptr || qobject_cast<QAbstractItemView*>(&field) != nullptr ||
      qobject_cast<QTextEdit*>(&field) != nullptr || qobject_cast<QPlainTextEdit*>(&field) != nullptr)
    return false;
  QDialog* dialog = nullptr;
  for (QWidget* w = &field; w != nullptr && dialog == nullptr; w = w->parentWidget()) dialog = qobject_cast<QDialog*>(w);
  if (dialog == nullptr) return false;
  const auto usable = [dialog](QAbstractButton* b) { return b->isVisibleTo(dialog) && b->isEnabled(); };
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (!button->isDefault() || !usable(button)) continue;
    button->click();
    return true;
  }
  // A dialog inside a window is no window, so Qt names no default button for it: the button
  // box's accepting button is the one.
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
      if ((role != QDialogButtonBox::AcceptRole && role != QDialogButtonBox::YesRole) || !usable(button)) continue;
      button->click();
      return true;
    }
  }
  return false;
}

/// Enter typed while a field's completion list shows, no entry of it chosen: the list closes
/// and Enter does what it does in the field, pressing the dialog's default button. Qt's list
/// took that Enter for itself, so whether a name typed with its Enter in one burst (a paste, a
/// key macro) was taken depended on whether the list had shown by then. An entry chosen in the
/// list (with the arrow keys) is still put into the field by the first Enter.
bool EnterPastCompletion(QWidget& popup, const QKeyEvent& key, const QWidget& top) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  auto* list = qobject_cast<QAbstractItemView*>(&popup);
  if (list == nullptr || list->currentIndex().isValid()) return false;
  for (QLineEdit* field : top.findChildren<QLineEdit*>()) {
    if (field->completer() == nullptr || field->completer()->popup() != list) continue;
    list->hide();
    return PressDefaultButton(*field, key);
  }
  return false;
}

class DialogFrame;

/// The open dialogs' modality: one filter on the application while any is open, refusing the
/// input meant for anything outside the dialog opened last.
class Modality final : public QObject {
 public:
  static Modality& Instance() {
    if (Current() == nullptr) Current() = new Modality;
    return *Current();
  }
  /// The modality while the application lives, else nullptr.
  static QPointer<Modality>& Current() {
    static QPointer<Modality> modality;
    return modality;
  }
  void Opened(DialogFrame* frame);
  void Closed(const DialogFrame* frame);
  DialogFrame* Top() const;
  /// Runs then once no dialog is open any more and the last one's answer has been handled.
  void WhenNoneOpen(std::function<void()> then);
  /// A frame has closed and its answer has been handled.
  void AnswerHandled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Modality() : QObject(qApp) {}
  /// Whether a shortcut's owner (an action, a shortcut or a widget) lies in top.
  static bool ShortcutLiesIn(QObject* owner, const QWidget* top);

  std::vector<QPointer<DialogFrame>> open_;
  std::vector<std::function<void()>> whenNoneOpen_;
  bool redirecting_ = false;  // a key into the dialog
};

/// The frame a dialog is laid into, a child of the window it shows in: the caption bar over
/// the dialog, with Tab kept inside (as a sub-window).
class DialogFrame final : public QFrame {
 public:
  DialogFrame(QDialog& dialog, QWidget& window) : QFrame(&window, Qt::SubWindow), dialog_(&dialog) {
    setObjectName(dialog.objectName() + QStringLiteral("Frame"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kFrameLine);
    setAutoFillBackground(true);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    caption_->setBackgroundRole(QPalette::Highlight);
    caption_->setForegroundRole(QPalette::HighlightedText);
    caption_->setAutoFillBackground(true);
    caption_->setMargin(kCaptionMargin);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The frame is as large as the caption and the dialog need, also when a caption changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(caption_);
    dialog.setParent(this, Qt::Widget);
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    layout->addWidget(&dialog);
    dialog.installEventFilter(this);
    connect(&dialog, &QDialog::finished, this, &DialogFrame::Finished);
    // A dialog that goes takes its frame along (the frame of one made for a single question).
    connect(&dialog, &QObject::destroyed, this, [this] {
      dialog_ = nullptr;
      Close();
      deleteLater();
      if (Modality* modality = Modality::Current()) modality->AnswerHandled();
    });
  }
  ~DialogFrame() override {
    if (dialog_ != nullptr) disconnect(dialog_, nullptr, this, nullptr);
    Close();
  }

  QDialog* Dialog() const { return dialog_; }
  bool IsOpen() const { return open_; }
  /// Something outside gave the keyboard to widget while the dialog is open (the MDI area
  /// activating its drawing window when the desktop restores the minimised main window, a
  /// drawing window opened or closed meanwhile): widget gets it once the dialog closes.
  void KeyboardGiven(QWidget* widget) {
    if (widget != parentWidget() && widget->window() == window() && !LiesIn(widget, this)) focusAfter_ = widget;
  }
  /// At the next key after that the dialog takes the keyboard back, to the field that had it
  /// (returned).
  QWidget* TakeKeyboardBack(QWidget* taker) {
    KeyboardGiven(taker);
    QWidget* field = dialog_->focusWidget();
    if (field == nullptr || !LiesIn(field, this) || !field->isVisible() || !field->isEnabled())
      field = FirstField(*dialog_);
    if (field == nullptr) field = dialog_;
    field->setFocus(Qt::OtherFocusReason);
    return field;
  }

  void Open(std::optional<QPoint> at, std::function<void(int)> whenDone, QWidget* focusAfter) {
    whenDone_ = std::move(whenDone);
    QWidget* window = parentWidget();
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || LiesIn(focus, this)) focus = window->focusWidget();
    focusAfter_ = focusAfter != nullptr ? focusAfter : focus;
    caption_->setText(dialog_->windowTitle());
    open_ = true;
    Modality::Instance().Opened(this);
    dialog_->setResult(0);
    // The dialog stands where the frame puts it: a dialog window's placement does not apply.
    dialog_->setAttribute(Qt::WA_Moved);
    dialog_->show();
    layout()->activate();
    at_ = at;
    Place();
    show();
    raise();
    // The keyboard moves at once: to the field the dialog chose as it showed, else to its
    // first field, as a dialog window gives it.
    QWidget* chosen = window->focusWidget();
    if (chosen != focus && chosen != nullptr && dialog_->isAncestorOf(chosen) &&
        qobject_cast<QAbstractButton*>(chosen) == nullptr) {
      if (!chosen->hasFocus()) chosen->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* first = FirstField(*dialog_)) {
      first->setFocus(Qt::TabFocusReason);
    } else {
      dialog_->setFocus(Qt::TabFocusReason);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != dialog_) return false;
    switch (event->type()) {
      case QEvent::WindowTitleChange: caption_->setText(dialog_->windowTitle()); break;
      case QEvent::Hide:
        // Before Qt looks for another widget to give the keyboard to: it goes back where the
        // dialog took it from.
        if (open_ && !event->spontaneous()) GiveKeyboardBack();
        break;
      default: break;
    }
    return false;
  }
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    if (open_) Place();
  }

 private:
  /// Where the frame stands: at its place, kept inside the window.
  void Place() {
    const QWidget* window = parentWidget();
    const QSize size = sizeHint().expandedTo(minimumSize());
    QPoint p = at_.value_or(QPoint((window->width() - size.width()) / 2, (window->height() - size.height()) / 2));
    p.setX(std::clamp(p.x(), 0, std::max(0, window->width() - size.width())));
    p.setY(std::clamp(p.y(), 0, std::max(0, window->height() - size.height())));
    if (p != pos()) move(p);
  }

  void GiveKeyboardBack() {
    QWidget* focus = QApplication::focusWidget();
    const bool inside = focus == nullptr || LiesIn(focus, this) || LiesIn(parentWidget()->focusWidget(), this);
    if (inside && focusAfter_ != nullptr && focusAfter_->isVisible() && focusAfter_->isEnabled())
      focusAfter_->setFocus(Qt::OtherFocusReason);
  }

  /// Out of the modality's list of open frames.
  void Close() {
    open_ = false;
    if (Modality* modality = Modality::Current()) modality->Closed(this);
  }

  void Finished(int result) {
    if (!open_) return;
    GiveKeyboardBack();
    hide();
    Close();
    // Last, when the frame is closed: the answer may open this dialog or another at once.
    std::function<void(int)> whenDone = std::move(whenDone_);
    whenDone_ = nullptr;
    if (whenDone) whenDone(result);
    if (Modality* modality = Modality::Current()) modality->AnswerHandled();
  }

  QDialog* dialog_;
  QLabel* caption_;
  bool open_ = false;
  std::optional<QPoint> at_;
  std::function<void(int)> whenDone_;
  QPointer<QWidget> focusAfter_;
};

void Modality::Opened(DialogFrame* frame) {
  if (open_.empty()) qApp->installEventFilter(this);
  open_.emplace_back(frame);
}

void Modality::Closed(const DialogFrame* frame) {
  std::erase_if(open_, [frame](const QPointer<DialogFrame>& f) { return f == nullptr || f == frame; });
  if (open_.empty()) qApp->removeEventFilter(this);
}

void Modality::WhenNoneOpen(std::function<void()> then) {
  if (Top() == nullptr) then();
  else whenNoneOpen_.push_back(std::move(then));
}

void Modality::AnswerHandled() {
  if (Top() != nullptr || whenNoneOpen_.empty()) return;
  std::vector<std::function<void()>> waiting;
  waiting.swap(whenNoneOpen_);
  for (const std::function<void()>& then : waiting) then();
}

DialogFrame* Modality::Top() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (*it != nullptr && (*it)->IsOpen()) return *it;
  return nullptr;
}

bool Modality::ShortcutLiesIn(QObject* owner, const QWidget* top) {
  if (owner->isWidgetType()) return LiesIn(static_cast<QWidget*>(owner), top);
  if (auto* action = qobject_cast<QAction*>(owner)) {
    const QList<QObject*> objects = action->associatedObjects();
    return std::any_of(objects.begin(), objects.end(), [top](QObject* o) {
      return o->isWidgetType() && LiesIn(static_cast<QWidget*>(o), top);
    });
  }
  if (auto* shortcut = qobject_cast<QShortcut*>(owner))
    return shortcut->parentWidget() != nullptr && LiesIn(shortcut->parentWidget(), top);
  return true;
}

bool Modality::eventFilter(QObject* watched, QEvent* event) {
  // The type first: this filter sees every event of the program while a dialog is open.
  const QEvent::Type type = event->type();
  const bool close = type == QEvent::Close && event->spontaneous();
  if (type == QEvent::FocusIn && watched->isWidgetType()) {
    if (DialogFrame* top = Top()) top->KeyboardGiven(static_cast<QWidget*>(watched));
    return false;
  }
  if (!IsInput(type) && type != QEvent::Shortcut && !close) return false;
  DialogFrame* top = Top();
  if (top == nullptr) return false;
  // An open popup (a file name's completion list, a combo box's list) is a window of its own
  // that only a field of the dialog can have opened while it is open: its keys and clicks are
  // the field's.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    return type == QEvent::KeyPress && watched == popup &&
           EnterPastCompletion(*popup, *static_cast<QKeyEvent*>(event), *top);
  }
  // A dialog window Qt shows modally above it (a warning its OK raised) has the input.
  if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && !LiesIn(top, modal)) return false;
  if (type == QEvent::Shortcut) {
    // A shortcut of the main window (a menu item's key, a menu's letter) does nothing.
    return !ShortcutLiesIn(watched, top);
  }
  if (watched->isWidgetType() && LiesIn(static_cast<QWidget*>(watched), top)) {
    if (type == QEvent::KeyPress && PressDefaultButton(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
      return true;
    return false;
  }
  if (!watched->isWidgetType()) return false;
  // A key for the widget of the window that was given the keyboard meanwhile is the dialog's.
  // Only the key as it reaches the keyboard's holder, and once: the dialog's field passing it
  // on to its parents (up to the window) does not send it round again. The holder is the
  // window's focus widget, which Qt hands the window's keys to whatever window it holds active
  // (none, a moment after the window system said the focus left).
  if (auto* widget = static_cast<QWidget*>(watched);
      IsKey(type) && !redirecting_ && widget->window() == top->window() && widget == KeyHolder(*widget->window())) {
    redirecting_ = true;
    QApplication::sendEvent(top->TakeKeyboardBack(widget), event);
    redirecting_ = false;
    return true;
  }
  if (type == QEvent::MouseButtonPress) TheUi().Beep();
  if (close) event->ignore();
  return true;
}

DialogFrame* FrameOf(const QDialog& dialog) { return dynamic_cast<DialogFrame*>(dialog.parentWidget()); }

}  // namespace

bool OpenInWindow(QDialog& dialog, QWidget& window, std::optional<QPoint> at, std::function<void(int)> whenDone,
                  QWidget* focusAfter) {
  DialogFrame* frame = FrameOf(dialog);
  if (frame != nullptr && frame->IsOpen()) return false;
  if (frame == nullptr) frame = new DialogFrame(dialog, window);
  else if (frame->parentWidget() != &window) frame->setParent(&window, Qt::SubWindow);
  frame->Open(at, std::move(whenDone), focusAfter);
  return true;
}


QSize RoomInWindow(const QWidget& window) {
  // As DialogFrame lays itself out: its lines all round, its bold caption with its margins.
  QFont bold = window.font();
  bold.setBold(true);
  const int caption = QFontMetrics(bold).height() + 2 * kCaptionMargin;
  return (window.size() - QSize(2 * kFrameLine, 2 * kFrameLine + caption)).expandedTo(QSize(0, 0));
}

void WhenNoDialogOpen(std::function<void()> then) { Modality::Instance().WhenNoneOpen(std::move(then)); }

QDialog* InWindowDialogShown() {
  const DialogFrame* top = Modality::Instance().Top();
  return top != nullptr ? top->Dialog() : nullptr;
}

}  // namespace orvel
