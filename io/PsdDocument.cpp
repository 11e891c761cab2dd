/*
 * Decodes the layers of a Photoshop document into cropped ARGB images and a tree of folders.
 * readPsdDocument loads the file, readPsdDocumentFromBytes checks the header, and readLayers
 * parses the layer records, links them to their folders and then walks the channel data in record
 * order. A layer's planes are unpacked, joined with its mask and opacity, and cropped to what
 * shows. The reading position ties the steps together: a block nobody wants must be skipped by its
 * exact length, or everything after it is misread. psdLayerShown and defaultFrameOrder work on the
 * finished result.
 */
#include "io/PsdDocument.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

namespace {

// Keeps a row count and the bytes of a row (at most 30000 * 4) well within int.
constexpr int maxSide = 30000;
// Only decides where cropToVisible cuts; fainter pixels inside the cut keep their alpha.
constexpr int minAlpha = 11;
// Used for two limits: readLayerRecords holds a layer's pixels to it, and readLayers the bytes of
// one of its planes.
constexpr std::int64_t maxLayerPixels = 80LL * 1000 * 1000;

QString unreadable() {
    return QObject::tr("The Photoshop file could not be read.");
}

QString unreadableBecause(const QString& reason) {
    return QObject::tr("The Photoshop file could not be read.\n%1").arg(reason);
}

// A bounds-checked big-endian reader; any read past the end marks it failed
// and yields zeros.
class Reader {
public:
    // Borrows the data without copying it, so the bytes must outlive the reader and the readers
    // made from its here(). Failure is sticky: callers may read several fields and ask failed()
    // once afterwards.
    Reader(const char* data, std::int64_t size)
        : m_data(data)
        , m_size(size) {}

    bool failed() const { return m_failed; }
    std::int64_t position() const { return m_at; }
    std::int64_t remaining() const { return m_size - m_at; }
    const char* here() const { return m_data + m_at; }

