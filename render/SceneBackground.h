#pragma once

class QPainter;
class QPixmap;

// The scene's background picture, as high as the scene and centred on its
// origin, its own proportions kept.
void drawBackgroundImage(QPainter& painter, const QPixmap& pixmap, int sceneWidth, int sceneHeight);
