// The dial and the hand: the chronometer the figure holds (drawn on the background), the red hand
// that turns over it and the green hub on top.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include "tools/skin/SkinLayout.h"

// The case's outer radius; the chronometer fills the hand's box.
inline constexpr double kCaseRadius = 100;

// The chronometer, centred in the hand's box, with the read-out's window cut into its face.
void DrawChronometer(QPainter& p, const SkinLayout& layout);
// 180 x 180, every pixel set exactly: the window turns it about its centre.
QImage HandPicture();
QImage DotPicture(QSize size);