    // A count that does not fit moves to the end, so later reads fail as well instead of picking
    // up bytes from the wrong place.
    bool skip(std::int64_t count) {
        if (count < 0 || count > remaining()) {
            m_failed = true;
            m_at = m_size;
            return false;
        }
        m_at += count;
        return true;
    }
    // Unlike skip, a refused seek leaves the position where it was.
    bool seek(std::int64_t at) {
        if (at < 0 || at > m_size) {
            m_failed = true;
            return false;
        }
        m_at = at;
        return true;
    }
    // Puts the bytes together from the highest down: 01 02 gives 0x0102 = 258 on any machine. Up
    // to 8 bytes fit.
    std::uint64_t unsignedValue(int bytes) {
        if (bytes > remaining()) {
            m_failed = true;
            m_at = m_size;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | std::uint8_t(m_data[m_at + i]);
        m_at += bytes;
        return value;
    }
    int u8() { return int(unsignedValue(1)); }
    int u16() { return int(unsignedValue(2)); }
    std::int16_t s16() { return std::int16_t(unsignedValue(2)); }
    std::uint32_t u32() { return std::uint32_t(unsignedValue(4)); }
    std::int32_t s32() { return std::int32_t(unsignedValue(4)); }
    // A length of 4 or 8 bytes; failed when it cannot fit the data.
    std::int64_t length(int bytes) {
        // Compared unsigned, so an 8-byte length with its top bit set is refused before the cast
        // could make it negative.
        const std::uint64_t value = unsignedValue(bytes);
        if (value > std::uint64_t(remaining())) {
            m_failed = true;
            return 0;
        }
        return std::int64_t(value);
    }
    QByteArray bytes(std::int64_t count) {
        if (count < 0 || count > remaining()) {
            m_failed = true;
            m_at = m_size;
            return {};
        }
        QByteArray out(m_data + m_at, count);
        m_at += count;
        return out;
    }

private:
    const char* m_data;
    std::int64_t m_size;
    std::int64_t m_at = 0;
    bool m_failed = false;
};

// The length is kept as stored and is checked only when readLayers reaches the channel's data.
struct ChannelInfo {
    int id = 0;
    std::uint64_t length = 0;
};

// The user mask: a grey plane over its own rectangle, `defaultColour`
// outside it; 0 hides, 255 shows.
struct LayerMask {
    QRect rect;
    int defaultColour = 255;
    // 0 to 255; 0 means the mask is at full strength.
    int density = 0;
    bool disabled = true;
};

// The channel of the user mask; -3 is the mask rendered from vector data.
constexpr int userMaskChannel = -2;

// One layer record as the file holds it.
struct LayerRecord {
    QRect rect;
    std::vector<ChannelInfo> channels;
    bool visible = true;
    int opacity = 255;
    LayerMask mask;
    QString name;
    // 0 a layer, 1 or 2 a group's folder, 3 the end of a group.
    int section = 0;
};

// PackBits rows of rowBytes each; false when the data runs short or
// overflows a row.
bool unpackRle(Reader& reader, bool big, std::int64_t rowBytes, int height, QByteArray& out) {
    // The packed size of every row comes first, 2 bytes each or 4 in the big format, and the rows
    // follow. The caller has bounded the height.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        counts[std::size_t(y)] = std::int64_t(reader.unsignedValue(big ? 4 : 2));
    if (reader.failed())
        return false;
    out = QByteArray(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        const std::int64_t count = counts[std::size_t(y)];
        if (count > reader.remaining())
            return false;
        // Each row gets a reader of its own, so a bad run cannot eat into the next row, and the
        // outer reader moves on by the stated count whatever the row holds.
        Reader row(reader.here(), count);
        reader.skip(count);
        char* target = out.data() + std::int64_t(y) * rowBytes;
        std::int64_t x = 0;
        while (row.remaining() > 0 && x < rowBytes) {
            // A header of 0 to 127 copies the next header + 1 bytes. One of -1 to -127 repeats the
            // next byte 1 - header times, so 0xFE, which is -2, writes it 3 times. -128 does
            // nothing. A row that ends early keeps the zeros of the fill.
            const int header = std::int8_t(row.u8());
            if (header >= 0) {
                const int run = header + 1;
                if (x + run > rowBytes || run > row.remaining())
                    return false;
                std::copy_n(row.here(), run, target + x);
                row.skip(run);
                x += run;
            } else if (header != -128) {
                const int run = 1 - header;
                const int value = row.u8();
                if (row.failed() || x + run > rowBytes)
                    return false;
                std::fill_n(target + x, run, char(value));
                x += run;
            }
        }
    }
    return true;
}

bool inflate(const QByteArray& packed, std::int64_t expected, QByteArray& out) {
    out = QByteArray(expected, '\0');
    uLongf size = uLongf(expected);
    const int result =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
    // The stream must yield exactly the expected bytes. A longer one makes uncompress fail for
    // lack of room, and a shorter one is caught by the size it reports.
    return result == Z_OK && std::int64_t(size) == expected;
}

// Undoes the ZIP prediction: each sample of a row was stored as the
// difference to the one before; 32-bit rows also hold their bytes in
// planes (all first bytes, then all second bytes …).
void unpredict(QByteArray& plane, int width, int height, int bytesPerSample) {
    const std::int64_t rowBytes = std::int64_t(width) * bytesPerSample;
    std::vector<char> planar(bytesPerSample == 4 ? std::size_t(rowBytes) : 0);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(plane.data() + std::int64_t(y) * rowBytes);
        if (bytesPerSample == 2) {
            for (int x = 1; x < width; ++x) {
                // Whole samples are added here, since a carry has to reach the high byte: 0x00FF
                // plus a difference of 0x0001 gives 0x0100. Sums wrap at 65536.
                const int previous = row[2 * (x - 1)] << 8 | row[2 * (x - 1) + 1];
                const int value = (row[2 * x] << 8 | row[2 * x + 1]) + previous;
                row[2 * x] = std::uint8_t(value >> 8);
                row[2 * x + 1] = std::uint8_t(value);
            }
            continue;
        }
        // Each byte adds its already restored left neighbour and wraps at 256, so 250 and a
        // difference of 10 give 4. For 32-bit rows this runs across all four byte planes before
        // they are put back together.
        for (std::int64_t x = 1; x < rowBytes; ++x)
            row[x] = std::uint8_t(row[x] + row[x - 1]);
        if (bytesPerSample == 4) {
            std::copy_n(reinterpret_cast<char*>(row), rowBytes, planar.data());
            // With a width of 3 the bytes of sample 0 lie at 0, 3, 6 and 9 of the planar copy and
            // go to 0 to 3 of the row. The copy is needed because the row is overwritten in place.
            for (int x = 0; x < width; ++x)
                for (int b = 0; b < 4; ++b)
                    row[4 * x + b] = std::uint8_t(planar[std::size_t(b * width + x)]);
        }
    }
}

// The channel's plane of big-endian samples, width x height; nullopt when it
// cannot be read.
std::optional<QByteArray> readChannel(Reader& reader, std::int64_t length, bool big, int width,
                                      int height, int bytesPerSample) {
    if (length < 2 || length > reader.remaining())
        return std::nullopt;
    // The outer reader passes the whole channel before anything is decoded, so it stands at the
    // next channel whatever happens here. The length includes the 2 bytes that name the
    // compression.
    Reader channel(reader.here(), length);
    reader.skip(length);
    const int compression = channel.u16();
    const std::int64_t rowBytes = std::int64_t(width) * bytesPerSample;
    const std::int64_t plane = rowBytes * height;
    // An empty area is a success with an empty plane, not an error; a mask without a rectangle of
    // its own comes through here.
    if (plane == 0)
        return QByteArray();
    // Packed data expands at most 128 times (PackBits) or 1032 times (zlib):
    // a short hostile channel never makes a huge plane.
    if ((compression == 1 && plane > 128 * length) || (compression >= 2 && plane > 1032 * length))
        return std::nullopt;
    QByteArray out;
    switch (compression) {
    case 0:
        if (channel.remaining() < plane)
            return std::nullopt;
        return channel.bytes(plane);
    case 1:
        if (!unpackRle(channel, big, rowBytes, height, out))
            return std::nullopt;
        return out;
    case 2:
    case 3:
        if (!inflate(channel.bytes(channel.remaining()), plane, out))
            return std::nullopt;
        if (compression == 3)
            unpredict(out, width, height, bytesPerSample);
        return out;
    default:
        return std::nullopt;
    }
}

// The channels' planes of one layer, each width x height of its rectangle
// (the mask's of the mask's rectangle); alpha and mask may be missing.
struct LayerPlanes {
    const QByteArray& red;
    const QByteArray& green;
    const QByteArray& blue;
    const QByteArray* alpha = nullptr;
    const QByteArray* mask = nullptr;
    int bits = 8;
};

// How much of a pixel the mask lets through, 0 to 255; x and y in document
// pixels.
int maskFactor(const LayerMask& mask, const QByteArray* plane, int bits, int x, int y) {
    int m = mask.defaultColour;
    // Outside its rectangle, or without a plane, the mask has its default colour everywhere.
    if (plane && mask.rect.contains(x, y))
        m = channelValueToByte(
            *plane, std::int64_t(y - mask.rect.top()) * mask.rect.width() + (x - mask.rect.left()),
            bits);
    const int density = mask.density == 0 ? 255 : mask.density;
    // Density pulls the mask towards 255, which hides nothing. With m = 0, density 255 gives 0,
    // while density 128 gives (65025 - 32640) / 255 = 127, so a fully masked pixel still shows by
    // half.
    return (65025 + (m - 255) * density) / 255;
}

// The image of a layer's channels with its opacity and mask applied, over
// the record's whole rectangle.
QImage psdLayerToImage(const LayerPlanes& planes, const LayerRecord& record) {
    const QRect& rect = record.rect;
    // Colours are stored without being multiplied by alpha, so they go in as the planes hold them.
    QImage image(rect.width(), rect.height(), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const bool masked = !record.mask.disabled;
    for (int y = 0; y < rect.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < rect.width(); ++x) {
            const std::int64_t at = std::int64_t(y) * rect.width() + x;
            const auto value = [at, &planes](const QByteArray& plane) {
                return channelValueToByte(plane, at, planes.bits);
            };
            int a = planes.alpha ? value(*planes.alpha) : 255;
            // Both steps cut off the fraction: alpha 200 with a mask factor of 128 becomes 100,
            // and an opacity of 128 then makes it 50. The mask is asked in document pixels because
            // its rectangle differs from the layer's.
            if (masked)
                a = a *
                    maskFactor(record.mask, planes.mask, planes.bits, rect.left() + x,
                               rect.top() + y) /
                    255;
            a = a * record.opacity / 255;
            line[x] = qRgba(value(planes.red), value(planes.green), value(planes.blue), a);
        }
    }
    return image;
}

// A white paper layer: it covers the canvas and every pixel on it is
// nearly opaque white.
bool isPaperBackground(const QImage& image, const QRect& rect, int width, int height) {
    // Expects the uncropped image with the rectangle it was built from. The sums are 64-bit, as a
    // layer may lie far off the canvas.
    if (width <= 0 || height <= 0 || rect.left() > 0 || rect.top() > 0 ||
        std::int64_t(rect.left()) + image.width() < width ||
        std::int64_t(rect.top()) + image.height() < height)
        return false;
    // Only the canvas is looked at, not what hangs over its edges. With rect.left() at -10, canvas
    // column 0 is column 10 of the image.
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y - rect.top()));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x - rect.left()];
            if (qAlpha(pixel) < 250 || qRed(pixel) < 250 || qGreen(pixel) < 250 ||
                qBlue(pixel) < 250)
                return false;
        }
    }
    return true;
}

