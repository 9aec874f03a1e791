// Qt event translation for the drawing window.
#include "document/qt/DrawingInputFilter.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <optional>

namespace orvel {

namespace {

KeyModifiers Mods(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier),
          m.testFlag(Qt::AltModifier)};
}

std::optional<MouseButton> Button(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

}  // namespace

DrawingInputFilter::DrawingInputFilter(QWidget* widget, WindowInput& input)
    : QObject(widget), widget_(widget), input_(input) {
  // Clicks must not focus the window by themselves: the first click into an unfocused
  // window only focuses it, and the input logic decides that.
  widget_->setFocusPolicy(Qt::NoFocus);
  widget_->setMouseTracking(true);
  widget_->installEventFilter(this);
}

InputKey DrawingInputFilter::MapKey(int key) {
  switch (key) {
    case Qt::Key_Alt: return InputKey::Alt;
    case Qt::Key_Backspace: return InputKey::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return InputKey::Tab;
    case Qt::Key_Escape: return InputKey::Escape;
    case Qt::Key_PageUp: return InputKey::PageUp;
    case Qt::Key_PageDown: return InputKey::PageDown;
    case Qt::Key_End: return InputKey::End;
    case Qt::Key_Home: return InputKey::Home;
    case Qt::Key_Left: return InputKey::Left;
    case Qt::Key_Up: return InputKey::Up;
    case Qt::Key_Right: return InputKey::Right;
    case Qt::Key_Down: return InputKey::Down;
    case Qt::Key_F1: return InputKey::F1;
    case Qt::Key_Kanji:
    case Qt::Key_Zenkaku_Hankaku:
    case Qt::Key_Zenkaku:
    case Qt::Key_Hankaku: return InputKey::Kanji;
    default: return InputKey::Other;
  }
}

bool DrawingInputFilter::Translate(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (auto b = Button(e->button())) {
        const QPoint p = e->position().toPoint();
        input_.MouseDown(*b, Mods(e->modifiers()), p.x(), p.y());
      }
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint p = e->position().toPoint();
      input_.MouseMove(Mods(e->modifiers()), p.x(), p.y(),
                       e->buttons().testFlag(Qt::MiddleButton));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (auto b = Button(e->button())) input_.MouseUp(*b);
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      const QPoint p = e->position().toPoint();
      const int delta = e->angleDelta().y();
      if (delta != 0) input_.MouseWheel(delta, p.x(), p.y(), WindowActive());
      return true;
    }
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(event);
      KeyModifiers mods = Mods(e->modifiers());
      if (e->key() == Qt::Key_Backtab) mods.shift = true;
      input_.KeyDown(MapKey(e->key()), mods);
      // Characters follow their key as they did on the original platform; only printable
      // single-byte ones are taken (the input logic checks).
      const QString text = e->text();
      if (text.size() == 1 && text[0].unicode() < 0x80 && !mods.ctrl && !mods.alt) {
        input_.KeyPress(static_cast<unsigned char>(text[0].unicode()));
      }
      return true;
    }
    case QEvent::ShortcutOverride: {
      // Keep Tab and the other handled keys from being taken as shortcuts first.
      auto* e = static_cast<QKeyEvent*>(event);
      if (MapKey(e->key()) != InputKey::Other) e->accept();
      return false;
    }
    default: return false;
  }
}

bool DrawingInputFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  const bool handled = Translate(event);
  // Commands draw on the window picture as they go (rubber bands, marks, new entities):
  // after any input the widget shows the picture again.
  if (handled) widget_->update();
  return handled;
}

bool DrawingInputFilter::WindowActive() const {
  if (!widget_->isActiveWindow()) return false;
  // Inside a main window's MDI area only the current drawing window is the active one.
  for (QWidget* w = widget_->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
      return sub->mdiArea() == nullptr || sub->mdiArea()->currentSubWindow() == sub;
  }
  return true;
}

}  // namespace orvel
