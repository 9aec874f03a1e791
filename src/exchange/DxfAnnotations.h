// DXF output of dimensions (kinds 16-24), notes (32), leader notes (33), leader arrows (34, and
// 35, 36 with their bends) and balloons (37): the figure the outputs build of each (document/AnnotationFigures) in the DXF
// file's form, written as LINEs, ARCs, CIRCLEs and TEXTs in the element's colour; lines, arcs
// and circles are solid ("CONTINUOUS").
#pragma once

#include "document/Drawing.h"
#include "document/RenderSettings.h"
#include "exchange/DxfOutput.h"

namespace orvel {

/// Writes one annotation element with the DIM sizes of settings times ds, the dimension scale
/// of the page being written. Other kinds write nothing.
void WriteDxfAnnotation(DxfOutput& out, const Drawing& drawing, const EntityHeader& header,
                        const EntityGeometry& geometry, const RenderSettings& settings, double ds);

}  // namespace orvel
