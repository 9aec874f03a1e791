// The viewer panel widget under Qt offscreen: it paints a real DXF, the wheel and the popup's
// fit change the scale, the middle button pans, and a saved bitmap reads back as an image.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "../support/MissingTool.h"
#include "ExchangeQtApp.h"
#include "exchange/qt/CadPanelWidget.h"
#include "platform/Ui.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel::test {
namespace cad_panel_widget_qt_test {

QApplication& App() { return ExchangeQtApp(); }

class CadPanelWidgetQt : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallUi(&ui);
    w.resize(400, 300);
    w.panel().Color = kColorWhite;
    w.show();
  }
  void TearDown() override { InstallUi(nullptr); }
  void Wheel(int delta, QPointF at) {
    QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
  }
  // Pixels inside the bevel that are neither the face nor the grid.
  static int Inked(const QImage& img, QRgb face = 0xFFFFFF) {
    int n = 0;
    for (int y = 3; y < img.height() - 3; ++y)
      for (int x = 3; x < img.width() - 3; ++x) {
        const QRgb c = img.pixel(x, y) & 0xFFFFFF;
        if (c != face && c != 0xC0C0C0) ++n;
      }
    return n;
  }
  QApplication& app = App();  // before any widget
  ScriptedUi ui;
  CadPanelWidget w;
};

TEST_F(CadPanelWidgetQt, PaintsARealDxfFittedIntoTheWidget) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (!root || !std::filesystem::is_directory(root))
    ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test files) is not set or missing");
  const std::string file = std::string(root) + "/fess_autocad_R12_LT2.dxf";
  if (!std::filesystem::exists(file)) ORVEL_SKIP_OR_FAIL(file + " is missing");
  TCADPanel& p = w.panel();
  // This file draws in DXF colour 7, the panel's white: show it on the grey face.
  p.Color = kPanelFaceColor;
  ASSERT_EQ(p.ReadDXF(file), "");
  ASSERT_GT(p.RecordLength(), 0);
  const double before = p.Scale;
  ASSERT_EQ(w.size(), QSize(400, 300));
  w.AutoScaleToPaint();
  EXPECT_NE(p.Scale, before);
  const QImage img = w.grab().toImage();
  EXPECT_GT(Inked(img, kPanelFaceColor), 100);
  // Every other DXF of the shared files paints too (the widget's own picture).
  int painted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".dxf") continue;
    p.Clear();
    p.ReadDXF(entry.path().string());
    w.AutoScaleToPaint();
    EXPECT_EQ(w.Picture().size(), QSize(400, 300)) << entry.path();
    ++painted;
  }
  EXPECT_GT(painted, 1);
}

TEST_F(CadPanelWidgetQt, TheWheelZoomsOnEverySecondNotificationAndThePopupFits) {
  TCADPanel& p = w.panel();
  p.AddLine(0, 0, 100, 0, 0, 1, 1, "");
  Wheel(120, {200, 150});
  EXPECT_EQ(p.Scale, 1);
  Wheel(120, {200, 150});
  EXPECT_DOUBLE_EQ(p.Scale, 1.5);
  Wheel(-120, {200, 150});
  Wheel(-120, {200, 150});
  EXPECT_DOUBLE_EQ(p.Scale, 1);
  QAction* fit = w.popupMenu()->findChild<QAction*>("PopUpMenuItem0");
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(fit->text(), "AutoScale(&A)");
  fit->trigger();
  EXPECT_NEAR(p.Scale, 396 * 0.28 / 100 * 0.95, 1e-9);
  // With the mouse switched off the wheel does nothing.
  p.MouseAction = false;
  Wheel(120, {200, 150});
  Wheel(120, {200, 150});
  EXPECT_NEAR(p.Scale, 1.05336, 1e-9);
}

TEST_F(CadPanelWidgetQt, TheMiddleButtonPansAndTheHintShowsTheCoordinates) {
  TCADPanel& p = w.panel();
  auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  };
  mouse(QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
  mouse(QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::MiddleButton);
  EXPECT_EQ(p.PanX(), 30);
  EXPECT_EQ(p.PanY(), -10);
  mouse(QEvent::MouseButtonRelease, {130, 90}, Qt::MiddleButton, Qt::NoButton);
  mouse(QEvent::MouseMove, {230, 142}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(p.PanX(), 30);
  EXPECT_EQ(w.toolTip(), "X0.00 Y0.00");
}

TEST_F(CadPanelWidgetQt, ASavedBitmapReadsBackAsAnImageOfTheClientSize) {
  w.panel().AddCircle(0, 0, 20, 0, 1, 1, "");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("panel.bmp");
  ASSERT_TRUE(w.SaveToBmp(path));
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), "bmp");
  const QImage img = reader.read();
  ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(img.size(), QSize(400, 300));
  EXPECT_GT(Inked(img), 50);  // the circle
  QString why;
  EXPECT_FALSE(w.SaveToBmp(dir.filePath("no/such/folder/panel.bmp"), &why));
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace cad_panel_widget_qt_test
}  // namespace orvel::test
