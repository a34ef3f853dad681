// The background: the cartoon figure holding the chronometer, and the log panel beside it.
//
// The window shows only the pixels of its background that are not the key colour. The
// background is therefore drawn on a transparent canvas first and then flattened: a pixel at
// least half covered becomes part of the figure, composed over the dark outline colour, and every
// other pixel becomes exactly the key. The figure's outer edge is that outline colour everywhere,
// so no pixel on the silhouette is a blend with the key.
#pragma once

#include <QImage>

#include "tools/skin/SkinLayout.h"

// The window's size, opaque (RGB888).
QImage BackgroundPicture(const SkinLayout& layout);
