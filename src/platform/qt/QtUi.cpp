// Qt widgets behind the Ui interface.
#include "platform/qt/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "platform/qt/InWindowDialog.h"
#include "platform/qt/TitleFit.h"

namespace orvel {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon ToQIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQButtons(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

// Closing the box with Esc or the title bar gives Cancel where there is one, as on Windows.
MsgResult FromQButton(int b, MsgButtons buttons) {
  switch (b) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    default: break;
  }
  switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::Cancel;
  }
}

// The detail view's columns of Qt's file dialog.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
// The folder box grows with the folder's path up to this width; longer paths scroll.
constexpr int kMaxFolderBoxWidth = 480;
constexpr const char* kDialogBoxes[] = {"lookInCombo", "fileTypeCombo"};

// Sizes and dates in the detail view in Japanese ("920 バイト", "2026/12/14 6:25"), as the rest
// of the program speaks Japanese whatever the user's locale: the file model writes them in
// the system locale's.
class JapaneseSizesAndDates final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == kDateColumn) return JapaneseDate(files->lastModified(source));
    if (index.column() == kSizeColumn && !files->isDir(source))
      return QLocale(QLocale::Japanese, QLocale::Japan).formattedDataSize(files->size(source));
    return QIdentityProxyModel::data(index, role);
  }
  static QString JapaneseDate(const QDateTime& time) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(time, QLocale::ShortFormat);
  }
};

// Object names of the helpers a set-up dialog owns, so that setting it up again replaces them.
const QString kFileTypesName = QStringLiteral("ProgramFileTypes");
const QString kColumnsInViewName = QStringLiteral("ColumnsInView");

// The program's own file types, named as its dialogs' file-type boxes name them: a dialog
// showing all files names these too.
constexpr const char* kProgramFileTypes =
    "ORVEL V4 ﾌｧｲﾙ形式(*.DG4)|*.DG4|オルベルシンボル形式(*.QMS)|*.QMS|AutoCad DXF形式(*.DXF)|*.DXF|"
    "AutoCad DWG形式(*.DWG)|*.DWG|MicroCADAM BMI形式(*.BMI)|*.BMI|MicroCADAM BMI倍精度形式(*.BMW)|*.BMW|"
    "ＮＣデータファイル(*.nc;*.ncd)|*.nc;*.ncd|カット用定義ファイル(*.CUT)|*.CUT|ミル定義ファイル(*.MIL)|*.MIL|"
    "HP-GL 形式(*.GL)|*.GL|PDF 形式(*.PDF)|*.PDF|スクリプト(*.pas)|*.pas|テキストファイル(*.txt)|*.txt";

// The type column names a file by the description of the first filter whose pattern "*.EXT"
// takes its extension ("オルベルシンボル形式(*.QMS)" → "オルベルシンボル形式"); Qt's own types
// said "unknown" for drawings and "DXF image" for DXF files. Owned by its dialog, which the
// file model (made before it) does not outlive.
class ProgramFileTypes final : public QObject, public QFileIconProvider {
 public:
  ProgramFileTypes(const std::string& dialogFilter, QObject* parent) : QObject(parent) {
    setObjectName(kFileTypesName);
    Add(dialogFilter);
    Add(kProgramFileTypes);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isDir()) {
      const auto found = names_.constFind(info.suffix().toUpper());
      if (found != names_.cend()) return *found;
    }
    return QFileIconProvider::type(info);
  }
  /// The names it gives, with that of a folder.
  QStringList Names() const {
    QStringList names = names_.values();
    names << QFileIconProvider::type(QFileInfo(QDir::tempPath()));
    return names;
  }

 private:
  void Add(const std::string& filter) {
    const QStringList parts = Q(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
      QString name = parts[i];
      if (const qsizetype open = name.indexOf(QLatin1Char('(')); open >= 0) name.truncate(open);
      name = name.trimmed();
      if (name.isEmpty() || name.startsWith(QLatin1Char('*'))) continue;
      for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed();
        if (!p.startsWith(QStringLiteral("*."))) continue;
        const QString suffix = p.mid(2).toUpper();
        if (suffix.isEmpty() || suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) continue;
        if (!names_.contains(suffix)) names_.insert(suffix, name);
      }
    }
  }

  QHash<QString, QString> names_;
};

int TitleWidth(const QHeaderView& header, int column) {
  // Room for the sort mark too: any column can be sorted by.
  const QStyle* style = header.style();
  const QString title = header.model()->headerData(column, Qt::Horizontal).toString();
  return header.fontMetrics().horizontalAdvance(title) +
         3 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) +
         style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
}

