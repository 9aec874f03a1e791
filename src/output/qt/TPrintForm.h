// TPrintForm: the print preview window ("印刷プレビュー") of the active drawing window. Each
// showing sets the printer to the current page's paper and orientation, builds the preview
// pages with the printer page renderer, and lets the user zoom, print, set up the printer,
// copy the page to the clipboard or save it as an enhanced metafile. Its menu: 印刷実行,
// プリンタの設定, 表示倍率 (自動倍率, 50%, 100%, 150%, 200%), クリップボードに転送, ファイルへ保存,
// 閉じる (also F6 and F7). In multi-page printing a column of page thumbnails stands at the
// left and the clipboard and file items are hidden. The main window makes one at start.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdint>
#include <functional>
#include <memory>

#include "output/PrintPreview.h"
#include "platform/AskerLife.h"

class QAction;
class QLabel;
class QMenuBar;
class QListWidget;
class QScrollArea;

namespace orvel {

class TChildForm;
class PreviewPageView;

/// The page rendered at scale (device pixels per page unit) on white, through the Canvas.
QImage RenderPreviewImage(const PreviewPage& page, double pixelsPerUnit);
/// Plays page onto painter at scale from the device's top-left corner.
void PaintPreviewPage(QPainter& painter, const PreviewPage& page, double pixelsPerUnit);
/// Prints every page of the preview on printer, each at its true size from the paper's
/// top-left corner, under the job title; false when the printer could not be started.
bool PrintPreviewPages(const PrintPreviewDocument& preview, QPrinter& printer, const QString& jobTitle);

class TPrintForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintForm(QWidget* parent = nullptr);
  ~TPrintForm() override;

  /// Prepares the printer, builds the preview of window in MultiPrintMode and shows the form
  /// inside its parent's window, returning at once; closed runs when it closes. false, with
  /// nothing done, when it is open already or has no parent.
  bool ShowFor(TChildForm& window, std::function<void()> closed = {});
  /// FormShow without showing the form (also used by ShowFor).
  void FormShow(TChildForm& window);

  void PrintItemClick();
  void PrintSetupClick();
  /// 0: fit the page in the window; else the zoom in per cent.
  void SetZoom(int percent);
  void ClipItemClick();
  void MetaFileItemClick();
  void CloseItemClick();
  /// Every way of closing (menu, F6, F7, Esc, the window's close box) runs what ShowFor was
  /// given for the close, once.
  void done(int result) override;
  /// Its size at start, as far as its parent's window has room.
  QSize sizeHint() const override;

  const PrintPreviewDocument& Preview() const { return preview_; }
  QPrinter& Printer() { return printer_; }
  int CurrentPage() const { return current_; }
  void SetCurrentPage(int index);
  /// Device pixels per page unit the page is shown at.
  double ViewScale() const;
  /// The four status-bar panel texts.
  QStringList StatusTexts() const;


 protected:
  /// Fitting the page follows the size of the preview area; Escape in the menu bar closes the
  /// preview.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PreparePrinter(const PageRecord& page);
  void ShowPrinterStatus();
  void ApplyZoom();
  /// The drawing window previewed while it lives, else nullptr.
  TChildForm* Window() const;

  QPrinter printer_;
  QMenuBar* menuBar_ = nullptr;
  bool paperKnown_ = false;
  PrintPreviewDocument preview_;
  TChildForm* window_ = nullptr;
  AskerWatch windowLife_;
  std::function<void()> closed_;
  QPointer<QPrintDialog> printSetup_;
  // The asker of the form's questions: renewed at each showing, so that an answer given for
  // one preview is not applied to another.
  AskerLife life_;
  int current_ = 0;
  int zoom_ = 0;
  QAction* clipItem_ = nullptr;
  QAction* metaFileItem_ = nullptr;
  QListWidget* thumbnails_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PreviewPageView* view_ = nullptr;
  QLabel* panels_[4] = {};
};

}  // namespace orvel
