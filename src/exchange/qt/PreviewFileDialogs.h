// The preview file dialogs: Qt's own (non-native) file dialog with a preview that follows the
// file selected in its list. TCADOpenDialog shows drawings, symbols and DXF files in a viewer
// panel at the right (the main window's drawing and symbol dialogs and the DXF reads);
// TQmOpenDialog shows the first 1024 bytes of any file as text in a read-only box underneath
// (the text editor pane, the NC drawing conversion and the script window). TCADSaveDialog and
// TQmSaveDialog are their save forms. What a selection shows is decided in core
// (exchange/FilePreview.h); these classes lay the dialog out and repaint. The drawing preview
// is read off the dialog's thread and shown when it is ready, so that selecting a large file
// never holds the dialog.
// Callers reach them through the Ui: a FileDialogRequest whose preview is Drawing or Text gets
// one of these once InstallPreviewFileDialogs has run.
#pragma once

#include <QFileDialog>
#include <memory>

#include "exchange/CadPanel.h"
#include "exchange/FilePreview.h"
#include "platform/Ui.h"

class QPlainTextEdit;

namespace orvel {

class CadPanelWidget;
class QtUi;

/// Width of the panel beside the file list, in pixels.
inline constexpr int kPreviewPanelWidth = 292;
/// Height of the text box under the file list, in pixels.
inline constexpr int kPreviewMemoHeight = 100;

class TCADOpenDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit TCADOpenDialog(QWidget* parent = nullptr);
  ~TCADOpenDialog() override;

  /// Background of the preview panel, a Windows colour value; white unless set.
  void SetColor(ColorRef color);
  ColorRef Color() const { return color_; }
  /// The preview's store and the widget that paints it.
  TCADPanel& Panel() { return panel_; }
  CadPanelWidget* PreviewWidget() const { return preview_; }

  /// The selection changed to path (UTF-8, as the dialog gives it): when it is a drawing,
  /// symbol or DXF file the preview is emptied and the file read off this thread, the picture
  /// fitted and shown once it is ready; anything else leaves the preview as it was.
  void DoSelectionChange(const QString& path);
  /// Whether the preview of the latest selection is still being read.
  bool PreviewPending() const { return pendingTicket_ != 0; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  /// A finished read (on this dialog's thread): shown when it is the latest selection's.
  void ShowPreview(std::uint64_t ticket, TCADPanel& store);

  TCADPanel panel_;
  CadPanelWidget* preview_;
  ColorRef color_ = 0x00FFFFFF;
  bool placed_ = false;
  std::uint64_t pendingTicket_ = 0;
  std::unique_ptr<PreviewReader> reader_;
};

class TCADSaveDialog : public TCADOpenDialog {
  Q_OBJECT
 public:
  explicit TCADSaveDialog(QWidget* parent = nullptr);
};

class TQmOpenDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit TQmOpenDialog(QWidget* parent = nullptr);

  QPlainTextEdit* Memo() const { return memo_; }
  /// The selection changed to path: the box is emptied and shows the start of a file.
  void DoSelectionChange(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPlainTextEdit* memo_;
  bool placed_ = false;
};

class TQmSaveDialog : public TQmOpenDialog {
  Q_OBJECT
 public:
  explicit TQmSaveDialog(QWidget* parent = nullptr);
};

/// The dialog for a request that asks for a preview (save form when save is set), or null.
std::unique_ptr<QFileDialog> MakePreviewFileDialog(const FileDialogRequest& request, bool save,
                                                   QWidget* parent);
/// From now on the Ui shows the preview dialogs for the requests that ask for them.
void InstallPreviewFileDialogs(QtUi& ui);

}  // namespace orvel
