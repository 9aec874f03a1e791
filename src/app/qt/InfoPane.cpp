// The information pane on Qt widgets.
#include "app/qt/InfoPane.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/qt/PaneWheel.h"

namespace orvel {

InfoPane::InfoPane(QWidget* parent, std::function<void()> rollOut, std::function<bool()> locked,
                   std::function<bool()> showing)
    : QWidget(parent), rollOut_(std::move(rollOut)), locked_(std::move(locked)), showing_(std::move(showing)) {
  setObjectName("InfoPanel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);
  auto* buttons = new QHBoxLayout;
  auto* cleaner = new QToolButton(this);
  cleaner->setObjectName("InfoCleaner");
  cleaner->setText(QStringLiteral("リフレッシュ"));
  cleaner->setToolTip(QStringLiteral("リフレッシュ"));
  connect(cleaner, &QToolButton::clicked, this, &InfoPane::InfoCleanerClick);
  buttons->addWidget(cleaner);
  buttons->addStretch(1);
  column->addLayout(buttons);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("InfoEditor");
  editor_->setReadOnly(true);
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Read-only, yet the caret and selection work as in the editor (words, copying).
  editor_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  InstallPaneWheel(editor_);
  UsePaneFace(editor_);
  column->addWidget(editor_, 1);
}

void InfoPane::ShowInformation(const std::string& text) {
  QString report = QString::fromStdString(text);
  report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  report.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (!report.endsWith(QLatin1Char('\n'))) report += QLatin1Char('\n');
  QTextCursor top(editor_->document());
  top.movePosition(QTextCursor::Start);
  top.insertText(report);
  editor_->moveCursor(QTextCursor::Start);
  if (!(locked_ && locked_()) && !(showing_ && showing_()) && rollOut_) rollOut_();
}

void InfoPane::InfoCleanerClick() { editor_->clear(); }

}  // namespace orvel