// The image cropped to its pixels of alpha 11 or more, rect moved with it;
// a null image when none shows.
QImage cropToVisible(const QImage& image, QRect& rect) {
    // The bounds start inverted, so the first visible pixel sets all four, and right stays -1 when
    // there is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) >= minAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    const QRect crop(left, top, right - left + 1, bottom - top + 1);
    // A layer at (100, 50) whose visible pixels span (5, 3) to (24, 12) ends up with a rectangle
    // at (105, 53) of 20 x 10. When nothing shows, rect is left as it was.
    rect = crop.translated(rect.topLeft());
    return image.copy(crop);
}

// Takes the reader by value, so the caller's position does not move and the caller must skip the
// block itself. A block under 20 bytes leaves the mask disabled.
void readLayerMask(Reader block, LayerMask& mask) {
    if (block.remaining() < 20)
        return;
    const std::int32_t top = block.s32();
    const std::int32_t left = block.s32();
    const std::int32_t bottom = block.s32();
    const std::int32_t right = block.s32();
    // Subtracted in 64 bits, since the edges are any 32-bit values from the file and their
    // difference may not fit an int.
    const std::int64_t width = std::int64_t(right) - left;
    const std::int64_t height = std::int64_t(bottom) - top;
    mask.defaultColour = block.u8();
    const int flags = block.u8();
    // Bit 1: the user turned the mask off. Bit 4: parameters follow.
    mask.disabled = (flags & 2) != 0;
    if ((flags & 16) && block.remaining() > 0) {
        const int parameters = block.u8();
        if (parameters & 1)
            mask.density = block.u8();
    }
    // A refused or empty rectangle leaves the default empty one, and the mask then works through
    // its default colour alone.
    if (width > 0 && height > 0 && psdSizeAllowed(width, height))
        mask.rect = QRect(left, top, int(width), int(height));
}

