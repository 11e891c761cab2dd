#include "model/ImageReading.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>

namespace {

// Room for the bound at 4 bytes a pixel, in MiB. Decoders that cannot tell
// the size up front stop at this instead of filling a huge image first.
constexpr int kAllocationLimitMiB = int(kMaxImagePixels * 4 / (1024 * 1024));

bool withinBound(const QSize& size) {
    return qint64(size.width()) * qint64(size.height()) <= kMaxImagePixels;
}

QString tooLarge(const QSize& size) {
    return QObject::tr("The image is too large (%1 × %2 pixels); images of at most %3 million "
                       "pixels can be used.")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxImagePixels / 1000000);
}

} // namespace

QImage readBoundedImage(QImageReader& reader, QString* error) {
    reader.setAllocationLimit(kAllocationLimitMiB);
    // Cameras and phones store a JPEG sideways with an EXIF orientation;
    // every path shows it upright.
    reader.setAutoTransform(true);
    // The declared size costs only the header; some formats cannot tell it
    // before decoding and are checked after.
    const QSize declared = reader.size();
    if (declared.isValid() && !withinBound(declared)) {
        if (error)
            *error = tooLarge(declared);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QObject::tr("It cannot be decoded (%1): it may be cut short or damaged, or "
                                 "of a kind no reader here decodes.")
                         .arg(reader.errorString());
        return {};
    }
    if (!withinBound(image.size())) {
        if (error)
            *error = tooLarge(image.size());
        return {};
    }
    return image;
}

QString refusedPictureLine(const QString& path, const QString& reason) {
    return QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
}

QSize orientedImageSize(QImageReader& reader) {
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
               ? size.transposed()
               : size;
}

void readFromData(QImageReader& reader, QBuffer& buffer, const QByteArray& bytes) {
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(pngSignature))
        readAsPng(reader);
}

QImage boundedImageFromData(const QByteArray& bytes, QString* error) {
    QBuffer buffer;
    QImageReader reader;
    readFromData(reader, buffer, bytes);
    return readBoundedImage(reader, error);
}

void readAsPng(QImageReader& reader) {
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}
