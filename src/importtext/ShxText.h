// SHX text: a string turned into the strokes of its fonts and measured. A text comes through a
// text style of the drawing's font list (primary font plus optional big font) or through one
// font file name. The strokes are in shape units with the text's start at (0, 0); callers
// scale by their height divided by the Above value returned and place them with their own
// matrix. Control characters 1/2 switch underline on/off, 3/4 overline; characters missing from
// their font are drawn as "?". A text is given as bytes (used when not empty) or wide text.
#pragma once

#include <string>
#include <string_view>

#include "importtext/ShxFontList.h"

namespace orvel {

/// What GetSHXText and DrawSHXText report besides the strokes.
struct TzkSHXTextMeasures {
  double Above = 0, Below = 0;
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

/// What the box functions report.
struct TzkSHXTextBox {
  double Above = 0, Below = 0;
  double Width = 0, Height = 0;
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

/// Appends the strokes of the text in the fonts of Style. False, with List and Out untouched,
/// when the style is unknown or its font does not load.
bool GetSHXText(TzkSHXFontList& Fonts, std::string_view Style, std::string_view Text,
                std::u16string_view Wide, TzkSHXVertexList& List, TzkSHXTextMeasures& Out);
/// The same with one font given by file name (looked up along the search path, else the
/// default font) and no big font.
bool DrawSHXText(TzkSHXFontList& Fonts, std::string_view FontFile, std::string_view Text,
                 std::u16string_view Wide, bool Vertical, bool Backward, TzkSHXVertexList& List,
                 TzkSHXTextMeasures& Out);
/// Measures the text in the fonts of Style; the style's Vertical decides the layout (Flag is
/// not used).
bool GetSHXTextBox(TzkSHXFontList& Fonts, std::string_view Style, std::string_view Text,
                   std::u16string_view Wide, bool Flag, TzkSHXTextBox& Out);
/// Measures the text in one font given by file name.
bool DrawSHXTextBox(TzkSHXFontList& Fonts, std::string_view FontFile, std::string_view Text,
                    std::u16string_view Wide, bool Vertical, TzkSHXTextBox& Out);
/// Whether the named font is a unicode font (it is looked up and registered first).
bool IsUnicodeSHX(TzkSHXFontList& Fonts, std::string_view FontFile);
/// Measures of a text in a primary font and an optional big font (nullptr for none); Out is
/// all zeros when both texts are empty.
void MeasureSHXText(TzkSHXFont& Primary, TzkSHXFont* Big, std::string_view Text,
                    std::u16string_view Wide, bool Vertical, TzkSHXTextBox& Out);

}  // namespace orvel
