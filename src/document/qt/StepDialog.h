// The program's dialogs a command step asks (a CAM start dialog, a confirmation, the dimension
// editor): shown inside the main window (InWindowDialog.h), they answer the question when they
// close, and the asker's QuestionTicket has the answer reach the step as its event kEventAnswer.
#pragma once

#include <QPoint>
#include <functional>
#include <optional>

#include "platform/Ui.h"

class QDialog;
class QWidget;

namespace orvel {

/// Opens dialog inside window (at as OpenInWindow takes it) and returns nullopt; when it
/// closes, then gets answerOf(whether it was accepted) (without answerOf: Ok or Cancel), after
/// the keyboard went to keyboardAfter (nullptr: the widget that had it). Cancel at once when
/// the dialog is open already.
std::optional<QuestionAnswer> AskInWindow(QDialog& dialog, QWidget& window, std::optional<QPoint> at,
                                          AnswerHandler then, std::function<QuestionAnswer(bool)> answerOf = {},
                                          QWidget* keyboardAfter = nullptr);

}  // namespace orvel
