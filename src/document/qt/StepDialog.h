// The dialogs a command step opens to ask something (a CAM start dialog, a confirmation, the
// dimension editor): shown inside the main window (InWindowDialog.h), they answer the step
// later, as its event kEventAnswer (OK or Cancel), through a QuestionTicket.
#pragma once

#include <QPoint>
#include <functional>
#include <optional>

#include "document/MainWindowLink.h"

class QDialog;
class QWidget;

namespace orvel {

class TChildForm;

/// Opens dialog inside window (at as OpenInWindow takes it) for the question form's current
/// step puts now and returns Later; when the dialog closes with Accepted and the step still
/// waits, whenOk runs (it hands over what the dialog confirmed) before the step gets its
/// kEventAnswer, Ok; otherwise the answer is Cancel. keyboardAfter takes the keyboard after the dialog (nullptr: the widget
/// that had it). Cancel at once when the dialog is open already.
DialogAnswer AskInWindow(TChildForm& form, QDialog& dialog, QWidget& window, std::optional<QPoint> at,
                         std::function<void()> whenOk = {}, QWidget* keyboardAfter = nullptr);

}  // namespace orvel
