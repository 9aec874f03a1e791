// Texts on the drawing: world texts in the built-in single-stroke font, scaled with the view
// and the page's dimension scale (DrawWorldText), and fixed-size labels in a screen font
// (DrawScreenText). Texts are Shift-JIS bytes; a double-byte character counts once in the
// character length and twice in the byte length.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/RenderContext.h"
#include "document/WorldBox.h"

namespace orvel {

/// Characters of a Shift-JIS text (a double-byte character counts once). The text ends at a NUL
/// or at a lead byte without its trail byte, which draws and counts as nothing.
int TextLengthChars(std::string_view sjis);
/// Bytes of a Shift-JIS text.
inline int TextLengthBytes(std::string_view sjis) { return static_cast<int>(sjis.size()); }

/// Draws text with its baseline starting at world (x, y) in direction angle (radians), each
/// character height × s mm high (s the context's dimension scale), in the current pen. With
/// slant set, stroke x is moved by y × the slant factor. True when (x, y) lies inside the window.
bool DrawWorldText(RenderContext& ctx, bool slant, std::string_view sjis, double x, double y,
                   double angle, double height);

/// The world box DrawWorldText tests before it draws anything of a text at (x, y) and angle
/// whose characters are worldHeight mm high (the height times the dimension scale): the box of
/// its start and of the far top corner of its character cells. When that box misses the
/// window, nothing is drawn, whatever its strokes would have reached.
WorldBox WorldTextTestBox(std::string_view sjis, double x, double y, double angle,
                          double worldHeight);

/// A label at world (x, y) in the fixed-pitch screen font, pixelHeight high whatever the zoom,
/// in pen's colour; nothing when the point is outside the window.
void DrawScreenText(ViewPainter& painter, double x, double y, std::string_view sjis,
                    int pixelHeight, int pen);

}  // namespace orvel
