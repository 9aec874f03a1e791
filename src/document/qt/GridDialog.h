// The grid dialog "グリッド設定": an editable pitch list and the grid display switch of the
// active drawing window. What it accepts is decided by GridDialogRules; this class only shows
// the controls and asks the rules when OK is pressed.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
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

/// Opens the dialog on setting inside the top-level window (InWindowDialog.h) with its left
/// edge at cursor (global) and its bottom 20 pixels above it, kept inside the window, and
/// returns at once; when it closes, the keyboard goes to keyboardAfter (nullptr: where it
/// was) and whenDone gets the setting OK accepted, or nullopt. false, and whenDone never
/// runs, when the dialog could not open.
bool OpenGridDialog(QWidget& window, QPoint cursor, const GridSetting& setting,
                    std::function<void(std::optional<GridSetting>)> whenDone, QWidget* keyboardAfter = nullptr);

}  // namespace orvel
