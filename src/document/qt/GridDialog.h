// The grid dialog "グリッド設定": an editable pitch list and the grid display switch of the
// active drawing window. What it accepts is decided by GridDialogRules; this class only shows
// the controls and asks the rules when OK is pressed.
#pragma once

#include <QDialog>
#include <QPoint>
#include <optional>

#include "document/GridDialogRules.h"

class QCheckBox;
class QComboBox;

namespace orvel {

class GridDialog : public QDialog {
  Q_OBJECT
 public:
  explicit GridDialog(QWidget* parent = nullptr);

  /// Fills the controls from the window's setting (the dialog's FormShow).
  void Load(const GridSetting& setting);
  /// The accepted setting after OK; nullopt after Cancel or Esc.
  std::optional<GridSetting> Result() const { return result_; }

  QComboBox* PitchBox() const { return pitch_; }
  QCheckBox* ShowBox() const { return show_; }

 private:
  void OkClicked();

  QComboBox* pitch_ = nullptr;
  QCheckBox* show_ = nullptr;
  GridSetting setting_;
  std::optional<GridSetting> result_;
};

/// Shows the dialog modally with its left edge at cursor (global) and its bottom 20 pixels
/// above it; on OK writes the new setting into setting and returns true.
bool RunGridDialog(QWidget* parent, QPoint cursor, GridSetting& setting);

}  // namespace orvel
