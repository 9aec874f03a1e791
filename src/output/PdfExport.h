// PDF export: the drawing of a window laid out on its current page, as a one-page PDF file of
// our own writing (PdfFileWriter). The page's title frame and every element of every used and
// shown page go through the current page's base point and scale onto an A3 sheet (A4 for A4
// pages); A0-A2 pages are reduced so that their paper fits the A3 sheet. Texts keep their
// Shift-JIS bytes and are shown in the program's Gothic, embedded (PdfTextFont.h), so the page
// reads the same on every machine (a character the Gothic lacks in another installed face, or
// as the Gothic's missing-glyph box); everything is stroked in black, line types as dash
// patterns, thick lines 2 points wide.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "annotation/FreeTypeFont.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// Paper millimetres per PDF point for a page's paper code: 25.4 / 72 times the reduction of
/// A0 (1189/420), A1 (841/420) or A2 (594/420).
double PdfScaleFor(int paper);
/// A drawing point in PDF points from the sheet's lower-left corner, through page's base
/// point and drawing scale.
/// Inline: every point of every element goes through it.
inline Point2 PdfMapPoint(const PageRecord& page, double pdfScale, double x, double y) {
  return {(x - page.titleBaseX) * page.drawingScale / pdfScale, (y - page.titleBaseY) * page.drawingScale / pdfScale};
}

struct PdfResult {
  std::optional<std::string> bytes;  // the file, when it could be made
  std::string error;                 // why it could not otherwise
  int skipped = 0;                   // elements left out for a number past the limit
  int missing = 0;                   // characters no face shows, drawn as the missing-glyph box
};

/// Elements whose content one thread makes at a time when a page has more than that; the
/// chunks are made on the machine's cores and joined into the same content as one thread
/// makes.
inline constexpr std::size_t kPdfChunkElements = 16384;

/// The PDF of the window's current page; chunkElements 0 makes every element on this thread.
/// Texts are embedded from textFont, or without it from the font FindPdfTextFont finds; the
/// characters it lacks from the first of fallbackFonts that has them, or without them from
/// those FindPdfFallbackFonts finds.
PdfResult PdfPageBytes(const Drawing& doc, std::size_t chunkElements = kPdfChunkElements,
                       const FontFile* textFont = nullptr, const std::vector<FontFile>* fallbackFonts = nullptr);

/// Whether the PDF may be written to path (the atomic save's CheckReplaceable); otherwise the
/// failure message names the reason, and the caller asks and writes nothing.
bool PdfTargetWritable(const std::string& path);

/// ExportDrawingPdf: writes the PDF to path through a temporary file and rename; the page's
/// content is compressed in blocks on the cores while it is made. False, after a message
/// naming the reason, when the file may not be written, the page has texts and no TrueType
/// font for them is found, or the file could not be written (an existing file is then left as
/// it was). An element with a number past what a PDF number holds (±32767 points from the
/// sheet's corner, or a text's height) is left out and counted (kOutOfRangeSkippedFormat), and
/// characters no installed face shows are drawn as the text font's missing-glyph box and
/// counted (kPdfMissingGlyphsFormat): both said in one message once the file is written.
bool ExportDrawingPdf(const Drawing& doc, const std::string& path);

inline constexpr const char* kPdfFailedFormat = "PDFファイルを作成できませんでした\n%s";

}  // namespace orvel
