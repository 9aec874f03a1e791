// What the renderers read of a drawing: the entity records and their state bytes, the text
// pool, the page records and page flags. The drawing store implements it; the renderers know
// nothing else of the drawing, so the same code draws a window, an off-screen image or a test.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/RenderBytes.h"

namespace orvel {

/// The fields of a page record that drawing reads.
struct RenderPage {
  int paper = 4;        // 0 A0 .. 4 A4
  int orientation = 1;  // 0 landscape, 1 portrait
  double baseX = 0, baseY = 0;
  double drawingScale = 1.0;
  double dimensionScale = 1.0;
  std::int32_t titleFrameName = -1;  // TextPool index
  std::int32_t pageName = -1;
};

class RenderDocument {
 public:
  virtual ~RenderDocument() = default;
  virtual int EntityCount() const = 0;
  virtual EntityRecordView Record(int index) const = 0;
  virtual std::uint8_t State(int index) const = 0;
  virtual void SetState(int index, std::uint8_t state) = 0;
  /// The Shift-JIS bytes of a pool string; -1 or an index out of range gives the empty string.
  virtual std::string_view PoolString(std::int32_t index) const = 0;
  virtual int CurrentPage() const = 0;
  virtual RenderPage Page(int page) const = 0;
  virtual bool PageShown(int page) const = 0;
};

}  // namespace orvel