// The layer records; false when they do not fit the section.
bool readLayerRecords(Reader& reader, bool big, int count, std::vector<LayerRecord>& records) {
    // Failed reads yield zeros, so the fields need no check one by one: a record cut short stops
    // at the signature or at the failed() test below.
    for (int i = 0; i < count; ++i) {
        LayerRecord record;
        const std::int32_t top = reader.s32();
        const std::int32_t left = reader.s32();
        const std::int32_t bottom = reader.s32();
        const std::int32_t right = reader.s32();
        const std::int64_t width = std::int64_t(right) - left;
        const std::int64_t height = std::int64_t(bottom) - top;
        if (width < 0 || height < 0)
            return false;
        // An oversized layer gets an invalid rectangle instead of failing the file. Its record is
        // kept because the channel lengths are needed to step over its data.
        record.rect = psdSizeAllowed(width, height) && width * height <= maxLayerPixels
                          ? QRect(left, top, int(width), int(height))
                          : QRect(0, 0, -1, -1);
        const int channels = reader.u16();
        // Each channel takes at least its id and its length.
        if (channels > 56 || channels * (big ? 10 : 6) > reader.remaining())
            return false;
        for (int c = 0; c < channels; ++c) {
            ChannelInfo info;
            info.id = reader.s16();
            info.length = reader.unsignedValue(big ? 8 : 4);
            record.channels.push_back(info);
        }
        if (reader.bytes(4) != "8BIM")
            return false;
        reader.skip(4); // blend mode
        record.opacity = reader.u8();
        reader.skip(1); // clipping
        // Bit value 2 of the flags means hidden.
        record.visible = !(reader.u8() & 2);
        reader.skip(1);
        const std::int64_t extra = reader.length(4);
        if (reader.failed())
            return false;
        // The end is fixed before the extras are parsed and the reader jumps there afterwards.
        // Damage inside them can thus cost a mask, a name or a section type, but never the start
        // of the next record.
        const std::int64_t extraEnd = reader.position() + extra;
        Reader extras(reader.here(), extra);
        const std::int64_t maskLength = extras.length(4);
        readLayerMask(Reader(extras.here(), maskLength), record.mask);
        extras.skip(maskLength);
        extras.skip(extras.length(4)); // blending ranges
        const int nameLength = extras.u8();
        record.name = QString::fromLatin1(extras.bytes(nameLength));
        // The Latin-1 name ends at its first NUL.
        record.name.truncate(record.name.indexOf(QChar(0)) < 0 ? record.name.size()
                                                               : record.name.indexOf(QChar(0)));
        // Length byte, name and padding together fill a multiple of 4: a name of 5 bytes makes 6
        // and needs 2 more, a name of 3 makes 4 and needs none.
        extras.skip((4 - (1 + nameLength) % 4) % 4);
        // A tagged block takes at least 12 bytes: signature, key and a 4-byte length. An unknown
        // signature ends the search, as the block borders are lost from there on.
        while (!extras.failed() && extras.remaining() >= 12) {
            const QByteArray signature = extras.bytes(4);
            if (signature != "8BIM" && signature != "8B64")
                break;
            const QByteArray key = extras.bytes(4);
            // In the big format the blocks with these keys have 8-byte lengths; the others keep 4.
            static const QList<QByteArray> longKeys{"LMsk", "Lr16", "Lr32", "Layr", "Mt16",
                                                    "Mt32", "Mtrn", "Alph", "FMsk", "lnk2",
                                                    "FEid", "FXid", "PxSD"};
            const std::int64_t length = extras.length(big && longKeys.contains(key) ? 8 : 4);
            Reader block(extras.here(), length);
            extras.skip(length);
            if (key == "luni") {
                const std::uint32_t characters = block.u32();
                // The Unicode name replaces the Latin-1 one only when its stated length fits the
                // block, otherwise the shorter name stays.
                if (characters <= block.remaining() / 2) {
                    QString name;
                    for (std::uint32_t k = 0; k < characters; ++k) {
                        const QChar c(char16_t(block.u16()));
                        if (c.isNull())
                            break;
                        name.append(c);
                    }
                    record.name = name;
                }
            } else if (key == "lsct" || key == "lsdk") {
                // A value outside 0 to 3 makes the record neither a folder nor a divider, and
                // readLayers loads pixels only for 0.
                record.section = int(block.u32());
            }
        }
        if (!reader.seek(extraEnd))
            return false;
        records.push_back(std::move(record));
    }
    return !reader.failed();
}

