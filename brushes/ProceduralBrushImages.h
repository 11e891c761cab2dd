#pragma once

#include <QImage>
#include <QList>

#include <array>

// One leaf of the "Dense Foliage" stamp: offsets from the tip centre and sizes
// in tip-size units, angle in degrees.
struct StampLeaf {
    float x;
    float y;
    float angleDeg;
    float scaleX;
    float scaleY;
    float alpha;
};

// The twenty leaves that "Dense Foliage" is built from; the dab renderer lays
// them out the same way.
const std::array<StampLeaf, 20>& denseFoliageLeafLayout();

// The built-in tiles and stamp tips are computed from fixed seeds so that every
// run and every machine gets the same pixels. The images are white with the
// pattern in the alpha channel (premultiplied ARGB).

// Nine entries indexed by texture id 0-8; entry 0 is a null image.
QList<QImage> generateBuiltinTextureImages();
// Thirteen 64 x 64 tips for the stamp ids 100-112, in id order.
QList<QImage> generateBuiltinStampTipImages();
