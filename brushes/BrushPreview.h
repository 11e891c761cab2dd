#pragma once

#include "model/StrokeBrushSettings.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QSize>

class QPainter;

// Brush previews: one period of a sine wave across a box, thick in the middle
// and thin at the ends, drawn the way the brush draws.

// Points and per-point widths of the sample stroke, for the GPU preview.
struct PreviewStrokeSamples {
    QList<QPointF> points;
    QList<double> widths;
};

QPixmap strokeBrushPreviewPixmap(const StrokeBrushSettings& settings, const QColor& colour,
                                 const QSize& size);
PreviewStrokeSamples previewStrokeSamples(const StrokeBrushSettings& settings, const QSize& size);
QList<QPointF> previewSampleCurve(const QSize& size, int count);
// Outline of a polyline whose width swells from 0 at the ends to 2 x halfWidth.
QPainterPath previewStrokeOutline(const QList<QPointF>& points, double halfWidth);

// One kind of preview each, on a painter that strokeBrushPreviewPixmap set up.
void paintPlainBrushPreview(QPainter& painter, const QColor& colour, const QSize& size);
void paintTexturedBrushPreview(QPainter& painter, const StrokeBrushSettings& settings,
                               const QColor& colour, const QSize& size);
void paintTaperBrushPreview(QPainter& painter, int brushIndex, const QColor& colour,
                            const QSize& size);
void paintLivelyInkPreview(QPainter& painter, const StrokeBrushSettings& settings,
                           const QColor& colour, const QSize& size);
void paintStampBrushPreview(QPainter& painter, const StrokeBrushSettings& settings,
                            const QColor& colour, const QSize& size);
