// TAboutBox: the version dialog (" ﾊﾞｰｼﾞｮﾝ情報") with the program's name, its version and a
// link to the maker's site; clicking the link opens it in the desktop's browser.
#pragma once

#include <QDialog>

namespace orvel {

/// The version the box shows.
inline constexpr const char* kProgramVersion = "Ver6.20";
/// The maker's web site the link opens.
inline constexpr const char* kMakerSite = "https://orvel.example.com/";

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  /// The link's click: opens the maker's site and closes the box with OK.
  void Label3Click();
};

}  // namespace orvel
