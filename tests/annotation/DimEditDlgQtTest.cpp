// The dimension text editor's Qt dialog (offscreen): it shows a dimension's texts as its
// kind allows, its buttons run the rules on what stands in the fields, OK writes the texts
// into the drawing, and no field takes more than a drawing file stores.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <memory>

#include "DimCommandFixture.h"
#include "annotation/qt/DimEditDlg.h"

namespace orvel::test {
namespace dim_edit_dlg_qt_test {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_annotation";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down among the other statics at exit crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class DimEditDlgTest : public DimCommandTest {
 protected:
  void SetUp() override {
    App();
    DimCommandTest::SetUp();
    dialog = std::make_unique<DimEditDlg>();
  }
  void TearDown() override {
    dialog.reset();
    DimCommandTest::TearDown();
  }
  QLineEdit* Edit(const char* name) { return qobject_cast<QLineEdit*>(dialog->Control(name)); }
  QPushButton* Button(const char* name) { return qobject_cast<QPushButton*>(dialog->Control(name)); }
  std::int32_t Linear(const char* text) {
    EntityGeometry g;
    g.SetF(0, 10), g.SetF(1, 10), g.SetF(4, 25), g.SetF(7, 1);
    g.SetDW(8, 25);
    g.SetI(10, drawing().AddPoolString(text));
    g.SetI(11, -1), g.SetI(12, -1);
    return drawing().AddDimension(kEntityLinearDim, true, g);
  }
  std::unique_ptr<DimEditDlg> dialog;
};

TEST_F(DimEditDlgTest, ShowsTheTextsAndRunsTheFitButtonsOnTheFields) {
  const std::int32_t i = Linear("25");
  dialog->FormShow(*window, i);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("寸法編集"));
  EXPECT_EQ(Edit("DimText")->text(), QStringLiteral("25"));
  EXPECT_EQ(Edit("RealData")->text(), QStringLiteral("25.00000"));
  EXPECT_FALSE(Edit("RealData")->isEnabled());
  EXPECT_FALSE(Edit("DimExt")->isEnabled());
  EXPECT_TRUE(Edit("HiLimit")->isEnabled());
  // What the user typed counts: the symbol goes behind it.
  Edit("DimText")->setText(QStringLiteral("(25)"));
  Button("H7")->click();
  EXPECT_EQ(Edit("DimText")->text(), QStringLiteral("(25)H7"));
  EXPECT_EQ(Edit("HiLimit")->text(), QStringLiteral("+0.021"));
  EXPECT_EQ(Edit("LoLimit")->text(), QStringLiteral("-0"));
  Button("sh6")->click();
  EXPECT_EQ(Edit("DimText")->text(), QStringLiteral("(25)h6"));
  qobject_cast<QCheckBox*>(dialog->Control("KousaAdd"))->setChecked(false);
  Button("PieAdd")->click();
  EXPECT_EQ(Edit("DimText")->text(), QStringLiteral("φ(25)h6"));
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Text(i, 10), "φ(25)h6");
  EXPECT_EQ(Text(i, 11), "+0");
  EXPECT_EQ(Text(i, 12), "-0.013");
}

TEST_F(DimEditDlgTest, KindsWithoutDeviationsDisableThemAndFitsBeep) {
  EntityGeometry g;
  g.SetF(4, 1), g.SetF(5, 1);
  g.SetI(10, drawing().AddPoolString("C1"));
  const std::int32_t chamfer = drawing().AddDimension(kEntityChamferDim, true, g);
  dialog->FormShow(*window, chamfer);
  EXPECT_FALSE(Edit("HiLimit")->isEnabled());
  EXPECT_FALSE(Edit("LoLimit")->isEnabled());
  Button("H7")->click();
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(Edit("DimText")->text(), QStringLiteral("C1"));
}

TEST_F(DimEditDlgTest, NoFieldTakesMoreBytesThanADrawingFileStores) {
  dialog->FormShow(*window, Linear("25"));
  for (const char* name : {"DimText", "DimExt", "HiLimit", "LoLimit"}) {
    const QValidator* v = Edit(name)->validator();
    ASSERT_NE(v, nullptr) << name;
    int pos = 0;
    QString fits = QString(62, QChar(0x03C6)) + QStringLiteral("12");  // 126 bytes
    QString over = QString(63, QChar(0x03C6)) + QStringLiteral("1");   // 127 bytes
    EXPECT_EQ(v->validate(fits, pos), QValidator::Acceptable) << name;
    EXPECT_EQ(v->validate(over, pos), QValidator::Invalid) << name;
  }
}

}  // namespace dim_edit_dlg_qt_test
}  // namespace orvel::test
