#pragma once

#include <QVector2D>

// Where a composite samples its source: origin and scale in texture
// coordinates.
struct TextureCrop {
    QVector2D origin;
    QVector2D scale{1.0f, 1.0f};
};

// A padded figure-pass source shown on a target of its core size is cropped to
// its core; any other source is centred on the target.
TextureCrop textureCropFor(int pad, int targetWidth, int targetHeight, int sourceWidth,
                           int sourceHeight);
