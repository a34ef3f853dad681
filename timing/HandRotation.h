// The dial hand's picture turned: a nearest-neighbour rotation of a PNG picture about its
// centre. It knows nothing of the window; DrawHand gives it the hand and shows the result.
#pragma once

#include "platform/PNGImage.h"

// Replaces the whole content of Dest by Source turned clockwise by Angle degrees about its
// centre, nearest neighbour, in a picture just large enough for the turned rectangle. Pixels
// that fall outside Source take the colour of Source's bottom-left pixel and, for RGBA,
// alpha 0. When the corners would move by about a pixel at most, Dest becomes a plain copy.
// Source and Dest may be the same object. If anything throws, Dest keeps its content.
void RotatePngImage(const TPNGObject& Source, TPNGObject& Dest, double Angle);