int CellWidth(const QTreeView& view, const QString& text) {
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  return view.fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

// The type and date columns as wide as their titles, the type names and a date of the widest
// form, the side bar as wide as its entries: Qt sized them for English ("mp3Folder",
// "10/29/81 02:02PM") and clipped "コンピュータ".
void ShowColumnsWhole(QFileDialog& dialog, const QStringList& typeNames) {
  if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
    QHeaderView* header = view->header();
    int type = TitleWidth(*header, kTypeColumn);
    for (const QString& name : typeNames) type = std::max(type, CellWidth(*view, name));
    const QString date = JapaneseSizesAndDates::JapaneseDate(QDateTime(QDate(2000, 12, 28), QTime(20, 58)));
    const int widths[][2] = {{kNameColumn, TitleWidth(*header, kNameColumn)},
                             {kTypeColumn, type},
                             {kDateColumn, std::max(TitleWidth(*header, kDateColumn), CellWidth(*view, date))}};
    for (const auto& [column, width] : widths)
      header->resizeSection(column, std::max(header->sectionSize(column), width));
  }
  if (auto* sidebar = dialog.findChild<QListView*>("sidebar"))
    sidebar->setMinimumWidth(sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth());
}

// At its first showing the name column takes what the list has left beside the other
// columns; where that is less than a name of 16 letters the dialog grows first, as far as its
// screen allows. (Qt keeps the columns a user last left, a name column squeezed on a small
// screen among them.)
class ColumnsInView final : public QObject {
 public:
  explicit ColumnsInView(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    setObjectName(kColumnsInViewName);
    dialog.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &dialog_ || event->type() != QEvent::Show) return false;
    dialog_.removeEventFilter(this);
    auto* view = dialog_.findChild<QTreeView*>("treeView");
    if (view == nullptr) return false;
    QHeaderView* header = view->header();
    // Room is kept for the vertical scroll bar, which comes with the rows.
    int others = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < header->count(); ++c)
      if (c != kNameColumn) others += header->sectionSize(c);
    const int title = TitleWidth(*header, kNameColumn);
    const int name = std::max(title, CellWidth(*view, QString(16, QLatin1Char('w'))));
    const int missing = name + others - view->width();
    if (missing > 0) {
      const QScreen* screen = dialog_.screen();
      const int room = screen != nullptr ? screen->availableGeometry().width() - dialog_.width() : missing;
      dialog_.resize(dialog_.width() + std::clamp(room, 0, missing), dialog_.height());
    }
    header->resizeSection(kNameColumn, std::max(title, view->width() - others));
    return false;
  }

 private:
  QFileDialog& dialog_;
};

// Qt's own file dialog (the desktop's would speak the desktop's language), its sizes and dates
// in Japanese and its size column as wide as its sizes.
void UseQtsOwnDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.proxyModel() == nullptr) dialog.setProxyModel(new JapaneseSizesAndDates(&dialog));
  if (auto* view = dialog.findChild<QTreeView*>("treeView"))
    view->header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
}

// The folder and file-type boxes as wide as their texts, so that a preview beside them does
// not squeeze them to "…".
void ShowBoxesWhole(QFileDialog& dialog) {
  for (const char* name : kDialogBoxes) {
    auto* combo = dialog.findChild<QComboBox*>(name);
    if (combo == nullptr) continue;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumWidth(std::min(combo->sizeHint().width(), kMaxFolderBoxWidth));
  }
}

}  // namespace

QStringList QtNameFilters(const std::string& windowsFilter) {
  const QStringList parts = Q(windowsFilter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    QStringList windowsPatterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "*.*" is every file to Windows, only those with a point in their name to Qt.
    for (QString& p : windowsPatterns)
      if (p.trimmed() == QStringLiteral("*.*")) p = QStringLiteral("*");
    const QString patterns = windowsPatterns.join(' ');
    // Qt takes the patterns from the description's last parentheses, split at blanks: one that
    // shows them the Windows way ("(*.nc;*.ncd)") would be one pattern that no file matches.
    const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
    const bool shown = desc.endsWith(QLatin1Char(')')) && open >= 0 &&
                       desc.mid(open + 1, desc.size() - open - 2).simplified() == patterns;
    if (!shown) desc += QStringLiteral(" (") + patterns + QLatin1Char(')');
    out << desc;
  }
  return out;
}

void QtUi::Beep() { QApplication::beep(); }

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                                            MsgButtons buttons, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(ToQIcon(icon), Q(caption), Q(text), ToQButtons(buttons), parent);
  FitWidthToTitle(*box);
  return box;
}

MsgResult MessageBoxResult(int button, MsgButtons buttons) { return FromQButton(button, buttons); }

void QtUi::Notice(const std::string& text, const std::string& caption, MsgIcon icon) {
  // Shown inside the main window and the caller goes on: no event loop of its own runs, so the
  // keys typed after its OK reach the window in their turn. Nobody waits for its answer.
  Put(MessageQuestion(text, caption, icon, MsgButtons::Ok), {});
}

