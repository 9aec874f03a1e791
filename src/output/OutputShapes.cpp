// Shapes and files shared by the outputs.
#include "output/OutputShapes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

#include "document/DocumentTolerance.h"
#include "document/EntityRender.h"
#include "platform/Settings.h"

namespace orvel {

OutputFiles::OutputFiles()
    : symbols(Settings.SymbolFolder), titles(Settings.TitleFolder, &ParseValidTitleFrame) {}

std::shared_ptr<const TitleFrameContent> OutputFiles::TitleFrameOf(const Drawing& doc, int page) {
  const std::int32_t name = doc.Page(page).titleFrameName;
  if (name < 0) return nullptr;
  return titles.Load(doc.GetPoolString(name));
}

bool IsOutputElement(const Drawing& doc, int i, const OutputFilter& filter) {
  const EntityHeader& h = doc.Header(i);
  if (!doc.PageShown(h.Page()) || doc.State(i).Erased()) return false;
  const int kind = h.Type();
  if (kind >= 16 && kind <= 31 && !filter.dimensionsShown) return false;
  if (kind >= 32 && kind <= 47 && !filter.notesShown) return false;
  return true;
}

void TextDirection(double angle, double& c, double& s) {
  if (angle == 0) {
    c = 1, s = 0;
  } else if (angle == std::numbers::pi / 2) {
    c = 0, s = 1;
  } else {
    c = std::cos(angle), s = std::sin(angle);
  }
}

namespace output_shapes {

const EllipseTurns& EllipseTurnsOf(double start, double end) {
  thread_local EllipseTurns turns;
  const auto startBits = std::bit_cast<std::uint64_t>(start), endBits = std::bit_cast<std::uint64_t>(end);
  if (turns.filled && turns.start == startBits && turns.end == endBits) return turns;
  turns.count = 0;
  turns.Add(start);
  // A damaged record could ask for endless chords: more than two turns end at once.
  if (std::isfinite(start) && std::isfinite(end)) {
    int chords = 0;
    for (double t = start + kEllipseStep;; t += kEllipseStep) {
      if (t + kEllipseStep > end + kEllipseEndSlack || ++chords > kMaxEllipseChords) {
        turns.Add(end);
        break;
      }
      turns.Add(t);
    }
  }
  turns.start = startBits, turns.end = endBits, turns.filled = true;
  return turns;
}

}  // namespace output_shapes

int GatherCurvePoints(const Drawing& doc, int& index, float* xs, float* ys) {
  const std::vector<FloatPoint> points = CurveChainPoints(doc, index);
  index = doc.ChainEnd(index);
  const int n = std::min(static_cast<int>(points.size()), kMaxCurvePoints);
  for (int j = 0; j < n; ++j) xs[j] = points[static_cast<std::size_t>(j)].x, ys[j] = points[static_cast<std::size_t>(j)].y;
  return n;
}

}  // namespace orvel
