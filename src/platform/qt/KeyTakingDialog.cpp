// Dialogs that take every key typed while they are asked for and shown: one event filter on
// the application sequences the keys through one queue.
#include "platform/qt/KeyTakingDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#if QT_CONFIG(xcb)
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>
#endif

namespace orvel {
namespace {

/// Whether ancestor is widget or one of the widgets it lies in, across windows (a combo box's
/// list is a window of its own inside the dialog).
bool LiesIn(const QWidget* widget, const QWidget* ancestor) {
  if (ancestor == nullptr) return false;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

/// The widget of window that takes its keys: its focus widget, or, before it has one (it was
/// not active yet), the one its activation would give the focus to, the first in Tab order.
QWidget* FocusOf(QWidget* window) {
  if (QWidget* focus = window->focusWidget()) return focus;
  for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && LiesIn(w, window)) {
      w->setFocus(Qt::OtherFocusReason);
      return w;
    }
  }
  return window;
}

#if QT_CONFIG(xcb)
/// The X connection when the program runs on the X server (not under another platform, whose
/// native interface may exist without one).
xcb_connection_t* XConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}
#endif

bool IsKey(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

/// Input that a modal dialog keeps from the other windows.
bool IsRefusedInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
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

class KeyRouter final : public QObject {
 public:
  /// The router of the running application, installed on first use.
  static KeyRouter& Instance() {
    static QPointer<KeyRouter> router;
    if (router == nullptr) router = new KeyRouter;
    return *router;
  }

  void Begin(QDialog& dialog, QEventLoop& loop) {
    runs_.push_back({&dialog, KeyOwner(dialog), &loop, {}});
    // Qt tells that a window goes before it unmaps it: the keyboard is handed back first.
    dialog.winId();
    runs_.back().handBack = connect(dialog.windowHandle(), &QWindow::visibleChanged, this,
                                    [this, d = QPointer<QDialog>(&dialog)](bool visible) {
      if (!visible && d != nullptr) HandKeyboardBack(*d);
    });
  }
  void End() {
    lastReturnTo_ = runs_.back().returnTo;
    disconnect(runs_.back().handBack);
    runs_.pop_back();
    // Keys typed after the dialog closed wait until the handler that ran it has returned:
    // the window that takes them then may open the next dialog with the first of them.
    if (!keys_.empty()) QMetaObject::invokeMethod(this, [this] { Drain(); }, Qt::QueuedConnection);
  }
  QDialog* Innermost() const { return runs_.empty() ? nullptr : runs_.back().dialog.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;  // judged where Qt hands the input on, at the widget
    auto* widget = static_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && !event->spontaneous()) EndRunOf(widget);
    if (event == delivering_ || (type == QEvent::ShortcutOverride && widget == deliveringTo_)) return false;
    if (type == QEvent::WindowActivate && widget->isWindow()) {
      // The window that now has the keyboard (a message box above the dialog, say) takes what
      // waits for it.
      if (!keys_.empty()) Drain();
      BringBackRunDialog(widget);
      return false;
    }
    if (IsKey(type)) {
      if (!Takes(widget)) return false;
      keys_.emplace_back(event->clone());
      Drain();
      return true;
    }
    if (type == QEvent::ShortcutOverride) {
      // No shortcut fires on a key that waits or that is meant for a dialog elsewhere.
      if (!Takes(widget)) return false;
      event->accept();
      return true;
    }
    // The type first: this filter sees every event of the program while a dialog runs.
    if ((IsRefusedInput(type) || type == QEvent::Close) && RunBlocks(widget)) {
      if (type == QEvent::Close) event->ignore();
      return true;
    }
    return false;
  }

 private:
  struct Run {
    QPointer<QDialog> dialog;
    /// The widget that had the keyboard when the dialog was asked for.
    QPointer<QWidget> returnTo;
    QEventLoop* loop;
    QMetaObject::Connection handBack;
  };

  /// The dialog that has the keyboard is about to close: on X the keyboard goes straight back
  /// to the window that had it before. Unmapped with the keyboard, the dialog would leave it
  /// to nobody until the window manager gives it back, and the keys typed meanwhile would be
  /// lost in the window system itself.
  void HandKeyboardBack(const QDialog& dialog) {
#if QT_CONFIG(xcb)
    xcb_connection_t* x = XConnection();
    QWidget* to = nullptr;
    for (const Run& run : runs_)
      if (run.dialog == &dialog) to = run.returnTo;
    // Only while the program has the keyboard: the desktop may have given it to another.
    if (x == nullptr || to == nullptr || QGuiApplication::focusWindow() == nullptr) return;
    QWidget* window = to->window();
    if (window == &dialog || !window->isVisible()) return;
    const auto back = static_cast<xcb_window_t>(window->winId());
    const auto own = static_cast<xcb_window_t>(dialog.internalWinId());
    xcb_get_window_attributes_reply_t* attributes =
        own != 0 ? xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, own), nullptr) : nullptr;
    const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    // Through the dialog to the window: the window manager sees the keyboard go from the
    // dialog to the window, also when its own focusing of the dialog never took effect, and
    // does not hunt for a window to focus when the dialog goes (keys typed meanwhile would go
    // nowhere). The server's current time, so that neither change is refused as too old.
    if (mapped) xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, own, XCB_CURRENT_TIME);
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, back, XCB_CURRENT_TIME);
    xcb_flush(x);
