// Debug print and read routines of the kernel's dumps. Output goes to the given stream, or to
// standard output when it is null. No operation of the program depends on them.
#pragma once

#include <cstdio>

#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

/// A blank when x >= 0, then "%.12lf", so columns of signed values line up.
void PrintDouble(FILE* stream, double x);
void PrintInt(FILE* stream, int n);
/// " TRUE" or "FALSE".
void PrintBool(FILE* stream, bool flag);
/// The text as is (never taken as a format).
void PrintString(FILE* stream, const char* text);
void PrintTab(FILE* stream);
void PrintTabs(FILE* stream, int n);
void PrintNewline(FILE* stream);
/// x, a tab, y; no newline.
void PrintPoint(FILE* stream, const GeoPoint& p);
double ReadDouble();
int ReadInt();
GeoPoint* ReadPoint(GeoPoint* p);

}  // namespace orvel
