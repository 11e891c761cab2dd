#include "model/Image.h"

#include "model/ImageReading.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <vector>

namespace {

QString sha1Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Project files may name anything; a FIFO or a device would block the reader.
bool isRegularFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QImage argb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage argb32Unless32Bit(const QImage& image) {
    if (image.format() == QImage::Format_ARGB32 ||
        image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return argb32(image);
}

// Three passes; in each, a half-transparent pixel takes the alpha-weighted
// colour of its more opaque neighbours, so filtering never pulls in the
// colour hidden under transparent pixels. Each pass reads the colours of the
// pass before: a changed row keeps its earlier colours in a ring of four rows
// until the three rows below it are done, so no pass copies the image.
QImage bleedEdges(QImage image) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    auto bleeds = [](QRgb p) { return qAlpha(p) >= 1 && qAlpha(p) < 200; };

    std::vector<QRgb> ring(size_t(w) * 4);
    std::array<int, 4> ringRow{-1, -1, -1, -1}; // which row each slot holds
    std::vector<QRgb> bled(static_cast<size_t>(w));
    for (int pass = 0; pass < 3; ++pass) {
        bool anyBled = false;
        for (int y = 0; y < h; ++y) {
            const QRgb* sources[7];
            for (int k = 0; k < 7; ++k) {
                const int ny = y + k - 3;
                const int slot = ((ny % 4) + 4) % 4;
                sources[k] = ny < 0 || ny >= h     ? nullptr
                             : ringRow[slot] == ny ? ring.data() + size_t(slot) * w
                                                   : row(ny);
            }
            QRgb* line = row(y);
            bool rowBleeds = false;
            for (int x = 0; x < w; ++x) {
                bled[x] = line[x];
                if (!bleeds(line[x]))
                    continue;
                rowBleeds = true;
                const int alpha = qAlpha(line[x]);
                long long r = 0, g = 0, b = 0, total = 0;
                for (const QRgb* source : sources) {
                    if (!source)
                        continue;
                    for (int nx = std::max(0, x - 3); nx <= std::min(w - 1, x + 3); ++nx) {
                        const int na = qAlpha(source[nx]);
                        if (na <= alpha)
                            continue;
                        r += qRed(source[nx]) * na;
                        g += qGreen(source[nx]) * na;
                        b += qBlue(source[nx]) * na;
                        total += na;
                    }
                }
                if (total > 0)
                    bled[x] = qRgba(int(r / total), int(g / total), int(b / total), alpha);
            }
            if (!rowBleeds)
                continue;
            anyBled = true;
            const int slot = y % 4;
            std::copy(line, line + w, ring.begin() + qsizetype(slot) * w);
            ringRow[slot] = y;
            std::copy(bled.begin(), bled.end(), line);
        }
        // Alpha never changes: a pass with nothing to bleed means the rest have none.
        if (!anyBled)
            break;
        ringRow.fill(-1);
    }
    return image;
}

// Whether any pixel is half transparent, the only kind bleeding changes.
bool hasEdgePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) >= 1 && qAlpha(row[x]) < 200)
                return true;
    }
    return false;
}

// Most pictures have no half-transparent pixel: they are only looked at,
// never converted.
void bleedPixmapEdges(QPixmap& pixmap) {
    if (pixmap.isNull() || !pixmap.hasAlphaChannel())
        return;
    const QImage image = argb32Unless32Bit(pixmap.toImage());
    if (hasEdgePixels(image))
        pixmap = QPixmap::fromImage(bleedEdges(argb32(image)));
}

// The cleared picture becomes the image's cleared pixmap, taken over in place
// when nothing else shares it; the shown pixmap's edges are bled with it.
void adoptCleared(Image& image, QImage&& cleared) {
    image.clearedPixmap = QPixmap::fromImage(std::move(cleared));
    if (image.edgeBleedState < 2) {
        bleedPixmapEdges(image.pixmap);
        image.edgeBleedState = 2;
    }
}