#else
    (void)dialog;
#endif
  }

  /// A run's dialog closed, by done() or hidden outright: its loop ends.
  void EndRunOf(const QWidget* hidden) {
    for (const Run& run : runs_)
      if (run.dialog == hidden) run.loop->quit();
  }

  KeyRouter() : QObject(qApp) {
    qApp->installEventFilter(this);
#if QT_CONFIG(xcb)
    if (XConnection() != nullptr) {
      strayKeys_ = std::make_unique<StrayKeys>(*this);
      qApp->installNativeEventFilter(strayKeys_.get());
    }
#endif
  }
  ~KeyRouter() override {
#if QT_CONFIG(xcb)
    if (strayKeys_ != nullptr) qApp->removeNativeEventFilter(strayKeys_.get());
#endif
  }

#if QT_CONFIG(xcb)
  /// Keys the X server sent to a window of the program that has closed since: Qt 6 destroys a
  /// window that closes (a dialog's OK), and Qt drops the keys of a window it does not know,
  /// so those typed before the keyboard was handed back would be lost. They are given to a
  /// window that lives, which hands them to the router in their order.
  class StrayKeys final : public QAbstractNativeEventFilter {
   public:
    explicit StrayKeys(KeyRouter& router) : router_(router) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
      if (type != "xcb_generic_event_t") return false;
      auto* event = static_cast<xcb_generic_event_t*>(message);
      const int kind = event->response_type & 0x7f;
      if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
      auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
      if (Lives(key->event)) return false;
      if (QWindow* to = router_.LiveKeyWindow()) {
        key->event = static_cast<xcb_window_t>(to->winId());
        key->child = XCB_NONE;
      }
      return false;
    }

   private:
    static bool Lives(xcb_window_t id) {
      for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() != nullptr && static_cast<xcb_window_t>(w->winId()) == id) return true;
      return false;
    }
    KeyRouter& router_;
  };
#else
  class StrayKeys {};
