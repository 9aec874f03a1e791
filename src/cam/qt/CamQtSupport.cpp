// Shared widgets and conversions of the CAM dialogs.
#include "cam/qt/CamQtSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "cam/PostTableGrid.h"
#include "platform/Encoding.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace {

constexpr int kGridRows = 256;
constexpr int kNumberColumnWidth = 30;
constexpr int kNameColumnWidth = 125;

}  // namespace

QString FromSjis(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }
std::string ToSjis(const QString& text) { return Utf8ToCp932(text.toStdString()); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

std::vector<std::string> EditorLines(const QPlainTextEdit* editor) {
  const QString text = editor->toPlainText();
  std::vector<std::string> lines;
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) parts.removeLast();
  for (const QString& line : parts) lines.push_back(ToSjis(line));
  return lines;
}

void SetEditorLines(QPlainTextEdit* editor, const std::vector<std::string>& lines) {
  QStringList parts;
  for (const std::string& line : lines) parts << FromSjis(line);
  editor->setPlainText(parts.join(QLatin1Char('\n')));
}

QButtonGroup* AddRadioGroup(QGroupBox* box, const std::vector<const char*>& items, int columns) {
  auto* group = new QButtonGroup(box);
  auto* layout = new QGridLayout(box);
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    auto* button = new QRadioButton(U(items[static_cast<std::size_t>(i)]), box);
    group->addButton(button, i);
    // Items run down the first column, then the next, as a radio group's columns do.
    layout->addWidget(button, i % rows, i / rows);
  }
  return group;
}

int CheckedItem(const QButtonGroup* group) { return group->checkedId(); }

void CheckItem(QButtonGroup* group, int item) {
  if (QAbstractButton* b = group->button(item)) {
    b->setChecked(true);
    return;
  }
  // No item: unchecking needs the group's exclusivity off for a moment.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

void SetEditLook(QLineEdit* edit, EditLook look) {
  edit->setEnabled(look != EditLook::Greyed);
  QPalette palette = edit->palette();
  const QColor base = look == EditLook::Yellow   ? QColor(Qt::yellow)
                      : look == EditLook::Greyed ? edit->palette().color(QPalette::Button)
                                                 : QColor(Qt::white);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Disabled, QPalette::Base, base);
  edit->setPalette(palette);
  edit->setProperty("look", static_cast<int>(look));
}

QLineEdit* NamedEdit(QWidget* parent, const char* name, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(width);
  return edit;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(U(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

namespace {

/// A scroll area that asks for the whole of its page, so that the dialog is as large as its
/// fields wherever the window has room, and smaller only when the window is.
class WholePageScrollArea final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const QWidget* page = widget();
    if (page == nullptr) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return page->sizeHint().expandedTo(page->minimumSizeHint()) + QSize(frame, frame);
  }
};

}  // namespace

void LayScrolled(QDialog* dialog, QLayout* contents, QLayout* buttons) {
  auto* scroll = new WholePageScrollArea(dialog);
  scroll->setObjectName(QStringLiteral("Scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* page = new QWidget;
  page->setLayout(contents);
  scroll->setWidget(page);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll, 1);
  if (buttons == nullptr) return;
  const QMargins margins = contents->contentsMargins();
  buttons->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
  layout->addLayout(buttons);
}

bool OpenInMainWindow(QDialog& dialog, std::function<void(int result)> whenDone) {
  // Once shown, the dialog lives in a frame inside the main window and is a window no longer.
  QWidget* mainWindow = dialog.isWindow() ? dialog.parentWidget() : dialog.window();
  if (mainWindow == nullptr) return false;
  // The window may have grown since the dialog was last shrunk into it.
  dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const bool opened = OpenInWindow(dialog, *mainWindow, std::nullopt, [whenDone = std::move(whenDone)](int result) {
    if (whenDone) whenDone(result);
  });
  if (!opened) return false;
  QWidget* frame = dialog.parentWidget();
  const QSize over = frame->size() - mainWindow->size();
  if (over.width() > 0 || over.height() > 0) {
    dialog.setMaximumSize(dialog.width() - std::max(0, over.width()), dialog.height() - std::max(0, over.height()));
    if (QLayout* layout = frame->layout()) layout->activate();
  }
  return true;
}

QLabel* NamedLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setMinimumWidth(80);
  return label;
}

QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, std::function<void()> onOk) {
  QPushButton* ok = NamedButton(dialog, okName, "OK");
  ok->setDefault(true);
  QPushButton* cancel = NamedButton(dialog, "CancelBtn", "キャンセル");
  QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

PostGrid::PostGrid(QWidget* parent, const char* title) : QTableWidget(kGridRows, 2, parent) {
  setObjectName(QStringLiteral("StringGrid"));
  setHorizontalHeaderLabels({QString(), U(title)});
  verticalHeader()->setVisible(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setColumnWidth(0, kNumberColumnWidth);
  setColumnWidth(1, kNameColumnWidth);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFixedWidth(kNumberColumnWidth + kNameColumnWidth + 24);
  for (int r = 0; r < kGridRows; ++r) {
    setItem(r, 0, new QTableWidgetItem(QString::fromStdString(GridRowLabel(r + 1))));
    setItem(r, 1, new QTableWidgetItem);
  }
  viewport()->installEventFilter(this);
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) {
            if (!quiet_ && row >= 0 && row != previousRow) emit rowChosen(row + 1, previousRow + 1);
          });
}

void PostGrid::FillNames(const std::function<std::string(int)>& name) {
  for (int r = 1; r <= kGridRows; ++r) SetName(r, name(r));
}

void PostGrid::SetName(int row, const std::string& cp932) {
  if (QTableWidgetItem* cell = item(row - 1, 1)) cell->setText(FromSjis(cp932));
}

void PostGrid::SelectRowQuietly(int row) {
  quiet_ = true;
  setCurrentCell(row - 1, 1);
  quiet_ = false;
}

bool PostGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport()) return QTableWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        dragRow_ = rowAt(mouse->position().toPoint().y());
        viewport()->setCursor(Qt::DragMoveCursor);
      }
      return false;  // the press still chooses its row
    }
    case QEvent::MouseMove:
      // While dragging the current row stays where the drag began.
      return dragRow_ >= 0 && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || dragRow_ < 0) return false;
      viewport()->unsetCursor();
      const int start = dragRow_;
      dragRow_ = -1;
      const int drop = rowAt(mouse->position().toPoint().y());
      if (drop >= 0) emit dropped(start + 1, drop + 1, mouse->modifiers() & Qt::ControlModifier);
      return false;
    }
    default:
      return false;
  }
}

}  // namespace orvel
