// Drawing of the annotation kinds on the screen: the nine dimension kinds (16-24) and the six
// note kinds (32-37), built by the annotation figure builder into the window's painter. All
// sizes are paper millimetres times the dimension scale of the window's current page (the
// context's annotation sizes). None of the renderers selects a pen; each returns whether the
// entity counts as drawn (the start of its value text, a leader's end point or a balloon's
// circle).
#pragma once

#include <cstdint>

#include "document/AnnotationFigures.h"
#include "document/Drawing.h"
#include "document/RenderContext.h"

namespace orvel {

/// What the screen hands an annotation's renderer from its header: the slant bit, the inside
/// flag (kind 18) and the orientation (kind 22's code); none of them for the leader arrows
/// 34-36.
struct AnnotationFlags {
  bool slant = false;
  bool inside = false;
  int orientation = 0;
};
AnnotationFlags AnnotationFlagsOf(const EntityHeader& header);

/// The figure the screen draws for an annotation of kind 16-24 or 32-37 from its 64 geometry
/// bytes, built into any sink (leaning the texts of a slanted one is the sink's part). Returns
/// whether it counts as drawn, as BuildAnnotationFigure does.
bool BuildScreenAnnotation(const Drawing& doc, int kind, const std::uint8_t* geometry,
                           const AnnotationFlags& flags, const FigureSizes& sizes,
                           FigureSink& sink);

/// Draws an annotation of kind 16-24 or 32-37 from its 64 geometry bytes. slant: header byte 2
/// bit 7; inside: the inside-radius flag (kind 18); orientation: kind 22's code. Texts come
/// from the document's pool. Other kinds draw nothing and return false.
bool DrawAnnotation(RenderContext& ctx, const Drawing& doc, int kind,
                    const std::uint8_t* geometry, bool slant, bool inside, int orientation);

/// Draws dimension n (kind 16-24) with the current pen, passing its slant bit, inside flag
/// (kind 18) and orientation (kind 22), and stores the result in its drawn bit. Any other
/// kind, or an index outside the drawing, is left alone.
void DrawDimension(RenderContext& ctx, Drawing& doc, int n);

}  // namespace orvel
