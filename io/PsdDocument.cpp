#include "io/PsdDocument.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr int maxSide = 30000;
constexpr int minAlpha = 11;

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
    Reader(const char* data, std::int64_t size)
        : m_data(data)
        , m_size(size) {}

    bool failed() const { return m_failed; }
    std::int64_t position() const { return m_at; }
    std::int64_t remaining() const { return m_size - m_at; }
    const char* here() const { return m_data + m_at; }

    bool skip(std::int64_t count) {
        if (count < 0 || count > remaining()) {
            m_failed = true;
            m_at = m_size;
            return false;
        }
        m_at += count;
        return true;
    }
    bool seek(std::int64_t at) {
        if (at < 0 || at > m_size) {
            m_failed = true;
            return false;
        }
        m_at = at;
        return true;
    }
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

QString colourModeText(int mode) {
    static const char* const names[] = {"Bitmap", "Grayscale", "Indexed",      "RGB",     "CMYK",
                                        nullptr,  nullptr,     "Multichannel", "Duotone", "Lab"};
    const QString name = mode >= 0 && mode < 10 && names[mode] ? QString::fromLatin1(names[mode])
                                                               : QString::number(mode);
    return QObject::tr("This Photoshop file uses the %1 colour mode. Only RGB files can be "
                       "imported.")
        .arg(name);
}

