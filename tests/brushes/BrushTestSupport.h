#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <cstdint>

// FNV-1a over the alpha channel, row by row: the part of a mask that matters.
inline std::uint64_t alphaChecksum(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            hash ^= std::uint64_t(qAlpha(line[x]));
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

inline int alphaAt(const QPixmap& pixmap, int x, int y) {
    return qAlpha(pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// A solid pixmap of one colour, for registering test images.
inline QPixmap solidPixmap(int width, int height, const QColor& colour) {
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// A solid picture of one colour as the PNG bytes a pack or a project stores.
inline QByteArray solidPng(int width, int height, const QColor& colour = Qt::black) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