bool isFolderRecord(const LayerRecord& record) {
    return record.section == 1 || record.section == 2;
}

// For every record, the folder record that encloses it directly (-1 for
// none); a closing divider names its own folder. Bottom first, a folder's
// divider comes before its contents and its folder record after them.
std::vector<int> enclosingFolders(const std::vector<LayerRecord>& records) {
    // Two passes are needed, because a divider's folder record is still ahead when its contents
    // are met. For divider, divider, layer, folder, folder the first pass links record 1 to 3 and
    // record 0 to 4, and the second gives 4, 3, 3, 4, -1.
    const std::size_t count = records.size();
    std::vector<int> folderOfDivider(count, -1);
    std::vector<int> open;
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i].section == 3) {
            open.push_back(int(i));
        } else if (isFolderRecord(records[i]) && !open.empty()) {
            folderOfDivider[std::size_t(open.back())] = int(i);
            open.pop_back();
        }
    }
    std::vector<int> enclosing(count, -1);
    open.clear();
    const auto current = [&open, &folderOfDivider] {
        // A divider that no folder record closed answers -1, so what lies directly in it counts as
        // outside every folder.
        return open.empty() ? -1 : folderOfDivider[std::size_t(open.back())];
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i].section == 3) {
            enclosing[i] = folderOfDivider[i];
            open.push_back(int(i));
        } else if (isFolderRecord(records[i])) {
            // The folder's own divider is closed first, so that current() names the folder around
            // it and not the folder itself.
            if (!open.empty())
                open.pop_back();
            enclosing[i] = current();
        } else {
            enclosing[i] = current();
        }
    }
    return enclosing;
}

PsdImportResult failure(const QString& message) {
    PsdImportResult result;
    result.error = message;
    return result;
}

QString unsupportedMode() {
    return QObject::tr("This Photoshop file uses a color mode Vexlora cannot import.\nSupported "
                       "modes are RGB and grayscale, at 8, 16, or 32 bits.");
}

