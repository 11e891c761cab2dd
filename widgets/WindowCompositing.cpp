/*
 * Finds out whether windows are composited by asking the X server who owns a selection, and builds
 * the region that rounds a window's corners.
 */
#include "widgets/WindowCompositing.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QSize>

#include <X11/Xlib.h>

bool screenCompositesWindows() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return true;
    // A compositing manager holds this selection for the screen it composites.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    // False creates the atom if it does not exist yet, so the owner query gets a valid name; an
    // owner of 0 means nobody composites.
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != 0;
}

QRegion roundedWindowShape(const QSize& size, double radius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    // A QRegion holds whole pixels, so the curve becomes a hard, stepped edge.
    return QRegion(shape.toFillPolygon().toPolygon());
}
