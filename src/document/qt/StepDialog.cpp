// Dialogs that answer a step's question when they close.
#include "document/qt/StepDialog.h"

#include <QDialog>
#include <utility>

#include "document/QuestionTicket.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {

// Turns a dialog's close into a question's answer: nullopt says that then gets it later, made by
// answerOf or as plain Ok or Cancel, while a dialog that cannot open is answered with Cancel at
// once through the return value.
std::optional<QuestionAnswer> AskInWindow(QDialog& dialog, QWidget& window, std::optional<QPoint> at,
                                          AnswerHandler then, std::function<QuestionAnswer(bool)> answerOf,
                                          QWidget* keyboardAfter) {
  const bool opened = OpenInWindow(dialog, window, at, [then = std::move(then), answerOf = std::move(answerOf)](int result) {
    const bool ok = result == QDialog::Accepted;
    if (then) then(answerOf ? answerOf(ok) : AnswerOk(ok));
  }, keyboardAfter);
  if (opened) return std::nullopt;
  return AnswerOk(false);
}

}  // namespace orvel