// Reads the layer records and their pixels into result; false, with
// result.error set, when the file is malformed.
bool readLayers(Reader& reader, bool big, bool gray, int bits, PsdImportResult& result) {
    const std::int64_t section = reader.length(big ? 8 : 4);
    if (reader.failed()) {
        result.error = unreadable();
        return false;
    }
    if (section == 0)
        return true;
    Reader layers(reader.here(), section);
    const std::int64_t info = layers.length(big ? 8 : 4);
    if (layers.failed()) {
        result.error = unreadable();
        return false;
    }
    if (info == 0)
        return true;
    Reader layerInfo(layers.here(), info);
    // The stored count may be negative, which flags how the merged image's alpha is used; the
    // number of records is its absolute value.
    const int count = std::abs(int(layerInfo.s16()));
    std::vector<LayerRecord> records;
    if (!readLayerRecords(layerInfo, big, count, records)) {
        result.error = unreadable();
        return false;
    }
    const std::vector<int> enclosing = enclosingFolders(records);

    // Folder pass: every folder record, in record order.
    std::vector<int> folderOfRecord(records.size(), -1);
    // All folders need their index before the records are walked, since a folder's layers come
    // before its own record.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!isFolderRecord(records[i]))
            continue;
        PsdFolder folder;
        folder.index = int(result.folders.size());
        folder.recordIndex = int(i);
        folder.name = records[i].name;
        folder.visible = records[i].visible;
        folderOfRecord[i] = folder.index;
        result.folders.push_back(folder);
    }
    // Turns a record's link, which is an index into records, into an index into result.folders; -1
    // stays -1.
    const auto folderOf = [&](std::size_t record) {
        const int link = enclosing[record];
        return link < 0 ? -1 : folderOfRecord[std::size_t(link)];
    };

    // Record pass; the channel data follows the records, layer by layer.
    const int bytesPerSample = bits / 8;
    std::vector<bool> placed(result.folders.size(), false);
    // Puts a folder into the order once. Its divider comes first and places it ahead of its
    // contents; the later call from the folder record then does nothing, unless the divider was
    // missing.
    const auto place = [&](int folder) {
        if (folder < 0 || placed[std::size_t(folder)])
            return;
        placed[std::size_t(folder)] = true;
        result.order.push_back({true, folder});
    };
    std::int64_t imagePixels = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        LayerRecord& record = records[i];
        const int parent = folderOf(i);
        if (isFolderRecord(record)) {
            const int folder = folderOfRecord[i];
            result.folders[std::size_t(folder)].parent = parent;
            if (parent >= 0)
                result.folders[std::size_t(parent)].subfolders.push_back(folder);
            else
                result.topLevelFolders.push_back(folder);
            place(folder);
        } else if (record.section == 3) {
            // The divider's parent is the folder it closes, as enclosingFolders links it.
            place(parent);
        }
        // Planes of the channels -2 (mask), -1 (alpha), 0, 1 and 2.
        std::optional<QByteArray> planes[5];
        // The slot is id + 2, so mask, alpha and the three colours use 0 to 4. Other ids must not
        // be passed.
        const auto findChannelData = [&planes](int id) {
            return planes[id + 2] ? &*planes[id + 2] : nullptr;
        };
        // Without its colours a layer has no image: its size alone must not
        // cost anything.
        const auto hasChannel = [&record](int id) {
            return std::any_of(record.channels.begin(), record.channels.end(),
                               [id](const ChannelInfo& c) { return c.id == id; });
        };
        // A mask block without its plane describes a vector mask.
        if (!hasChannel(userMaskChannel))
            record.mask.disabled = true;
        // A hidden layer outside every folder is never read.
        bool usable = record.section == 0 && (record.visible || parent >= 0) &&
                      record.rect.isValid() && !record.rect.isEmpty() && hasChannel(0) &&
                      (gray || (hasChannel(1) && hasChannel(2)));
        // Deep planes are read whole before conversion: their bytes count.
        const std::int64_t recordPixels = std::int64_t(record.rect.width()) * record.rect.height();
        // The same size passes or fails by depth: 5000 x 5000 is 25 million pixels, so 50 million
        // bytes at 16 bits are accepted and 100 million at 32 bits are not.
        usable = usable && recordPixels * bytesPerSample <= maxLayerPixels;
        if (usable) {
            // A budget for the whole document, counting layers and their masks. Nothing is
            // subtracted again, so after the first layer that exceeds it no later one is loaded
            // either.
            imagePixels += recordPixels;
            if (!record.mask.disabled)
                imagePixels += std::int64_t(record.mask.rect.width()) * record.mask.rect.height();
            usable = imagePixels <= kPsdMaxPixels;
        }
        for (const ChannelInfo& channel : record.channels) {
            // Compared before the cast, because an 8-byte length could turn negative as a signed
            // value.
            if (channel.length > std::uint64_t(layerInfo.remaining())) {
                result.error = unreadable();
                return false;
            }
            const auto length = std::int64_t(channel.length);
            const bool isMask = channel.id == userMaskChannel;
            // Gray files need only channel 0 beside alpha and mask. The other channels, and all
            // those of an unusable layer, are stepped over by length, as the next layer's data
            // follows directly.
            const bool wanted = usable && channel.id >= userMaskChannel &&
                                channel.id <= (gray ? 0 : 2) && (!isMask || !record.mask.disabled);
            if (!wanted) {
                layerInfo.skip(length);
                continue;
            }
            const QRect area = isMask ? record.mask.rect : record.rect;
            planes[channel.id + 2] =
                readChannel(layerInfo, length, big, area.width(), area.height(), bytesPerSample);
            // One wanted channel that cannot be decoded fails the whole import, not just its
            // layer.
            if (!planes[channel.id + 2]) {
                result.error = unreadable();
                return false;
            }
        }
        if (!usable)
            continue;
        // The colour planes exist at this point: usable asked for their channels, and the loop
        // above has read each of them or returned.
        const QByteArray& red = *findChannelData(0);
        const QImage full = psdLayerToImage({red, gray ? red : *findChannelData(1),
                                             gray ? red : *findChannelData(2), findChannelData(-1),
                                             findChannelData(userMaskChannel), bits},
                                            record);
        if (full.isNull() || isPaperBackground(full, record.rect, result.width, result.height))
            continue;
        PsdLayerImage layer;
        layer.rect = record.rect;
        // Cropping comes last, since the mask and the paper test need the layer's full rectangle.
        // Skipped layers take no index, so layer.index always matches the place in result.layers.
        layer.image = cropToVisible(full, layer.rect);
        if (layer.image.isNull())
            continue;
        layer.index = int(result.layers.size());
        layer.folder = parent;
        layer.recordIndex = int(i);
        layer.name = record.name;
        layer.visible = record.visible;
        if (parent >= 0)
            result.folders[std::size_t(parent)].layers.push_back(layer.index);
        else
            result.topLevelLayers.push_back(layer.index);
        result.order.push_back({false, layer.index});
        result.layers.push_back(std::move(layer));
    }
    // Counts only layers kept directly in the folder; those of its subfolders do not add to it.
    for (PsdFolder& folder : result.folders)
        folder.offersFrames = folder.layers.size() >= 2;
    return true;
}

} // namespace

