// Debug dump of the links of a list of loops, for tracing the link graph by hand. No operation
// of the program depends on it.
#pragma once

#include <cstdio>

#include "geomkernel/numerics/GeoList.h"

namespace orvel {

/// Writes every loop's links to the file "links.txt" in the working folder.
void DumpLinks(const GeoList* loops);
/// The same to a stream (standard output when null).
void DumpLinksTo(const GeoList* loops, FILE* stream);

}  // namespace orvel
