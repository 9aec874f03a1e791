// The layout report of the tests under an X server.
#include "app/qt/LayoutReport.h"

#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "platform/AtomicSave.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace {

std::string Rect(const QWidget& widget, const QRect& local) {
  const QPoint at = widget.mapToGlobal(local.topLeft());
  return std::to_string(at.x()) + " " + std::to_string(at.y()) + " " + std::to_string(local.width()) + " " +
         std::to_string(local.height());
}

class LayoutReport final : public QObject {
 public:
  LayoutReport(QWidget& window, QTabWidget& pager, std::string path)
      : QObject(&window), window_(window), pager_(pager), path_(std::move(path)) {
    window_.installEventFilter(this);
    pager_.installEventFilter(this);
    for (QToolButton* button : pager_.findChildren<QToolButton*>()) button->installEventFilter(this);
    connect(&pager_, &QTabWidget::currentChanged, this, &LayoutReport::Later);
    if (auto* area = window_.findChild<QMdiArea*>()) {
      area_ = area;
      connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub != nullptr && sub->widget() != nullptr) sub->widget()->installEventFilter(this);
        // Its caption is reported too, also when it changes.
        if (sub != nullptr) sub->installEventFilter(this);
        Later();
      });
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded:
        // A dialog opens inside the window in a frame that is a child of it: its showing and
        // hiding are reported.
        if (watched == &window_)
          if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::EnabledChange:
      case QEvent::WindowTitleChange: Later(); break;
      default: break;
    }
    return false;
  }

 private:
  /// After the layouts the change asked for have been done.
  void Later() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] {
      pending_ = false;
      Write();
    }, Qt::QueuedConnection);
  }

  void Write() {
    std::string text;
    const QTabBar* tabs = pager_.tabBar();
    for (int i = 0; i < tabs->count(); ++i)
      text += "tab " + std::to_string(i) + " " + Rect(*tabs, tabs->tabRect(i)) + "\n";
    if (QWidget* page = pager_.currentWidget()) {
      for (QToolButton* button : page->findChildren<QToolButton*>()) {
        if (button->objectName().isEmpty() || !button->isVisible()) continue;
        text += "button " + button->objectName().toStdString() + " " + (button->isEnabled() ? "1 " : "0 ") +
                Rect(*button, button->rect()) + "\n";
      }
    }
    const QMdiSubWindow* sub = area_ != nullptr ? area_->activeSubWindow() : nullptr;
    if (const QWidget* drawing = sub != nullptr ? sub->widget() : nullptr; drawing != nullptr && drawing->isVisible())
      text += "drawing " + Rect(*drawing, drawing->rect()) + "\n";
    if (sub != nullptr) text += "caption " + sub->windowTitle().toStdString() + "\n";
    if (const QDialog* dialog = InWindowDialogShown(); dialog != nullptr && dialog->window() == &window_)
      text += "dialog " + dialog->objectName().toStdString() + " " + Rect(*dialog, dialog->rect()) + "\n";
    WriteFileAtomically(path_, text);
  }

  QWidget& window_;
  QTabWidget& pager_;
  QMdiArea* area_ = nullptr;
  std::string path_;
  bool pending_ = false;
};

}  // namespace

void ReportLayoutForTests(QWidget& window, QTabWidget& pager) {
  const char* path = std::getenv("ORVEL_TEST_LAYOUT");
  if (path == nullptr || *path == '\0') return;
  new LayoutReport(window, pager, path);
}

}  // namespace orvel
