// The DXF writer: the pages of a drawing as one ASCII DXF file, one layer per page, every element
// exploded into POINT, LINE, CIRCLE, ARC and TEXT (no blocks, dimensions or polylines). Symbols
// and title frames are expanded from their files, curves become the lines of their spline,
// ellipses the chords the other outputs draw, dimensions, leaders (bent ones too) and balloons
// the lines, arcs and texts they are drawn with. The text form is fixed: CR LF lines, group
// codes right-aligned in three columns, reals "%.12f" in the C locale, texts and layer names as
// the Shift-JIS bytes the drawing holds (each line break made a blank), and a header naming
// release R12 and code page 932 so that other programs decode the texts as they were meant.
#pragma once

#include <string>

#include "document/RenderSettings.h"
#include "document/TitleFrameFile.h"
#include "exchange/DxfOptions.h"
#include "exchange/ExportFile.h"
#include "platform/Canvas.h"
#include "platform/ChunkedOutput.h"

namespace orvel {

class Drawing;
class SymbolSource;

/// What the writer reads besides the drawing: the symbol and title-frame files (either may be
/// null: nothing is then written for them), the TitleColor setting, and the DIM sizes (arrow,
/// overshoots, gap, text lift) of the settings, which each page scales by its dimension scale.
struct DxfSources {
  SymbolSource* symbols = nullptr;
  TitleFrameFolder* titleFrames = nullptr;
  ColorRef titleColor = 0;
  RenderSettings sizes = DefaultRenderSettings();
};

/// The DXF colour number of a pen (0-15; any other gives 8).
int PenNumberToAci(int pen);
/// The Windows colour of a pen (0x00BBGGRR; any other pen gives black).
ColorRef PenNumberToColor(int pen);
/// The DXF colour number for a Windows colour: that of the pen whose colour is nearest.
int ColorToAci(ColorRef color);
/// "CONTINUOUS", "DASHED", "DOT", "DASHDOT", "DIVIDE" for line types 0-4; "CONTINUOUS" else.
const char* DxfLineTypeName(int lineType);

/// The pages written: every used page in ascending order when allPages is on and a page other
/// than 0 is used; otherwise the drawing's current page alone.
std::vector<int> DxfPages(const Drawing& drawing, const DxfOutOptions& options);

/// The layer of each of the pages (as DxfPages gives them), in their order: the page number,
/// or with pageNames the page's name where it has one, each character a DXF table name may not
/// hold (< > / \ " : ; ? * | = ` and control characters) as "_"; a name that matches one before
/// it without regard to case gets "(2)", "(3)" ... after it, so that every page keeps a layer
/// of its own.
std::vector<std::string> DxfLayerNames(const Drawing& drawing, const DxfOutOptions& options,
                                       const std::vector<int>& pages);

/// $ACADVER and $DWGCODEPAGE of the header.
inline constexpr const char* kDxfRelease = "AC1009";
inline constexpr const char* kDxfCodePage = "ANSI_932";
/// Shown after a file was written without the elements that held a value that is not a
/// finite number (%d: how many).
inline constexpr const char* kDxfSkippedFormat =
    "座標が有限の数でない要素 %d 個は書き出しませんでした。";

/// A page of more elements than this is written in chunks of as many on the cores the
/// process may use (the same bytes as written one by one).
inline constexpr std::size_t kDxfChunkElements = 1024;

/// Writes the whole file into out; returns the number of elements left out because one of
/// their values was not a finite number. chunkElements 0 writes every element on this thread.
int WriteDxf(ChunkedOutput& out, const Drawing& drawing, const DxfOutOptions& options,
             const DxfSources& sources, std::size_t chunkElements = kDxfChunkElements);
/// The whole file.
std::string EncodeDxf(const Drawing& drawing, const DxfOutOptions& options, const DxfSources& sources,
                      std::size_t chunkElements = kDxfChunkElements);
/// Writes the file through ExportFile (refusing a file the user may not write, replacing an
/// existing one only with Replace, reporting a failed write and the elements left out); asks
/// nothing.
ExportOutcome WriteDxfFile(const Drawing& drawing, const DxfOutOptions& options,
                           const DxfSources& sources, const std::string& path, ExistingFile existing);

}  // namespace orvel
