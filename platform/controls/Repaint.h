// A control repainted without a pass of the toolkit's repaint machinery: its pixels painted
// straight into its window's back buffer, with those of the controls over it, and that rectangle
// sent to the screen. For a read-out that changes a hundred times a second, Qt's own pass
// (marking the widget dirty, an update event, a walk over the window's widgets, the regions to
// paint and to flush worked out) cost more than the painting: this serves the CPU taken while
// timing. The plain way, the widget's repaint(), is what its tests hold it to.
#pragma once

class TControl;

// Repaints the whole of Control at once, as its widget's repaint() would, and returns true; or
// does nothing and returns false where it cannot, and the caller repaints the plain way. It can
// for an opaque control that paints anywhere (TControl::PaintsAnywhere), placed on a shown
// top-level window whose shape holds it whole and whose frames the compositor does not pace,
// where every control over it paints anywhere too.
bool RepaintAlone(TControl& Control);
