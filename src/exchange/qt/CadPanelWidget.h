// CadPanelWidget: the viewer panel on screen. A QWidget over a TCADPanel (its own or one the
// caller keeps) that paints the panel through a QImageCanvas and hands resizes, the wheel, the
// middle-button pan and mouse moves (the coordinate hint) to the panel's view; its popup menu
// has the one item that fits the drawing into the panel. What is drawn and how the view moves
// is the core panel's; this class only translates events and shows the picture.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "exchange/CadPanel.h"

class QMenu;
class QAction;

namespace orvel {

class CadPanelWidget : public QWidget {
  Q_OBJECT

 public:
  /// A widget with a panel of its own.
  explicit CadPanelWidget(QWidget* parent = nullptr);
  /// A widget showing the caller's panel, which must outlive it.
  explicit CadPanelWidget(TCADPanel& panel, QWidget* parent = nullptr);
  ~CadPanelWidget() override;

  TCADPanel& panel() { return *panel_; }
  /// Fits the view to the drawing and repaints (the popup item's action).
  void AutoScaleToPaint();
  /// Paints the panel into a picture of the client size and writes it as a Windows bitmap;
  /// false, with the writer's reason in error when given, when the file cannot be written.
  bool SaveToBmp(const QString& fileName, QString* error = nullptr);
  /// The panel painted at the client size, as the widget shows it.
  QImage Picture();
  /// The popup menu ("AutoScale(&A)").
  QMenu* popupMenu() const { return popup_; }

  /// Bevel around the drawing rectangle, pixels.
  static constexpr int kBevelWidth = 1;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Init();

  std::unique_ptr<TCADPanel> owned_;
  TCADPanel* panel_;
  QMenu* popup_ = nullptr;
};

}  // namespace orvel
