// The panes' wheel filter.
#include "app/qt/PaneWheel.h"

#include <QEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvel {
namespace {

class PaneWheelFilter : public QObject {
 public:
  explicit PaneWheelFilter(QPlainTextEdit* editor) : QObject(editor), editor_(editor) {}

  // True is returned for wheel events whether or not the editor has focus, so the viewport's own
  // wheel scrolling never runs beside the single step taken here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    if (editor_->hasFocus()) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // A purely horizontal turn counts through its x value. A delta of 120 moves one step up and
      // -120 one step down, whatever the size.
      const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
      editor_->verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
    }
    return true;
  }

 private:
  QPlainTextEdit* editor_;
};

}  // namespace

void InstallPaneWheel(QPlainTextEdit* editor) {
  editor->verticalScrollBar()->setSingleStep(1);
  // Wheel events arrive at the viewport, so the filter sits there, while the editor is its parent
  // and deletes it.
  editor->viewport()->installEventFilter(new PaneWheelFilter(editor));
}

void UsePaneFace(QPlainTextEdit* editor) {
  QFont face = editor->font();  // its size
  face.setFamilies({QStringLiteral("ＭＳ ゴシック")});
  face.setStyleHint(QFont::TypeWriter);
  face.setFixedPitch(true);
  editor->setFont(face);
}

}  // namespace orvel
