// The print preview window under Qt offscreen, and what it hands to outside readers: a page
// printed to a PDF file printer and drawn by pdftoppm, and a page saved as an enhanced
// metafile and converted by emf2svg-conv, both against the preview's own picture at 100 dpi
// (the same ink in the same places within a pixel).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QSvgRenderer>
#include <cmath>
#include <numbers>

#include "../document/RecordingUi.h"
#include "../support/MissingTool.h"
#include "OutputTestSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "output/EmfFile.h"
#include "output/qt/TPrintForm.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/headless/RecordingCanvas.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace print_preview_qt_test {

constexpr double kDpi = 100;

QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "test_output";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

/// Pixels with ink: anything but white, so that thin lines a reader draws antialiased count.
std::vector<bool> Ink(const QImage& image) {
  const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
  std::vector<bool> ink(static_cast<std::size_t>(g.width() * g.height()));
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x) ink[static_cast<std::size_t>(y * g.width() + x)] = qGray(g.pixel(x, y)) < 250;
  return ink;
}

/// The ink pixels of a that have no ink of b within one pixel, over the area both cover (a
/// reader may round the page's size up by a pixel).
int Unmatched(const QImage& a, const QImage& b) {
  const std::vector<bool> ia = Ink(a), ib = Ink(b);
  const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  auto inkA = [&](int x, int y) { return ia[static_cast<std::size_t>(y * a.width() + x)]; };
  auto inkB = [&](int x, int y) { return ib[static_cast<std::size_t>(y * b.width() + x)]; };
  int missing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inkA(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < w && v < h && inkB(u, v);
        }
      missing += !near;
    }
  return missing;
}

int InkCount(const QImage& image) {
  int n = 0;
  for (bool b : Ink(image)) n += b;
  return n;
}

class PrintPreviewQtTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    QtApp();
    SetProgramFolder(dir.string());
    Settings.TrueType = 0;
    Settings.LineWidth = 0;
    window = std::make_unique<TChildForm>(canvas, render, DrawingLimits{1000, 299}, DrawingSettings{},
                                          WindowSettings{256, dir});
    ASSERT_TRUE(window->FormCreate());
    window->caption = (dir / "PART1.DG4").string();
    Drawing& d = window->drawing();
    PageRecord& p = d.Page(0);
    p.paper = kPaperA4;
    p.orientation = kPortrait;
    // Lines, a dashed line, circles, an arc, an ellipse and a dimension with its value.
    d.AddLine(false, 20, 20, 190, 20);
    d.AddLine(false, 20, 20, 20, 270);
    const std::int32_t dashed = d.AddLine(false, 30, 250, 180, 200);
    d.Header(dashed).SetLineType(1);
    d.AddCircle(false, 100, 150, 40);
    d.AddCircle(false, 60, 60, 3);
    d.AddArc(false, 150, 100, 25, 0.2, 2.5);
    d.AddEllipse(false, {120, 230, 0.3, 30, 12, 0, 2 * kPi});
    EntityGeometry g;
    for (int k = 0; k < 16; ++k) g.SetI(k, -1);
    const float words[8] = {100, 40, 40, 30, 160, 30, 0, 1};
    for (int k = 0; k < 8; ++k) g.SetF(k, words[k]);
    g.SetI(10, d.AddPoolString("120.5"));
    d.AddDimension(kEntityLinearDim, false, g);
  }
  void TearDown() override {
    window.reset();
    OutputTest::TearDown();
  }

  RecordingCanvas canvas{1, 1};
  RenderSettings render = DefaultRenderSettings();
  std::unique_ptr<TChildForm> window;
};

