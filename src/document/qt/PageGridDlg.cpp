// Qt face of the page manager.
#include "document/qt/PageGridDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/MainWindowLink.h"
#include "platform/Encoding.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {

namespace {

// Shows a drawing's 256 pages as table rows and passes clicks, toggles and edits to a PageManager,
// which decides what they do. After an action the rows are refilled from the manager, so the table
// is a view and not a store. Text typed into the current page's cells stays in the table until the
// 更新 button hands the whole row over. The manager's strings are CP932 and the widgets' are
// Unicode, so text is converted at each crossing. The dialogs open inside the main window and
// return at once, and their results arrive later in callbacks.
constexpr int kPages = 256;
constexpr int kDialogWidth = 700;
constexpr int kDialogHeight = 520;
// Room the in-window frame takes around the dialog besides its caption's line: margins and lines.
constexpr int kFrameAllowance = 16;
// The widths add up to 620 of the dialog's 700 pixels, which leaves room for the vertical scroll
// bar and the margins. Widths and headers are both indexed by column, so a new column needs an
// entry in each at the same place.
constexpr int kColumnWidths[kPageColumns] = {25, 50, 205, 70, 70, 40, 40, 120};
constexpr const char* kHeaders[kPageColumns] = {"", "番号", "ページ名", "図面倍率", "寸法倍率", "用紙", "向き", "図枠名"};
/// The pictures of the visibility and number columns, as characters.
constexpr const char* kPictureText[] = {"▶", "・", "□", "■"};

// U and C are the two directions between the manager's CP932 and the widgets' text, while S takes
// this file's own UTF-8 literals. A manager string given to S would come out garbled.
QString U(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
std::string C(const QString& text) { return Utf8ToCp932(text.toStdString()); }

// The hint serves as both caption and tooltip. With checkable false the button holds no state, so
// such buttons are connected through clicked and the others through toggled.
QToolButton* Toggle(QWidget* parent, const char* name, const char* hint, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(S(hint));
  b->setToolTip(S(hint));
  b->setCheckable(checkable);
  return b;
}

/// The editors of the current row's cells: an editable drop-down of the page manager's choices
/// for the scales, paper, orientation and title frame (whose list is the title folder's files,
/// read when the cell is edited), a plain text for the page name.
class ChoiceDelegate final : public QStyledItemDelegate {
 public:
  ChoiceDelegate(const PageManager& manager, QObject* parent) : QStyledItemDelegate(parent), manager_(manager) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Of the columns left of the scale only the page name is ever editable (FillPageRow sets the
    // flags), and it gets the plain text editor.
    if (index.column() < kColumnScale) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName("CellChoices");
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& choice : manager_.Choices(index.column())) box->addItem(U(choice));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Sets the text and not a list index, so a cell value that is not among the choices still
    // shows as it stands.
    if (auto* box = qobject_cast<QComboBox*>(editor)) return box->setEditText(index.data(Qt::EditRole).toString());
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, box->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  const PageManager& manager_;
};

}  // namespace

// Builds the tool row, the table and the button row, and fills the table last, because
// FillPageGrid uses grid_, update_ and specCopy_.
PageGridDlg::PageGridDlg(QWidget* parent, TChildForm& window, bool autoScalePage)
    : QDialog(parent), window_(window), windowLife_(window.Life()), manager_(window), autoScalePage_(autoScalePage) {
  setObjectName("PageGridDlg");
  setWindowTitle(S("ページ管理"));
  // The toggle is kept twice: the manager's copy is for its own work, and autoScalePage_ is what
  // OpenPageGridDialog reads at the close. The toggled handler below writes both.
  manager_.autoScalePage = autoScalePage;
  // A question's answer comes later: the rows then show what it did.
  manager_.answered = [this] { FillPageGrid(); };

  auto* tools = new QHBoxLayout;
  QToolButton* viewCheck = Toggle(this, "ViewCheck", "変更後も表示", true);
  QToolButton* showAll = Toggle(this, "AllPageShow", "全て表示", false);
  QToolButton* hideAll = Toggle(this, "AllPageNotShow", "全て非表示", false);
  QToolButton* autoScale = Toggle(this, "AutoScalePage", "自動全体表示", true);
  specCopy_ = Toggle(this, "SpecCopy", "ページ設定コピー", true);
  QToolButton* specAll = Toggle(this, "SpecAllCopy", "全ページ設定コピー", false);
  // Set before the handler is connected, so the starting state does not count as a change by the
  // user.
  autoScale->setChecked(autoScalePage);
  for (QToolButton* b : {viewCheck, showAll, hideAll, autoScale, specCopy_, specAll}) tools->addWidget(b);
  tools->addStretch(1);
  connect(viewCheck, &QToolButton::toggled, this, [this](bool down) { manager_.viewCheck = down; });
  connect(autoScale, &QToolButton::toggled, this, [this](bool down) { manager_.autoScalePage = autoScalePage_ = down; });
  connect(showAll, &QToolButton::clicked, this, [this] { manager_.ShowAll(); FillPageGrid(); });
  connect(hideAll, &QToolButton::clicked, this, [this] { manager_.HideAll(); FillPageGrid(); });
  // This also runs when FillPageGrid sets the button from manager_.specCopy, so the cursor turns
  // back to the arrow if the manager ended the copy mode itself.
  connect(specCopy_, &QToolButton::toggled, this, [this](bool down) {
    manager_.specCopy = down;
    setCursor(down ? Qt::PointingHandCursor : Qt::ArrowCursor);
  });
  connect(specAll, &QToolButton::clicked, this, [this] { manager_.SpecAllCopy(); FillPageGrid(); });

  grid_ = new QTableWidget(kPages, kPageColumns, this);
  grid_->setObjectName("PageGrid");
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(22);
  for (int c = 0; c < kPageColumns; ++c) {
    grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(S(kHeaders[c])));
    grid_->setColumnWidth(c, kColumnWidths[c]);
  }
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers open an editor only in cells flagged editable, which FillPageRow gives to the
  // current page's row alone.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  // The table does not take ownership of a delegate; the parent grid_ is what frees it.
  grid_->setItemDelegate(new ChoiceDelegate(manager_, grid_));
  connect(grid_, &QTableWidget::cellClicked, this, &PageGridDlg::CellClicked);
  connect(grid_, &QTableWidget::cellChanged, this, &PageGridDlg::CellChanged);

