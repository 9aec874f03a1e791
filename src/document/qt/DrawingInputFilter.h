// Translates the Qt events of a drawing window widget into the abstract mouse, wheel and key
// events of WindowInput (the widget itself reports its size). Installed as an event filter on the widget, so the widget
// needs no change: it consumes the input it translates (Tab included, which Qt would otherwise
// spend on moving the focus) and lets painting and everything else pass.
#pragma once

#include <QObject>

#include "document/WindowInput.h"

class QWidget;

namespace orvel {

class DrawingInputFilter : public QObject {
  Q_OBJECT
 public:
  /// Watches widget (not owned) and feeds input (not owned).
  DrawingInputFilter(QWidget* widget, WindowInput& input);

  /// Qt key code → the keys the window handles (InputKey::Other for the rest).
  static InputKey MapKey(int qtKey);
  /// Whether widget is the current window of the MDI area it lies in (true outside one),
  /// whether or not the main window is in front.
  static bool CurrentInItsArea(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Hands one event to the input logic; true when it was input the window consumes.
  bool Translate(QEvent* event);
  /// The window is the active drawing window (the wheel beeps over any other).
  bool WindowActive() const;

  QWidget* widget_;
  WindowInput& input_;
  /// Input events being handled; more than zero while a dialog one of them opened runs.
  int depth_ = 0;
  /// What the input method was last told: whether the step takes typed input.
  bool takesTypedInput_ = false;
};

}  // namespace orvel
