#pragma once

class QImage;
class QPainter;

// The performer's camera in the canvas's top-left corner while a motion
// take records: 168 pixels wide at the image's aspect, on a dark frame.
// A null image draws nothing.
void drawCameraInset(QPainter& painter, const QImage& image);