// Clears the background connected to the top-left pixel. Blue is not compared
// and top-row pixels matching the seed exactly are cleared even when they are
// not connected; files made so far look the way this rule draws them.
QImage clearBackground(QImage image) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    // One detach up front; the fill then works on raw rows.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pixel = [&](int x, int y) -> QRgb& {
        return reinterpret_cast<QRgb*>(bits + y * stride)[x];
    };
    const QRgb seed = pixel(0, 0);
    auto near = [](int a, int b) { return std::abs(a - b) <= 14; };
    std::vector<uchar> filled(size_t(w) * size_t(h), 0);
    auto like = [&](int x, int y) {
        if (filled[size_t(y) * w + x])
            return false;
        const QRgb p = pixel(x, y);
        return near(qAlpha(p), qAlpha(seed)) && near(qRed(p), qRed(seed)) &&
               near(qGreen(p), qGreen(seed));
    };

    // Row span fill: a popped point grows into its whole run along the row,
    // then one point per run of matching pixels in the rows above and below
    // is queued. Rows lie in memory one after another, so every pass reads
    // them in order and the fill stays linear in the pixels.
    std::vector<std::pair<int, int>> pending{{0, 0}};
    const auto queueRuns = [&](int left, int right, int y) {
        bool inRun = false;
        for (int x = left; x <= right; ++x) {
            const bool l = like(x, y);
            if (l && !inRun)
                pending.emplace_back(x, y);
            inRun = l;
        }
    };
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!like(x, y))
            continue;
        int left = x;
        while (left > 0 && like(left - 1, y))
            --left;
        int right = x;
        while (right + 1 < w && like(right + 1, y))
            ++right;
        QRgb* line = &pixel(0, y);
        std::fill(line + left, line + right + 1, QRgb(0));
        std::fill_n(filled.begin() + qsizetype(y) * w + left, right - left + 1, uchar(1));
        if (y > 0)
            queueRuns(left, right, y - 1);
        if (y + 1 < h)
            queueRuns(left, right, y + 1);
    }

    QRgb* top = &pixel(0, 0);
    for (int x = 0; x < w; ++x) {
        if (qAlpha(top[x]) == qAlpha(seed) && qRed(top[x]) == qRed(seed) &&
            qGreen(top[x]) == qGreen(seed))
            top[x] = 0;
    }
    return image;
}

} // namespace

Image::Image(const Image& other)
    : QObject()
    , ImageFields(other) {}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        ImageFields::operator=(other);
        invalidateCaches();
    }
    return *this;
}

Image::~Image() = default;

void Image::setEncodedText(const QString& text) {
    encodedData = text.toUtf8();
    hash.clear();
}

bool Image::decodePixmap(QString* error) {
    QImage image = boundedImageFromData(QByteArray::fromBase64(encodedData), error);
    if (image.width() <= 0)
        return false;
    // Taken over, not copied: a picture at the bound is a quarter gigabyte.
    pixmap = QPixmap::fromImage(std::move(image));
    resetDerived();
    return true;
}

bool Image::setFromPixmap(const QPixmap& source) {
    const QImage image = argb32(source.toImage());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    encodedData = png.toBase64();
    hash = sha1Hex(png);
    pixmap = QPixmap::fromImage(image);
    resetDerived();
    return true;
}

