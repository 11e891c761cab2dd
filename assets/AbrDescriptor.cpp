/*
 * Parses a Photoshop action descriptor from a byte buffer into a tree of AbrDescriptorValue.
 * parseAbrDescriptorBlock starts at readDescriptorRoot; readFields and readList then call
 * readTypedValue for their children, and readValue branches on the type code, which may lead back
 * into an object or a list. They share one read position and one budget of values, so the bytes
 * must be consumed in exactly the stored order. A false from a step passes straight up and ends
 * the parse, since the start of the next value is then unknown.
 */
#include "assets/AbrDescriptor.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr int kMaxDepth = 64;
constexpr std::uint32_t kMaxItems = 100000;
constexpr std::uint32_t kMaxKeyLength = 10000000;
constexpr std::uint32_t kMaxStringUnits = 1000000;
constexpr std::int64_t kDescriptorLeadingBytes = 18;
// The fewest bytes an item can take: an object field is a key of at least
// five bytes, a type code and a one-byte value; a list item a type code and
// a one-byte value.
constexpr int kLeastFieldBytes = 10;
constexpr int kLeastListItemBytes = 5;

// A key stored as "Nm" with two spaces after it becomes "Nm", which is how child("Nm") finds it.
// Spaces elsewhere in the key count.
QByteArray withoutTrailingSpaces(const QByteArray& key) {
    qsizetype end = key.size();
    while (end > 0 && key.at(end - 1) == ' ')
        --end;
    return key.left(end);
}

} // namespace

