#pragma once
// The views' own cursors and the autoscroll's origin mark, drawn here so that
// the program needs no image files.
#include <QCursor>
#include <QPixmap>

namespace viewcursor {
// Autoscroll directions and the still mark.
inline constexpr int kUp = 681, kLeft = 677, kDown = 670, kRight = 679, kStill = 671;
// The zoom tool's magnifier; the facsimile view's open and grabbing hands.
inline constexpr int kZoom = 755, kGrab = 366, kHand = 757;
} // namespace viewcursor

// The cursor of one of the ids above; the arrow for any other.
QCursor ViewCursor(int id);
// The origin mark of the autoscroll: 26 by 26 pixels on pure red, the
// colour that is left unpainted.
QPixmap AutoScrollOriginBitmap();
// The pixmap with every pixel of colour transparent.
QPixmap WithTransparentColour(const QPixmap& pixmap, QColor colour);
