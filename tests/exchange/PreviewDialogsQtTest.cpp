// The preview file dialogs under Qt offscreen: a selection change fills the drawing preview
// from drawing, symbol and DXF files (the extension in any case), read off the dialog's
// thread, so that a large file leaves the dialog answering and a newer selection wins; a
// damaged file leaves it empty, a folder leaves it as it was; the text preview shows the start
// of a file; the Ui shows these dialogs for the requests that ask for a preview.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "../support/ScopedSettings.h"
#include "document/DrawingFile.h"
#include "exchange/FilePreview.h"
#include "exchange/qt/CadPanelWidget.h"
#include "exchange/qt/PreviewFileDialogs.h"
#include "platform/Settings.h"
#include "platform/qt/QtUi.h"
#include "ExchangeFixture.h"
#include "ExchangeQtApp.h"

namespace orvel::test {
namespace preview_dialogs_qt_test {

class PreviewDialogs : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeQtApp();
    ExchangeTest::SetUp();
    Settings.TitleFolder = folder.string();
  }
  QString Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return QString::fromStdString(Path(name));
  }
  QString WriteDrawing(const std::string& name) {
    Line(0, 0, 10, 0);
    Circle(5, 5, 2);
    const std::vector<std::uint8_t> bytes = EncodeDrawing(drawing);
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }
  /// Lets the dialog's events run until the latest selection's preview is shown.
  static void WaitForPreview(const TCADOpenDialog& dialog) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dialog.PreviewPending() && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(dialog.PreviewPending());
  }
  /// Selects a file as a person does: a click on its row in the dialog's list, once the list
  /// shows it.
  static void ClickFile(TCADOpenDialog& dialog, const QString& name) {
    QAbstractItemView* view = dialog.findChild<QAbstractItemView*>("treeView");
    if (view == nullptr || !view->isVisible()) view = dialog.findChild<QAbstractItemView*>("listView");
    ASSERT_NE(view, nullptr);
    QModelIndex row;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!row.isValid() && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents();
      const QAbstractItemModel* model = view->model();
      for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        const QModelIndex i = model->index(r, 0, view->rootIndex());
        if (i.data().toString() == name) row = i;
      }
    }
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    view->scrollTo(row);
    const QPoint at = view->visualRect(row).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent click(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &click);
    }
  }
  static std::vector<int> Kinds(const TCADPanel& panel) {
    std::vector<int> out;
    for (int i = 0; i < panel.RecordLength(); ++i) out.push_back(panel.Record(i).Kind);
    return out;
  }
  ScopedSettings settings_;
};

const char kDxfLine[] =
    "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n"
    " 11\r\n10\r\n 21\r\n5\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

TEST_F(PreviewDialogs, SelectingDrawingSymbolAndUpperCaseDxfFilesFillsThePreview) {
  const QString dg4 = WriteDrawing("part.dg4");
  SymbolPrimitive circle;
  circle.kind = 2;
  circle.v[2] = 5;
  WriteSymbol("MARK.QMS", {circle});
  const QString dxf = Write("PLAN.DXF", kDxfLine);

  TCADOpenDialog dialog;
  dialog.show();  // the panel takes its size from the widget on screen
  // The selection signal of the dialog drives the preview.
  emit dialog.currentChanged(dg4);
  WaitForPreview(dialog);
  EXPECT_EQ(Kinds(dialog.Panel()), (std::vector<int>{etLine, etCircle}));
  dialog.DoSelectionChange(QString::fromStdString(Path("MARK.QMS")));
  WaitForPreview(dialog);
  EXPECT_EQ(Kinds(dialog.Panel()), std::vector<int>{etCircle});
  dialog.DoSelectionChange(dxf);
  WaitForPreview(dialog);
  EXPECT_EQ(Kinds(dialog.Panel()), std::vector<int>{etLine});
  // The view is fitted to what was read, and the picture shows it on the preview's colour.
  EXPECT_NE(dialog.Panel().Scale, 1.0);
  dialog.SetColor(kMainPreviewColor);
  const QImage picture = dialog.PreviewWidget()->Picture();
  int background = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) background += picture.pixel(x, y) == qRgb(0xE6, 0xE6, 0xFA);
  EXPECT_GT(background, picture.width() * picture.height() / 2);
  // Inside the bevel, something other than background and grid crosses the middle row.
  bool ink = false;
  for (int x = 2; x + 2 < picture.width(); ++x) {
    const QRgb p = picture.pixel(x, picture.height() / 2);
    ink = ink || (p != qRgb(0xE6, 0xE6, 0xFA) && p != qRgb(192, 192, 192));
  }
  EXPECT_TRUE(ink);
}