TEST_F(PrintPreviewQtTest, PrintedPdfPageDrawsLikeThePreview) {
  const std::string pdftoppm = FindProgram("pdftoppm"), pdfinfo = FindProgram("pdfinfo");
  if (pdftoppm.empty() || pdfinfo.empty()) ORVEL_SKIP_OR_FAIL("pdftoppm or pdfinfo (poppler-utils) is not installed");
  const PrintPreviewDocument preview = BuildPrintPreview(window->drawing(), PrintSettingsOf(*window), false);
  ASSERT_EQ(preview.pages.size(), 1u);
  const QImage shown = RenderPreviewImage(preview.pages[0], kDpi / kPreviewUnitsPerInch);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "page.pdf").string()));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  ASSERT_TRUE(PrintPreviewPages(preview, printer, QString::fromStdString(PrintJobTitle(window->caption))));
  EXPECT_NE(RunCommand(pdfinfo + " " + (dir / "page.pdf").string()).find("オルベル( PART1.DG4 )"), std::string::npos);
  int status = -1;
  RunCommand(pdftoppm + " -r 100 -aa no -aaVector no -png -singlefile " + (dir / "page.pdf").string() + " " +
                 (dir / "printed").string(),
             &status);
  ASSERT_EQ(status, 0);
  const QImage printed(QString::fromStdString((dir / "printed.png").string()));
  ASSERT_LE(std::abs(printed.width() - shown.width()) + std::abs(printed.height() - shown.height()), 2);
  EXPECT_GT(InkCount(shown), 2000);
  EXPECT_EQ(Unmatched(shown, printed), 0);
  EXPECT_EQ(Unmatched(printed, shown), 0);
}

TEST_F(PrintPreviewQtTest, SavedMetafileDrawsLikeThePreview) {
  const std::string emf2svg = FindProgram("emf2svg-conv");
  if (emf2svg.empty()) ORVEL_SKIP_OR_FAIL("emf2svg-conv (emf2svg) is not installed");
  const PrintPreviewDocument preview = BuildPrintPreview(window->drawing(), PrintSettingsOf(*window), false);
  const fs::path emf = dir / "page.emf", svg = dir / "page.svg";
  ASSERT_TRUE(SavePageAsEmf(preview.pages[0], emf.string()));
  int status = -1;
  RunCommand(emf2svg + " -i " + emf.string() + " -o " + svg.string() + " 2>&1", &status);
  ASSERT_EQ(status, 0);
  QSvgRenderer svgRenderer(QString::fromStdString(svg.string()));
  ASSERT_TRUE(svgRenderer.isValid());
  const QImage shown = RenderPreviewImage(preview.pages[0], kDpi / kPreviewUnitsPerInch);
  QImage converted(shown.size(), QImage::Format_RGB32);
  converted.fill(Qt::white);
  {
    QPainter p(&converted);
    svgRenderer.render(&p, QRectF(0, 0, converted.width(), converted.height()));
  }
  EXPECT_GT(InkCount(shown), 2000);
  EXPECT_EQ(Unmatched(shown, converted), 0);
  EXPECT_EQ(Unmatched(converted, shown), 0);
}

TEST_F(PrintPreviewQtTest, WindowShowsTheModesCaptionZoomAndStatus) {
  TPrintForm form;
  Drawing& d = window->drawing();
  d.Page(0).paper = kPaperA3;
  d.Page(0).orientation = kLandscape;
  for (int p : {2, 5}) {
    d.InitPage(p);
    d.Page(p).paper = kPaperA4;
  }
  d.SetPageShown(2, false);
  d.SetCurrentPage(0);
  d.SetPageShown(5, true);
  struct Case {
    bool multi;
    int pages;
    bool thumbnails;
  } cases[] = {{true, 2, true}, {false, 1, false}};
  for (const Case& c : cases) {
    MultiPrintMode() = c.multi;
    form.FormShow(*window);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("印刷プレビュー [A3-横]"));
    EXPECT_EQ(static_cast<int>(form.Preview().pages.size()), c.pages);
    EXPECT_EQ(form.findChild<QListWidget*>("ThumbnailPreview1")->isVisibleTo(&form), c.thumbnails);
    EXPECT_EQ(form.findChild<QAction*>("ClipItem")->isVisible(), !c.multi);
    EXPECT_EQ(form.findChild<QAction*>("MetaFileItem")->isVisible(), !c.multi);
    EXPECT_EQ(form.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(form.StatusTexts()[2], QStringLiteral("横"));
    form.done(QDialog::Rejected);
  }
  // The zoom items: 150 % is one and a half times 100 %, 50 % half of it.
  form.FormShow(*window);
  form.findChild<QAction*>("P100Item")->trigger();
  const double full = form.ViewScale();
  form.findChild<QAction*>("P150Item")->trigger();
  EXPECT_DOUBLE_EQ(form.ViewScale(), 1.5 * full);
  form.findChild<QAction*>("P50Item")->trigger();
  EXPECT_DOUBLE_EQ(form.ViewScale(), 0.5 * full);
  form.done(QDialog::Rejected);
}

