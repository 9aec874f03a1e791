// The print preview window.
#include "output/qt/TPrintForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "document/ChildForm.h"
#include "output/EmfFile.h"
#include "output/qt/PainterCanvas.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr int kFormWidth = 640, kFormHeight = 500;
constexpr int kThumbnailWidth = 185;
constexpr int kThumbnailIcon = 160;
constexpr int kPanelWidths[4] = {200, 150, 40, 50};
/// Margin around the page in the preview, pixels.
constexpr int kViewMargin = 8;

QString U(const std::string& s) { return QString::fromStdString(s); }

QPageSize PageSizeOf(const PaperUnits& p) {
  if (p.width == 2970 && p.height == 4200) return QPageSize(QPageSize::A3);
  if (p.width == 2100 && p.height == 2970) return QPageSize(QPageSize::A4);
  return QPageSize(QSizeF(p.width / 10.0, p.height / 10.0), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

}  // namespace

/// The preview page at the form's zoom, on a grey ground.
class PreviewPageView : public QWidget {
 public:
  explicit PreviewPageView(TPrintForm& form) : form_(form) { setObjectName("PP"); }
  void Relayout() {
    const PrintPreviewDocument& d = form_.Preview();
    if (d.pages.empty()) {
      resize(1, 1);
      return;
    }
    const PreviewPage& page = d.pages[static_cast<std::size_t>(form_.CurrentPage())];
    const double k = form_.ViewScale();
    resize(static_cast<int>(page.Width() * k) + 2 * kViewMargin, static_cast<int>(page.Height() * k) + 2 * kViewMargin);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::gray);
    const PrintPreviewDocument& d = form_.Preview();
    if (d.pages.empty()) return;
    const PreviewPage& page = d.pages[static_cast<std::size_t>(form_.CurrentPage())];
    const double k = form_.ViewScale();
    p.translate(kViewMargin, kViewMargin);
    p.fillRect(QRect(0, 0, static_cast<int>(page.Width() * k), static_cast<int>(page.Height() * k)), Qt::white);
    PaintPreviewPage(p, page, k);
  }

 private:
  TPrintForm& form_;
};

void PaintPreviewPage(QPainter& painter, const PreviewPage& page, double pixelsPerUnit) {
  PainterCanvas canvas(painter, static_cast<int>(page.Width() * pixelsPerUnit),
                       static_cast<int>(page.Height() * pixelsPerUnit));
  page.Play(canvas, pixelsPerUnit);
}

QImage RenderPreviewImage(const PreviewPage& page, double pixelsPerUnit) {
  QImage image(std::max(1, static_cast<int>(std::lround(page.Width() * pixelsPerUnit))),
               std::max(1, static_cast<int>(std::lround(page.Height() * pixelsPerUnit))), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintPreviewPage(p, page, pixelsPerUnit);
  return image;
}

bool PrintPreviewPages(const PrintPreviewDocument& preview, QPrinter& printer, const QString& jobTitle) {
  printer.setDocName(jobTitle);
  printer.setCreator(QStringLiteral("Orvel"));
  printer.setFullPage(true);  // page units count from the paper's corner, not the printable area's
  QPainter p;
  if (!p.begin(&printer)) return false;
  const double k = printer.resolution() / static_cast<double>(kPreviewUnitsPerInch);
  for (std::size_t i = 0; i < preview.pages.size(); ++i) {
    if (i > 0) printer.newPage();
    PaintPreviewPage(p, preview.pages[i], k);
  }
  return p.end();
}

TPrintForm::TPrintForm(QWidget* parent) : QDialog(parent), printer_(QPrinter::HighResolution) {
  setObjectName("PrintForm");
  setWindowTitle(U(kPrintPreviewCaption));
  resize(kFormWidth, kFormHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QMenuBar(this);
  layout->setMenuBar(bar);
  menuBar_ = bar;
  auto add = [this, bar](QMenu* menu, const char* name, const char* text, auto fn) {
    QAction* a = menu ? menu->addAction(U(text)) : bar->addAction(U(text));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  add(nullptr, "PrintItem", "印刷実行", [this] { PrintItemClick(); });
  add(nullptr, "PrintSetup", "プリンタの設定", [this] { PrintSetupClick(); });
  QMenu* zoom = bar->addMenu(U("表示倍率"));
  zoom->setObjectName("N3");
  add(zoom, "AutoItem", "自動倍率", [this] { SetZoom(0); });
  add(zoom, "P50Item", "50%", [this] { SetZoom(50); });
  add(zoom, "P100Item", "100%", [this] { SetZoom(100); });
  add(zoom, "P150Item", "150%", [this] { SetZoom(150); });
  add(zoom, "P200Item", "200%", [this] { SetZoom(200); });
  clipItem_ = add(nullptr, "ClipItem", "クリップボードに転送", [this] { ClipItemClick(); });
  metaFileItem_ = add(nullptr, "MetaFileItem", "ファイルへ保存", [this] { MetaFileItemClick(); });
  add(nullptr, "CloseItem", "閉じる", [this] { CloseItemClick(); });
  for (const auto& [name, key] : {std::pair{"AcClose", Qt::Key_F6}, std::pair{"AcClose1", Qt::Key_F7}}) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(key);
    addAction(a);
    connect(a, &QAction::triggered, this, [this] { CloseItemClick(); });
  }

  auto* body = new QHBoxLayout;
  thumbnails_ = new QListWidget(this);
  thumbnails_->setObjectName("ThumbnailPreview1");
  thumbnails_->setFixedWidth(kThumbnailWidth);
  thumbnails_->setIconSize(QSize(kThumbnailIcon, kThumbnailIcon));
  connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) { SetCurrentPage(row); });
  body->addWidget(thumbnails_);
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  view_ = new PreviewPageView(*this);
  scroll_->setWidget(view_);
  scroll_->viewport()->installEventFilter(this);
  menuBar_->installEventFilter(this);
  body->addWidget(scroll_, 1);
  layout->addLayout(body, 1);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar");
  status->setToolTip(U("現在のプリンターの状態"));
  status->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(status);
    panels_[i]->setFixedWidth(kPanelWidths[i]);
    if (i == 2) panels_[i]->setAlignment(Qt::AlignCenter);
    status->addWidget(panels_[i]);
  }
  layout->addWidget(status);
}