TEST_F(PreviewDialogs, ADamagedFileEmptiesThePreviewAndFoldersOrOtherFilesKeepIt) {
  const QString dg4 = WriteDrawing("part.DG4");
  const QString damaged = Write("broken.dg4", std::string("QMDRAW V4\0\x01\x02", 12));
  const QString garbage = Write("noise.dxf", "  0\r\nSECTION\r\n 10\r\nnot a number\r\n");
  const QString other = Write("notes.txt", "text");

  TCADOpenDialog dialog;
  dialog.DoSelectionChange(dg4);
  WaitForPreview(dialog);
  ASSERT_EQ(dialog.Panel().RecordLength(), 2);
  dialog.DoSelectionChange(QString::fromStdString(folder.string()));
  dialog.DoSelectionChange(other);
  dialog.DoSelectionChange(QString::fromStdString(Path("missing.dg4")));
  EXPECT_FALSE(dialog.PreviewPending());
  EXPECT_EQ(dialog.Panel().RecordLength(), 2);
  dialog.DoSelectionChange(damaged);
  WaitForPreview(dialog);
  EXPECT_EQ(dialog.Panel().RecordLength(), 0);
  dialog.DoSelectionChange(dg4);
  dialog.DoSelectionChange(garbage);
  WaitForPreview(dialog);
  EXPECT_EQ(dialog.Panel().RecordLength(), 0);
  EXPECT_TRUE(ui.Messages().empty());  // the readers' messages are not shown
}

// Selecting a large DXF leaves the dialog answering: the click returns at once with the
// preview still being read, typed keys reach the file name box meanwhile, and the picture
// comes when it is ready; a newer selection wins over a read under way. The whole file was
// read inside the selection change, so the dialog froze on every large file highlighted.
TEST_F(PreviewDialogs, SelectingALargeFileLeavesTheDialogAnsweringAndANewerSelectionWins) {
  constexpr int kLines = 150'000;
  {
    std::ofstream big(folder / "large.dxf", std::ios::binary);
    big << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < kLines; ++i)
      big << "0\nLINE\n8\n0\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n5\n";
    big << "0\nENDSEC\n0\nEOF\n";
  }
  Write("small.dxf", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n3\n"
                     "0\nENDSEC\n0\nEOF\n");
  TCADOpenDialog dialog;
  dialog.setDirectory(QString::fromStdString(folder.string()));
  dialog.show();

  ClickFile(dialog, "large.dxf");
  EXPECT_TRUE(dialog.PreviewPending());
  EXPECT_EQ(dialog.Panel().RecordLength(), 0);
  // Keys typed to the focused widget are taken while the file is read.
  QWidget* typing = QApplication::focusWidget();
  ASSERT_NE(typing, nullptr);
  auto* nameBox = qobject_cast<QLineEdit*>(typing);
  ASSERT_NE(nameBox, nullptr) << typing->metaObject()->className();
  nameBox->clear();
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_B}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key).toLower()));
    QApplication::sendEvent(typing, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(key).toLower()));
    QApplication::sendEvent(typing, &release);
  }
  QApplication::processEvents();
  EXPECT_EQ(nameBox->text(), "ab");
  EXPECT_TRUE(dialog.PreviewPending());
  WaitForPreview(dialog);
  EXPECT_EQ(dialog.Panel().RecordLength(), std::min(kLines, kPreviewRecords));  // the budget

  // The large file again, then the small one before the large one is read: the small one's
  // picture is shown and stays.
  ClickFile(dialog, "small.dxf");
  WaitForPreview(dialog);
  ClickFile(dialog, "large.dxf");
  ASSERT_TRUE(dialog.PreviewPending());
  ClickFile(dialog, "small.dxf");
  WaitForPreview(dialog);
  EXPECT_EQ(Kinds(dialog.Panel()), std::vector<int>{etCircle});
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < settle) QApplication::processEvents();
  EXPECT_EQ(Kinds(dialog.Panel()), std::vector<int>{etCircle});
}

