// The caption a drawing window shows: its drawing's path, and where another open window shows
// the same path (a DXF imported under the name of an open drawing, one file opened twice) a
// number after it, as desktop programs tell such windows apart ("…/DRAW/PART.DG4:2"). The
// number stays with its window while its path does: closing one of two windows renumbers
// nothing. The path itself, which a save writes to, never carries the number.
#pragma once

#include <string>
#include <vector>

namespace orvel {

/// An open window's path and the number it is shown with (1: none shown).
struct NumberedCaption {
  std::string caption;
  int number = 1;
};

/// The number for a window of caption among the other open windows: the smallest from 1 that
/// no other window of the same caption has.
int CaptionNumber(const std::string& caption, const std::vector<NumberedCaption>& others);

/// The caption as the window shows it: the caption alone for number 1, else ":number" after it.
std::string ShownCaption(const std::string& caption, int number);

}  // namespace orvel
