#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Builds small Photoshop brush files (".abr") for the reader's tests: big-
// endian numbers, tips, legacy records, "8BIM" blocks and descriptor values.
namespace abr {

inline QByteArray u8(int value) {
    return QByteArray(1, char(std::uint8_t(value)));
}
inline QByteArray u16(int value) {
    char bytes[2];
    qToBigEndian<std::uint16_t>(std::uint16_t(value), bytes);
    return QByteArray(bytes, 2);
}
inline QByteArray u32(std::uint32_t value) {
    char bytes[4];
    qToBigEndian<std::uint32_t>(value, bytes);
    return QByteArray(bytes, 4);
}
inline QByteArray f64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToBigEndian<std::uint64_t>(bits, bytes);
    return QByteArray(bytes, 8);
}
// A count of UTF-16 units, then the units.
inline QByteArray unicode(const QString& text) {
    QByteArray out = u32(std::uint32_t(text.size()));
    for (QChar unit : text)
        out += u16(unit.unicode());
    return out;
}
// A four-byte identifier (length 0) or a longer key with its length.
inline QByteArray key(const QByteArray& name) {
    return name.size() == 4 ? u32(0) + name : u32(std::uint32_t(name.size())) + name;
}

// A tip header and its rows; samples holds width x height values of depth/8
// bytes each, rows top first. Compression 1 codes each row as literal runs.
inline QByteArray tip(int width, int height, const QByteArray& samples, int depth = 8,
                      int compression = 0) {
    QByteArray out = u32(0) + u32(0) + u32(std::uint32_t(height)) + u32(std::uint32_t(width)) +
                     u16(depth) + u8(compression);
    const int rowBytes = width * depth / 8;
    if (compression != 1)
        return out + samples;
    QByteArray counts;
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < rowBytes; x += 128) {
            const int run = std::min(128, rowBytes - x);
            row += u8(run - 1) + samples.mid(y * rowBytes + x, run);
        }
        counts += u16(int(row.size()));
        rows += row;
    }
    return out + counts + rows;
}
// A tip of one gray value.
inline QByteArray flatTip(int width, int height, int value) {
    return tip(width, height, QByteArray(width * height, char(value)));
}

// Legacy file: version, count, then (type, length, data) records.
inline QByteArray legacyFile(int version, const QList<std::pair<int, QByteArray>>& records) {
    QByteArray out = u16(version) + u16(int(records.size()));
    for (const auto& [type, data] : records)
        out += u16(type) + u32(std::uint32_t(data.size())) + data;
    return out;
}
// The data of a sampled (type 2) legacy record.
inline QByteArray legacySampled(int version, const QString& name, const QByteArray& tipBytes) {
    QByteArray out(6, '\0');
    if (version == 2)
        out += unicode(name) + u8(1);
    return out + tipBytes;
}

inline QByteArray padded(QByteArray data) {
    while (data.size() % 4 != 0)
        data += '\0';
    return data;
}
inline QByteArray block(const QByteArray& blockKey, const QByteArray& data) {
    return "8BIM" + blockKey + u32(std::uint32_t(data.size())) + padded(data);
}
inline QByteArray blockFile(int subversion, const QByteArray& blocks, int version = 6) {
    return u16(version) + u16(subversion) + blocks;
}
// A "samp" block of the plain layout: (identifier, tip) records.
inline QByteArray sampBlock(const QList<std::pair<QByteArray, QByteArray>>& samples) {
    QByteArray data;
    for (const auto& [id, tipBytes] : samples) {
        const QByteArray record = u8(int(id.size())) + id + QByteArray(10, '\0') + tipBytes;
        data += u32(std::uint32_t(record.size())) + padded(record);
    }
    return block("samp", data);
}

// Typed descriptor values: the type code, then the value.
inline QByteArray text(const QString& value) {
    return "TEXT" + unicode(value);
}
inline QByteArray number(double value) {
    return "UntF" + QByteArray("#Pxl") + f64(value);
}
inline QByteArray boolean(bool value) {
    return "bool" + u8(value ? 1 : 0);
}
inline QByteArray integer(std::int32_t value) {
    return "long" + u32(std::uint32_t(value));
}
using Fields = std::vector<std::pair<QByteArray, QByteArray>>;
inline QByteArray object(const Fields& fields, const QByteArray& classId = "null") {
    QByteArray out = "Objc" + unicode(QString()) + key(classId) + u32(std::uint32_t(fields.size()));
    for (const auto& [name, value] : fields)
        out += key(name) + value;
    return out;
}
inline QByteArray list(const QList<QByteArray>& items) {
    QByteArray out = "VlLs" + u32(std::uint32_t(items.size()));
    for (const QByteArray& item : items)
        out += item;
    return out;
}
// The data of a "desc" block: 18 leading bytes, then the root's fields.
inline QByteArray descriptor(const Fields& fields) {
    QByteArray out = QByteArray(18, '\0') + u32(std::uint32_t(fields.size()));
    for (const auto& [name, value] : fields)
        out += key(name) + value;
    return out;
}
// A brush entry naming a sampled tip (or none) with its shape values.
inline QByteArray brushEntry(const QString& name, const QString& sampleId, double diameter,
                             const Fields& more = {}) {
    Fields shape{{"Dmtr", number(diameter)},
                 {"Hrdn", number(80)},
                 {"Angl", number(30)},
                 {"Rndn", number(60)},
                 {"Spcn", number(40)}};
    if (!sampleId.isEmpty())
        shape.push_back({"sampledData", text(sampleId)});
    Fields fields{{"Nm  ", text(name)}, {"Brsh", object(shape, "sampledBrush")}};
    fields.insert(fields.end(), more.begin(), more.end());
    return object(fields, "brushPreset");
}

} // namespace abr