// A DXF drawn in colour 7 shows dark on the white preview: colour 7 is the foreground. It was
// painted white, so most DXF previews looked empty.
TEST_F(PreviewDialogs, AColourSevenDxfShowsDarkOnTheWhitePreview) {
  const QString dxf = Write("seven.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n7\n"
                                         "10\n0\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n");
  TCADOpenDialog dialog;
  dialog.show();
  emit dialog.currentChanged(dxf);
  WaitForPreview(dialog);
  ASSERT_EQ(dialog.Panel().RecordLength(), 1);
  const QImage picture = dialog.PreviewWidget()->Picture();
  int dark = 0;
  for (int y = 2; y + 2 < picture.height(); ++y)
    for (int x = 2; x + 2 < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 64;
  EXPECT_GT(dark, 50);
}

TEST_F(PreviewDialogs, TheTextPreviewShowsTheStartOfTheFileUpToItsFirstNul) {
  TQmOpenDialog dialog;
  const std::string digits = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += static_cast<char>('0' + i % 10);
    return s;
  }();
  emit dialog.currentChanged(Write("long.txt", digits));
  EXPECT_EQ(dialog.Memo()->toPlainText().toStdString(), digits.substr(0, 1024));
  dialog.DoSelectionChange(Write("nul.nc", std::string("G00 X1\r\nG01\0hidden", 18)));
  EXPECT_EQ(dialog.Memo()->toPlainText().toStdString(), "G00 X1\nG01");
  // Shift-JIS text shown as characters; a character cut by the 1024-byte limit is left out.
  std::string sjis(1023, 'a');
  sjis += "\x83\x65\x83\x58";  // テス
  dialog.DoSelectionChange(Write("sjis.txt", sjis));
  EXPECT_EQ(dialog.Memo()->toPlainText().toStdString(), std::string(1023, 'a'));
  dialog.DoSelectionChange(Write("jp.txt", "\x83\x65\x83\x58\x83\x67\rCR"));
  EXPECT_EQ(dialog.Memo()->toPlainText().toStdString(), "テスト\nCR");
  dialog.DoSelectionChange(QString::fromStdString(folder.string()));
  EXPECT_TRUE(dialog.Memo()->toPlainText().isEmpty());
  dialog.DoSelectionChange(Write("empty.txt", ""));
  EXPECT_TRUE(dialog.Memo()->toPlainText().isEmpty());
}

TEST_F(PreviewDialogs, ThePreviewsSitBesideAndUnderTheFileListOfQtsOwnDialog) {
  TCADOpenDialog drawing;
  TQmSaveDialog text;
  EXPECT_TRUE(drawing.testOption(QFileDialog::DontUseNativeDialog));
  auto* grid = qobject_cast<QGridLayout*>(drawing.layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_GE(grid->indexOf(drawing.PreviewWidget()), 0);
  auto* textGrid = qobject_cast<QGridLayout*>(text.layout());
  ASSERT_NE(textGrid, nullptr);
  EXPECT_GE(textGrid->indexOf(text.Memo()), 0);
  EXPECT_TRUE(text.Memo()->isReadOnly());
  EXPECT_EQ(text.acceptMode(), QFileDialog::AcceptSave);
  drawing.show();
  text.show();
  EXPECT_TRUE(drawing.PreviewWidget()->isVisible());
  EXPECT_EQ(drawing.PreviewWidget()->width(), kPreviewPanelWidth);
  EXPECT_GT(text.Memo()->y(), 0);
}

TEST_F(PreviewDialogs, TheUiShowsThePreviewDialogOfEachRequest) {
  QtUi qtUi;
  InstallPreviewFileDialogs(qtUi);
  struct Case { FilePreview preview; bool save; const char* className; };
  const Case cases[] = {
      {FilePreview::Drawing, false, "orvel::TCADOpenDialog"},
      {FilePreview::Drawing, true, "orvel::TCADSaveDialog"},
      {FilePreview::Text, false, "orvel::TQmOpenDialog"},
      {FilePreview::Text, true, "orvel::TQmSaveDialog"},
      {FilePreview::None, false, "QFileDialog"},
  };
  for (const Case& c : cases) {
    FileDialogRequest request;
    request.preview = c.preview;
    request.previewColor = 0xFAE6E6;
    request.initialFolder = folder.string();
    std::string shown;
    ColorRef color = 0;
    // The question opens and returns at once (no window here: a window-modal dialog of its
    // own); look at it and cancel it.
    std::optional<QuestionAnswer> answer;
    const AskerLife asker;
    qtUi.Ask(FileQuestion(request, c.save), asker, [&answer](const QuestionAnswer& a) { answer = a; });
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    shown = modal->metaObject()->className();
    if (auto* cad = qobject_cast<TCADOpenDialog*>(modal)) color = cad->Color();
    EXPECT_FALSE(answer.has_value());
    static_cast<QDialog*>(modal)->reject();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->Accepted());
    EXPECT_EQ(shown, c.className);
    if (c.preview == FilePreview::Drawing) {
      EXPECT_EQ(color, 0xFAE6E6u);
    }
  }
}

}  // namespace preview_dialogs_qt_test
}  // namespace orvel::test
