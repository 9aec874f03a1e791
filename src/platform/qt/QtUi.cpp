// Qt widgets behind the Ui interface.
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QIdentityProxyModel>
#include <QTreeView>
#include <algorithm>

#include "platform/qt/KeyTakingDialog.h"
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
constexpr int kSizeColumn = 1;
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
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    if (index.column() == kDateColumn) return japanese.toString(files->lastModified(source), QLocale::ShortFormat);
    if (index.column() == kSizeColumn && !files->isDir(source)) return japanese.formattedDataSize(files->size(source));
    return QIdentityProxyModel::data(index, role);
  }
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
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(' ');
    if (!desc.endsWith(QLatin1Char(')')) || !desc.contains(QLatin1Char('(')))
      desc += QStringLiteral(" (") + patterns + QLatin1Char(')');
    out << desc;
  }
  return out;
}

void QtUi::Beep() { QApplication::beep(); }

MsgResult QtUi::MessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons) {
  QMessageBox box(ToQIcon(icon), Q(caption), Q(text), ToQButtons(buttons), parent_);
  FitWidthToTitle(box);
  return FromQButton(box.exec(), buttons);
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
  dialog.setWindowTitle(Q(r.title));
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

std::optional<FileChoice> QtUi::RunFileDialog(const FileDialogRequest& r, bool save) {
  std::unique_ptr<QFileDialog> dialog;
  if (r.preview != FilePreview::None && previewDialogs_) dialog = previewDialogs_(r, save, parent_);
  if (!dialog) dialog = std::make_unique<QFileDialog>(parent_);
  ConfigureFileDialog(*dialog, r, save);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  const auto chosen = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  return FileChoice{QFile::encodeName(dialog->selectedFiles().first()).toStdString(),
                    chosen >= 0 ? static_cast<int>(chosen) + 1 : r.filterIndex};
}

std::optional<std::string> QtUi::OpenFileDialog(const FileDialogRequest& request) {
  auto choice = RunFileDialog(request, false);
  if (!choice) return std::nullopt;
  return choice->path;
}

std::optional<std::string> QtUi::SaveFileDialog(const FileDialogRequest& request) {
  auto choice = RunFileDialog(request, true);
  if (!choice) return std::nullopt;
  return choice->path;
}

std::optional<FileChoice> QtUi::SaveFileDialogWithFilter(const FileDialogRequest& request) {
  return RunFileDialog(request, true);
}

QString ChooseExistingPath(QWidget* parent, bool folder, const std::string& filter, const QString& start) {
  QFileDialog dialog(parent);
  FileDialogRequest request;
  if (!folder) request.filter = filter;
  ConfigureFileDialog(dialog, request, false);
  if (folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  }
  if (QFileInfo(start).isDir()) dialog.setDirectory(start);
  else if (!start.isEmpty()) dialog.selectFile(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& text) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(text);
  FitWidthToTitle(dialog);
  if (ExecTakingKeys(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

std::optional<std::string> QtUi::InputQuery(const std::string& caption, const std::string& prompt,
                                            const std::string& text) {
  const std::optional<QString> answer = AskText(parent_, Q(caption), Q(prompt), Q(text));
  if (!answer) return std::nullopt;
  return answer->toStdString();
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