TEST_F(PrintPreviewQtTest, ClipboardAndFileItemsTakeTheCurrentPage) {
  TPrintForm form;
  MultiPrintMode() = false;
  form.FormShow(*window);
  form.findChild<QAction*>("ClipItem")->trigger();
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(image.isNull());
  EXPECT_NEAR(static_cast<double>(image.width()) / image.height(), 2100.0 / 2970.0, 0.01);
  EXPECT_GT(InkCount(image), 0);
  // The file item: a cancelled dialog writes nothing, a chosen name gets the metafile.
  ui.QueueFile(std::nullopt);
  form.findChild<QAction*>("MetaFileItem")->trigger();
  EXPECT_FALSE(fs::exists(dir / "page.emf"));
  ui.QueueFile((dir / "page.emf").string());
  form.findChild<QAction*>("MetaFileItem")->trigger();
  const std::string bytes = ReadAll(dir / "page.emf");
  ASSERT_GT(bytes.size(), 108u);
  EXPECT_EQ(bytes.substr(40, 4), " EMF");
  EXPECT_EQ(bytes, EmfPageBytes(form.Preview().pages[0]));
  form.done(QDialog::Rejected);
}

// The preview shows inside its parent's window, not in a window of its own, and returns at
// once; the printer setup opens inside the window over it, Enter there takes it and either
// answer shows the printer's state again.
TEST_F(PrintPreviewQtTest, ThePreviewAndItsPrinterSetupShowInsideTheWindow) {
  QWidget main;
  main.resize(900, 700);
  main.show();
  main.activateWindow();
  QApplication::processEvents();
  auto* form = new TPrintForm(&main);
  MultiPrintMode() = false;
  ASSERT_TRUE(form->ShowFor(*window));
  EXPECT_EQ(InWindowDialogShown(), form);
  EXPECT_EQ(form->window(), &main);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(form->ShowFor(*window));
  EXPECT_EQ(form->StatusTexts()[2], QStringLiteral("縦"));
  const auto orientation = [form] {
    return QString(form->Printer().pageLayout().orientation() == QPageLayout::Landscape ? u'横' : u'縦');
  };
  // A file printer's dialog asks (in a box of Qt's own) before it takes a file that exists.
  if (form->Printer().outputFormat() == QPrinter::PdfFormat)
    form->Printer().setOutputFileName(QString::fromStdString((dir / "setup.pdf").string()));
  for (bool accept : {false, true}) {
    form->findChild<QAction*>("PrintSetup")->trigger();
    auto* setup = qobject_cast<QPrintDialog*>(InWindowDialogShown());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->window(), &main);
    // What changes in the printer while the setup is open shows once it is answered.
    const QString before = form->StatusTexts()[2];
    form->Printer().setPageOrientation(before == QStringLiteral("縦") ? QPageLayout::Landscape : QPageLayout::Portrait);
    EXPECT_EQ(form->StatusTexts()[2], before);
    if (accept) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      EXPECT_TRUE(setup->isAncestorOf(QApplication::focusWidget()));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &enter);
      EXPECT_EQ(setup->result(), QDialog::Accepted);
    } else {
      setup->reject();
      EXPECT_NE(form->StatusTexts()[2], before);
    }
    EXPECT_EQ(form->StatusTexts()[2], orientation()) << accept;
    EXPECT_EQ(InWindowDialogShown(), form) << accept;
  }
  form->findChild<QAction*>("AcClose")->trigger();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