// Walks the file's leading parts in their fixed order: header, colour mode data, image resources,
// then the layers. A result with an error text is a failed import, whatever else it holds.
PsdImportResult readPsdDocumentFromBytes(const QByteArray& bytes) {
    Reader reader(bytes.constData(), bytes.size());
    if (bytes.isEmpty() || reader.bytes(4) != "8BPS")
        return failure(unreadable());
    const int version = reader.u16();
    if (version != 1 && version != 2)
        return failure(unreadable());
    const bool big = version == 2;
    if (reader.bytes(6) != QByteArray(6, '\0'))
        return failure(unreadable());
    reader.u16(); // merged channels
    const std::uint32_t height = reader.u32();
    const std::uint32_t width = reader.u32();
    const int bits = reader.u16();
    const int mode = reader.u16();
    if (reader.failed())
        return failure(unreadable());
    // Mode 1 is grayscale and mode 3 is RGB.
    if ((mode != 1 && mode != 3) || (bits != 8 && bits != 16 && bits != 32))
        return failure(unsupportedMode());
    if (!psdSizeAllowed(width, height))
        return failure(unreadableBecause(QObject::tr("The document is too large.")));
    // The length is read first and then skipped; one that does not fit the data marks the reader
    // failed, which the check below catches for both blocks.
    reader.skip(reader.length(4)); // colour mode data
    reader.skip(reader.length(4)); // image resources
    if (reader.failed())
        return failure(unreadable());
    PsdImportResult result;
    result.width = int(width);
    result.height = int(height);
    try {
        if (!readLayers(reader, big, mode == 1, bits, result)) {
            // Layers and folders read before the fault are thrown away, so a caller never sees
            // half a document.
            const QString error = result.error;
            result = PsdImportResult();
            result.error = error;
            return result;
        }
    } catch (const std::exception& exception) {
        // Running out of memory for a plane ends here, for example. The partial layers are dropped
        // as above, but the document's size is kept.
        const int keptWidth = result.width;
        const int keptHeight = result.height;
        result = PsdImportResult();
        result.width = keptWidth;
        result.height = keptHeight;
        result.error = unreadableBecause(QString::fromUtf8(exception.what()));
        return result;
    }
    const bool offersFrames = std::any_of(result.folders.begin(), result.folders.end(),
                                          [](const PsdFolder& f) { return f.offersFrames; });
    const bool shows =
        std::any_of(result.layers.begin(), result.layers.end(),
                    [&result](const PsdLayerImage& layer) { return psdLayerShown(result, layer); });
    // Hidden layers alone are still worth importing when some folder has at least two, as they can
    // serve as frames. With this error the folders and layers read remain in the result.
    if (!offersFrames && !shows)
        result.error = QObject::tr("This Photoshop file has no visible image layers to import.");
    return result;
}

