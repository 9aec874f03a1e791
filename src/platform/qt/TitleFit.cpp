// Widening dialogs to their titles.
#include "platform/qt/TitleFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace orvel {
namespace {

// The window's icon at the left of the title and the three buttons at its right, with the
// desktop's margins around them.
constexpr int kTitleBarFurniture = 150;
// The spacer a window's layout got, kept to be widened when the title changes.
constexpr const char* kTitleSpacerProperty = "orvelTitleSpacer";

}  // namespace

int TitleBarWidth(const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarFurniture;
}

void FitWidthToTitle(QWidget& window) {
  const int need = TitleBarWidth(window.windowTitle());
  window.ensurePolished();
  window.minimumSizeHint();  // some dialogs (a text query) build their layout only when asked
  // A layout that sizes its window itself (a message box, a fixed-size dialog) is held open by
  // a spacer as wide as the title: in a grid across all columns, in a column beside the rest.
  QLayout* layout = window.layout();
  auto* grid = qobject_cast<QGridLayout*>(layout);
  auto* box = qobject_cast<QBoxLayout*>(layout);
  const bool column = box != nullptr && (box->direction() == QBoxLayout::TopToBottom ||
                                         box->direction() == QBoxLayout::BottomToTop);
  if (grid == nullptr && !column) {
    window.setMinimumWidth(std::max(need, window.minimumSizeHint().width()));
    if (window.width() < need) window.resize(need, window.height());
    return;
  }
  auto* spacer = static_cast<QSpacerItem*>(window.property(kTitleSpacerProperty).value<void*>());
  if (spacer != nullptr) {
    spacer->changeSize(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->invalidate();
    return;
  }
  spacer = new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  if (grid != nullptr) grid->addItem(spacer, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
  else box->addItem(spacer);
  window.setProperty(kTitleSpacerProperty, QVariant::fromValue(static_cast<void*>(spacer)));
}

}  // namespace orvel
