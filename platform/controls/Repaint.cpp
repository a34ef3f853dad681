#include "platform/controls/Repaint.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QVarLengthArray>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Controls.h"
#include "platform/controls/WindowSystem.h"

namespace {

// Whether Window's shape (its mask; none is the whole window) holds Area whole. The last
// answer is kept with the shape and the area it was for: the shape rarely changes, and a mask
// of the skin's outline has hundreds of rectangles.
bool ShapeHolds(const QWidget& Window, const QRect& Area) {
  const QRegion mask = Window.mask();
  if (mask.isEmpty()) return true;
  static QRegion knownMask;
  static QRect knownArea;
  static bool knownAnswer = false;
  if (mask != knownMask || Area != knownArea) {
    knownMask = mask;
    knownArea = Area;
    knownAnswer = mask.intersected(Area) == QRegion(Area);
  }
  return knownAnswer;
}

// Whether Widget has a child widget that is shown.
bool ShowsChildren(const QWidget& Widget) {
  for (const QObject* child : Widget.children())
    if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()) return true;
  return false;
}

// Paints the part Area (the window's coordinates) of Control, clipped to it.
void PaintPart(QPainter& Painter, const TControl& Control, const QRect& Area) {
  const QRect bounds = Control.Widget()->geometry();
  const QRect part = Area.intersected(bounds);
  Painter.save();
  Painter.setClipRect(part);
  Painter.translate(bounds.topLeft());
  Control.Paint(Painter, part.translated(-bounds.topLeft()));
  Painter.restore();
}

}  // namespace

bool RepaintAlone(TControl& Control) {
  QWidget* widget = Control.Widget();
  if (!widget || !Control.PaintsAnywhere() || !widget->isVisible() ||
      !widget->testAttribute(Qt::WA_OpaquePaintEvent) || ShowsChildren(*widget))
    return false;
  QWidget* window = widget->parentWidget();
  if (!window || !window->isWindow() || !window->updatesEnabled() || CompositorPacesFrames())
    return false;
  QWindow* handle = window->windowHandle();
  QBackingStore* store = window->backingStore();
  if (!handle || !handle->isExposed() || !store || handle->devicePixelRatio() != 1.0) return false;
  const QRect area = widget->geometry();
  if (!QRect(QPoint(), store->size()).contains(area) || !ShapeHolds(*window, area)) return false;

  // The controls over it, bottom first: the window's children are in their stacking order.
  QVarLengthArray<const TControl*, 4> over;
  const QObjectList& siblings = window->children();
  for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
    if (!siblings[i]->isWidgetType()) continue;
    const auto* sibling = static_cast<const QWidget*>(siblings[i]);
    if (sibling->isWindow() || !sibling->isVisible() || !sibling->geometry().intersects(area))
      continue;
    const TControl* control = TControl::OfWidget(sibling);
    if (!control || !control->PaintsAnywhere() || ShowsChildren(*sibling)) return false;
    // A picture whose visible pixels lie elsewhere in its box (the hand, pointing away) paints
    // nothing here.
    if (control->PaintedArea().intersects(area)) over.append(control);
  }

  const QRegion region(area);
  store->beginPaint(region);
  QPaintDevice* device = store->paintDevice();
  if (!device || device->paintingActive()) {  // inside a paint of the window's own
    store->endPaint();
    return false;
  }
  // A control nothing lies over may write its pixels itself, with no painter begun.
  if (!over.isEmpty() || device->devType() != QInternal::Image ||
      !Control.PaintPixels(*static_cast<QImage*>(device), area.topLeft())) {
    QPainter painter(device);
    PaintPart(painter, Control, area);
    for (const TControl* control : over) PaintPart(painter, *control, area);
  }
  store->endPaint();
  store->flush(region, handle);
  return true;
}
