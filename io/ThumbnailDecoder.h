#pragma once

#include <QByteArray>
#include <QImage>

// Decodes the frame thumbnails of one project file. Each comes out at the
// thumbnail height, and the pixels they declare count against one budget for
// the file, so that many thumbnails naming one huge picture cannot take more
// than a single large picture would. Past the budget thumbnails are left out;
// opening renders them again.
class ThumbnailDecoder {
public:
    // The height thumbnails are rendered and kept at.
    static constexpr int height = 72;
    // Room for thousands of thumbnails of any usual frame shape.
    static constexpr qint64 pixelBudget = qint64(32) << 20;

    // The picture at the thumbnail height; null when it does not decode,
    // does not state its size or does not fit in what is left of the budget.
    QImage decode(const QByteArray& bytes);
    qint64 pixelsLeft() const { return m_left; }

private:
    qint64 m_left = pixelBudget;
};
