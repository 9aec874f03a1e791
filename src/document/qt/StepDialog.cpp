// Dialogs that answer a step later.
#include "document/qt/StepDialog.h"

#include <QDialog>
#include <utility>

#include "document/QuestionTicket.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {

DialogAnswer AskInWindow(TChildForm& form, QDialog& dialog, QWidget& window, std::optional<QPoint> at,
                         std::function<void()> whenOk, QWidget* keyboardAfter) {
  const QuestionTicket question(form, QuestionAsker::CommandStep);
  const bool opened = OpenInWindow(dialog, window, at, [question, whenOk = std::move(whenOk)](int result) {
    if (!question.Waiting()) return;
    const bool ok = result == QDialog::Accepted;
    if (ok && whenOk) whenOk();
    question.Answer(AnswerOk(ok));
  }, keyboardAfter);
  if (!opened) question.Take();  // nothing was asked
  return opened ? DialogAnswer::Later : DialogAnswer::Cancel;
}

}  // namespace orvel
