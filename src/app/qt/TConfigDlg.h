// TConfigDlg: the settings dialog ("環境設定") on Qt widgets. Its pages and controls are built
// from the control table of app/ConfigDialogRules.h; every showing reads the settings file
// afresh, "更新" asks, checks, writes the whole file and applies the settings, "閉じる" (also
// Enter outside the list editors, and Esc) closes without writing. The dialog is made once and
// keeps its script list between showings.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ConfigDialogRules.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orvel {

class TConfigDlg : public QDialog {
  Q_OBJECT
 public:
  /// applySettings runs after a written "更新" (the main window's settings application and the
  /// redraw of the active drawing).
  TConfigDlg(QWidget* parent, std::function<void()> applySettings);

  /// The script list as the first showing of the main window fills it (UTF-8 paths).
  void SetScriptList(const std::vector<std::string>& lines);
  /// Shows the dialog inside its parent's window with the settings file's values and the quick
  /// texts (CP932), and returns at once; false, with nothing done, when it is open already or
  /// has no parent.
  bool Execute(const std::vector<std::string>& quickTexts);

  /// Fills the controls (FormShow): reads the settings file into Settings first. The quick
  /// texts are those given (the start's list) until an "更新" of this run wrote others.
  void FormShow(const std::vector<std::string>& quickTexts);
  /// The controls' contents, and putting contents into them.
  ConfigForm Form() const;
  void Fill(const ConfigForm& form);
  void OkBtnClick();
  void ScriptAddBtnClick();
  void SetDG4Click();

  QTabWidget* Pages() const { return pages_; }
  /// The widget carrying the named control (edit, check box, combo box, colour button, or the
  /// radio group's box); nullptr when there is none.
  QWidget* Control(const std::string& name) const;
  /// The caption label or box of the named control (what is drawn in green).
  QWidget* Caption(const std::string& name) const;
  QPlainTextEdit* QuickTextEditor() const { return quickText_; }
  QPlainTextEdit* ScriptListEditor() const { return scriptList_; }

 private:
  struct Widgets {
    QWidget* caption = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QCheckBox* check = nullptr;
    QButtonGroup* radios = nullptr;
    QWidget* radioBox = nullptr;
    QPushButton* color = nullptr;
  };
  QWidget* BuildPage(ConfigPage page);
  void AddControl(QWidget* page, QFormLayout* form, const ConfigControl& control);
  void ShowColor(QPushButton* button, ColorRef color);
  void ScreenColorClick(QPushButton* button);
  void FocusControl(const std::string& name);

  std::function<void()> applySettings_;
  QTabWidget* pages_ = nullptr;
  std::map<std::string, Widgets> widgets_;
  QPlainTextEdit* quickText_ = nullptr;
  QPlainTextEdit* scriptList_ = nullptr;
  QLabel* quickTextCaption_ = nullptr;
  QLabel* scriptListCaption_ = nullptr;
  // The quick texts the last "更新" wrote (UTF-8): shown again instead of the start's list,
  // which would otherwise be written back over them by the next "更新".
  std::optional<std::vector<std::string>> writtenQuickTexts_;
  AskerLife life_;  // the asker of the dialog's questions
};

}  // namespace orvel
