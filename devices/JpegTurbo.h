#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// JPEG through TurboJPEG: the camera pictures and the capture files.

// A JPEG decoded at full size into RGB32 (bytes B, G, R, X); a null image
// when the data is no readable JPEG or its size is out of bounds.
QImage decodeJpegTurbo(const QByteArray& jpeg);
QImage decodeJpegTurbo(const unsigned char* data, qsizetype length);

// The size a JPEG declares; empty when its header cannot be read.
QSize jpegSize(const QByteArray& jpeg);

// The image (32-bit pixels) as a JPEG of quality 95 with 4:1:1 chroma,
// written through a temporary file; false when encoding or writing fails.
bool writeJpegFile(const QImage& image, const QString& path);
