// The filters that route a closed popup's keys.
#include "platform/qt/ClosedPopupKeys.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orvel {
namespace {

bool IsPopup(const QWindow* window) { return window != nullptr && window->type() == Qt::Popup; }

/// The widget that last had the keyboard, not in a popup.
QPointer<QWidget>& LastKeyboard() {
  static QPointer<QWidget> widget;
  return widget;
}

/// The window that has the keyboard as the program sees it, to take the keys a closed popup
/// was handed; nullptr when there is none. The program may have no active window as such a key
/// comes (Qt lets its window go a moment after the window system says the focus left it): the
/// keys typed on belong to the window the popup was opened from.
QWindow* KeyboardWindow(const QWindow* popup) {
  const QWidget* active = QApplication::activeWindow();
  QWindow* window = active != nullptr ? active->windowHandle() : nullptr;
  if (window == nullptr && LastKeyboard() != nullptr) window = LastKeyboard()->window()->windowHandle();
  if (window == nullptr || window == popup || !window->isVisible()) return nullptr;
  return window;
}

class ClosedPopupKeys final : public QObject {
 public:
  explicit ClosedPopupKeys(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
      if (now != nullptr && now->window()->windowType() != Qt::Popup) LastKeyboard() = now;
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type first: this filter sees every event of the program.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // Only what the window system delivers to a popup's window once it is hidden; while it
    // shows, Qt hands its keys to it (or to the field that opened it) itself.
    if (!event->spontaneous() || !watched->isWindowType()) return false;
    const auto* popup = static_cast<QWindow*>(watched);
    if (!IsPopup(popup) || popup->isVisible()) return false;
    QWindow* target = KeyboardWindow(popup);
    if (target == nullptr) return false;
    // At once and whole (a shortcut override's answer stays on the event the shortcut map reads).
    QCoreApplication::sendEvent(target, event);
    return true;
  }
};

/// The program's window that Qt still has for the X window, or nullptr.
QWindow* WindowOf(xcb_window_t id) {
  const QWindowList windows = QGuiApplication::allWindows();
  const auto found = std::find_if(windows.begin(), windows.end(), [id](const QWindow* w) {
    // winId() of a window without its native window would make one.
    return w->handle() != nullptr && w->winId() == id;
  });
  return found != windows.end() ? *found : nullptr;
}

/// Qt takes a closed menu's native window away at once, while the keyboard grab the menu held
/// ends only when the X server has handled that: the keys typed in between still name the
/// menu's window, and Qt, which no longer knows it, dropped them unseen (a menu letter typed
/// with the keys after it lost the next few). They are handed to the window that has the
/// keyboard, in their turn, as if the grab had ended at once.
///
/// The focus changes the X server reports for a keyboard grab and its end (the keys lent to a
/// popup's window and given back) move no focus, and they come when the X server handles the
/// grab, which may be after the popup has closed: Qt would make the closed popup the active
/// window. Qt takes no focus from them while the popup is open either (a popup has the keys
/// without it), so they are dropped whenever they come.
class KeysOfGoneWindows final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const int kind = event->response_type & ~0x80;
    if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
      // A FocusOut has a FocusIn's layout.
      const uint8_t mode = reinterpret_cast<xcb_focus_in_event_t*>(event)->mode;
      return mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB;
    }
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    // A release has the press's layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (WindowOf(key->event) != nullptr) return false;
    QWindow* target = KeyboardWindow(nullptr);
    if (target == nullptr || target->handle() == nullptr) return false;
    key->event = static_cast<xcb_window_t>(target->winId());
    key->child = XCB_NONE;
    return false;
  }
};

}  // namespace

void RouteClosedPopupKeys() {
  static QPointer<ClosedPopupKeys> installed;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new ClosedPopupKeys(qApp);
  qApp->installEventFilter(installed);
  static KeysOfGoneWindows gone;
  qApp->installNativeEventFilter(&gone);
}

}  // namespace orvel
