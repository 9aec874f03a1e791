// Qt event translation for the drawing window.
#include "document/qt/DrawingInputFilter.h"

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <optional>

#include "platform/Ui.h"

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

// The CP932 byte of a typed character when it is a single-byte one: ASCII, or a half-width
// katakana (U+FF61-U+FF9F are the bytes 0xA1-0xDF, in the same order).
std::optional<unsigned char> SingleByteCharacter(const QString& text) {
  if (text.size() != 1) return std::nullopt;
  const char16_t c = text[0].unicode();
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c >= 0xFF61 && c <= 0xFF9F) return static_cast<unsigned char>(c - 0xFF61 + 0xA1);
  return std::nullopt;
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

bool IsPrintableText(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (!c.isPrint() && !c.isSurrogate()) return false;
  return true;
}

}  // namespace

DrawingInputFilter::DrawingInputFilter(QWidget* widget, WindowInput& input)
    : QObject(widget), widget_(widget), input_(input) {
  // Clicks must not focus the window by themselves: the first click into an unfocused
  // window only focuses it, and the input logic decides that.
  widget_->setFocusPolicy(Qt::NoFocus);
  widget_->setMouseTracking(true);
  // An input method composes for the window while its step takes typed input (see Translate).
  widget_->setAttribute(Qt::WA_InputMethodEnabled, true);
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
    case QEvent::Leave:
      // The widget sees it too (nothing is consumed).
      input_.MouseLeave();
      return false;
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
      if (!mods.ctrl && !mods.alt) {
        if (auto ch = SingleByteCharacter(e->text())) {
          input_.KeyPress(*ch);
        } else if (IsPrintableText(e->text())) {
          // Text beyond single bytes (a Japanese keyboard layout, an input method that sends
          // its characters as keys, a letter the code page lacks) starts the value input with
          // it, as committed text does.
          input_.InputMethodCommit(e->text().toStdString());
        }
      }
      return true;
    }
    case QEvent::InputMethodQuery: {
      // The input method composes only for a step that takes typed input; otherwise keys
      // reach the window as they are (y and n of a question, the view keys).
      auto* e = static_cast<QInputMethodQueryEvent*>(event);
      if (!(e->queries() & Qt::ImEnabled)) return false;
      e->setValue(Qt::ImEnabled, input_.TakesTypedInput());
      e->accept();
      return true;
    }
    case QEvent::InputMethod: {
      // Text composed with the input method on (Japanese typed in the window) starts the
      // value input with what was committed, as a typed character does.
      auto* e = static_cast<QInputMethodEvent*>(event);
      if (!e->commitString().isEmpty()) input_.InputMethodCommit(e->commitString().toStdString());
      e->accept();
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
  if (depth_ > 0 && IsUserInput(event->type())) {
    // Input that arrives while the window is still handling an earlier one (the step it went
    // to waits in a message box or a dialog that closed in the same moment) cannot act in
    // its turn: it is refused, as a modal dialog refuses it.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) TheUi().Beep();
    return true;
  }
  ++depth_;
  const bool handled = Translate(event);
  --depth_;
  if (handled && event->type() != QEvent::InputMethodQuery) {
    // Commands draw on the window picture as they go (rubber bands, marks, new entities):
    // after any input the widget shows the picture again.
    widget_->update();
    // The step may now take typed input or no longer: the input method is told of a change.
    const bool typed = input_.TakesTypedInput();
    if (typed != takesTypedInput_ && widget_->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    takesTypedInput_ = typed;
  }
  return handled;
}

bool DrawingInputFilter::CurrentInItsArea(const QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
      return sub->mdiArea() == nullptr || sub->mdiArea()->currentSubWindow() == sub;
  }
  return true;
}

bool DrawingInputFilter::WindowActive() const {
  // Inside a main window's MDI area only the current drawing window is the active one.
  return widget_->isActiveWindow() && CurrentInItsArea(widget_);
}

}  // namespace orvel
