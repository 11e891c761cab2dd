#pragma once

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "model/Figure.h"

#include <QImage>

// A filled disc figure: one ellipse segment centred on the point.
Figure discFigure(int id, QPointF centre, double radius, QColor colour);
// The scene reset to 1920 x 1080 with one layer per list of keys; each key is a
// frame with its figures.
void setUpLayers(Director& director, const std::vector<std::map<int, std::vector<Figure>>>& layers);
// The canvas's widget picture as the last paint left it.
QImage readCanvas(Viewer& viewer);
// Runs one paint of the canvas now.
void paintCanvas(Viewer& viewer);
// A shown canvas of that size whose GL side is built.
bool showCanvas(Viewer& viewer, QSize size);
