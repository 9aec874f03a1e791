// The application set-up: Qt's standard buttons speak Japanese once its translation is loaded,
// and the program has an icon of its own that Qt can draw.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>

#include "../support/MissingTool.h"
#include "QtTestApp.h"
#include "app/qt/AppLocale.h"

namespace orvel {
namespace app_locale_qt_test {

TEST(AppLocaleQt, StandardButtonsSpeakJapaneseWithQtsTranslation) {
  QApplication& app = testing::App();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + "/qtbase_ja.qm"))
    ORVEL_SKIP_OR_FAIL("Qt's Japanese translation is missing: " + folder.toStdString() +
                       "/qtbase_ja.qm (qt6-translations-l10n)");
  ASSERT_TRUE(LoadJapaneseQtTranslation(app));
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

TEST(AppLocaleQt, TheProgramIconDraws) {
  testing::App();
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage image = icon.pixmap(32, 32).toImage();
  ASSERT_FALSE(image.isNull());
  // The dark frame of the sheet is drawn at its edge, the light sheet in the middle.
  EXPECT_LT(qGray(image.pixel(3, 16)), 128);
  EXPECT_GT(qGray(image.pixel(7, 7)), 128);
}

}  // namespace app_locale_qt_test
}  // namespace orvel