#endif

  /// A window with a native window that keys can be given to: the one with the keyboard, or
  /// the one of the widget the last dialog returned the keys to.
  QWindow* LiveKeyWindow() const {
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus->handle() != nullptr) return focus;
    QWidget* back = !runs_.empty() && runs_.back().returnTo != nullptr ? runs_.back().returnTo.data() : lastReturnTo_.data();
    QWindow* window = back != nullptr ? back->window()->windowHandle() : nullptr;
    return window != nullptr && window->handle() != nullptr ? window : nullptr;
  }

  /// Where keys go when the dialog is not there: the widget that has the keyboard, or, while
  /// the desktop has not yet given it back since the dialog's last showing, the widget that
  /// has it in the dialog's parent window.
  static QWidget* KeyOwner(const QDialog& dialog) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && !LiesIn(focus, &dialog)) return focus;
    QWidget* parent = dialog.parentWidget();
    return parent != nullptr ? parent->window()->focusWidget() : nullptr;
  }

  /// A dialog of Qt's modality (a message box, a file dialog) opened above the innermost run,
  /// or above everything when no run goes on.
  QWidget* ModalAbove() const {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || (!runs_.empty() && LiesIn(runs_.back().dialog, modal))) return nullptr;
    return modal;
  }

  /// Whether this key is the queue's rather than its receiver's.
  bool Takes(const QWidget* receiver) const {
    if (!keys_.empty()) return true;  // keys wait: this one comes after them
    if (ModalAbove() != nullptr) return false;
    if (!runs_.empty()) {
      const QDialog* dialog = runs_.back().dialog;
      // The dialog's own, or meant for it while it has not got the keyboard, or typed after it
      // closed, before its run has ended.
      return dialog == nullptr || !dialog->isVisible() || !LiesIn(receiver, dialog);
    }
    // Sent by the window system to a window that has closed.
    return !receiver->window()->isVisible();
  }

  /// Where the first waiting key goes now, or nullptr while it must wait.
  QWidget* Target() const {
    if (QWidget* modal = ModalAbove()) return modal->isActiveWindow() ? FocusOf(modal) : nullptr;
    if (!runs_.empty()) {
      QDialog* dialog = runs_.back().dialog;
      // A closed dialog's keys wait for its run's end.
      if (dialog == nullptr || !dialog->isVisible()) return nullptr;
      return FocusOf(dialog);
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window()->isVisible()) return focus;
    if (lastReturnTo_ != nullptr) return lastReturnTo_;
    QWidget* active = QApplication::activeWindow();
    return active != nullptr ? FocusOf(active) : nullptr;
  }

  /// Hands the waiting keys on in their order while they have somewhere to go. A key may open
  /// a dialog whose run takes the next ones: every call takes from the front of the one queue.
  void Drain() {
    while (!keys_.empty()) {
      QWidget* target = Target();
      if (target == nullptr) return;
      std::unique_ptr<QEvent> key = std::move(keys_.front());
      keys_.pop_front();
      const QEvent* outerEvent = delivering_;
      QWidget* outerTarget = deliveringTo_;
      delivering_ = key.get();
      deliveringTo_ = target;
      QApplication::sendEvent(target, key.get());
      delivering_ = outerEvent;
      deliveringTo_ = outerTarget;
    }
  }

  /// Whether the innermost run keeps input from widget, as a modal dialog would.
  bool RunBlocks(const QWidget* widget) const {
    if (runs_.empty() || ModalAbove() != nullptr) return false;
    const QDialog* dialog = runs_.back().dialog;
    return dialog != nullptr && dialog->isVisible() && !LiesIn(widget, dialog);
  }

  /// Another window was activated (clicked) while a run's dialog shows: the dialog comes back
  /// to the front with the keyboard, as Qt does for a modal one.
  void BringBackRunDialog(QWidget* activated) {
    if (!RunBlocks(activated)) return;
    QMetaObject::invokeMethod(this, [dialog = runs_.back().dialog] {
      if (dialog == nullptr || !dialog->isVisible()) return;
      dialog->raise();
      dialog->activateWindow();
    }, Qt::QueuedConnection);
  }

  std::vector<Run> runs_;
  /// Keys waiting for their place, in the order they were typed.
  std::deque<std::unique_ptr<QEvent>> keys_;
  /// The key being handed on and where: it passes the filter (with the shortcut override Qt
  /// sends ahead of it).
  const QEvent* delivering_ = nullptr;
  QWidget* deliveringTo_ = nullptr;
  /// The widget the last run's dialog returned the keys to.
  QPointer<QWidget> lastReturnTo_;
  std::unique_ptr<StrayKeys> strayKeys_;
};

}  // namespace

int ExecTakingKeys(QDialog& dialog) {
  if (dialog.isVisible()) return QDialog::Rejected;
  KeyRouter& router = KeyRouter::Instance();
  QEventLoop loop;
  QPointer<QDialog> guard(&dialog);
  QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  router.Begin(dialog, loop);
  if (dialog.windowModality() != Qt::NonModal) dialog.setWindowModality(Qt::NonModal);
  dialog.setResult(0);
  dialog.show();
  // Its editor has the focus within it at once: keys the window system sends to the dialog
  // before it is active would otherwise go to the dialog itself, which takes none.
  FocusOf(&dialog);
  dialog.raise();
  dialog.activateWindow();
  if (guard != nullptr && dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  router.End();
  return guard != nullptr ? dialog.result() : static_cast<int>(QDialog::Rejected);
}

QDialog* DialogTakingKeys() { return KeyRouter::Instance().Innermost(); }

}  // namespace orvel
