#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

// Photoshop brush files (".abr") from version 6 on keep their presets in an
// action descriptor: a tree of typed values under four-character or longer
// keys. Every count and length in it comes from the file, so each is checked
// against its limit and against the bytes that remain before it is used.

struct AbrDescriptorValue {
    QByteArray type; // four bytes as stored: "Objc", "VlLs", "TEXT" ...
    QByteArray classId;
    double number = 0.0; // "UntF", "bool", "long", "comp", "doub"
    QByteArray unit;     // "UntF"
    QString text;        // "TEXT"
    QByteArray enumType;
    QByteArray enumValue;
    QList<std::pair<QByteArray, AbrDescriptorValue>> fields; // objects and the block root
    QList<AbrDescriptorValue> items;                         // "VlLs"

    // The first field whose key, without its trailing spaces, equals key
    // ignoring letter case; null when there is none.
    const AbrDescriptorValue* child(const char* key) const;
};
// Its members are all relocatable, so lists of values grow by moving bytes.
Q_DECLARE_TYPEINFO(AbrDescriptorValue, Q_RELOCATABLE_TYPE);

// Big-endian reads that fail, rather than run past the end, when too few
// bytes remain. The buffer is shared, not copied.
class AbrByteReader {
public:
    explicit AbrByteReader(const QByteArray& bytes)
        : m_bytes(bytes) {}

    std::int64_t position() const { return m_position; }
    std::int64_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return remaining() <= 0; }

    bool skip(std::int64_t count);
    bool readUInt8(std::uint8_t& value);
    bool readUInt16(std::uint16_t& value);
    bool readUInt32(std::uint32_t& value);
    bool readInt32(std::int32_t& value);
    bool readDouble(double& value);
    bool readBytes(std::int64_t count, QByteArray& out);
    // A length of 0 means a four-byte identifier follows; longer keys are at
    // most 10,000,000 bytes.
    bool readKey(QByteArray& key);
    // A count of UTF-16 units (at most 1,000,000), then the units; zero units
    // at the end are dropped.
    bool readUnicodeString(QString& text);
    // One run-length coded row of n bytes; a run past the row is cut.
    bool readPackBits(int n, QByteArray& out);

    // A value of the given type code; fails past depth 64, on unknown types
    // and once the block's value budget is spent.
    bool readValue(const QByteArray& type, AbrDescriptorValue& value, int depth);
    bool readTypedValue(AbrDescriptorValue& value, int depth);
    // A "desc" block: 18 leading bytes, then the root's fields at depth 0.
    bool readDescriptorRoot(AbrDescriptorValue& root);

private:
    bool readCount(std::uint32_t& count, int leastItemBytes);
    bool readFields(AbrDescriptorValue& value, int childDepth);
    bool readObject(AbrDescriptorValue& value, int depth);
    bool readList(AbrDescriptorValue& value, int depth);

    const QByteArray m_bytes;
    std::int64_t m_position = 0;
    // Values a reader may still make (a preset of a brush file takes about a
    // hundred): a small hostile file could otherwise nest millions of tiny
    // values, each some 200 bytes in memory for 5 on disk.
    std::int64_t m_valuesLeft = 250000;
};

// Reads a whole "desc" block into root; false on any failure (root may then
// hold the items read before it).
bool parseAbrDescriptorBlock(const QByteArray& block, AbrDescriptorValue& root);
