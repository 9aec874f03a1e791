// The world box within which the screen's renderer of an entity draws, as the view's box index
// keeps it. A box may be larger than what is drawn, never smaller: it holds every point any
// of the renderer's visibility tests looks at (an arc's box is the one DrawArcStyled tests, a
// text's the one DrawWorldText tests), so a record whose box lies outside the window is one its
// renderer would have drawn nothing of. Curves and hatchings run over several records; the
// redraw normally starts them at their first record, but starts at a later one when the first
// is left out (erased, highlighted), so every record gets the box of the chain from it on.
#pragma once

#include <functional>

#include "document/Drawing.h"
#include "document/FigureSizes.h"
#include "document/WorldBox.h"

namespace orvel {

class SymbolSource;

/// What the boxes of symbols and annotations depend on beyond their own records.
struct BoxContext {
  FigureSizes sizes;                // the annotation sizes of the current page
  SymbolSource* symbols = nullptr;  // the symbol files (none: symbols show their names)
};

/// The box of the record at index drawn as DrawEntityShape draws it from there (a curve or
/// hatching with the records its renderer walks after it). Empty for kinds without a renderer.
WorldBox RecordBox(const Drawing& doc, int index, const BoxContext& ctx);

/// Calls each(index, box) for the records last down to first of a run of records that the
/// continuation bits join (record first − 1, if any, does not continue into it): each record's
/// box as RecordBox gives it, the curves after the run's first record only within a bound of
/// their spline, which costs nothing per point.
void RunBoxes(const Drawing& doc, int first, int last, const BoxContext& ctx,
              const std::function<void(int, const WorldBox&)>& each);

}  // namespace orvel
