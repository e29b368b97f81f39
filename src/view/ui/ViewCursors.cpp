/*
 * Paints the views' own cursors and the autoscroll mark with QPainter. ViewCursor picks one by id:
 * arrows, the still mark and the magnifier are drawn on a clear Canvas and turned into a QCursor
 * with a hot spot, while the hands and the fallback arrow are Qt's stock shapes. The autoscroll
 * mark stands on solid red, which WithTransparentColour can mask out.
 */
#include "view/ui/ViewCursors.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

namespace {

// A clear 32-pixel square with a smooth black-on-white pen, to draw on.
struct Canvas {
    // Declared before the painter, so that it is destroyed after the painter that draws on it.
    QPixmap pixmap{32, 32};
    QPainter painter;
    Canvas()
    {
        pixmap.fill(Qt::transparent);
        painter.begin(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::black);
    }
    // Ends the painting before the pixmap is copied into the cursor, so this must be the last call
    // on a canvas.
    QCursor Cursor(int hotX, int hotY)
    {
        painter.end();
        return QCursor(pixmap, hotX, hotY);
    }
};

// An arrow head pointing up, turned by degrees, on a 32-pixel square.
QCursor ArrowCursor(int degrees)
{
    Canvas c;
    QPainter& g = c.painter;
    // Moving the origin first makes the turn go about the middle: the tip at (0, -13) lands on
    // (16, 3) at 0 degrees and on (29, 16) at 90.
    g.translate(16, 16);
    g.rotate(degrees);
    QPainterPath head;
    head.moveTo(0, -13);
    head.lineTo(8, -3);
    head.lineTo(3, -3);
    head.lineTo(3, 6);
    head.lineTo(-3, 6);
    head.lineTo(-3, -3);
    head.lineTo(-8, -3);
    head.closeSubpath();
    g.drawPath(head);
    g.drawEllipse(QPointF(0, 11), 2.5, 2.5);
    return c.Cursor(16, 16);
}

QCursor StillCursor()
{
    Canvas c;
    QPainter& g = c.painter;
    // Each triangle starts from the saved state; without the restore, shifts and turns would add
    // up.
    for (int turn = 0; turn < 4; ++turn) {
        g.save();
        g.translate(16, 16);
        g.rotate(90 * turn);
        g.drawPolygon(QPolygonF({QPointF(0, -14), QPointF(5, -8), QPointF(-5, -8)}));
        g.restore();
    }
    g.drawEllipse(QPointF(16, 16), 3, 3);
    return c.Cursor(16, 16);
}

QCursor ZoomCursor()
{
    Canvas c;
    QPainter& g = c.painter;
    g.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(19, 19), QPointF(29, 29));
    g.setPen(QPen(Qt::black, 2));
    g.setBrush(QColor(255, 255, 255, 200));
    g.drawEllipse(QPointF(12, 12), 9, 9);
    g.drawLine(QPointF(8, 12), QPointF(16, 12));
    g.drawLine(QPointF(12, 8), QPointF(12, 16));
    return c.Cursor(12, 12);
}

} // namespace

QCursor ViewCursor(int id)
{
    switch (id) {
    case viewcursor::kUp: return ArrowCursor(0);
    case viewcursor::kRight: return ArrowCursor(90);
    case viewcursor::kDown: return ArrowCursor(180);
    case viewcursor::kLeft: return ArrowCursor(270);
    case viewcursor::kStill: return StillCursor();
    case viewcursor::kZoom: return ZoomCursor();
    case viewcursor::kGrab: return QCursor(Qt::ClosedHandCursor);
    case viewcursor::kHand: return QCursor(Qt::OpenHandCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

QPixmap AutoScrollOriginBitmap()
{
    QPixmap p(26, 26);
    // No antialiasing is set here, so no edge pixel blends with the red and escapes an exact
    // colour match.
    p.fill(QColor(255, 0, 0));
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    g.drawEllipse(1, 1, 23, 23);
    g.setBrush(Qt::black);
    g.drawPolygon(QPolygon({QPoint(13, 4), QPoint(17, 9), QPoint(9, 9)}));
    g.drawPolygon(QPolygon({QPoint(13, 22), QPoint(17, 17), QPoint(9, 17)}));
    g.drawEllipse(QPoint(13, 13), 2, 2);
    return p;
}

QPixmap WithTransparentColour(const QPixmap& pixmap, QColor colour)
{
    QPixmap result = pixmap;
    // The mask goes on the copy; the caller's pixmap stays as it was.
    result.setMask(pixmap.createMaskFromColor(colour, Qt::MaskInColor));
    return result;
}