// Escape closes the 表示倍率 menu, and a second Escape the preview, as Escape closes it
// with no menu open: the menu bar kept the keyboard after its menu closed, and the second
// Escape only took the highlight off its title.
TEST_F(PrintPreviewQtTest, EscapeAfterClosingTheZoomMenuClosesThePreview) {
  QWidget main;
  main.resize(900, 700);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  auto* form = new TPrintForm(&main);
  MultiPrintMode() = false;
  // Escape goes where the window system sends it: to the open menu, else to the widget that
  // has the main window's focus (the offscreen platform leaves a closed menu the active
  // window, where a desktop makes the main window active again).
  const auto escape = [&main] {
    QWidget* to = QApplication::activePopupWidget();
    if (to == nullptr) to = main.focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key_Escape);
    QApplication::processEvents();
  };
  // Without a menu open one Escape closes it.
  ASSERT_TRUE(form->ShowFor(*window));
  form->setFocus();
  escape();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  ASSERT_TRUE(form->ShowFor(*window));
  auto* zoom = form->findChild<QMenu*>("N3");
  auto* bar = form->findChild<QMenuBar*>();
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(zoom->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitFor([zoom] { return zoom->isVisible(); }, 5000));
  escape();
  EXPECT_FALSE(zoom->isVisible());
  EXPECT_EQ(InWindowDialogShown(), form) << "the first Escape closes the menu only";
  escape();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
  // The menu is still there for the next showing, and the keys go where they went.
  ASSERT_TRUE(form->ShowFor(*window));
  form->setFocus();
  escape();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

// The metafile's name is asked inside the window and answered later: the page shown when the
// item was chosen is written then; an answer that comes after the preview was shown anew, or
// after the form went, writes nothing; a drawing window gone before the close is not touched.
TEST_F(PrintPreviewQtTest, TheMetafileIsWrittenWhenItsNameIsGivenLater) {
  QWidget main;
  main.resize(900, 700);
  main.show();
  QPointer<TPrintForm> form = new TPrintForm(&main);
  RecordingUi later;
  later.answerLater = true;
  MultiPrintMode() = false;
  ASSERT_TRUE(form->ShowFor(*window));
  form->findChild<QAction*>("MetaFileItem")->trigger();
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.kind, QuestionKind::SaveFile);
  EXPECT_EQ(later.pending.front().first.file.filter, "*.emf|*.emf");
  EXPECT_FALSE(fs::exists(dir / "page.emf"));
  later.AnswerPending(MsgResult::Ok, (dir / "page.emf").string());
  EXPECT_EQ(ReadAll(dir / "page.emf"), EmfPageBytes(form->Preview().pages[0]));

  form->findChild<QAction*>("MetaFileItem")->trigger();
  form->done(QDialog::Rejected);
  ASSERT_TRUE(form->ShowFor(*window));
  later.AnswerPending(MsgResult::Ok, (dir / "again.emf").string());
  EXPECT_FALSE(fs::exists(dir / "again.emf"));
  form->findChild<QAction*>("MetaFileItem")->trigger();
  delete form.data();
  later.AnswerPending(MsgResult::Ok, (dir / "gone.emf").string());
  EXPECT_FALSE(fs::exists(dir / "gone.emf"));

  form = new TPrintForm(&main);
  ASSERT_TRUE(form->ShowFor(*window));
  window.reset();
  form->findChild<QAction*>("AcClose")->trigger();
  EXPECT_EQ(InWindowDialogShown(), nullptr);
}

}  // namespace print_preview_qt_test
}  // namespace orvel::test
