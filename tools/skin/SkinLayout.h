// Where the window puts its controls over the background, as the skin's pictures need it. The
// layout lives only in the main window's form description (resources/ZelmorKod.dfm); this reads
// it from there through the form parser. Rectangles are in the window's pixels.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

struct ListColumn {
  QString caption;
  int width;  // in pixels
};

struct SkinLayout {
  QSize window;   // the form's client area, which the background fills
  QRgb key;       // the see-through colour, opaque
  QRect dial;     // the hand's box (ipng); the chronometer is centred in it
  QRect dot;      // the hub over the hand (punkt)
  QRect readout;  // czas
  QRect list;     // czasy, with its columns from left to right
  std::vector<ListColumn> columns;
  QRect startStop, reset, next;  // the three pushers
  QRect minimise, close;
  std::array<QRect, 3> bars;      // the panel's Delete, Clear and Save buttons
  std::array<QRect, 3> captions;  // the labels over them, with their texts
  std::array<QString, 3> captionTexts;

  QPointF DialCentre() const { return QRectF(dial).center(); }
};

// Text that is not a form throws EParserError. A control or property the skin needs that is
// missing, not of its kind or, for a size, not positive throws EReadError naming the control, the
// property and where it stands.
SkinLayout ReadSkinLayout(std::string_view formText);
// The same for the form description in the file at `path`; a file that cannot be opened throws
// EFOpenError with the system's reason.
SkinLayout LoadSkinLayout(const std::string& path);