TPrintForm::~TPrintForm() { delete printSetup_.data(); }

void TPrintForm::PreparePrinter(const PageRecord& page) {
  std::vector<PaperUnits> papers;
  if (printer_.outputFormat() == QPrinter::PdfFormat) {
    // A file printer takes every paper.
    for (int p = kPaperA0; p <= kPaperA2; ++p) papers.push_back(PaperUnitsOf(p));
  } else {
    for (const QPageSize& s : QPrinterInfo(printer_).supportedPageSizes()) {
      const QSizeF mm = s.size(QPageSize::Millimeter);
      papers.push_back({static_cast<int>(std::lround(mm.width() * 10)), static_cast<int>(std::lround(mm.height() * 10))});
    }
  }
  printer_.setCopyCount(1);
  const std::optional<PaperUnits> paper = PrinterPaperFor(page.paper, papers);
  paperKnown_ = paper.has_value();
  if (paper) printer_.setPageSize(PageSizeOf(*paper));
  printer_.setPageOrientation(page.orientation != 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void TPrintForm::ShowPrinterStatus() {
  const QPageLayout layout = printer_.pageLayout();
  std::optional<std::string> paperName;
  if (paperKnown_) paperName = layout.pageSize().name().toStdString();
  const auto texts = PrinterStatusTexts(printer_.printerName().toStdString(), paperName,
                                        layout.orientation() == QPageLayout::Landscape);
  for (int i = 0; i < 4; ++i) panels_[i]->setText(U(texts[static_cast<std::size_t>(i)]));
}

QStringList TPrintForm::StatusTexts() const {
  QStringList texts;
  for (QLabel* l : panels_) texts << l->text();
  return texts;
}

void TPrintForm::FormShow(TChildForm& window) {
  window_ = &window;
  windowLife_ = window.Life();
  const Drawing& doc = window.drawing();
  PreparePrinter(doc.Page(doc.CurrentPage()));
  ShowPrinterStatus();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  preview_ = BuildPrintPreview(doc, PrintSettingsOf(window), MultiPrintMode());
  QApplication::restoreOverrideCursor();
  life_.Renew();
  setWindowTitle(U(preview_.caption));
  clipItem_->setVisible(!preview_.multiPrint);
  metaFileItem_->setVisible(!preview_.multiPrint);
  thumbnails_->setVisible(preview_.multiPrint);
  thumbnails_->blockSignals(true);
  thumbnails_->clear();
  if (preview_.multiPrint) {
    for (std::size_t i = 0; i < preview_.pages.size(); ++i) {
      const PreviewPage& page = preview_.pages[i];
      const double k = static_cast<double>(kThumbnailIcon) / std::max(page.Width(), page.Height());
      auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(RenderPreviewImage(page, k))),
                                       QString::number(preview_.printedPages[i]), thumbnails_);
      item->setTextAlignment(Qt::AlignCenter);
    }
  }
  thumbnails_->blockSignals(false);
  current_ = 0;
  zoom_ = 0;
  thumbnails_->setCurrentRow(preview_.pages.empty() ? -1 : 0);
  ApplyZoom();
}

