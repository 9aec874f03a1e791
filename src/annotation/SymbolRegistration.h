// Symbol registration (the Symbol page's ninth command, 0x308): an origin and a window are
// given, the lines, circles, arcs and notes of the current page in the window are collected
// and marked, a file is chosen, and every marked entity is written relative to the origin as
// symbol records — notes as the line strokes of the built-in stroke font.
#pragma once

#include <cstdint>
#include <vector>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/PlaneGeometry.h"
#include "document/SymbolSource.h"

namespace orvel {

/// The parameter step of the circle and arc samples of the collection (radians).
inline constexpr double kRegistrationSampleStep = 0.087;
/// Longest path (bytes) of a file the registration writes.
inline constexpr std::size_t kMaxSymbolPathBytes = 127;

/// Collects what lies in the window lo-hi (lo the smaller x and y) on the current page: clears
/// every entity's registration mark, then marks and draws in the highlight pen each drawn, live
/// line, circle or arc (construction lines left out) that touches the window and each note
/// whose point lies in it. Returns how many were marked.
int CollectForRegistration(TChildForm& w, Point2 lo, Point2 hi);

/// The records of the marked entities in index order, relative to origin: one per line, circle
/// or arc, and one line record per stroke of a note's text.
std::vector<SymbolPrimitive> RegistrationRecords(const TChildForm& w, Point2 origin);

/// The line records of note index's text relative to origin, in the note's pen and width.
std::vector<SymbolPrimitive> NoteStrokeRecords(const TChildForm& w, std::int32_t index,
                                               Point2 origin);

void RegisterSymbolCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
