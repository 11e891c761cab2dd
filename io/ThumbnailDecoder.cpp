#include "io/ThumbnailDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

QImage ThumbnailDecoder::decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > m_left)
        return {};
    m_left -= pixels;
    // The budget already bounds the decode; the limit stops a decoder that
    // would hold more than its stated size.
    reader.setAllocationLimit(int(pixelBudget * 4 >> 20) + 1);
    if (size.height() > height)
        reader.setScaledSize(
            QSize(std::max<qint64>(1, qint64(size.width()) * height / size.height()), height));
    return reader.read();
}
