// The window as the program will show it, composed from a drawn set, for a person to look at.
#pragma once

#include <QString>

#include "tools/skin/SkinLayout.h"

// Writes to `out` a PNG of two copies of the window on a checked "desktop": at rest with the hand
// at 0, and every button lit with the hand at 40 degrees. False when the set's background cannot
// be read or `out` cannot be written.
bool Preview(const SkinLayout& layout, const QString& dir, const QString& out);