void QtUi::SetStatusText(int panel, const std::string& text) {
  if (panel < 0 || panel >= static_cast<int>(panels_.size())) return;
  panels_[panel] = text;
  if (statusSink_) statusSink_(panel, text);
}

void QtUi::SetStatusImage(int panel, int image) {
  if (statusImageSink_) statusImageSink_(panel, image);
}

std::string QtUi::StatusText(int panel) const {
  if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
  return panels_[panel];
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& r, bool save) {
  UseQtsOwnDialog(dialog);
  // The types are named before the folder is read; a dialog set up again drops its old names.
  const QList<QObject*> before = dialog.findChildren<QObject*>(kFileTypesName, Qt::FindDirectChildrenOnly);
  auto* types = new ProgramFileTypes(r.filter, &dialog);
  dialog.setIconProvider(types);
  for (QObject* old : before) old->deleteLater();
  ShowColumnsWhole(dialog, types->Names());
  if (dialog.findChild<QObject*>(kColumnsInViewName, Qt::FindDirectChildrenOnly) == nullptr)
    new ColumnsInView(dialog);
  // A dialog the program gives no title is named as the system's own dialog names itself.
  dialog.setWindowTitle(Q(!r.title.empty() ? r.title : save ? kUntitledSaveCaption : kUntitledOpenCaption));
  if (!r.initialFolder.empty()) dialog.setDirectory(Q(r.initialFolder));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(r.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
      dialog.selectNameFilter(filters[r.filterIndex - 1]);
  }
  if (!r.defaultExtension.empty()) dialog.setDefaultSuffix(Q(r.defaultExtension));
  if (!r.fileName.empty()) dialog.selectFile(Q(r.fileName));
  if (save && !r.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  ShowBoxesWhole(dialog);
}

std::unique_ptr<QFileDialog> QtUi::MakeFileDialog(const FileDialogRequest& r, bool save) {
  std::unique_ptr<QFileDialog> dialog;
  if (r.preview != FilePreview::None && previewDialogs_) dialog = previewDialogs_(r, save, parent_);
  if (!dialog) dialog = std::make_unique<QFileDialog>(parent_);
  ConfigureFileDialog(*dialog, r, save);
  return dialog;
}

namespace {

/// What an accepted file dialog chose, with the filter left selected (1-based).
std::optional<FileChoice> ChoiceOf(const QFileDialog& dialog, int result, int filterIndex) {
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const auto chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
  return FileChoice{QFile::encodeName(dialog.selectedFiles().first()).toStdString(),
                    chosen >= 0 ? static_cast<int>(chosen) + 1 : filterIndex};
}

/// Done with an answered file dialog. It stays, hidden, until the next one is answered: keys
/// typed at once after the Enter that chose the file may still come to the window of its name's
/// completion list, which held the keyboard by the window system's grab until the window system
/// had the ungrab; they reach the window that has the keyboard (ClosedPopupKeys.h) only while
/// that window exists, and would be dropped unseen were the dialog deleted.
void RetireFileDialog(QFileDialog* dialog) {
  static QPointer<QFileDialog> answeredLast;
  if (answeredLast != nullptr && answeredLast != dialog) answeredLast->deleteLater();
  answeredLast = dialog;
}

}  // namespace

void QtUi::OpenFileDialogInWindow(const FileDialogRequest& request, QWidget& window,
                                  std::function<void(std::optional<std::string>)> whenDone,
                                  QWidget* keyboardAfter) {
  QFileDialog* dialog = MakeFileDialog(request, false).release();
  const bool opened = OpenInWindow(*dialog, window, std::nullopt, [dialog, whenDone, filterIndex = request.filterIndex](int result) {
    const std::optional<FileChoice> choice = ChoiceOf(*dialog, result, filterIndex);
    RetireFileDialog(dialog);
    whenDone(choice ? std::optional<std::string>(choice->path) : std::nullopt);
  }, keyboardAfter);
  if (!opened) {
    delete dialog;
    whenDone(std::nullopt);
  }
}

namespace {

/// The window questions open in: the main window, else the active one.
QWidget* QuestionWindow(QWidget* parent) {
  if (parent != nullptr) return parent->window();
  return QApplication::activeWindow();
}

/// Opens dialog (made for this question, gone after it: retire, else deleted) inside window, or
/// on its own as a window-modal dialog where there is no window; answerOf reads the answer from
/// it as it closes.
void OpenQuestion(QDialog* dialog, QWidget* window, std::function<QuestionAnswer(int)> answerOf,
                  AnswerHandler then, void (*retire)(QDialog*) = nullptr) {
  auto done = [dialog, answerOf = std::move(answerOf), then = std::move(then), retire](int result) {
    const QuestionAnswer a = answerOf(result);
    if (retire != nullptr) retire(dialog);
    else dialog->deleteLater();
    if (then) then(a);
  };
  if (window != nullptr && OpenInWindow(*dialog, *window, std::nullopt, done)) return;
  FitWidthToTitle(*dialog);
  QObject::connect(dialog, &QDialog::finished, dialog, done);
  dialog->open();
}

}  // namespace

void QtUi::Put(const Question& q, AnswerHandler then) {
  QWidget* window = QuestionWindow(parent_);
  switch (q.kind) {
    case QuestionKind::Message: {
      QMessageBox* box = MakeMessageBox(q.text, q.caption, q.icon, q.buttons, window).release();
      box->setObjectName(QStringLiteral("QuestionBox"));
      OpenQuestion(box, window, [box, buttons = q.buttons](int result) {
        QAbstractButton* clicked = box->clickedButton();
        QuestionAnswer a;
        a.result = FromQButton(clicked != nullptr ? box->standardButton(clicked) : result, buttons);
        return a;
      }, std::move(then));
      return;
    }
    case QuestionKind::Text: {
      AskText(window, Q(q.caption), Q(q.text), Q(q.initialText), [then = std::move(then)](std::optional<QString> text) {
        QuestionAnswer a;
        if (text) {
          a.result = MsgResult::Ok;
          a.text = text->toStdString();
        }
        if (then) then(a);
      });
      return;
    }
    case QuestionKind::OpenFile:
    case QuestionKind::SaveFile: {
      const bool save = q.kind == QuestionKind::SaveFile;
      QFileDialog* dialog = MakeFileDialog(q.file, save).release();
      dialog->setObjectName(QStringLiteral("QuestionFile"));
      OpenQuestion(dialog, window, [dialog, filterIndex = q.file.filterIndex](int result) {
        QuestionAnswer a;
        if (const std::optional<FileChoice> choice = ChoiceOf(*dialog, result, filterIndex)) {
          a.result = MsgResult::Ok;
          a.text = choice->path;
          a.filterIndex = choice->filterIndex;
        }
        return a;
      }, std::move(then), [](QDialog* done) { RetireFileDialog(static_cast<QFileDialog*>(done)); });
      return;
    }
    default: break;  // the main window shows its own dialogs (MainWindowLink::Ask): cancelled here
  }
  if (then) then(QuestionAnswer{});
}

void ChooseExistingPath(QWidget* parent, bool folder, const std::string& filter, const QString& start,
                        std::function<void(const QString&)> then) {
  QWidget* window = QuestionWindow(parent);
  // Made for this choice and gone with it.
  auto* dialog = new QFileDialog(window);
  dialog->setObjectName(QStringLiteral("ChoosePath"));
  FileDialogRequest request;
  if (!folder) request.filter = filter;
  ConfigureFileDialog(*dialog, request, false);
  if (folder) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  }
  if (QFileInfo(start).isDir()) dialog->setDirectory(start);
  else if (!start.isEmpty()) dialog->selectFile(start);
  auto chosen = std::make_shared<QString>();
  OpenQuestion(dialog, window, [dialog, chosen](int result) {
    QuestionAnswer a;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
      a.result = MsgResult::Ok;
      *chosen = dialog->selectedFiles().first();
    }
    return a;
  }, [chosen, then = std::move(then)](const QuestionAnswer& a) {
    if (a.Accepted() && then) then(*chosen);
  });
}

void AskText(QWidget* parent, const QString& caption, const QString& prompt, const QString& text,
             std::function<void(std::optional<QString>)> then) {
  QWidget* window = parent != nullptr ? parent->window() : QApplication::activeWindow();
  // Made for this question and gone with it; its frame goes with it.
  auto* dialog = new QInputDialog(window);
  dialog->setObjectName(QStringLiteral("QuestionText"));
  dialog->setWindowTitle(caption);
  dialog->setLabelText(prompt);
  dialog->setTextValue(text);
  OpenQuestion(dialog, window, [dialog](int result) {
    QuestionAnswer a;
    if (result == QDialog::Accepted) {
      a.result = MsgResult::Ok;
      a.text = dialog->textValue().toStdString();
    }
    return a;
  }, [then = std::move(then)](const QuestionAnswer& a) {
    if (then) then(a.Accepted() ? std::optional<QString>(QString::fromStdString(a.text)) : std::nullopt);
  });
}


void QtUi::SetBusyCursor(bool busy) {
  // Nested busy sections stack; the cursor comes back when the outermost one ends.
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyDepth_;
  } else if (busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyDepth_;
  }
}

}  // namespace orvel
