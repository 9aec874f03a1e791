// CamPages: the buttons of the CUT and MILL command pages: the run buttons, the machining
// buttons and the run switches, the post-file and angle buttons, and the dialogs of NC
// machining themselves (created once, kept until the program ends). The runs are started and
// ended by their own commands (cam/CutCommands.h, cam/MillRun.h).
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainActions.h"
#include "app/ValueInput.h"

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {

class CutDialogs;
class MillDialogs;
class TChildForm;

class CamPages : public QObject {
  Q_OBJECT
 public:
  /// window parents the dialogs; activeForm gives the active drawing window (or nullptr);
  /// sendToEditor shows list lines (CP932) in the editor pane.
  CamPages(QWidget* window, std::function<TChildForm*()> activeForm,
           std::function<void(const std::vector<std::string>&)> sendToEditor);
  ~CamPages() override;

  /// Adds the buttons of pager page page (the CUT or MILL page) to row.
  void AddPageButtons(int page, QWidget* parent, QBoxLayout* row);
  /// The ready lists of the value-input dialog that the post provides (tools, processes).
  void FillValueLists(ValueInputLists& lists) const;

  MillDialogs& Mill() { return *mill_; }
  CutDialogs& Cut() { return *cut_; }
  /// The CUT page's angle label, which the taper-angle calculator fills.
  QLabel* AnglLabel() const { return anglLabel_; }

  /// A CAM run started (1 CUT, 2 MILL) or ended (0): machining buttons on during a CUT run,
  /// the run and post buttons outside it; at the start the switches turn left and G41.
  void CamRunChanged(int camMode);

  // CUT page handlers.
  void CutSelectBtnClick(int code);
  void CutUndoBtnClick();
  void CutPostEditBtnClick();
  void CutGoBtnClick();
  void AnglBtnClick();
  // MILL page handlers.
  void MillPostEditBtnClick();
  void MillGoBtnClick();
  void MillSelectBtnClick(int code);
  void MillUndoBtnClick();
  void ZLevelBtnClick();
  /// The value dialog the Z level button opens (TInputMinMaxDlg): after OK it hands its text on.
  using MinMaxDialog = std::function<void(const MinMaxRequest&, std::function<void(const std::string&)> whenOk)>;
  void SetMinMaxDialog(MinMaxDialog dialog) { minMax_ = std::move(dialog); }

 private:
  QToolButton* PageButton(QWidget* parent, const char* name, const char* text, bool checkable);
  void AddCutRunButtons(QWidget* parent, QBoxLayout* row);
  void AddMillRunButtons(QWidget* parent, QBoxLayout* row);
  /// The button of a command of the catalogue, with its control name and hint.
  QToolButton* CommandPageButton(QWidget* parent, std::int32_t code);
  /// A page's machining buttons: its catalogue rows but the run start's, in code order,
  /// exclusive, disabled until a run; a click calls click(code).
  std::vector<std::pair<QToolButton*, int>> AddMachiningButtons(QWidget* parent, QBoxLayout* row,
                                                               int page, std::int32_t startCode,
                                                               const std::function<void(int)>& click);
  /// A run switch: two exclusive buttons, the first pressed; set gets true for the first.
  QToolButton* SwitchPair(QWidget* parent, QBoxLayout* row, const char* onName, const char* onText,
                          const char* offName, const char* offText, const std::function<void(bool)>& set);

  /// Checks the button of code among buttons (none when no button has it).
  static void PressAgain(const std::vector<std::pair<QToolButton*, int>>& buttons, int code);
  /// Every button of the run up: an exclusive group keeps its last button down otherwise, and
  /// the end button stayed drawn pressed after the run it ended.
  static void ReleaseAll(const std::vector<std::pair<QToolButton*, int>>& buttons);

  std::function<TChildForm*()> activeForm_;
  void PostEditBtnClick(QToolButton* goBtn);

  std::unique_ptr<MillDialogs> mill_;
  std::unique_ptr<CutDialogs> cut_;
  QToolButton* millGoBtn_ = nullptr;
  QToolButton* cutGoBtn_ = nullptr;
  QToolButton* cutPostEditBtn_ = nullptr;
  std::vector<std::pair<QToolButton*, int>> cutRunButtons_;  // machining buttons, end button; codes
  /// The code of each page's machining button last pressed and taken (the run's first at its
  /// start): a click refused in a window the run does not belong to presses it again.
  int cutPressed_ = 0;
  int millPressed_ = 0;
  QToolButton* cutToLeft_ = nullptr;
  QToolButton* cutG41_ = nullptr;
  QToolButton* millPostEditBtn_ = nullptr;
  std::vector<std::pair<QToolButton*, int>> millRunButtons_;  // machining buttons, end button; codes
  QToolButton* millToLeft_ = nullptr;
  QToolButton* millG41_ = nullptr;
  QToolButton* zLevelBtn_ = nullptr;
  MinMaxDialog minMax_;
  QLabel* anglLabel_ = nullptr;
};

}  // namespace orvel