bool Image::loadFromFile(const QString& path, QString* error) {
    if (!isRegularFile(path)) {
        if (error)
            *error = QObject::tr("Not a regular file: %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QImage image = boundedImageFromData(bytes, error);
    if (image.isNull())
        return false;
    encodedData = bytes.toBase64();
    hash = sha1Hex(bytes);
    pixmap = QPixmap::fromImage(argb32(image));
    sourcePath = path;
    resetDerived();
    return true;
}

bool Image::linkToFile(const QString& path, bool loadNow) {
    if (!isRegularFile(path))
        return false;
    sourcePath = QFileInfo(path).absoluteFilePath();
    linkedExternal = true;
    clearEncodedData();
    if (loadNow)
        return loadLinkedFile();
    clearPixmaps();
    return true;
}

bool Image::hasLinkedFile() const {
    return linkedExternal && isRegularFile(sourcePath);
}

bool Image::loadLinkedFile(QString* error) {
    if (!hasLinkedFile()) {
        if (error)
            *error = QObject::tr("Linked image file not found: %1").arg(sourcePath);
        return false;
    }
    QImageReader reader(sourcePath);
    QImage image = readBoundedImage(reader, error);
    if (image.isNull())
        return false;
    // An opaque picture (a JPEG still) stays 32-bit RGB: played frames are
    // read just ahead of the playhead, and each conversion pass costs there.
    if (image.format() != QImage::Format_RGB32)
        image = argb32(image);
    pixmap = QPixmap::fromImage(std::move(image));
    resetDerived();
    return true;
}

const QString& Image::contentHash() {
    if (hash.isEmpty())
        hash = sha1Hex(QByteArray::fromBase64(encodedData));
    return hash;
}

void Image::clearEncodedData() {
    encodedData.clear();
    hash.clear();
}

bool Image::isBareFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

bool Image::setCaptureFileName(const QString& name) {
    if (!name.isEmpty() && !isBareFileName(name)) {
        qWarning() << "[model] capture file name is not a bare name:" << name;
        captureFileName.clear();
        return false;
    }
    captureFileName = name;
    return true;
}

void Image::resetDerived() {
    edgeBleedState = 0;
    clearedPixmap = QPixmap();
    invalidateCaches();
}

void Image::clearPixmaps() {
    pixmap = QPixmap();
    resetDerived();
}

bool Image::ensureClearPixmap() {
    if (clearedPixmap.width() > 0)
        return true;
    if (pixmap.isNull())
        return false;
    adoptCleared(*this, clearedPicture(pixmap.toImage()));
    return clearedPixmap.width() > 0;
}

QImage Image::clearedPicture(const QImage& picture) {
    // Edges are bled here as well, so a worker does all the per-pixel work.
    // The pixels go through the premultiplied form a pixmap keeps first, as
    // when a pixmap is bled: the same bytes either way. Every step after the
    // first copy converts in place: the clear, the bleed and the pixmap made
    // of it share one copy of the picture beside the one shown.
    QImage cleared = clearBackground(argb32(picture));
    cleared.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (!hasEdgePixels(cleared))
        return cleared;
    cleared.convertTo(QImage::Format_ARGB32);
    return bleedEdges(std::move(cleared));
}

void Image::adoptClearedPicture(const QImage& cleared) {
    adoptCleared(*this, QImage(cleared));
}

void Image::ensureEdgeBleed() {
    if (edgeBleedState > 1)
        return;
    bleedPixmapEdges(pixmap);
    bleedPixmapEdges(clearedPixmap);
    edgeBleedState = 2;
}

QRectF Image::opaqueBounds() const {
    if (m_boundsValid && m_boundsCleared == clearImage)
        return m_boundsCache;
    const QImage picture = (clearImage ? clearedPixmap : pixmap).toImage();
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0)
        return QRectF();
    // An opaque picture is opaque everywhere: not converted to find so.
    if (!picture.hasAlphaChannel()) {
        m_boundsCache = QRectF(0, 0, w, h);
        m_boundsValid = true;
        m_boundsCleared = clearImage;
        return m_boundsCache;
    }
    const QImage image = argb32Unless32Bit(picture);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) > 10) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    m_boundsCache =
        right < 0 ? QRectF(0, 0, w, h) : QRectF(left, top, right - left + 1, bottom - top + 1);
    m_boundsValid = true;
    m_boundsCleared = clearImage;
    return m_boundsCache;
}

QPainterPath Image::opaqueOutline() const {
    if (m_outlineValid && m_outlineCleared == clearImage)
        return m_outlineCache;
    m_outlineValid = true;
    m_outlineCleared = clearImage;
    m_outlineCache = QPainterPath();

    QImage image = (clearImage ? clearedPixmap : pixmap).toImage();
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return m_outlineCache;

    // Large images are outlined on a copy at most 256 pixels across, scaled
    // from the pixmap's own pixels: converted first, a picture at the bound
    // took two more copies of itself beside the pixmap and its clear.
    double s = 1.0;
    const int larger = std::max(w, h);
    if (larger >= 257) {
        s = 256.0 / larger;
        image = image.scaled(std::max(1, int(w * s)), std::max(1, int(h * s)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = argb32Unless32Bit(image);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            if (qAlpha(row[x]) < 96) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < image.width() && qAlpha(row[x]) >= 96)
                ++x;
            m_outlineCache.addRect(QRectF(x0 / s, y / s, (x - x0) / s, 1.0 / s));
        }
    }
    return m_outlineCache;
}

void Image::invalidateCaches() {
    m_boundsCache = QRectF();
    m_boundsValid = false;
    m_outlineCache = QPainterPath();
    m_outlineValid = false;
}
