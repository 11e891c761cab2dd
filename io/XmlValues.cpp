#include "io/XmlValues.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace XmlValues {

bool spelledAs(double value, double missing) {
    if (value == missing)
        return true;
    // Six digits make nothing farther off print alike.
    if (std::abs(value - missing) > 1e-5 * std::max(1.0, std::abs(missing)))
        return false;
    return real(value).text() == real(missing).text();
}

QString text(XmlReader& reader) {
    return reader.readElementText(XmlReader::SkipChildElements);
}

namespace {

// The text's bytes when it is short ASCII, as XmlString's plain readings take
// them; false for any other text, which goes Qt's way.
bool asciiBytes(QStringView text, char (&bytes)[64], qsizetype& size) {
    if (text.size() > qsizetype(sizeof bytes))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        bytes[i] = char(c);
    }
    size = text.size();
    return true;
}

} // namespace

int toInt(QStringView text) {
    char bytes[64];
    qsizetype size = 0;
    qint64 value = 0;
    if (asciiBytes(text, bytes, size) && XmlString(bytes, size).trimmed().readInteger(value))
        return intOrZero(value);
    return text.trimmed().toInt();
}

// The plain spellings our writer gives are read from the bytes; any other
// goes the way Qt reads it, blanks and all.
int toInt(const XmlString& text) {
    qint64 value = 0;
    if (text.readInteger(value) || text.trimmed().readInteger(value))
        return intOrZero(value);
    return toInt(QStringView(text.toString()));
}

namespace {

// Each byte's hex value, -1 for a byte that is no hex digit: looked up, as
// every segment's colour passes here.
constexpr std::array<qint8, 256> kHexDigits = [] {
    std::array<qint8, 256> table{};
    table.fill(-1);
    for (int c = 0; c < 10; ++c)
        table[size_t('0' + c)] = qint8(c);
    for (int c = 0; c < 6; ++c) {
        table[size_t('a' + c)] = qint8(10 + c);
        table[size_t('A' + c)] = qint8(10 + c);
    }
    return table;
}();

// Eight hex digits, the first at the lowest address, as one number; false
// when any byte is no hex digit. All eight at once in one word: every
// segment's colour is written so.
bool readEightHexDigits(const char* digits, quint32& value) {
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 high = 0x8080808080808080;
    // Byte i of the word is digit i, whatever the machine's order.
    const quint64 x = qFromLittleEndian<quint64>(digits);
    // Each byte's high bit, after adding, says whether it reached the
    // range's low end and whether it passed its high one (ASCII bytes only,
    // so no sum carries into the next byte).
    const auto within = [](quint64 bytes, quint64 low, quint64 top) {
        return (bytes + (0x80 - low) * ones) & ~(bytes + (0x7f - top) * ones) & high;
    };
    const quint64 lower = x | 0x20 * ones;
    if ((x & high) != 0 || (within(x, '0', '9') | within(lower, 'a', 'f')) != high)
        return false;
    // A digit's value is its low four bits, a letter's (bit 6 set) nine more.
    quint64 nibbles = (x & 0x0f * ones) + ((x >> 6) & ones) * 9;
    // Pairs, then fours, then all eight, the first digit ending highest.
    nibbles = (nibbles & 0x0f000f000f000f00) >> 8 | (nibbles & 0x000f000f000f000f) << 4;
    nibbles = (nibbles | nibbles >> 8) & 0x0000ffff0000ffff;
    nibbles = (nibbles | nibbles >> 16) & 0xffffffff;
    value = qbswap(quint32(nibbles));
    return true;
}

// "#rrggbb" or "#aarrggbb", the spellings our files write, read as Qt reads
// them; false for any other text.
bool readHexColor(QByteArrayView bytes, QColor& color) {
    if ((bytes.size() != 7 && bytes.size() != 9) || bytes[0] != '#')
        return false;
    // The digits as one number: 0xaarrggbb, the alpha opaque when left out.
    quint32 argb = bytes.size() == 7 ? 0xff : 0;
    if (bytes.size() == 9) {
        if (!readEightHexDigits(bytes.data() + 1, argb))
            return false;
    } else {
        int invalid = 0;
        for (qsizetype i = 1; i < bytes.size(); ++i) {
            const int digit = kHexDigits[uchar(bytes[i])];
            invalid |= digit;
            argb = argb << 4 | quint32(digit & 0xf);
        }
        if (invalid < 0)
            return false;
    }
    // Eight bits widened to sixteen, as Qt widens them.
    const auto channel = [argb](int shift) { return ushort((argb >> shift & 0xff) * 0x101); };
    color = QColor(QColor::Rgb, channel(24), channel(16), channel(8), channel(0));
    return true;
}

} // namespace

QColor toColor(const XmlString& text) {
    const QByteArrayView bytes = text.bytes();
    QColor color;
    if (text.kind() == XmlString::Plain && readHexColor(bytes, color))
        return color;
    if (text.kind() == XmlString::Plain &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QColor::fromString(QLatin1StringView(bytes.data(), bytes.size()));
    return QColor(text.toString());
}

bool readUnusualReal(const XmlString& text, double& value) {
    // Our writer puts no blanks around numbers: trimming waits for a miss.
    if (text.trimmed().readReal(value))
        return true;
    bool ok = false;
    value = text.toString().trimmed().toDouble(&ok);
    // "nan" and "inf" parse, but no stored value may be one.
    return ok && std::isfinite(value);
}

double toReal(QStringView text) {
    char bytes[64];
    qsizetype size = 0;
    double value = 0;
    if (asciiBytes(text, bytes, size) && XmlString(bytes, size).trimmed().readReal(value))
        return value;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    // "nan" and "inf" parse, but no stored value may be one.
    return ok && std::isfinite(value) ? value : 0.0;
}

bool fuzzyEqual(double a, double b) {
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool fuzzyZero(double value) {
    return std::abs(value) <= 1e-12;
}

qint64 numberAfterPrefix(QStringView name, qsizetype prefixLength) {
    const QStringView rest = name.mid(prefixLength);
    bool parsed = false;
    const qint64 value = rest.toLongLong(&parsed);
    if (parsed)
        return value;
    const bool digits = !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+');
    });
    return digits ? std::numeric_limits<qint64>::max() : 0;
}

qint64 numberAfterPrefix(const XmlString& name, qsizetype prefixLength) {
    qint64 value = 0;
    if (name.mid(prefixLength).readInteger(value))
        return value;
    return numberAfterPrefix(QStringView(name.toString()), prefixLength);
}

} // namespace XmlValues