  auto* buttons = new QHBoxLayout;
  auto button = [this, buttons](const char* name, const char* text) {
    auto* b = new QPushButton(S(text), this);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter in the table could press
    // one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  connect(button("CopyBtn", "複写"), &QPushButton::clicked, this, [this] { CopyOrMove(true); });
  connect(button("MoveBtn", "移動"), &QPushButton::clicked, this, [this] { CopyOrMove(false); });
  connect(button("DelBtn", "削除"), &QPushButton::clicked, this, [this] {
    manager_.DeletePage();
    FillPageGrid();
  });
  connect(button("PageListBtn", "レポート"), &QPushButton::clicked, this, &PageGridDlg::Report);
  connect(button("DimScaleCalcBtn", "寸法倍率計算"), &QPushButton::clicked, this, &PageGridDlg::DimScaleCalc);
  update_ = button("UpdateBtn", "更新");
  connect(update_, &QPushButton::clicked, this, &PageGridDlg::Update);
  // Closing does not read the row, so edits not yet sent with 更新 are dropped.
  connect(button("Button1", "閉じる"), &QPushButton::clicked, this, &QDialog::reject);

  // Everything in a scroll area: in a main window smaller than the dialog its rows of buttons
  // scroll too, rather than standing beyond the window's edge.
  auto* content = new QWidget;
  auto* top = new QVBoxLayout(content);
  top->addLayout(tools);
  top->addWidget(grid_, 1);
  top->addLayout(buttons);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("PageGridScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content grow with the dialog; scroll bars come only when the dialog is smaller than
  // the content's minimum.
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  resize(kDialogWidth, kDialogHeight);

  manager_.Show();
  FillPageGrid();
}

// Puts new items in the row; setItem deletes the old ones, so typed text that was not sent is
// replaced by the manager's.
void PageGridDlg::FillPageRow(int page) {
  // The current page has a mark before its number, and the number is padded to three characters:
  // page 7 reads as two blanks and 7.
  const bool current = page == manager_.CurrentPage();
  auto set = [this, page, current](int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the current page's settings are edited in place.
    if (current && column >= kColumnName) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (column == kColumnScale || column == kColumnDimScale) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->setItem(page, column, item);
  };
  set(kColumnShown, S(kPictureText[manager_.VisibilityPicture(page)]));
  set(kColumnNumber, (current ? S(kPictureText[kPictureCurrent]) : QString()) + QString::asprintf("%3d", page));
  for (int c = kColumnName; c < kPageColumns; ++c) set(c, U(manager_.Cell(page, c)));
}

void PageGridDlg::FillPageGrid() {
  // setItem raises cellChanged. Without the flag, filling the current row would look like an edit
  // and switch the 更新 button on.
  filling_ = true;
  for (int p = 0; p < kPages; ++p) FillPageRow(p);
  filling_ = false;
  // Brings the selection back to the current page, even when the click was on another row.
  grid_->selectRow(manager_.CurrentPage());
  update_->setEnabled(manager_.updateEnabled);
  specCopy_->setChecked(manager_.specCopy);
}

void PageGridDlg::CellClicked(int row, int column) {
  const int before = manager_.CurrentPage();
  // With page 5 current, a click on its name stops here, since a refill would throw away text
  // already typed in that row. In copy mode, or on the visibility column, the same row's click
  // still goes to the manager.
  if (!manager_.specCopy && column != kColumnShown && row == before) return;  // the row being edited
  manager_.ClickCell(row, column);
  FillPageGrid();
}

void PageGridDlg::CellChanged(int row, int column) {
  if (filling_ || row != manager_.CurrentPage()) return;
  (void)column;
  // The manager's flag is set along with the button because FillPageGrid copies the flag to the
  // button at each refill.
  manager_.updateEnabled = true;
  update_->setEnabled(true);
}

// Reads the table's items and not an open editor, whose text counts once it is committed. Elements
// before kColumnName, and those without an item, stay empty strings.
std::array<std::string, kPageColumns> PageGridDlg::CurrentRow() const {
  std::array<std::string, kPageColumns> row;
  const int page = manager_.CurrentPage();
  for (int c = kColumnName; c < kPageColumns; ++c)
    if (QTableWidgetItem* item = grid_->item(page, c)) row[c] = C(item->text());
  return row;
}

void PageGridDlg::Update() {
  manager_.Update(CurrentRow());
  FillPageGrid();
}

void PageGridDlg::CopyOrMove(bool copy) {
  // One destination choice at a time: destination_ is set once the list is open and cleared when
  // it closes.
  if (destination_ != nullptr) return;
  const PageDestinationChoice choice = manager_.Destination(copy);
  QStringList items;
  for (const std::string& item : choice.items) items << U(item);
  const int initial = static_cast<int>(items.indexOf(U(choice.initial)));
  // An editable list of the free pages, its caption the question, asked inside the window.
  auto* dialog = new QInputDialog;
  dialog->setObjectName("PageDestination");
  dialog->setWindowTitle(U(choice.caption));
  dialog->setLabelText(QString());
  dialog->setComboBoxItems(items);
  dialog->setComboBoxEditable(true);
  // An initial page that is not in the list gives index -1, and the first free page is offered
  // instead. With no items the text is left alone.
  if (!items.isEmpty()) dialog->setTextValue(items[initial < 0 ? 0 : initial]);
  QWidget& main = *window();
  // The page manager may be gone before the list closes, so the callback checks alive before it
  // touches any member. The list is deleted later, not at once, because its text is still read
  // below.
  const bool opened = OpenInWindow(*dialog, main, std::nullopt, [this, dialog, copy, alive = QPointer<PageGridDlg>(this)](int result) {
    dialog->deleteLater();
    if (alive == nullptr) return;
    destination_ = nullptr;
    if (result != QDialog::Accepted) return;
    if (copy) manager_.CopyPageTo(C(dialog->textValue()));
    else manager_.MovePageTo(C(dialog->textValue()));
    FillPageGrid();
  });
  // The callback does not run for a list that did not open, so it is deleted here.
  if (!opened) {
    delete dialog;
    return;
  }
  destination_ = dialog;
}

void PageGridDlg::Report() {
  std::string text;
  for (const std::string& line : manager_.Report(Utf8ToCp932(window_.caption))) text += Cp932ToUtf8(line) + "\n";
  window_.link().ShowInformation(text);
}

// Works from the scale as it stands in the table, sent or not, and writes the result only into the
// cell; it reaches the manager's Update with the rest of the row.
void PageGridDlg::DimScaleCalc() {
  const int page = manager_.CurrentPage();
  const std::string scale = grid_->item(page, kColumnScale) ? C(grid_->item(page, kColumnScale)->text()) : std::string();
  if (std::optional<std::string> dim = manager_.DimScaleFor(scale)) {
    filling_ = true;
    grid_->item(page, kColumnDimScale)->setText(U(*dim));
    filling_ = false;
    update_->setEnabled(true);
  }
}

void PageGridDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);  // Esc closes with cancel
}