bool TPrintForm::ShowFor(TChildForm& window, std::function<void()> closed) {
  if (parentWidget() == nullptr || isVisible()) return false;
  FormShow(window);
  closed_ = std::move(closed);
  QWidget& shownIn = *parentWidget()->window();
  setMaximumSize(RoomInWindow(shownIn));
  updateGeometry();
  return OpenInWindow(*this, shownIn, std::nullopt, [](int) {});
}

QSize TPrintForm::sizeHint() const {
  // The frame inside the window takes the form at this size, bounded to the window's room;
  // its contents alone would ask for a page too small to read.
  return QSize(kFormWidth, kFormHeight).expandedTo(minimumSizeHint());
}

double TPrintForm::ViewScale() const {
  if (preview_.pages.empty()) return 1.0;
  const PreviewPage& page = preview_.pages[static_cast<std::size_t>(current_)];
  if (zoom_ == 0) {
    const QSize room = scroll_->viewport()->size() - QSize(2 * kViewMargin, 2 * kViewMargin);
    return std::max(0.01, std::min(static_cast<double>(room.width()) / page.Width(),
                                   static_cast<double>(room.height()) / page.Height()));
  }
  return zoom_ / 100.0 * logicalDpiX() / kPreviewUnitsPerInch;
}

void TPrintForm::ApplyZoom() { view_->Relayout(); }

bool TPrintForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ == 0) ApplyZoom();
  // After Escape closes one of its menus the bar keeps the keyboard, and the next Escape only
  // took the highlight off the menu's title: it closes the preview, as Escape does anywhere
  // else in it. The bar leaves its keyboard mode first, giving the focus back.
  if (watched == menuBar_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && QApplication::activePopupWidget() == nullptr)
    QMetaObject::invokeMethod(this, [this] { CloseItemClick(); }, Qt::QueuedConnection);
  return QDialog::eventFilter(watched, event);
}

void TPrintForm::SetZoom(int percent) {
  zoom_ = percent;
  ApplyZoom();
}

void TPrintForm::SetCurrentPage(int index) {
  if (index < 0 || index >= static_cast<int>(preview_.pages.size())) return;
  current_ = index;
  ApplyZoom();
}

void TPrintForm::PrintItemClick() {
  if (Window() != nullptr && !preview_.pages.empty() &&
      !PrintPreviewPages(preview_, printer_, U(PrintJobTitle(Window()->caption))))
    ShowWarning("印刷を開始できません\n" + printer_.printerName().toStdString());
  done(QDialog::Accepted);
}

void TPrintForm::PrintSetupClick() {
  // Made for this setting and gone with it, or with this form at the latest: the printer it
  // sets is the form's, and inside the window its frame is not the form's child.
  auto* dialog = new QPrintDialog(&printer_, this);
  printSetup_ = dialog;
  dialog->setObjectName(QStringLiteral("PrintSetupDialog"));
  QPointer<TPrintForm> self(this);
  const bool opened = OpenInWindow(*dialog, *window(), std::nullopt, [self, dialog](int result) {
    dialog->deleteLater();
    if (self == nullptr) return;
    if (result == QDialog::Accepted) self->paperKnown_ = true;  // the user chose the paper
    self->ShowPrinterStatus();
  });
  if (!opened) delete dialog;
}

void TPrintForm::ClipItemClick() {
  if (preview_.pages.empty()) return;
  const double k = logicalDpiX() / static_cast<double>(kPreviewUnitsPerInch);
  QGuiApplication::clipboard()->setImage(RenderPreviewImage(preview_.pages[static_cast<std::size_t>(current_)], k));
}

void TPrintForm::MetaFileItemClick() {
  if (preview_.pages.empty()) return;
  FileDialogRequest request;
  request.filter = "*.emf|*.emf";
  request.defaultExtension = "emf";
  request.initialFolder = ProgramFolder();
  // The page shown when the item was chosen, of this showing's preview.
  const std::size_t page = static_cast<std::size_t>(current_);
  TheUi().Ask(FileQuestion(request, true), life_, [this, page](const QuestionAnswer& a) {
    if (a.Accepted()) SavePageAsEmf(preview_.pages[page], a.text);
  });
}

void TPrintForm::CloseItemClick() { done(QDialog::Rejected); }

TChildForm* TPrintForm::Window() const { return windowLife_.Holds() ? window_ : nullptr; }

void TPrintForm::done(int result) {
  window_ = nullptr;
  windowLife_ = {};
  // Whoever it answers checks that it is still there.
  if (const std::function<void()> closed = std::exchange(closed_, {})) closed();
  QDialog::done(result);
}

}  // namespace orvel
