// The application's icon: the chronometer on its own, with its three pushers and the red hand.
// It is drawn on a grid of 48 x 48 units and scaled to each size, the hicolor theme's PNGs and
// its scalable SVG alike. The drawing is the skin's, simplified: no numerals, a small read-out
// window, and outlines that stay visible at 16 x 16.
#pragma once

#include <array>

#include <QByteArray>
#include <QImage>
#include <QString>

inline constexpr int kIconGrid = 48;
inline constexpr std::array<int, 7> kIconSizes{16, 24, 32, 48, 64, 128, 256};
// The sizes that the Windows icon (windows/vintaro.ico) holds.
inline constexpr std::array<int, 5> kIcoSizes{16, 24, 32, 48, 256};

// Where the icon's files lie in the set, as they are installed.
QString IconPngPath(int size);
QString IconSvgPath();

QImage IconPicture(int size);
// The largest size's drawing, recorded as SVG on the grid.
QByteArray IconSvg();
