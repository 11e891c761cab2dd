#pragma once

#include "model/FillPaintData.h"

#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QTransform>

#include <cstdint>

class QPainter;
class QPainterPath;
class QRectF;

// Fills painted with QPainter: paint (solid or gradient) with an optional
// tiled texture on top, adjusted, coloured and faded by its strength. Also the
// cache keys under which the canvas keeps its renderings of fills.

// Fills path; paintRect is where a gradient is laid out. Leaves the painter's
// state as it found it.
void paintFillPath(const FillPaintData& fill, QPainter& painter, const QPainterPath& path,
                   const QRectF& paintRect);

QBrush fillTextureBrush(const FillTextureSettings& settings, const QColor& colour);
// One tile covers scale x scaleX by scale x scaleY scene units, rotated.
QTransform fillTextureTransform(const FillTextureSettings& settings, const QSize& tileSize);
QPixmap fillTextureTilePixmap(const FillTextureSettings& settings, const QColor& colour);
QPixmap adjustedFillTexturePixmap(const FillTextureSettings& settings);
QPixmap applyFillTextureAdjustments(const QPixmap& pixmap, const FillTextureSettings& settings);
// Brightness, contrast, then saturation (Rec. 709 luma), each result clamped
// to [0, 1].
void adjustFillTextureColor(double& r, double& g, double& b, const FillTextureSettings& settings);
bool fillTextureHasAdjustments(const FillTextureSettings& settings);
QPixmap multiplyPixmapByColor(const QPixmap& pixmap, const QColor& colour);
QPixmap fadePixmapTowardWhite(const QPixmap& pixmap, double strength);
