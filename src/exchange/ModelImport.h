// The second import road: a DXF or DWG file is loaded into the imported-drawing model and its
// entities, block references expanded, are turned one by one into the drawing's own lines,
// arcs, circles and notes. It serves "DXF救済読込み(&K)" (DXF files the ordinary import cannot
// take) and "DWG読込み(&G)". Layers become pages when the user asks for it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "document/RenderSettings.h"

namespace orvel {

class ImportWarmUp;
class TChildForm;
struct TzkCADIterate;

/// What this road's first import needs set up once per program, set up while the user looks
/// for a file (importdwg/ImportWarmUp.h): the program's start holds one from the moment its
/// window is shown; its end waits for the warm-up's.
class ModelImportWarmUp {
 public:
  ModelImportWarmUp();
  ~ModelImportWarmUp();
  ModelImportWarmUp(const ModelImportWarmUp&) = delete;
  ModelImportWarmUp& operator=(const ModelImportWarmUp&) = delete;

 private:
  std::unique_ptr<ImportWarmUp> warmUp_;
};

/// What the user is told, on a line after the file's name and " が開けません", when a DWG reader
/// refuses a file: a version it does not read ("版 ", the file's six characters quoted, a blank
/// and the text), a password, a damaged or truncated file, a file of which no entity could be
/// read.
inline constexpr const char* kDwgOldVersionText =
    "のファイルはDWGでないか、対応していない古い版のDWGです。読み込めるのはR9からR2004までの版です。";
inline constexpr const char* kDwgNewVersionText =
    "のDWGは対応していない新しい版です。読み込めるのはR9からR2004までの版です。";
inline constexpr const char* kDwgEncryptedText = "パスワードで保護されたDWGは読み込めません。";
inline constexpr const char* kDwgDamagedText = "DWGファイルが途中で切れているか壊れています。";
inline constexpr const char* kDwgNothingReadText = "DWGファイルから読み込める図形がありませんでした。";

/// A DWG reader's refusal (its message) in the user's words, as above; a message it does not
/// know is passed on as it is.
std::string DwgRefusalText(const std::string& readerMessage);

/// The pen of a model colour (a Windows colour value; its low 24 bits are looked up); colours
/// missing from the table give the AutoPenLine setting.
int RgbToPenNumber(std::int32_t Color);

/// The pen of the foreground colour (DXF colour 7): black or white, whichever stands out more
/// from the screen colour of the table.
int ForegroundPen(const std::array<ColorRef, kPenCount>& PenColors);

/// Coordinate i (0-2) of (x, y, z) mapped by the iteration matrix m0..m11:
/// mi·x + m(i+3)·y + m(i+6)·z + m(i+9).
double TransformCoordinate(int I, double X, double Y, double Z, const TzkCADIterate& Iter);

/// Loads the file (the picture by its extension: ".dxf" or ".dwg", any case) and converts its
/// entities into the window's drawing; with ExpandLayers each layer goes to a page of its
/// own; the external drawings it names may hold Records objects together, and its block
/// references may hand out as many. Ends with
/// page 0 current; the caller fits and redraws the window. Returns what the user
/// must be told (empty when all went well): the loading error (nothing is appended), that the
/// file gave nothing to import, or, a line each, that the drawing was cut at a limit (what was
/// read stays) and how many elements were left out: for values the drawing cannot hold or that
/// are no numbers, for group codes that are no numbers, and for texts once the drawing's
/// strings were at their limit; and how many layer pages stayed unnamed for that limit. Once the drawing is full (said once by the drawing), nothing
/// more is expanded.
std::string ImportWithDrawingModel(TChildForm& Window, const std::string& FileName,
                                   bool ExpandLayers, long Records);
/// The same with the budget of records of the window's drawing (RecordBudgetOfDrawing).
std::string ImportWithDrawingModel(TChildForm& Window, const std::string& FileName,
                                   bool ExpandLayers);
/// The same for the bytes of a DXF file held in memory: Name stands for the file in what the
/// user is told, and the files the drawing names (external drawings, images) are looked up in
/// Folder (empty: nowhere).
std::string ImportDxfBytesWithDrawingModel(TChildForm& Window, std::span<const char> Bytes,
                                           const std::string& Name, const std::string& Folder,
                                           bool ExpandLayers);

}  // namespace orvel
