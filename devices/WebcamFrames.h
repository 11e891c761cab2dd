#pragma once

#include "devices/WebcamTypes.h"

#include <QImage>

// The native type that best fits the requested size (0 or less: 1280 × 720):
// at least 30 frames a second first, then the nearest size, then format and
// rate; the earliest wins ties. −1 for an empty list.
int chooseVideoType(const QList<VideoTypeEntry>& types, int width, int height, bool preferMjpg);

// The distinct sizes of the types, leaving out sizes whose fastest stated
// rate is below 15 frames a second; smallest first.
QList<QSize> resolutionsOf(const QList<VideoTypeEntry>& types);

// One delivered buffer as a BGRA image (QImage's ARGB32, alpha 255); a null
// image when the format is unknown or the buffer is too short for it.
QImage convertSample(const unsigned char* data, qsizetype length, const SampleFormat& format);
