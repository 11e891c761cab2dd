/*
 * Converts between JPEG data and QImage through TurboJPEG, and reads a JPEG's declared size. Each
 * call creates its own codec handle, which is destroyed on every return path, so calls share no
 * state. Decoding reads the header first, because the image must be allocated at the declared size
 * before pixels go into it.
 */
#include "devices/JpegTurbo.h"

#include "model/ImageReading.h"

#include <QSaveFile>

#include <turbojpeg.h>

#include <memory>

namespace {

struct TjCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjCloser>;

} // namespace

QImage decodeJpegTurbo(const QByteArray& jpeg) {
    return decodeJpegTurbo(reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size());
}

QImage decodeJpegTurbo(const unsigned char* data, qsizetype length) {
    if (!data || length <= 0 || length > qsizetype(0x7fffffff))
        return {};
    const TjHandle decoder(tjInitDecompress());
    if (!decoder)
        return {};
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // The product is taken in 64 bits: 65535 x 65535 is 4294836225, too large for an int. The
    // limit is checked before the image is allocated.
    if (tjDecompressHeader3(decoder.get(), data, static_cast<unsigned long>(length), &width,
                            &height, &subsampling, &colorspace) != 0 ||
        width <= 0 || height <= 0 || qint64(width) * height > kMaxImagePixels)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (tjDecompress2(decoder.get(), data, static_cast<unsigned long>(length), image.bits(), width,
                      int(image.bytesPerLine()), height, TJPF_BGRX, 0) != 0)
        return {};
    return image;
}

QSize jpegSize(const QByteArray& jpeg) {
    const TjHandle decoder(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!decoder || jpeg.isEmpty() ||
        tjDecompressHeader3(decoder.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colorspace) != 0)
        return {};
    return QSize(width, height);
}

bool writeJpegFile(const QImage& image, const QString& path) {
    // TJPF_BGRX reads four bytes per pixel, so another depth would be misread.
    if (image.isNull() || image.depth() != 32)
        return false;
    const TjHandle encoder(tjInitCompress());
    if (!encoder)
        return false;
    // A null pointer makes tjCompress2 allocate the buffer itself.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(encoder.get(), image.constBits(), image.width(), int(image.bytesPerLine()),
                    image.height(), TJPF_BGRX, &jpeg, &size, TJSAMP_411, 95, 0);
    // Takes ownership before the result is checked, so a failed call's buffer is freed too.
    const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(jpeg, &tjFree);
    if (failed != 0 || !jpeg || size == 0)
        return false;
    // Without a successful commit, an existing file at path stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(jpeg), qint64(size)) == qint64(size) &&
           file.commit();
}
