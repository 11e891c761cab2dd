/*
 * Calls on the builder append or amend records; nothing is encoded until bytes() walks the list
 * and writes the header, the layer records and then their channel data. Each channel is one value
 * repeated over its rectangle: sample gives it the document's depth and channelData packs it.
 * Colour mode and depth are read at that moment and hold for the whole document, while compression
 * is chosen per layer.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

// Builds small Photoshop documents for the reader's tests, bottom layer first
// as the format stacks them: RGB or grayscale (colourMode 3 or 1), 8, 16 or
// 32 bits per channel, every channel compression.
class PsdTestFile {
public:
    // These numbers go into the file as the 2-byte code leading each channel, and channelData
    // branches on them as plain integers, so they cannot be renumbered.
    enum Compression { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

    PsdTestFile(int width, int height, bool big = false)
        : m_width(width)
        , m_height(height)
        , m_big(big) {}

    // A layer of one colour filling the rectangle.
    void addLayer(const QString& name, const QRect& rect, QColor colour, bool visible = true,
                  Compression compression = Raw);
    // The last layer's opacity, 0 to 255.
    void setOpacity(int opacity) { m_records.back().opacity = opacity; }
    // Gives the last layer a user mask of one grey value over its rectangle,
    // `outside` beyond it; a density of 0 leaves the parameter out.
    void setMask(const QRect& rect, int value, int outside, bool disabled = false,
                 int density = 0) {
        // A record must exist already, since back() on an empty list is undefined. Right after
        // endGroup the last record is the group itself, so the mask lands on the group.
        Record& record = m_records.back();
        record.mask = Mask{rect, value, outside, disabled, density};
    }
    // Opens a group: the records that follow until endGroup belong to it.
    void beginGroup();
    void endGroup(const QString& name, bool visible = true);

    int colourMode = 3;
    // sample writes one byte for anything but 16 and 32, while the header states this number as it
    // stands.
    int depth = 8;
    QByteArray bytes() const;

private:
    struct Mask {
        QRect rect;
        int value = 255;
        int outside = 255;
        bool disabled = false;
        int density = 0;
    };
    struct Record {
        QString name;
        QRect rect;
        QColor colour;
        bool visible = true;
        Compression compression = Raw;
        // 0 is an ordinary layer, 3 the lower edge of a group and 1 the group's own record.
        int section = 0;
        int opacity = 255;
        std::optional<Mask> mask;
    };
    int m_width;
    int m_height;
    bool m_big;
    std::vector<Record> m_records;
};

namespace psdtestfile {

// Writes the highest byte first: 258 in 2 bytes gives 01 02. Bits above the given width are
// dropped.
inline void put(QByteArray& out, quint64 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Runs of equal bytes as repeats; a single byte as a literal of one.
inline QByteArray packBitsRow(const QByteArray& row) {
    QByteArray out;
    for (int x = 0; x < row.size();) {
        int run = 1;
        while (run < 128 && x + run < row.size() && row[x + run] == row[x])
            ++run;
        // PackBits codes a run of n equal bytes as 1 - n, so 5 gives -4. The cap of 128 gives -127
        // and keeps clear of -128, which means no operation. A row of 300 equal bytes becomes runs
        // of 128, 128 and 44, six bytes in all.
        out.append(char(run == 1 ? 0 : 1 - run));
        out.append(row[x]);
        x += run;
    }
    return out;
}

// One 8-bit value as a big-endian sample of the depth: 16-bit samples
// repeat the byte, 32-bit ones are the float value / 255.
inline QByteArray sample(int value, int depth) {
    QByteArray out;
    if (depth == 16) {
        // 257 is 0x0101, so 0x80 becomes 0x8080 and 255 reaches the full 65535.
        put(out, quint64(value) * 257, 2);
    } else if (depth == 32) {
        const float f = float(value) / 255.0f;
        quint32 word = 0;
        // Taking the bits as an integer lets put order the bytes whatever the host's own order:
        // 255 gives 1.0, written 3F 80 00 00.
        std::memcpy(&word, &f, sizeof word);
        put(out, word, 4);
    } else {
        out.append(char(value));
    }
    return out;
}

// The prediction of ZIP channels: each sample of a row stored as its
// difference to the one before; 32-bit rows first split into byte planes.
inline void predict(QByteArray& plane, int width, int height, int depth) {
    const int bytes = depth / 8;
    const qsizetype rowBytes = qsizetype(width) * bytes;
    for (int y = 0; y < height; ++y) {
        char* row = plane.data() + qsizetype(y) * rowBytes;
        if (bytes == 2) {
            // Runs right to left so that the sample before is still the original when it is
            // subtracted. Differences wrap modulo 65536: 10 after 20 is stored as 65526. The first
            // sample stays whole.
            for (int x = width - 1; x > 0; --x) {
                const int value = quint8(row[2 * x]) << 8 | quint8(row[2 * x + 1]);
                const int previous = quint8(row[2 * x - 2]) << 8 | quint8(row[2 * x - 1]);
                const int delta = (value - previous) & 0xffff;
                row[2 * x] = char(delta >> 8);
                row[2 * x + 1] = char(delta);
            }
            continue;
        }
        if (bytes == 4) {
            // The copy is needed because the row is overwritten while it is read. Samples a0 a1 a2
            // a3 and b0 b1 b2 b3 become a0 b0 a1 b1 a2 b2 a3 b3.
            const QByteArray interleaved(row, rowBytes);
            for (int x = 0; x < width; ++x)
                for (int b = 0; b < 4; ++b)
                    row[qsizetype(b) * width + x] = interleaved[qsizetype(4) * x + b];
        }
        // Serves 8-bit rows and split 32-bit ones; in the latter the differences run on across the
        // plane borders. 7 7 7 becomes 7 0 0.
        for (qsizetype x = rowBytes - 1; x > 0; --x)
            row[x] = char(quint8(row[x]) - quint8(row[x - 1]));
    }
}

// The result includes the compression code, so its size is the very length the layer record
// states. An empty rectangle stored raw gives just those 2 bytes, as group records do.
inline QByteArray channelData(const QRect& rect, int value, int compression, bool big,
                              int depth = 8) {
    const int width = rect.width();
    const int height = rect.height();
    const QByteArray one = sample(value, depth);
    const qsizetype rowBytes = qsizetype(width) * one.size();
    QByteArray plane = one.repeated(qsizetype(width) * height);
    QByteArray out;
    psdtestfile::put(out, quint64(compression), 2);
    if (compression == 0) {
        out.append(plane);
    } else if (compression == 1) {
        // The lengths of all rows stand ahead of the first packed row, hence the separate buffer.
        QByteArray rows;
        for (int y = 0; y < height; ++y) {
            const QByteArray packed = packBitsRow(plane.mid(qsizetype(y) * rowBytes, rowBytes));
            psdtestfile::put(out, quint64(packed.size()), big ? 4 : 2);
            rows.append(packed);
        }
        out.append(rows);
    } else {
        if (compression == 3)
            predict(plane, width, height, depth);
        // compressBound gives the worst case; compress then sets size to what it wrote, and the
        // rest is cut off.
        uLongf size = compressBound(uLong(plane.size()));
        QByteArray packed(qsizetype(size), '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(plane.constData()), uLong(plane.size()));
        out.append(packed.left(qsizetype(size)));
    }
    return out;
}

} // namespace psdtestfile

inline void PsdTestFile::addLayer(const QString& name, const QRect& rect, QColor colour,
                                  bool visible, Compression compression) {
    m_records.push_back({name, rect, colour, visible, compression, 0, 255, std::nullopt});
}

// Records run from the bottom up, so the group's lower edge has to be written before its contents.
inline void PsdTestFile::beginGroup() {
    m_records.push_back(
        {QStringLiteral("</Layer group>"), QRect(), QColor(), true, Raw, 3, 255, std::nullopt});
}

// The group's own record lies above its contents, which is why name and visibility are given on
// closing. Nested groups pair up like brackets.
inline void PsdTestFile::endGroup(const QString& name, bool visible) {
    m_records.push_back({name, QRect(), QColor(), visible, Raw, 1, 255, std::nullopt});
}

inline QByteArray PsdTestFile::bytes() const {
    QByteArray out("8BPS");
    psdtestfile::put(out, m_big ? 2 : 1, 2);
    out.append(6, '\0');
    psdtestfile::put(out, 3, 2);
    psdtestfile::put(out, quint64(m_height), 4);
    psdtestfile::put(out, quint64(m_width), 4);
    psdtestfile::put(out, quint64(depth), 2);
    psdtestfile::put(out, quint64(colourMode), 2);
    psdtestfile::put(out, 0, 4);
    psdtestfile::put(out, 0, 4);
    const int lengthBytes = m_big ? 8 : 4;
    // Both buffers grow in one loop because the file holds all records first, then all channel
    // data in the same order.
    QByteArray records;
    QByteArray data;
    psdtestfile::put(records, quint64(m_records.size()), 2);
    for (const Record& record : m_records) {
        const QRect rect = record.rect.isValid() ? record.rect : QRect(0, 0, 0, 0);
        psdtestfile::put(records, quint64(quint32(rect.top())), 4);
        psdtestfile::put(records, quint64(quint32(rect.left())), 4);
        // Bottom and right are exclusive, whereas QRect::bottom() is the last row inside: top 10
        // with height 5 writes 15.
        psdtestfile::put(records, quint64(quint32(rect.top() + rect.height())), 4);
        psdtestfile::put(records, quint64(quint32(rect.left() + rect.width())), 4);
        // Grayscale layers carry their red value as gray.
        const int colours = colourMode == 1 ? 2 : 4;
        psdtestfile::put(records, quint64(colours + (record.mask ? 1 : 0)), 2);
        const int values[4] = {record.colour.alpha(), record.colour.red(), record.colour.green(),
                               record.colour.blue()};
        for (int c = 0; c < colours; ++c) {
            const QByteArray channel =
                psdtestfile::channelData(rect, values[c], record.compression, m_big, depth);
            // Ids run from -1 for transparency to 0, 1 and 2 for the colours, so alpha has to lead
            // the values array.
            psdtestfile::put(records, quint64(quint16(qint16(c - 1))), 2);
            psdtestfile::put(records, quint64(channel.size()), m_big ? 8 : 4);
            data.append(channel);
        }
        if (record.mask) {
            // The mask covers its own rectangle but shares the layer's compression. Its data comes
            // after the colour channels, matching the order of the ids.
            const QByteArray channel = psdtestfile::channelData(
                record.mask->rect, record.mask->value, record.compression, m_big, depth);
            psdtestfile::put(records, quint64(quint16(qint16(-2))), 2);
            psdtestfile::put(records, quint64(channel.size()), m_big ? 8 : 4);
            data.append(channel);
        }
        records.append("8BIMnorm");
        records.append(char(record.opacity));
        records.append(char(0));
        records.append(char(record.visible ? 0 : 2));
        records.append(char(0));
        QByteArray extra;
        if (record.mask) {
            const Mask& mask = *record.mask;
            QByteArray block;
            psdtestfile::put(block, quint64(quint32(mask.rect.top())), 4);
            psdtestfile::put(block, quint64(quint32(mask.rect.left())), 4);
            psdtestfile::put(block, quint64(quint32(mask.rect.top() + mask.rect.height())), 4);
            psdtestfile::put(block, quint64(quint32(mask.rect.left() + mask.rect.width())), 4);
            block.append(char(mask.outside));
            // 2 marks the mask as disabled, 16 announces the parameters that follow. With a
            // density the block is 16 + 2 + 2 = 20 bytes; without one it is 18 and gets two bytes
            // of padding.
            block.append(char((mask.disabled ? 2 : 0) | (mask.density ? 16 : 0)));
            if (mask.density) {
                block.append(char(1));
                block.append(char(mask.density));
            }
            // The block is at least 20 bytes.
            block.append(std::max<qsizetype>(0, 20 - block.size()), '\0');
            psdtestfile::put(extra, quint64(block.size()), 4);
            extra.append(block);
        } else {
            psdtestfile::put(extra, 0, 4);
        }
        psdtestfile::put(extra, 0, 4);
        const QByteArray name = record.name.toLatin1();
        // The length takes one byte, which limits a name to 255 characters. "</Layer group>" has
        // 14, so 15 with the length byte, and gets one byte of padding.
        extra.append(char(name.size()));
        extra.append(name);
        // The Pascal name is padded to a multiple of 4 bytes.
        extra.append((4 - (1 + name.size()) % 4) % 4, '\0');
        if (record.section != 0) {
            extra.append("8BIMlsct");
            psdtestfile::put(extra, 4, 4);
            psdtestfile::put(extra, quint64(record.section), 4);
        }
        psdtestfile::put(records, quint64(extra.size()), 4);
        records.append(extra);
    }
    QByteArray info = records + data;
    QByteArray section;
    psdtestfile::put(section, quint64(info.size()), lengthBytes);
    section.append(info);
    // The outer length also counts the inner length field, so it exceeds the inner one by 4, or by
    // 8 in a big document.
    psdtestfile::put(out, quint64(section.size()), lengthBytes);
    out.append(section);
    return out;
}
