// The filter that routes a closed popup's keys.
#include "platform/qt/ClosedPopupKeys.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace orvel {
namespace {

class ClosedPopupKeys final : public QObject {
 public:
  explicit ClosedPopupKeys(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type first: this filter sees every event of the program.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // Only what the window system delivers to a popup's window once it is hidden; while it
    // shows, Qt hands its keys to it (or to the field that opened it) itself.
    if (!event->spontaneous() || !watched->isWindowType()) return false;
    const auto* popup = static_cast<QWindow*>(watched);
    if (popup->type() != Qt::Popup || popup->isVisible()) return false;
    const QWidget* active = QApplication::activeWindow();
    QWindow* target = active != nullptr ? active->windowHandle() : nullptr;
    if (target == nullptr || target == popup || !target->isVisible()) return false;
    // At once and whole (a shortcut override's answer stays on the event the shortcut map reads).
    QCoreApplication::sendEvent(target, event);
    return true;
  }
};

}  // namespace

void RouteClosedPopupKeys() {
  static QPointer<ClosedPopupKeys> installed;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new ClosedPopupKeys(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace orvel