// Accept and reject both end here, so the close button, Esc and F5 are all covered. The window is
// refreshed only if pages changed and it still exists, and before QDialog::done reports the close.
void PageGridDlg::done(int result) {
  if (manager_.pagesChanged && windowLife_.Holds()) {
    ShowPageNumber(window_);
    window_.link().RefreshPageList();
  }
  QDialog::done(result);
}

QSize PageGridDlg::sizeHint() const {
  QSize size(kDialogWidth, kDialogHeight);
  // In a frame inside a window: as large as the window leaves room for beside the frame.
  const QWidget* frame = parentWidget();
  if (frame != nullptr && frame->parentWidget() != nullptr)
    size = size.boundedTo(frame->parentWidget()->size() - QSize(kFrameAllowance, kFrameAllowance + fontMetrics().height()));
  return size.expandedTo(minimumSizeHint());
}

// The dialog has no parent at first: the callback disposes of it after a close, this function if
// it did not open. The toggle is handed on however the dialog was closed.
bool OpenPageGridDialog(QWidget& mainWindow, TChildForm& window, bool autoScalePage,
                        std::function<void(bool autoScalePage)> closed) {
  auto* dialog = new PageGridDlg(nullptr, window, autoScalePage);
  const bool opened = OpenInWindow(*dialog, mainWindow, std::nullopt, [dialog, closed = std::move(closed)](int) {
    const bool autoScale = dialog->AutoScalePage();
    dialog->deleteLater();
    closed(autoScale);
  });
  if (!opened) delete dialog;
  return opened;
}

}  // namespace orvel