// PackBits rows; false when the data runs short or overflows a row.
bool unpackRle(Reader& reader, bool big, int width, int height, QByteArray& out) {
    std::vector<std::int64_t> rowBytes(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rowBytes[std::size_t(y)] = std::int64_t(reader.unsignedValue(big ? 4 : 2));
    if (reader.failed())
        return false;
    out = QByteArray(std::int64_t(width) * height, '\0');
    for (int y = 0; y < height; ++y) {
        const std::int64_t count = rowBytes[std::size_t(y)];
        if (count > reader.remaining())
            return false;
        Reader row(reader.here(), count);
        reader.skip(count);
        char* target = out.data() + std::int64_t(y) * width;
        int x = 0;
        while (row.remaining() > 0 && x < width) {
            const int header = std::int8_t(row.u8());
            if (header >= 0) {
                const int run = header + 1;
                if (x + run > width || run > row.remaining())
                    return false;
                std::copy_n(row.here(), run, target + x);
                row.skip(run);
                x += run;
            } else if (header != -128) {
                const int run = 1 - header;
                const int value = row.u8();
                if (row.failed() || x + run > width)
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
    return result == Z_OK && std::int64_t(size) == expected;
}

// The channel's 8-bit plane, width x height; nullopt when it cannot be read.
std::optional<QByteArray> readChannel(Reader& reader, std::int64_t length, bool big, int width,
                                      int height) {
    if (length < 2 || length > reader.remaining())
        return std::nullopt;
    Reader channel(reader.here(), length);
    reader.skip(length);
    const int compression = channel.u16();
    const std::int64_t plane = std::int64_t(width) * height;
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
        if (!unpackRle(channel, big, width, height, out))
            return std::nullopt;
        return out;
    case 2:
    case 3:
        if (!inflate(channel.bytes(channel.remaining()), plane, out))
            return std::nullopt;
        if (compression == 3)
            for (int y = 0; y < height; ++y) {
                char* row = out.data() + std::int64_t(y) * width;
                for (int x = 1; x < width; ++x)
                    row[x] = char(std::uint8_t(row[x]) + std::uint8_t(row[x - 1]));
            }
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
};

// How much of a pixel the mask lets through, 0 to 255; x and y in document
// pixels.
int maskFactor(const LayerMask& mask, const QByteArray* plane, int x, int y) {
    int m = mask.defaultColour;
    if (plane && mask.rect.contains(x, y))
        m = std::uint8_t(plane->at(std::int64_t(y - mask.rect.top()) * mask.rect.width() +
                                   (x - mask.rect.left())));
    const int density = mask.density == 0 ? 255 : mask.density;
    return (65025 + (m - 255) * density) / 255;
}

// The picture of a layer's channels with its opacity and mask applied,
// cropped to its visible pixels; a null image when nothing shows. rect is
// moved to the crop.
QImage buildPicture(const LayerPlanes& planes, const LayerRecord& record, QRect& rect) {
    const int width = rect.width();
    const int height = rect.height();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const bool masked = !record.mask.disabled;
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::int64_t at = std::int64_t(y) * width + x;
            const auto value = [at](const QByteArray& plane) {
                return int(std::uint8_t(plane.at(at)));
            };
            int a = planes.alpha ? value(*planes.alpha) : 255;
            if (masked)
                a = a * maskFactor(record.mask, planes.mask, rect.left() + x, rect.top() + y) / 255;
            a = a * record.opacity / 255;
            line[x] = qRgba(value(planes.red), value(planes.green), value(planes.blue), a);
            if (a >= minAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    const QRect crop(left, top, right - left + 1, bottom - top + 1);
    rect = crop.translated(rect.topLeft());
    return image.copy(crop);
}

bool isPlainBackground(const QImage& picture, const QRect& rect, int width, int height) {
    if (rect != QRect(0, 0, width, height))
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) < 255 || qRed(line[x]) < 250 || qGreen(line[x]) < 250 ||
                qBlue(line[x]) < 250)
                return false;
    }
    return true;
}

void readLayerMask(Reader block, LayerMask& mask) {
    if (block.remaining() < 20)
        return;
    const std::int32_t top = block.s32();
    const std::int32_t left = block.s32();
    const std::int32_t bottom = block.s32();
    const std::int32_t right = block.s32();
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
    if (width > 0 && height > 0 && psdSizeAllowed(width, height))
        mask.rect = QRect(left, top, int(width), int(height));
}

// The layer records; false when they do not fit the section.
bool readLayerRecords(Reader& reader, bool big, int count, std::vector<LayerRecord>& records) {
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
        record.rect = psdSizeAllowed(width, height) ? QRect(left, top, int(width), int(height))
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
        record.visible = !(reader.u8() & 2);
        reader.skip(1);
        const std::int64_t extra = reader.length(4);
        if (reader.failed())
            return false;
        const std::int64_t extraEnd = reader.position() + extra;
        Reader extras(reader.here(), extra);
        const std::int64_t maskLength = extras.length(4);
        readLayerMask(Reader(extras.here(), maskLength), record.mask);
        extras.skip(maskLength);
        extras.skip(extras.length(4)); // blending ranges
        const int nameLength = extras.u8();
        record.name = QString::fromLatin1(extras.bytes(nameLength));
        extras.skip((4 - (1 + nameLength) % 4) % 4);
        while (!extras.failed() && extras.remaining() >= 12) {
            const QByteArray signature = extras.bytes(4);
            if (signature != "8BIM" && signature != "8B64")
                break;
            const QByteArray key = extras.bytes(4);
            static const QList<QByteArray> longKeys{"LMsk", "Lr16", "Lr32", "Layr", "Mt16",
                                                    "Mt32", "Mtrn", "Alph", "FMsk", "lnk2",
                                                    "FEid", "FXid", "PxSD"};
            const std::int64_t length = extras.length(big && longKeys.contains(key) ? 8 : 4);
            Reader block(extras.here(), length);
            extras.skip(length);
            if (key == "luni") {
                const std::uint32_t characters = block.u32();
                if (characters <= block.remaining() / 2) {
                    QString name;
                    for (std::uint32_t k = 0; k < characters; ++k)
                        name.append(QChar(char16_t(block.u16())));
                    while (name.endsWith(QChar(0)))
                        name.chop(1);
                    record.name = name;
                }
            } else if (key == "lsct" || key == "lsdk") {
                record.section = int(block.u32());
            }
        }
        if (!reader.seek(extraEnd))
            return false;
        records.push_back(std::move(record));
    }
    return !reader.failed();
}

PsdDocument failure(const QString& message) {
    PsdDocument document;
    document.message = message;
    return document;
}

} // namespace

