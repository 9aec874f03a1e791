// The viewer panel widget: painting through the Qt canvas and the mouse and wheel handling.
#include "exchange/qt/CadPanelWidget.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QImageWriter>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "platform/qt/QImageCanvas.h"

namespace orvel {

CadPanelWidget::CadPanelWidget(QWidget* parent)
    : QWidget(parent), owned_(std::make_unique<TCADPanel>()), panel_(owned_.get()) {
  Init();
}

CadPanelWidget::CadPanelWidget(TCADPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(&panel) {
  Init();
}

CadPanelWidget::~CadPanelWidget() = default;

void CadPanelWidget::Init() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // the coordinate hint follows the mouse without a button down
  setFocusPolicy(Qt::ClickFocus);
  popup_ = new QMenu(this);
  QAction* fit = popup_->addAction(QStringLiteral("AutoScale(&A)"));
  fit->setObjectName(QStringLiteral("PopUpMenuItem0"));
  connect(fit, &QAction::triggered, this, [this] { AutoScaleToPaint(); });
  panel_->Resize(width(), height(), kBevelWidth);
}

void CadPanelWidget::AutoScaleToPaint() {
  panel_->AutoScale();
  update();
}

QImage CadPanelWidget::Picture() {
  QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  QImageCanvas canvas(&image);
  panel_->Paint(canvas);
  return image;
}

bool CadPanelWidget::SaveToBmp(const QString& fileName, QString* error) {
  QImageWriter writer(fileName, "bmp");
  if (writer.write(Picture())) return true;
  if (error) *error = writer.errorString();
  return false;
}

void CadPanelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), Picture());
}

void CadPanelWidget::resizeEvent(QResizeEvent* event) {
  panel_->Resize(event->size().width(), event->size().height(), kBevelWidth);
  update();
}

void CadPanelWidget::mousePressEvent(QMouseEvent* event) {
  if (!panel_->MouseAction) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::MiddleButton) {
    const QPoint at = event->position().toPoint();
    panel_->StartPan(at.x(), at.y());
    setCursor(Qt::SizeAllCursor);
  }
}

void CadPanelWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!panel_->MouseAction) return;
  const QPoint at = event->position().toPoint();
  setToolTip(QString::fromStdString(panel_->CoordinateHint(at.x(), at.y())));
  if ((event->buttons() & Qt::MiddleButton) && panel_->MovePan(at.x(), at.y())) update();
}

void CadPanelWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!panel_->MouseAction || event->button() != Qt::MiddleButton) return;
  panel_->EndPan();
  unsetCursor();
}

void CadPanelWidget::wheelEvent(QWheelEvent* event) {
  if (!panel_->MouseAction) {
    event->ignore();
    return;
  }
  const int delta = event->angleDelta().y();
  if (delta == 0) {  // a sideways scroll is no zoom notification
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  if (panel_->Wheel(delta, at.x(), at.y())) update();
  event->accept();
}

void CadPanelWidget::contextMenuEvent(QContextMenuEvent* event) {
  popup_->exec(event->globalPos());
}

}  // namespace orvel
