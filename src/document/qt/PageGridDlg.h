// The page manager dialog "ページ管理": the 256 pages as grid rows and the buttons and toggles
// of the page manager. What each click does is decided by PageManager (document/
// PageManager.h); this class only shows its rows and hands it the clicks and edits.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "document/PageManager.h"

class QInputDialog;
class QTableWidget;
class QPushButton;
class QToolButton;

namespace orvel {

class TChildForm;

class PageGridDlg : public QDialog {
  Q_OBJECT
 public:
  /// A dialog over the window's pages; autoScalePage is the main window's toggle at the
  /// showing, which the dialog's own changes (AutoScalePage).
  PageGridDlg(QWidget* parent, TChildForm& window, bool autoScalePage);

  QTableWidget* Grid() const { return grid_; }
  PageManager& Manager() { return manager_; }
  bool AutoScalePage() const { return autoScalePage_; }
  /// Refills every row from the drawing (FillPageGrid).
  void FillPageGrid();
  /// The destination choice of the copy or move buttons while it is open, else nullptr.
  QInputDialog* DestinationChoice() const { return destination_; }

  /// The grid's full size, no larger than the window the dialog is shown in: in a smaller
  /// window the grid scrolls.
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void FillPageRow(int page);
  void CellClicked(int row, int column);
  void CellChanged(int row, int column);
  void Update();
  void CopyOrMove(bool copy);
  void Report();
  void DimScaleCalc();
  std::array<std::string, kPageColumns> CurrentRow() const;

  TChildForm& window_;
  AskerWatch windowLife_;
  PageManager manager_;
  bool autoScalePage_;
  QTableWidget* grid_ = nullptr;
  QInputDialog* destination_ = nullptr;
  QPushButton* update_ = nullptr;
  QToolButton* specCopy_ = nullptr;
  bool filling_ = false;
};

/// Opens the page manager over the drawing window inside the top-level mainWindow
/// (InWindowDialog.h) for transparent operation 1 and returns at once; closed gets the
/// dialog's automatic-fit toggle when it closes. false, and closed never runs, when it could
/// not open.
bool OpenPageGridDialog(QWidget& mainWindow, TChildForm& window, bool autoScalePage,
                        std::function<void(bool autoScalePage)> closed);

}  // namespace orvel
