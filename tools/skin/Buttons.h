// The buttons' pictures: the chronometer's three pushers, whose pictures keep their shape when
// lit, and the panel's opaque plates (Minimise, Close and the bars under Delete, Clear, Save).
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QSize>

#include "tools/skin/SkinLayout.h"

struct PusherColours {
  QColor light, mid, dark;
};

inline constexpr PusherColours kGreen{{150, 232, 120}, {76, 184, 72}, {34, 120, 48}};
inline constexpr PusherColours kGreenLit{{196, 255, 168}, {118, 226, 100}, {56, 160, 66}};
inline constexpr PusherColours kRed{{255, 128, 112}, {226, 58, 48}, {150, 26, 30}};
inline constexpr PusherColours kRedLit{{255, 178, 160}, {255, 96, 80}, {196, 44, 40}};
inline constexpr PusherColours kBlue{{128, 186, 255}, {52, 124, 226}, {26, 66, 156}};
inline constexpr PusherColours kBlueLit{{182, 220, 255}, {96, 164, 255}, {42, 98, 204}};

struct PusherShape;

// A pusher where the window shows it, and how it stands there.
struct PusherPlace {
  QRect rect;
  const PusherShape* shape;
  double angle;  // its axis, clockwise from straight up
};

// The middle pusher is upright; the side ones lean along the line from the dial's centre.
PusherPlace StartStopPlace(const SkinLayout& layout);
PusherPlace ResetPlace(const SkinLayout& layout);
PusherPlace NextPlace(const SkinLayout& layout);

QImage PusherPicture(const PusherPlace& place, const PusherColours& colours);
// The tube in the case that the pusher's stem slides into, drawn on the background under it.
void DrawSocket(QPainter& p, const PusherPlace& place, const QPointF& dialCentre);

// Each the size of its control.
QImage MinimisePicture(QSize size, bool lit);
QImage ClosePicture(QSize size, bool lit);
QImage BarPicture(QSize size, bool lit);
