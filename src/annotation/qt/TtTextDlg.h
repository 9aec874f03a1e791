// TTtTextDlg "袋文字作成": a line of text in an installed outline font becomes line entities in
// a new drawing window "TTFont". The font chosen in the font dialog is found through
// fontconfig and read through FreeType (FreeTypeFont.h); the conversion and its refusals are
// ConvertOutlineText's. The main window makes one dialog and keeps it, so the last text and
// font stay between uses.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvel {

class TChildForm;

/// The family shown first, the stand-in of the system's "ＭＳ 明朝" (installed with the
/// program's packages), and its height in pixels.
inline constexpr const char* kOutlineTextFamily = "IPAMincho";
inline constexpr int kOutlineTextPixels = 96;

class TTtTextDlg : public QDialog {
  Q_OBJECT
 public:
  /// newWindow opens the drawing window "TTFont" and returns its drawing window, or null when
  /// the main window refuses (a CAM run); it is called once per OK.
  TTtTextDlg(QWidget* parent, std::function<TChildForm*()> newWindow);

  QLineEdit* Edit1() const { return edit_; }
  QPushButton* Button1() const { return fontButton_; }
  QPushButton* OKBtn() const { return okButton_; }

  /// Shows the font dialog inside the window and returns at once; a font confirmed there
  /// becomes the edit box's.
  void Button1Click();
  /// Converts the text in the edit box's font; closes with OK only when the whole text was.
  void OKBtnClick();

 private:
  std::function<TChildForm*()> newWindow_;
  QLineEdit* edit_ = nullptr;
  QPushButton* fontButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace orvel
