#pragma once

#include <QColor>
#include <QIcon>
#include <QPointF>

class QPainter;

// Small icons painted in code, on a transparent 16 x 16 pixmap so that they
// take the button's own background.
// A box with an arrow leaving it (docked: the panel floats out) or
// entering it (floating: the panel docks).
QIcon makeFloatDockIcon(bool docked);
// Three lines: the panel's options.
QIcon makeMenuIcon();
// A circle arrow, clockwise: regenerate.
QIcon makeRefreshIcon();
// A filled head at `to`, pointing along from -> to.
void drawArrowHead(QPainter& painter, QPointF from, QPointF to, const QColor& color);
