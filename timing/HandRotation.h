// The dial hand's geometry: the angle for an elapsed time, angles reduced into [0, 360), and
// the nearest-neighbour rotation of a picture about its centre.
#pragma once

#include "platform/PNGImage.h"

// X degrees reduced into [0, 360). The reduction runs at x87 extended precision and rounds to
// double at the end; NaN and infinities give NaN.
double NormalizeAngle(double X);

// Replaces the whole content of Dest by Source turned clockwise by Angle degrees about its
// centre, nearest neighbour, in a picture just large enough for the turned rectangle. Pixels
// that fall outside Source take the colour of Source's bottom-left pixel and, for RGBA,
// alpha 0. When the corners would move by about a pixel at most, Dest becomes a plain copy.
// Source and Dest may be the same object. If anything throws, Dest keeps its content.
void RotatePngImage(const TPNGObject& Source, TPNGObject& Dest, double Angle);

// Where the CPU has AVX2, RotatePngImage turns eight pixels at a time; the result is the same
// to the bit. Allow(false) keeps it to the plain loop, so tests and benchmarks can run both.
void AllowWideRotation(bool Allow);

// The hand's angle in degrees for an elapsed time in days: 6 degrees a second, 0.006 a
// millisecond, for the seconds within the current minute; single precision, 0 to 359.994.
float HandAngle(double ElapsedDays);
