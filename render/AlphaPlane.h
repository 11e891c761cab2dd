#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The image in a format whose pixels read as QRgb: ARGB32, premultiplied or
// not, as it is; any other converted to ARGB32.
QImage argb32Image(const QImage& image);

// The image's alpha channel, one byte per pixel, row after row.
std::vector<std::uint8_t> alphaPlane(const QImage& image);