const AbrDescriptorValue* AbrDescriptorValue::child(const char* key) const {
    for (const auto& [name, value] : fields)
        if (withoutTrailingSpaces(name).compare(QByteArrayView(key), Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

// The count is signed and 64 bits wide so that a 32-bit unsigned length from the file fits without
// turning negative. A count equal to remaining() is allowed and leaves the reader at its end.
bool AbrByteReader::skip(std::int64_t count) {
    if (count < 0 || count > remaining())
        return false;
    m_position += count;
    return true;
}

bool AbrByteReader::readUInt8(std::uint8_t& value) {
    if (remaining() < 1)
        return false;
    value = std::uint8_t(m_bytes.at(m_position++));
    return true;
}

bool AbrByteReader::readUInt16(std::uint16_t& value) {
    if (remaining() < 2)
        return false;
    // Fields can start at odd offsets; qFromBigEndian on a raw pointer needs no alignment.
    value = qFromBigEndian<std::uint16_t>(m_bytes.constData() + m_position);
    m_position += 2;
    return true;
}

bool AbrByteReader::readUInt32(std::uint32_t& value) {
    if (remaining() < 4)
        return false;
    value = qFromBigEndian<std::uint32_t>(m_bytes.constData() + m_position);
    m_position += 4;
    return true;
}

bool AbrByteReader::readInt32(std::int32_t& value) {
    std::uint32_t bits = 0;
    if (!readUInt32(bits))
        return false;
    // The bits are taken as two's complement: 0xFFFFFFFF gives -1.
    value = std::int32_t(bits);
    return true;
}

bool AbrByteReader::readDouble(double& value) {
    if (remaining() < 8)
        return false;
    const std::uint64_t bits = qFromBigEndian<std::uint64_t>(m_bytes.constData() + m_position);
    // The bytes are put in order as an integer first and copied over afterwards; a pointer cast to
    // double would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    m_position += 8;
    return true;
}

bool AbrByteReader::readBytes(std::int64_t count, QByteArray& out) {
    if (count < 0 || count > remaining())
        return false;
    out = m_bytes.mid(m_position, count);
    m_position += count;
    return true;
}

// Length 0 followed by "Brsh" takes 8 bytes in all; length 11 followed by "sampledData" takes 15.
bool AbrByteReader::readKey(QByteArray& key) {
    std::uint32_t length = 0;
    if (!readUInt32(length) || length > kMaxKeyLength)
        return false;
    return readBytes(length == 0 ? 4 : std::int64_t(length), key);
}

// The position after a failure matters: a count that was read but refused leaves it just past the
// four count bytes, while a count cut short leaves it unmoved. readLegacySampledBrush tells the
// two cases apart by this.
bool AbrByteReader::readUnicodeString(QString& text) {
    std::uint32_t count = 0;
    if (!readUInt32(count) || count > kMaxStringUnits || std::int64_t(count) * 2 > remaining())
        return false;
    QString result(qsizetype(count), Qt::Uninitialized);
    const char* units = m_bytes.constData() + m_position;
    for (std::uint32_t i = 0; i < count; ++i)
        result[qsizetype(i)] = QChar(qFromBigEndian<std::uint16_t>(units + 2 * i));
    m_position += std::int64_t(count) * 2;
    qsizetype end = result.size();
    while (end > 0 && result.at(end - 1).unicode() == 0)
        --end;
    result.truncate(end);
    text = result;
    return true;
}

// A control byte is read as signed c. From 0 to 127 it copies the next c + 1 bytes, from -127 to
// -1 it repeats the next byte 1 - c times, and -128 does nothing. So 2 copies three bytes, and
// 0xFE, which is -2, repeats one byte three times.
bool AbrByteReader::readPackBits(int n, QByteArray& out) {
    out.clear();
    if (n < 0)
        return false;
    // A run is appended whole, up to 128 bytes, so out can pass n by 127 before it is cut.
    out.reserve(n + 128);
    while (out.size() < n) {
        std::uint8_t control = 0;
        if (!readUInt8(control))
            return false;
        const int c = std::int8_t(control);
        if (c == -128)
            continue;
        if (c < 0) {
            std::uint8_t byte = 0;
            if (!readUInt8(byte))
                return false;
            out.append(qsizetype(1 - c), char(byte));
        } else {
            if (remaining() < c + 1)
                return false;
            out.append(m_bytes.constData() + m_position, c + 1);
            m_position += c + 1;
        }
    }
    out.truncate(n);
    return true;
}

// With 199 bytes left, a count of 20 fields at ten bytes each fails and 19 passes.
bool AbrByteReader::readCount(std::uint32_t& count, int leastItemBytes) {
    // A count the remaining bytes cannot hold fails here, before any room is
    // reserved for it.
    return readUInt32(count) && count <= kMaxItems &&
           std::int64_t(count) * leastItemBytes <= remaining();
}

bool AbrByteReader::readFields(AbrDescriptorValue& value, int childDepth) {
    std::uint32_t count = 0;
    if (!readCount(count, kLeastFieldBytes))
        return false;
    value.fields.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        QByteArray key;
        AbrDescriptorValue child;
        if (!readKey(key) || !readTypedValue(child, childDepth))
            return false;
        // A field is added only once it is read whole. Repeated keys are kept in file order, and
        // child() returns the first.
        value.fields.append({key, std::move(child)});
    }
    return true;
}

bool AbrByteReader::readObject(AbrDescriptorValue& value, int depth) {
    QString name;
    // The name is read only to get past it. The children sit one level deeper than the object
    // itself.
    return readUnicodeString(name) && readKey(value.classId) && readFields(value, depth + 1);
}

bool AbrByteReader::readDescriptorRoot(AbrDescriptorValue& root) {
    if (!skip(kDescriptorLeadingBytes))
        return false;
    root.type = QByteArrayLiteral("Objc");
    return readFields(root, 0);
}

bool AbrByteReader::readList(AbrDescriptorValue& value, int depth) {
    std::uint32_t count = 0;
    if (!readCount(count, kLeastListItemBytes))
        return false;
    value.items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        AbrDescriptorValue item;
        if (!readTypedValue(item, depth + 1))
            return false;
        value.items.append(std::move(item));
    }
    return true;
}

bool AbrByteReader::readTypedValue(AbrDescriptorValue& value, int depth) {
    QByteArray type;
    return readBytes(4, type) && readValue(type, value, depth);
}

bool AbrByteReader::readValue(const QByteArray& type, AbrDescriptorValue& value, int depth) {
    // The depth limit bounds the recursion, the budget bounds the whole tree, since many shallow
    // lists could also grow large. Depth 64 is still read and 65 fails. The budget belongs to the
    // reader and is not refilled between values.
    if (depth > kMaxDepth || --m_valuesLeft < 0)
        return false;
    value.type = type;
    if (type == "Objc" || type == "GlbO")
        return readObject(value, depth);
    if (type == "VlLs")
        return readList(value, depth);
    if (type == "TEXT")
        return readUnicodeString(value.text);
    if (type == "UntF")
        return readBytes(4, value.unit) && readDouble(value.number);
    if (type == "bool") {
        std::uint8_t flag = 0;
        if (!readUInt8(flag))
            return false;
        value.number = flag != 0 ? 1.0 : 0.0;
        return true;
    }
    if (type == "long") {
        std::int32_t number = 0;
        if (!readInt32(number))
            return false;
        value.number = number;
        return true;
    }
    if (type == "comp") {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        if (!readUInt32(high) || !readUInt32(low))
            return false;
        // High 1 and low 2 give 4294967298. A double holds such integers exactly up to 2 to the
        // power of 53.
        value.number = double(std::int64_t(std::uint64_t(high) << 32 | low));
        return true;
    }
    if (type == "doub")
        return readDouble(value.number);
    if (type == "enum")
        return readKey(value.enumType) && readKey(value.enumValue);
    // The contents are skipped and only the type is kept, but the position ends up right for the
    // next value.
    if (type == "alis" || type == "tdta") {
        std::uint32_t length = 0;
        return readUInt32(length) && skip(length);
    }
    // The size of an unknown value cannot be told, so nothing after it could be found either.
    return false;
}

bool parseAbrDescriptorBlock(const QByteArray& block, AbrDescriptorValue& root) {
    AbrByteReader reader(block);
    return reader.readDescriptorRoot(root);
}