PsdDocument readPsdDocumentFromBytes(const QByteArray& bytes) {
    Reader reader(bytes.constData(), bytes.size());
    if (reader.bytes(4) != "8BPS")
        return failure(unreadable());
    const int version = reader.u16();
    if (version != 1 && version != 2)
        return failure(unreadable());
    const bool big = version == 2;
    reader.skip(6);
    reader.u16(); // merged channels
    const std::uint32_t height = reader.u32();
    const std::uint32_t width = reader.u32();
    const int depth = reader.u16();
    const int mode = reader.u16();
    if (reader.failed())
        return failure(unreadable());
    if (mode != 3)
        return failure(colourModeText(mode));
    if (depth != 8)
        return failure(unreadableBecause(QObject::tr("Only 8-bit documents can be imported.")));
    if (!psdSizeAllowed(width, height))
        return failure(unreadableBecause(QObject::tr("The document is too large.")));
    reader.skip(reader.length(4)); // colour mode data
    reader.skip(reader.length(4)); // image resources
    const std::int64_t section = reader.length(big ? 8 : 4);
    if (reader.failed())
        return failure(unreadable());
    PsdDocument document;
    document.width = int(width);
    document.height = int(height);
    std::vector<LayerRecord> records;
    // The layer each record made; -1 for groups and dropped layers.
    std::vector<int> layerOfRecord;
    if (section > 0) {
        Reader layers(reader.here(), section);
        const std::int64_t info = layers.length(big ? 8 : 4);
        if (layers.failed())
            return failure(unreadable());
        Reader layerInfo(layers.here(), info);
        if (info > 0) {
            const int count = std::abs(int(layerInfo.s16()));
            if (!readLayerRecords(layerInfo, big, count, records))
                return failure(unreadable());
            layerOfRecord.assign(records.size(), -1);
            // The channel data follows the records, layer by layer.
            std::int64_t picturePixels = 0;
            for (std::size_t i = 0; i < records.size(); ++i) {
                LayerRecord& record = records[i];
                // Planes of the channels -2 (mask), -1 (alpha), 0, 1 and 2.
                std::optional<QByteArray> planes[5];
                const auto plane = [&planes](int id) {
                    return planes[id + 2] ? &*planes[id + 2] : nullptr;
                };
                // Without its three colours a layer has no picture: its size
                // alone must not cost anything.
                const auto hasChannel = [&record](int id) {
                    return std::any_of(record.channels.begin(), record.channels.end(),
                                       [id](const ChannelInfo& c) { return c.id == id; });
                };
                // A mask block without its plane describes a vector mask.
                if (!hasChannel(userMaskChannel))
                    record.mask.disabled = true;
                bool usable = record.rect.isValid() && !record.rect.isEmpty() &&
                              record.section == 0 && hasChannel(0) && hasChannel(1) &&
                              hasChannel(2);
                if (usable) {
                    picturePixels += std::int64_t(record.rect.width()) * record.rect.height();
                    if (!record.mask.disabled)
                        picturePixels +=
                            std::int64_t(record.mask.rect.width()) * record.mask.rect.height();
                    usable = picturePixels <= kPsdMaxPixels;
                }
                for (const ChannelInfo& channel : record.channels) {
                    if (channel.length > std::uint64_t(layerInfo.remaining()))
                        return failure(unreadable());
                    const auto length = std::int64_t(channel.length);
                    const bool isMask = channel.id == userMaskChannel;
                    const bool wanted = usable && channel.id >= userMaskChannel &&
                                        channel.id <= 2 && (!isMask || !record.mask.disabled);
                    if (!wanted) {
                        layerInfo.skip(length);
                        continue;
                    }
                    const QRect area = isMask ? record.mask.rect : record.rect;
                    planes[channel.id + 2] =
                        readChannel(layerInfo, length, big, area.width(), area.height());
                    if (!planes[channel.id + 2])
                        return failure(unreadable());
                }
                if (!usable)
                    continue;
                PsdLayer layer;
                layer.rect = record.rect;
                layer.picture = buildPicture(
                    {*plane(0), *plane(1), *plane(2), plane(-1), plane(userMaskChannel)}, record,
                    layer.rect);
                // Nothing shows, or only the plain white background.
                if (layer.picture.isNull() ||
                    isPlainBackground(layer.picture, layer.rect, document.width, document.height))
                    continue;
                layer.name = record.name;
                layer.visible = record.visible;
                layer.sourceLayer = int(i);
                layer.index = int(document.layers.size());
                layerOfRecord[i] = layer.index;
                document.layers.push_back(std::move(layer));
            }
        }
    }

    // Bottom first: a group's end marker comes before its contents and its
    // folder record after them.
    std::vector<int> open;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LayerRecord& record = records[i];
        const int parent = open.empty() ? -1 : open.back();
        if (record.section == 3) {
            PsdGroup group;
            group.index = int(document.groups.size());
            group.parent = parent;
            document.groups.push_back(group);
            if (parent >= 0)
                document.groups[std::size_t(parent)].groups.push_back(group.index);
            else
                document.topGroups.push_back(group.index);
            document.entries.push_back({1, group.index});
            open.push_back(group.index);
        } else if (record.section == 1 || record.section == 2) {
            if (open.empty())
                continue;
            PsdGroup& group = document.groups[std::size_t(open.back())];
            group.name = record.name;
            group.visible = record.visible;
            group.sourceLayer = int(i);
            open.pop_back();
        } else if (layerOfRecord[i] >= 0) {
            PsdLayer& layer = document.layers[std::size_t(layerOfRecord[i])];
            layer.group = parent;
            if (parent >= 0)
                document.groups[std::size_t(parent)].layers.push_back(layer.index);
            else
                document.topLayers.push_back(layer.index);
            document.entries.push_back({0, layer.index});
        }
    }
    for (PsdGroup& group : document.groups)
        group.frameGroupCandidate = group.layers.size() >= 2;

    const auto shown = [&document](const PsdLayer& layer) {
        return psdLayerShown(document, layer);
    };
    const bool candidates = std::any_of(document.groups.begin(), document.groups.end(),
                                        [](const PsdGroup& g) { return g.frameGroupCandidate; });
    if (!candidates && std::none_of(document.layers.begin(), document.layers.end(), shown))
        document.message =
            QObject::tr("This Photoshop file has no visible image layers to import.");
    return document;
}

bool psdSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width <= maxSide && height <= maxSide &&
           width * height <= kPsdMaxPixels;
}

bool psdLayerShown(const PsdDocument& document, const PsdLayer& layer) {
    if (!layer.visible)
        return false;
    for (int g = layer.group; g >= 0 && g < int(document.groups.size());
         g = document.groups[std::size_t(g)].parent)
        if (!document.groups[std::size_t(g)].visible)
            return false;
    return true;
}

PsdDocument readPsdDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QObject::tr("The Photoshop file could not be opened."));
    return readPsdDocumentFromBytes(file.readAll());
}

std::vector<int> psdGroupFrameLayers(const PsdDocument& document, int groupIndex) {
    if (groupIndex < 0 || groupIndex >= int(document.groups.size()))
        return {};
    std::vector<int> frames = document.groups[std::size_t(groupIndex)].layers;
    const auto visible = std::find_if(frames.begin(), frames.end(), [&document](int layer) {
        return document.layers[std::size_t(layer)].visible;
    });
    if (visible != frames.end())
        std::rotate(frames.begin(), visible, visible + 1);
    return frames;
}
