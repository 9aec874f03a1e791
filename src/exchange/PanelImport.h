// The ordinary DXF import: the viewer panel has read the file into its store, and its records
// are copied into a drawing kind by kind, every point shifted by the file's lower-left extent
// and every panel colour mapped to a pen. With layer expansion each panel layer gets a page of
// its own, in the panel's layer order; without it everything lands on page 0, named "0".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/// Records the panel may read for each entity a new drawing holds (the reader's budget on the
/// ordinary import: hatches, splines and degenerate records do not reach the drawing).
inline constexpr int kPanelImportBudget = 2;

/// What the ordinary import says of what it left (each after the other, on lines of their own).
inline constexpr const char* kBinaryDxfText =
    "このDXFはバイナリ形式です。DXF救済読込み（Ctrl+K）で読み込めます。";
/// Said on both roads when block references nested past the limit, or placed inside their own
/// block, were left out.
inline constexpr const char* kNestingCutText =
    "ブロックの入れ子が深すぎるため、その先は読み込みませんでした。";
inline constexpr const char* kLeftKindsText = "読み込まなかった図形があります：";
inline constexpr const char* kLeftOthersText = "その他";
inline constexpr const char* kRescueReadsText = "はDXF救済読込み（Ctrl+K）で読み込めます。";

/// kLeftKindsText and each kind with how many were left ("SPLINE 5"), in their order, as both
/// import roads say what they left; empty when none.
std::string LeftKindsText(const std::vector<std::pair<std::string, int>>& kinds);

/// Whether DXF救済読込み takes entities of this DXF kind into the drawing (of those the
/// ordinary import leaves).
bool RescueReadsKind(std::string_view dxfKind);

/// What the panel's last DXF read left out, in the import's words: empty when nothing. A binary
/// file; references nested past the reader's depth; the kinds of entity the import does not
/// take, each with how many (the panel's hatches and splines among them), and which of them
/// DXF救済読込み reads.
std::string PanelOmissionsText(const TCADPanel& panel);

/// Whether the import takes records of this panel kind (see ImportPanelRecords).
bool ImportsPanelKind(int kind);
/// Whether the panel holds, from its record from on, at least one record of a kind the import
/// takes.
bool HasImportablePanelRecords(const TCADPanel& panel, int from = 0);
/// "[path]", kNothingImportedText and, on a line of its own, the reader's message if it gave one.
std::string NothingImportedMessage(const std::string& path, const std::string& readerMessage);

/// Appends the panel's records to the drawing (CurrentAttributes are restored at the end, page 0
/// is current afterwards). Stops at the drawing's entity limit, and says so (the capacity
/// message, once) when records are left there or the reader stopped at its budget. Hatches,
/// curves, inner radius and chamfer dimensions, arrows and balloons are not taken, nor a record
/// with a value the drawing cannot hold (a note 1e300 high), nor a record with a text once the
/// drawing's strings are at their limit. Returns what the user must be told besides, a line
/// each: how many records were left for their values (with those the reader left for numbers
/// that are none), how many for their texts and how many layer pages stayed unnamed; empty
/// when none.
std::string ImportPanelRecords(Drawing& drawing, const TCADPanel& panel, bool expandLayers,
                               const PanelImportSettings& settings,
                               ImportLayerTable& table = TheImportLayerTable());

/// The same into a drawing window, which is then fitted, redrawn and its page list refreshed.
std::string ImportPanelRecords(TChildForm& window, const TCADPanel& panel, bool expandLayers,
                               const PanelImportSettings& settings);

}  // namespace orvel
