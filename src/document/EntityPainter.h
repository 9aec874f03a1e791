// EntityPainter: how the drawing asks its window to draw one entity. The renderer implements
// it; the drawing store, the journal and the commands call it when an entity is appended,
// erased on screen or restored. Core code without a window (tests, tools, file conversion)
// leaves it unset, and nothing is drawn.
#pragma once

namespace orvel {

/// Pen override meaning "the entity's own pen".
inline constexpr int kOwnPen = -1;
/// PenColorTable entry of the screen colour: drawing in it erases the entity on screen.
inline constexpr int kScreenPen = 20;

class EntityPainter {
 public:
  virtual ~EntityPainter() = default;
  /// Draws entity `index` (for a curve or hatching, its whole chain from that record) in copy
  /// mode with its own pen or the PenColorTable entry `pen`; true when something of it
  /// appeared inside the window.
  virtual bool DrawEntity(int index, int pen) = 0;
};

}  // namespace orvel