bool psdSizeAllowed(std::int64_t width, std::int64_t height) {
    // The sides are tested before the product, which then is at most 900 million and cannot
    // overflow. Zero is allowed, as empty layers have it.
    return width >= 0 && height >= 0 && width <= maxSide && height <= maxSide &&
           width * height <= kPsdMaxPixels;
}

// A layer shows only when it and all the folders around it are visible, so one hidden folder hides
// everything inside.
bool psdLayerShown(const PsdImportResult& result, const PsdLayerImage& layer) {
    if (!layer.visible)
        return false;
    // Parent links of a well-formed result point outward; the count bounds
    // the walk all the same.
    int f = layer.folder;
    for (std::size_t steps = 0;
         f >= 0 && f < int(result.folders.size()) && steps <= result.folders.size(); ++steps) {
        if (!result.folders[std::size_t(f)].visible)
            return false;
        f = result.folders[std::size_t(f)].parent;
    }
    return true;
}

PsdImportResult readPsdDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QObject::tr("The Photoshop file could not be opened."));
    return readPsdDocumentFromBytes(file.readAll());
}

// Gives indices into result.layers, topmost layer first, with the topmost visible one moved to the
// front. Empty for a folder that does not exist.
std::vector<int> defaultFrameOrder(const PsdImportResult& result, int folder) {
    if (folder < 0 || folder >= int(result.folders.size()))
        return {};
    std::vector<int> frames;
    for (int layer : result.folders[std::size_t(folder)].layers)
        if (layer >= 0 && layer < int(result.layers.size()))
            frames.push_back(layer);
    const auto record = [&result](int layer) {
        return result.layers[std::size_t(layer)].recordIndex;
    };
    // Records run from the bottom up, so a higher record index lies further up in the picture.
    std::stable_sort(frames.begin(), frames.end(),
                     [&record](int a, int b) { return record(a) > record(b); });
    const auto visible = std::find_if(frames.begin(), frames.end(), [&result](int layer) {
        return result.layers[std::size_t(layer)].visible;
    });
    // Moves the one layer and keeps the order of the rest: records 4, 3, 2, 1 with only 2 visible
    // become 2, 4, 3, 1.
    if (visible != frames.end())
        std::rotate(frames.begin(), visible, visible + 1);
    return frames;
}

// The position counts samples, not bytes. One outside the data gives 0, so an empty or short plane
// reads as zeros.
int channelValueToByte(const QByteArray& data, std::int64_t position, int bitsPerChannel) {
    const int bytes = bitsPerChannel / 8;
    const std::int64_t at = position * bytes;
    if (position < 0 || bytes < 1 || at + bytes > data.size())
        return 0;
    const auto* sample = reinterpret_cast<const std::uint8_t*>(data.constData() + at);
    if (bytes == 1)
        return sample[0];
    // The first byte of a big-endian 16-bit sample is its high one, so 0xABCD becomes 0xAB.
    if (bytes == 2)
        return sample[0];
    // Built by shifts, so the bytes form the right float on any machine; the copy by memcpy then
    // takes over the bits unchanged.
    const std::uint32_t word = std::uint32_t(sample[0]) << 24 | std::uint32_t(sample[1]) << 16 |
                               std::uint32_t(sample[2]) << 8 | sample[3];
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    // NaN falls to 0 with the clamp's comparisons.
    const float clamped = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    // Values are cut to 0 to 1 before scaling, so brighter ones become 255; 0.5 gives 127.5 and
    // rounds to 128.
    return int(std::lround(clamped * 255.0f));
}
