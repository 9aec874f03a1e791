// The ordinary DXF import: the viewer panel has read the file into its store, and its records
// are copied into a drawing kind by kind, every point shifted by the file's lower-left extent
// and every panel colour mapped to a pen. With layer expansion each panel layer gets a page of
// its own, in the panel's layer order; without it everything lands on page 0, named "0".
#pragma once

#include <string>

#include "document/RenderSettings.h"
#include "exchange/PageLayerNames.h"

namespace orvel {

class Drawing;
class TChildForm;
class TCADPanel;

/// The settings the import reads besides the drawing's automatic pens.
struct PanelImportSettings {
  bool blackConvert = false;  // black (pen 0) becomes the AutoPenLine pen
  bool whiteConvert = false;  // white (pen 7) becomes the AutoPenLine pen
  /// The drawing window's background: DXF colour 7 (the foreground) becomes black (pen 0) on
  /// a light one and white (pen 7) on a dark one, and DXF yellow becomes the ochre pen 9 on a
  /// light one; the conversions above apply afterwards.
  ColorRef screenColor = DefaultPenColors()[kPenScreen];
};

/// An extent coordinate below this magnitude, or above kPanelOriginFar, counts as 0 (the latter
/// is what an empty drawing's header holds).
inline constexpr double kPanelOriginNear = 0.00005;
inline constexpr double kPanelOriginFar = 1e12;

/// Said, after the file's path, when a DXF gave nothing the import takes: no window is opened,
/// so that a file that failed never looks like an empty drawing.
inline constexpr const char* kNothingImportedText = "読み込める図形がありません。";

/// Whether the import takes records of this panel kind (see ImportPanelRecords).
bool ImportsPanelKind(int kind);
/// Whether the panel holds, from its record from on, at least one record of a kind the import
/// takes.
bool HasImportablePanelRecords(const TCADPanel& panel, int from = 0);
/// "[path]", kNothingImportedText and, on a line of its own, the reader's message if it gave one.
std::string NothingImportedMessage(const std::string& path, const std::string& readerMessage);

/// Appends the panel's records to the drawing (CurrentAttributes are restored at the end, page 0
/// is current afterwards). Stops at the drawing's entity limit. Hatches, curves, inner radius
/// and chamfer dimensions, arrows and balloons are not taken.
void ImportPanelRecords(Drawing& drawing, const TCADPanel& panel, bool expandLayers,
                        const PanelImportSettings& settings,
                        ImportLayerTable& table = TheImportLayerTable());

/// The same into a drawing window, which is then fitted, redrawn and its page list refreshed.
void ImportPanelRecords(TChildForm& window, const TCADPanel& panel, bool expandLayers,
                        const PanelImportSettings& settings);

}  // namespace orvel
