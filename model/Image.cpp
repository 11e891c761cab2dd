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
#include <bit>
#include <cstring>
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
    // Alpha never changes, so the rows the first pass bleeds are the only
    // ones the later passes visit.
    std::vector<bool> bleedingRow(size_t(h), false);
    for (int pass = 0; pass < 3; ++pass) {
        bool anyBled = false;
        for (int y = 0; y < h; ++y) {
            if (pass > 0 && !bleedingRow[size_t(y)])
                continue;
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
            bleedingRow[size_t(y)] = true;
            const int slot = y % 4;
            std::copy(line, line + w, ring.begin() + qsizetype(slot) * w);
            ringRow[slot] = y;
            std::copy(bled.begin(), bled.end(), line);
        }
        // A pass with nothing to bleed means the rest have none.
        if (!anyBled)
            break;
        ringRow.fill(-1);
    }
    return image;
}

// Whether any pixel is half transparent, the only kind bleeding changes.
bool hasEdgePixels(const QImage& image) {
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Alpha 1 to 199, tested without a branch so a row goes by in vectors.
        bool any = false;
        for (int x = 0; x < w; ++x)
            any |= uchar(qAlpha(row[x]) - 1) < 199;
        if (any)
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

// One bit a pixel over rows of 64-bit words; the bits past a row's end stay
// clear, so every search stops there.
class RowBits {
public:
    RowBits(int width, int height)
        : m_words((size_t(width) + 63) / 64)
        , m_bits(m_words * size_t(height), 0) {}

    quint64* row(int y) { return m_bits.data() + size_t(y) * m_words; }
    bool test(int x, int y) const {
        return (m_bits[size_t(y) * m_words + size_t(x) / 64] >> (x % 64)) & 1;
    }
    // The first position from x on whose bit is `set`; the row's padded end if none.
    int next(int x, int y, bool set) const {
        const quint64* line = m_bits.data() + size_t(y) * m_words;
        size_t i = size_t(x) / 64;
        quint64 word = (set ? line[i] : ~line[i]) & (~quint64(0) << (x % 64));
        while (!word) {
            if (++i == m_words)
                return int(m_words * 64);
            word = set ? line[i] : ~line[i];
        }
        return int(i * 64) + std::countr_zero(word);
    }
    // The start of the run of set bits that holds x.
    int runStart(int x, int y) const {
        const quint64* line = m_bits.data() + size_t(y) * m_words;
        size_t i = size_t(x) / 64;
        quint64 word = ~line[i] & (~quint64(0) >> (63 - x % 64));
        while (!word) {
            if (i == 0)
                return 0;
            word = ~line[--i];
        }
        return int(i * 64) + 64 - std::countl_zero(word);
    }
    void clear(int left, int right, int y) {
        quint64* line = row(y);
        for (int x = left; x <= right;) {
            const int bit = x % 64;
            const int n = std::min(64 - bit, right - x + 1);
            line[x / 64] &= ~((n == 64 ? ~quint64(0) : ((quint64(1) << n) - 1)) << bit);
            x += n;
        }
    }

private:
    size_t m_words;
    std::vector<quint64> m_bits;
};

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
    auto line = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    const QRgb seed = line(0)[0];
    auto near = [](int a, int b) { return unsigned(a - b + 14) <= 28u; };

    // A set bit: like the seed and not cleared yet. Worked out in one pass
    // over the rows, so the fill itself only reads bits.
    RowBits open(w, h);
    for (int y = 0; y < h; ++y) {
        const QRgb* pixels = line(y);
        quint64* words = open.row(y);
        for (int x0 = 0; x0 < w; x0 += 64) {
            const int n = std::min(64, w - x0);
            // Compared into bytes first, a loop the compiler runs in vectors.
            std::array<uchar, 64> like{};
            for (int i = 0; i < n; ++i) {
                const QRgb p = pixels[x0 + i];
                like[i] = near(qAlpha(p), qAlpha(seed)) & near(qRed(p), qRed(seed)) &
                          near(qGreen(p), qGreen(seed));
            }
            // Eight 0-or-1 bytes gathered into eight bits by one multiply.
            quint64 word = 0;
            for (int k = 0; k < 8; ++k) {
                quint64 eight;
                std::memcpy(&eight, like.data() + 8 * k, 8);
                word |= ((eight * 0x0102040810204080ull) >> 56) << (8 * k);
            }
            words[x0 / 64] = word;
        }
    }

    // Row span fill: a popped point grows into its whole run along the row,
    // then one point per run of open pixels in the rows above and below is
    // queued. Runs are found a word of 64 pixels at a time.
    std::vector<std::pair<int, int>> pending{{0, 0}};
    const auto queueRuns = [&](int left, int right, int y) {
        int x = open.next(left, y, true);
        while (x <= right) {
            pending.emplace_back(x, y);
            x = open.next(x, y, false);
            if (x > right)
                break;
            x = open.next(x, y, true);
        }
    };
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!open.test(x, y))
            continue;
        const int left = open.runStart(x, y);
        const int right = std::min(w, open.next(x, y, false)) - 1;
        open.clear(left, right, y);
        std::fill(line(y) + left, line(y) + right + 1, QRgb(0));
        if (y > 0)
            queueRuns(left, right, y - 1);
        if (y + 1 < h)
            queueRuns(left, right, y + 1);
    }

    QRgb* top = line(0);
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
    // Of an opaque picture, every pixel stays opaque or becomes 0: its bytes
    // are premultiplied already and it has no edge to bleed.
    if (!picture.hasAlphaChannel()) {
        cleared.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return cleared;
    }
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
