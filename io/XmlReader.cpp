#include "io/XmlReader.h"

#include "io/WideVectors.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("XmlReader", text);
}

// Bytes asked of the device at a time; a token longer than the buffer
// doubles it.
constexpr qsizetype kChunk = 64 * 1024;
// The most bytes takeElement() holds of one element.
constexpr qsizetype kMostTaken = 4 << 20;
// Text longer than this that the data has not ended yet is handed on in
// pieces, so that a long run of text never lies whole in memory.
constexpr qsizetype kTextPiece = 1024 * 1024;
// Deeper than any file of ours; the readers above recurse with the nesting.
constexpr qsizetype kMaxDepth = 1024;
// "&#x0000000000010FFFF;" and the like are refused beyond this.
constexpr qsizetype kMaxEntity = 32;

// The text of UTF-8 bytes. QString::fromUtf8 drops one byte-order mark at
// the start, but inside a document a U+FEFF is a character the user typed.
QString textOf(const char* data, qsizetype size) {
    const QString text = QString::fromUtf8(data, size);
    return size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? QChar(0xFEFF) + text : text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// What each ASCII byte may be in a name, looked up: names are most of what
// the parser scans.
enum NameByte : quint8 { NameStart = 1, NameChar = 2 };
constexpr std::array<quint8, 256> kNameBytes = [] {
    std::array<quint8, 256> table{};
    for (int u = 0; u < 256; ++u) {
        const bool start = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
        const bool other = (u >= '0' && u <= '9') || u == '.' || u == '-';
        table[size_t(u)] = quint8((start ? NameStart | NameChar : 0) | (other ? NameChar : 0));
    }
    return table;
}();

// Bytes that end a value child's plain text: markup, and what needs decoding
// or may begin "]]>".
// Where takeElement()'s scan of a start tag stops to look.
constexpr std::array<bool, 256> kTagStops = [] {
    std::array<bool, 256> table{};
    for (const char c : {'<', '>', '"', '\''})
        table[uchar(c)] = true;
    return table;
}();

constexpr std::array<bool, 256> kTextStops = [] {
    std::array<bool, 256> table{};
    for (const char c : {'<', '&', '\r', ']'})
        table[uchar(c)] = true;
    return table;
}();

// The places a name character can stand: Qt's reader checks element names
// and processing-instruction targets against its tables of letters, digits
// and marks, and takes an attribute name as it stands between blanks and '='.
enum NamePlace : quint8 {
    FirstInName = 1,
    InName = 2,
    FirstInAttribute = 4,
    InAttribute = 8,
};

// Qt's verdict on a character beyond ASCII in each place, asked of its
// reader once per character of a run: it refuses a no-break space, ×,
// U+3000 or U+FEFF in an element name (and U+00B7 first), by tables of its
// own that our verdict follows.
quint8 qtNameVerdict(char32_t code) {
    constexpr quint8 kKnown = 0x80;
    static std::array<std::atomic<quint8>, 0x110000> verdicts{};
    std::atomic<quint8>& known = verdicts[size_t(code)];
    quint8 verdict = known.load(std::memory_order_relaxed);
    if (verdict & kKnown)
        return verdict;
    // Not QString::fromUcs4, which drops a U+FEFF as a byte-order mark.
    const QString character = code < 0x10000 ? QString(QChar(char16_t(code)))
                                             : QString(QChar(QChar::highSurrogate(code))) +
                                                   QChar(QChar::lowSurrogate(code));
    const auto takes = [](const QString& xml) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
        return !reader.hasError();
    };
    verdict = kKnown;
    const std::pair<NamePlace, QString> places[] = {
        {FirstInName, QLatin1Char('<') + character + QLatin1String("/>")},
        {InName, QLatin1String("<a") + character + QLatin1String("/>")},
        {FirstInAttribute, QLatin1String("<a ") + character + QLatin1String("='v'/>")},
        {InAttribute, QLatin1String("<a b") + character + QLatin1String("='v'/>")},
    };
    for (const auto& [place, xml] : places)
        if (takes(xml))
            verdict |= place;
    known.store(verdict, std::memory_order_relaxed);
    return verdict;
}

// The bytes of the name character at `p` in that place, 0 when it is none
// there. The bytes before `end` are checked UTF-8.
qsizetype nameCharSize(const char* p, const char* end, NamePlace place) {
    const uchar lead = uchar(*p);
    if (lead < 0x80)
        return (kNameBytes[lead] &
                (place & (FirstInName | FirstInAttribute) ? NameStart : NameChar))
                   ? 1
                   : 0;
    const qsizetype size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (end - p < size)
        return 0;
    char32_t code = lead & (0x7F >> size);
    for (qsizetype k = 1; k < size; ++k)
        code = (code << 6) | (uchar(p[k]) & 0x3F);
    return code < 0x110000 && (qtNameVerdict(code) & place) ? size : 0;
}
bool isNameStart(const char* data, qsizetype i, qsizetype end, NamePlace place = FirstInName) {
    return nameCharSize(data + i, data + end, place) > 0;
}
// Where the name characters from `i` end.
qsizetype nameEnd(const char* data, qsizetype i, qsizetype end, NamePlace place = InName) {
    while (i < end) {
        const qsizetype size = nameCharSize(data + i, data + end, place);
        if (size == 0)
            break;
        i += size;
    }
    return i;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character an entity reference between '&' and ';' stands for; 0 when
// it stands for none.
char32_t entityValue(const char* name, qsizetype size) {
    const QByteArrayView view(name, size);
    if (size > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const char* first = name + (hex ? 2 : 1);
        const char* last = name + size;
        if (first == last)
            return 0;
        for (const char* c = first; c != last; ++c)
            if (!(isDigit(*c) || (hex && ((*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F')))))
                return 0;
        unsigned long value = 0;
        const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
        if (error != std::errc() || end != last || value > 0x10FFFF || !isXmlChar(char32_t(value)))
            return 0;
        return char32_t(value);
    }
    if (view == "amp")
        return '&';
    if (view == "lt")
        return '<';
    if (view == "gt")
        return '>';
    if (view == "quot")
        return '"';
    if (view == "apos")
        return '\'';
    return 0;
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// UTF-8 spells a text in at least as many bytes as it has UTF-16 units or
// Latin-1 characters, and in just as many only when the text is ASCII: most
// names that differ are told apart by their sizes or first bytes at once.
bool equalName(QByteArrayView bytes, QAnyStringView name) {
    return name.visit([bytes](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            if (bytes.size() < view.size())
                return false;
            if (bytes.size() == view.size()) {
                for (qsizetype i = 0; i < view.size(); ++i)
                    if (view[i].unicode() >= 0x80 || view[i].unicode() != uchar(bytes[i]))
                        return false;
                return true;
            }
            const bool asciiName =
                std::all_of(view.begin(), view.end(), [](QChar c) { return c.unicode() < 0x80; });
            return !asciiName && textOf(bytes.data(), bytes.size()) == view;
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            const QByteArrayView latin(view.data(), view.size());
            if (bytes.size() < latin.size())
                return false;
            if (bytes.size() == latin.size())
                return bytes == latin && isAscii(latin);
            return !isAscii(latin) && textOf(bytes.data(), bytes.size()) == view;
        } else {
            return bytes == QByteArrayView(view.data(), view.size());
        }
    });
}

} // namespace

// --- XmlString ---

void XmlString::appendUtf8(std::string& out) const {
    if (kind() == Plain) {
        out.append(m_data, size_t(size()));
        return;
    }
    for (qsizetype i = 0; i < size(); ++i) {
        const char c = m_data[i];
        if (c == '&' && kind() != Lines) {
            const char* end = static_cast<const char*>(std::memchr(m_data + i, ';', size() - i));
            const char32_t value = end ? entityValue(m_data + i + 1, end - m_data - i - 1) : 0;
            if (value) {
                appendCodePoint(out, value);
                i = end - m_data;
                continue;
            }
            out += c; // the parser let no other through
        } else if (c == '\r') {
            out += kind() == Attribute ? ' ' : '\n';
            if (i + 1 < size() && m_data[i + 1] == '\n')
                ++i;
        } else if (kind() == Attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else {
            out += c;
        }
    }
}

QString XmlString::toString() const {
    if (kind() == Plain)
        return textOf(m_data, size());
    std::string text;
    appendUtf8(text);
    return textOf(text.data(), qsizetype(text.size()));
}

bool XmlString::operator==(QAnyStringView text) const {
    if (kind() == Plain)
        return equalName(bytes(), text);
    return QAnyStringView::equal(toString(), text);
}

namespace {

// Calls `test` with the text as UTF-8 bytes where that needs no allocation
// (the ASCII names and words the readers look for); false when it does.
template <class Test> bool withUtf8(QAnyStringView text, bool& result, Test test) {
    return text.visit([&](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            char bytes[128];
            if (view.size() > qsizetype(sizeof bytes))
                return false;
            for (qsizetype i = 0; i < view.size(); ++i) {
                if (view[i].unicode() >= 0x80)
                    return false;
                bytes[i] = char(view[i].unicode());
            }
            result = test(QByteArrayView(bytes, view.size()));
            return true;
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            const QByteArrayView bytes(view.data(), view.size());
            if (!isAscii(bytes))
                return false;
            result = test(bytes);
            return true;
        } else {
            result = test(QByteArrayView(view.data(), view.size()));
            return true;
        }
    });
}

} // namespace

bool XmlString::startsWith(QAnyStringView text) const {
    bool result = false;
    if (kind() == Plain &&
        withUtf8(text, result, [this](QByteArrayView part) { return bytes().startsWith(part); }))
        return result;
    return toString().startsWith(text.toString());
}

bool XmlString::endsWith(QAnyStringView text) const {
    bool result = false;
    if (kind() == Plain &&
        withUtf8(text, result, [this](QByteArrayView part) { return bytes().endsWith(part); }))
        return result;
    return toString().endsWith(text.toString());
}

bool XmlString::contains(QAnyStringView text) const {
    bool result = false;
    if (kind() == Plain &&
        withUtf8(text, result, [this](QByteArrayView part) { return bytes().indexOf(part) >= 0; }))
        return result;
    return toString().contains(text.toString());
}

int XmlString::compare(QLatin1String text, Qt::CaseSensitivity cs) const {
    return QStringView(toString()).compare(text, cs);
}

XmlString XmlString::mid(qsizetype position) const {
    // Characters to bytes: every byte but a UTF-8 continuation starts one.
    qsizetype from = 0;
    for (qsizetype skipped = 0; from < size() && skipped < position; ++skipped) {
        ++from;
        while (from < size() && (uchar(m_data[from]) & 0xC0) == 0x80)
            ++from;
    }
    return XmlString(m_data + from, size() - from, kind());
}

XmlString XmlString::trimmed() const {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype from = 0;
    qsizetype to = size();
    while (from < to && blank(m_data[from]))
        ++from;
    while (to > from && blank(m_data[to - 1]))
        --to;
    return XmlString(m_data + from, to - from, kind());
}

namespace {

// A plain "[-]digits" of at most 19 bytes from `first` on, before `last`:
// where it stops, with its value; null for any other spelling or a value
// out of range.
const char* readPlainInteger(const char* first, const char* last, qint64& value) {
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    const char* stop = std::find_if_not(digits, last, isDigit);
    if (stop == digits || stop - first > 19)
        return nullptr;
    // Eighteen digits never overflow: summed here, cheaper than the call.
    if (stop - digits <= 18) {
        qint64 magnitude = 0;
        for (const char* c = digits; c != stop; ++c)
            magnitude = magnitude * 10 + (*c - '0');
        value = digits != first ? -magnitude : magnitude;
        return stop;
    }
    const auto [end, error] = std::from_chars(first, stop, value);
    return error == std::errc() && end == stop ? stop : nullptr;
}

} // namespace

bool XmlString::readInteger(qint64& value) const {
    if (kind() != Plain || size() == 0)
        return false;
    return readPlainInteger(m_data, m_data + size(), value) == m_data + size();
}

namespace {

// The powers of ten that are exact doubles.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain "[-]digits[.digits][e[+-]digits]" from `first` on, before `last`:
// where it stops, with its value; null for any other spelling, or for a
// value that is not normal or an exact zero.
inline const char* readPlainReal(const char* first, const char* last, double& value) {
    const char* c = first;
    if (c == last)
        return nullptr;
    const bool negative = *c == '-';
    if (negative)
        ++c;
    // One pass gathers the digits into an integer and counts the significant
    // ones (those after the zeros that lead them) and the decimals.
    quint64 mantissa = 0;
    int significant = 0;
    const char* integral = c;
    for (; c != last && isDigit(*c); ++c) {
        mantissa = mantissa * 10 + quint64(*c - '0');
        significant += mantissa != 0;
    }
    if (c == integral)
        return nullptr;
    int decimals = 0;
    if (c != last && *c == '.') {
        const char* fraction = ++c;
        for (; c != last && isDigit(*c); ++c) {
            mantissa = mantissa * 10 + quint64(*c - '0');
            significant += mantissa != 0;
        }
        if (c == fraction)
            return nullptr;
        decimals = int(c - fraction);
    }
    bool exponent = false;
    if (c != last && (*c == 'e' || *c == 'E')) {
        exponent = true;
        ++c;
        if (c != last && (*c == '+' || *c == '-'))
            ++c;
        const char* exponentDigits = c;
        while (c != last && isDigit(*c))
            ++c;
        if (c == exponentDigits)
            return nullptr;
    }
    // Up to 15 digits over a power of ten up to 22: both are exact doubles,
    // so one division rounds as the standard's conversion does. (Past 15
    // digits the integer may have wrapped; it is not used then.)
    if (!exponent && significant <= 15 && decimals <= 22) {
        // An integer needs no division, whose latency is most of the reading.
        const double magnitude =
            decimals == 0 ? double(mantissa) : double(mantissa) / kPowersOfTen[size_t(decimals)];
        value = negative ? -magnitude : magnitude;
        return c;
    }
    // Results at the edges of the range, where Qt's verdict may differ from
    // the standard's, are left to Qt.
    const auto [end, error] = std::from_chars(first, c, value);
    return error == std::errc() && end == c &&
                   (std::isnormal(value) || (value == 0 && significant == 0))
               ? c
               : nullptr;
}

} // namespace

bool XmlString::readReal(double& value) const {
    if (kind() != Plain || size() == 0 || size() >= 64)
        return false;
    return readPlainReal(m_data, m_data + size(), value) == m_data + size();
}

qint64 XmlString::toLongLong(bool* ok) const {
    qint64 value = 0;
    if (readInteger(value)) {
        if (ok)
            *ok = true;
        return value;
    }
    return toString().toLongLong(ok);
}

int XmlString::toInt(bool* ok) const {
    qint64 value = 0;
    if (readInteger(value)) {
        const bool fits =
            value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
        if (ok)
            *ok = fits;
        return fits ? int(value) : 0;
    }
    return toString().toInt(ok);
}

uint XmlString::toUInt(bool* ok) const {
    return toString().toUInt(ok);
}

double XmlString::toDouble(bool* ok) const {
    double value = 0;
    if (readReal(value)) {
        if (ok)
            *ok = true;
        return value;
    }
    return toString().toDouble(ok);
}

// --- XmlAttributes ---

XmlAttributes::XmlAttributes(const XmlAttributes& other) {
    copyFrom(other);
}

XmlAttributes& XmlAttributes::operator=(const XmlAttributes& other) {
    if (this != &other)
        copyFrom(other);
    return *this;
}

void XmlAttributes::copyFrom(const XmlAttributes& other) {
    m_entries = other.m_entries;
    m_own.clear();
    m_own.append(other.m_base, other.m_span);
    m_base = m_own.constData();
    m_span = other.m_span;
}

qsizetype XmlAttributes::find(QAnyStringView name) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (equalName(QByteArrayView(m_base + entry.nameStart, entry.nameSize), name))
            return i;
    }
    return -1;
}

XmlString XmlAttributes::value(QAnyStringView name) const {
    const qsizetype index = find(name);
    return index < 0 ? XmlString() : valueAt(index);
}

XmlString XmlAttributes::nameAt(qsizetype index) const {
    const Entry& entry = m_entries[index];
    return XmlString(m_base + entry.nameStart, entry.nameSize);
}

XmlString XmlAttributes::valueAt(qsizetype index) const {
    const Entry& entry = m_entries[index];
    return XmlString(m_base + entry.valueStart, entry.valueSize, entry.kind);
}

// --- XmlReader ---

XmlReader::XmlReader(const QByteArray& bytes)
    : m_buffer(bytes) {
    init();
}

XmlReader::XmlReader(const QString& text)
    : m_buffer(text.toUtf8()) {
    init();
}

XmlReader::XmlReader(const QByteArray& taken, int enclosingDepth)
    : m_buffer(taken)
    , m_enclosingDepth(enclosingDepth) {
    m_data = m_buffer.constData();
    m_checked = m_buffer.size();
    // Unchecked here: a line end may stand anywhere.
    m_lastLineEnd = m_checked - 1;
}

XmlReader::XmlReader(QIODevice* device)
    : m_device(device)
    , m_pieces(dynamic_cast<XmlPieceSource*>(device))
    , m_deviceDone(device == nullptr) {
    init();
}

void XmlReader::init() {
    m_data = m_buffer.constData();
    check();
}

// Finds how far the bytes are valid UTF-8 of characters XML allows; a
// sequence cut by the end of what has been read waits for the next piece.
void XmlReader::check() {
    const auto* bytes = reinterpret_cast<const uchar*>(m_buffer.constData());
    const qsizetype size = m_buffer.size();
    qsizetype i = m_checked;
    while (i < size) {
        // Our bodies are mostly ASCII without line ends: sixteen or eight
        // bytes at a time while none is above 0x7F or below 0x20.
#ifdef __SSE2__
        // Compared as signed, bytes from 0x80 up fall below a space too.
        const __m128i space = _mm_set1_epi8(0x20);
        // Sixty-four bytes a step while every byte passes: one test for four loads.
        const auto below = [&](qsizetype at) {
            return _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)),
                                  space);
        };
        while (size - i >= 64 &&
               !_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(below(i), below(i + 16)),
                                               _mm_or_si128(below(i + 32), below(i + 48)))))
            i += 64;
        while (size - i >= 16 &&
               !_mm_movemask_epi8(_mm_cmplt_epi8(
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), space)))
            i += 16;
#endif
        constexpr quint64 kHigh = 0x8080808080808080ULL;
        constexpr quint64 kBlanks = 0x2020202020202020ULL;
        while (size - i >= 8) {
            quint64 word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & kHigh) || ((word - kBlanks) & ~word & kHigh))
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const uchar c = bytes[i];
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r') {
                if (c == '\n')
                    m_lastLineEnd = i;
                ++i;
                continue;
            }
            m_invalidByte = true;
            break;
        }
        int length = 0;
        char32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            m_invalidByte = true;
            break;
        }
        if (i + length > size) {
            // A sequence the data's end cuts short is dropped, as Qt's
            // decoder drops it, when what stands of it could begin a
            // character.
            bool opening = c >= 0xC2 && c <= 0xF4;
            for (qsizetype k = i + 1; k < size; ++k)
                opening &= (bytes[k] & 0xC0) == 0x80;
            m_invalidByte = m_deviceDone && !opening;
            break;
        }
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            valid &= (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || code < kLeast[length] || !isXmlChar(code)) {
            m_invalidByte = true;
            break;
        }
        i += length;
    }
    m_checked = i;
}

bool XmlReader::fill() {
    if (m_deviceDone || m_invalidByte)
        return false;
    // What lies before the current token, and before text kept for the
    // caller, is no longer needed.
    const qsizetype drop = m_keepFrom >= 0 ? std::min(m_keepFrom, m_tokenStart) : m_tokenStart;
    if (drop > 0) {
        // Our bodies hold few line ends: found by memchr, not byte by byte,
        // and none looked for past the last one check() met.
        const char* last = m_buffer.constData() + std::min(drop, m_lastLineEnd + 1);
        const qint64 before = m_droppedLines;
        for (const char* c = m_buffer.constData();
             (c = static_cast<const char*>(std::memchr(c, '\n', size_t(last - c)))); ++c)
            ++m_droppedLines;
        if (m_lineMark >= drop) {
            m_lineMark -= drop;
            m_lineMarkEnds -= m_droppedLines - before;
        } else {
            m_lineMark = 0;
            m_lineMarkEnds = 0;
        }
    }
    qint64 read = 0;
    // New bytes the source vouches for go unchecked once all before them are.
    bool plain = false;
    if (m_pieces) {
        const bool allChecked = m_checked == m_buffer.size();
        read = takePieces(drop, plain);
        plain &= allChecked;
    } else {
        // Frames handed on (takeElement) share the bytes: what is kept then
        // goes to a buffer of its own, rather than the whole copied to be cut.
        if (drop > 0 && m_buffer.isDetached())
            m_buffer.remove(0, drop);
        else if (drop > 0)
            m_buffer = QByteArray(m_buffer.constData() + drop, m_buffer.size() - drop);
        const qsizetype had = m_buffer.size();
        const qsizetype wanted = std::max(kChunk, had);
        m_buffer.resize(had + wanted);
        read = m_device->read(m_buffer.data() + had, wanted);
        m_buffer.resize(had + std::max<qint64>(read, 0));
    }
    if (drop > 0) {
        m_pos -= drop;
        m_checked -= drop;
        m_lastLineEnd = std::max<qsizetype>(m_lastLineEnd - drop, -1);
        m_tokenStart -= drop;
        if (m_keepFrom >= 0)
            m_keepFrom -= drop;
    }
    m_data = m_buffer.constData();
    // The data's end is news too: the parser looks once more, knowing it.
    if (read <= 0)
        m_deviceDone = true;
    if (plain)
        m_checked = m_buffer.size();
    check();
    return true;
}

qint64 XmlReader::takePieces(qsizetype drop, bool& plain) {
    const QByteArrayView kept = QByteArrayView(m_buffer).sliced(drop);
    // At least as many new bytes as are kept, as a device's read takes them:
    // a token over many pieces is copied a few times, not once a piece.
    QByteArray pieces;
    QByteArray piece;
    plain = true;
    bool piecePlain = false;
    while (pieces.size() < std::max(kChunk, kept.size()) &&
           m_pieces->takePiece(piece, piecePlain)) {
        plain &= piecePlain;
        if (pieces.isEmpty())
            pieces.swap(piece);
        else
            pieces.append(piece);
    }
    const qint64 read = pieces.size();
    pieces.prepend(kept);
    m_buffer.swap(pieces);
    return read;
}

XmlReader::Step XmlReader::fail(Error error, const QString& message) {
    m_error = error;
    m_errorString = message;
    m_type = Invalid;
    if (m_errorAt < 0)
        m_errorAt = m_pos;
    return Step::Done;
}

XmlReader::Step XmlReader::failAt(qsizetype position, const QString& message) {
    m_errorAt = position;
    return fail(NotWellFormedError, message);
}

void XmlReader::raiseError(const QString& message) {
    m_errorAt = m_tokenStart;
    fail(CustomError, message);
}

void XmlReader::adoptError(Error error, const QString& message, qint64 line) {
    fail(error, message);
    m_adoptedLine = line;
}

qint64 XmlReader::lineNumber() const {
    if (m_adoptedLine >= 0)
        return m_adoptedLine;
    const qsizetype at =
        std::clamp<qsizetype>(m_errorAt >= 0 ? m_errorAt : m_tokenStart, 0, m_buffer.size());
    return 1 + m_droppedLines + std::count(m_buffer.cbegin(), m_buffer.cbegin() + at, '\n');
}

bool XmlReader::atEnd() const {
    return m_error != NoError || m_type == EndDocument;
}

bool XmlReader::isWhitespace() const {
    if (m_type != Characters)
        return false;
    const QByteArrayView bytes = m_text.bytes();
    return std::all_of(bytes.begin(), bytes.end(), isBlank);
}

QByteArrayView XmlReader::rawToken() const {
    if (m_pendingEnd || m_type == Invalid)
        return {};
    return QByteArrayView(m_data + m_tokenStart, m_pos - m_tokenStart);
}

XmlReader::Step XmlReader::token(TokenType type, qsizetype end) {
    m_type = type;
    m_pos = end;
    return Step::Done;
}

XmlReader::TokenType XmlReader::readNext() {
    if (m_error != NoError)
        return Invalid;
    if (m_wholeTextEnd >= 0)
        openWholeChild();
    if (m_type == EndDocument)
        return EndDocument;
    if (m_pendingEnd) {
        // The end of "<a/>": its name is the one the start gave.
        m_pendingEnd = false;
        m_attributes.forget();
        m_type = EndElement;
        if (m_openStarts.isEmpty())
            m_rootDone = true;
        return m_type;
    }
    m_name = {};
    m_text = {};
    m_attributes.forget();
    do {
        m_tokenStart = m_pos;
        while (parseToken() == Step::More) {
            if (!fill()) {
                endOfData();
                break;
            }
        }
        // Blanks around the root are no token, as Qt has it.
    } while (m_type == Characters && m_openStarts.isEmpty());
    return m_type;
}

XmlReader::Step XmlReader::endOfData() {
    if (m_invalidByte)
        return failAt(m_checked, tr("Encountered incorrectly encoded content."));
    return fail(PrematureEndOfDocumentError, tr("Premature end of document."));
}

XmlReader::Step XmlReader::parseToken() {
    m_pos = m_tokenStart;
    const qsizetype end = m_checked;
    if (m_type == NoToken)
        return parseDeclaration();
    if (m_pos >= end) {
        if (m_rootDone && m_deviceDone && !m_invalidByte)
            return token(EndDocument, m_pos);
        return Step::More;
    }
    if (m_data[m_pos] != '<')
        return parseText();
    if (m_pos + 1 >= end)
        return Step::More;
    switch (m_data[m_pos + 1]) {
    case '/':
        return parseEndTag();
    case '!':
        return parseMarkupDeclaration();
    case '?':
        return parseProcessingInstruction();
    default:
        return parseStartTag();
    }
}

// The document's start: an XML declaration, if there is one.
XmlReader::Step XmlReader::parseDeclaration() {
    const qsizetype end = m_checked;
    // A byte-order mark is no part of the text.
    const QByteArrayView mark("\xEF\xBB\xBF");
    const QByteArrayView start(m_data + m_pos, std::min<qsizetype>(end - m_pos, mark.size()));
    // Looked for once: a second mark is text before the root.
    if (!m_markChecked) {
        if (start.size() < mark.size() && mark.startsWith(start) && !m_deviceDone)
            return Step::More;
        m_markChecked = true;
        if (start == mark)
            m_tokenStart = m_pos += mark.size();
    }
    const QByteArrayView head(m_data + m_pos, std::min<qsizetype>(end - m_pos, 6));
    if (QByteArrayView("<?xml ").first(head.size()) == head && head.size() < 6 && !m_deviceDone)
        return Step::More;
    if (!head.startsWith("<?xml") || head.size() < 6 || !isBlank(head[5]))
        return token(StartDocument, m_pos);
    const char* close =
        static_cast<const char*>(memmem(m_data + m_pos, size_t(end - m_pos), "?>", 2));
    if (!close)
        return Step::More;
    const QByteArray declaration(m_data + m_pos + 5, close - m_data - m_pos - 5);
    // Its pseudo-attributes read as a start tag's do.
    XmlReader pseudo(QByteArray("<x") + declaration + "/>");
    pseudo.readNextStartElement();
    const XmlAttributes& pseudoAttributes = pseudo.attributes();
    const XmlString version = pseudoAttributes.value(QLatin1String("version"));
    const XmlString encoding = pseudoAttributes.value(QLatin1String("encoding"));
    const XmlString standalone = pseudoAttributes.value(QLatin1String("standalone"));
    if (pseudo.hasError() || version.isEmpty() || pseudoAttributes.nameAt(0) != "version")
        return failAt(m_pos, tr("Invalid XML declaration."));
    // As Qt: version, encoding and standalone alone, in that order.
    for (qsizetype i = 1; i < pseudoAttributes.size(); ++i) {
        const XmlString name = pseudoAttributes.nameAt(i);
        const bool known =
            name == QLatin1String("encoding") ||
            (name == QLatin1String("standalone") && i == pseudoAttributes.size() - 1);
        if (!known)
            return failAt(m_pos, tr("Invalid attribute in XML declaration."));
    }
    if (pseudoAttributes.hasAttribute(QLatin1String("standalone")) &&
        standalone != QLatin1String("yes") && standalone != QLatin1String("no"))
        return failAt(m_pos, tr("Standalone accepts only yes or no."));
    // As Qt: 1.0 alone.
    if (version != QLatin1String("1.0"))
        return failAt(m_pos, version.contains(QLatin1String(" "))
                                 ? tr("Invalid XML version string.")
                                 : tr("Unsupported XML version."));
    if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0 &&
        encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
        return failAt(m_pos, tr("Encoding %1 is unsupported").arg(encoding.toString()));
    return token(StartDocument, close - m_data + 2);
}

bool XmlReader::scanEntity(qsizetype& position, qsizetype end) {
    const qsizetype limit = std::min(end, position + kMaxEntity);
    const char* semicolon =
        static_cast<const char*>(std::memchr(m_data + position, ';', size_t(limit - position)));
    if (!semicolon || entityValue(m_data + position + 1, semicolon - m_data - position - 1) == 0)
        return false;
    position = semicolon - m_data;
    return true;
}

XmlReader::Step XmlReader::parseStartTag() {
    const qsizetype end = m_checked;
    if (m_rootDone)
        return failAt(m_pos, tr("Extra content at end of document."));
    qsizetype i = m_pos + 1;
    if (!isNameStart(m_data, i, end))
        return failAt(i, tr("Expected an element name."));
    i = nameEnd(m_data, i, end);
    if (i >= end)
        return Step::More;
    const qsizetype nameStart = m_pos + 1;
    const qsizetype nameSize = i - nameStart;
    XmlAttributes& attributes = m_attributes;
    attributes.m_base = m_data;
    attributes.forget();
    for (;;) {
        const qsizetype beforeBlanks = i;
        while (i < end && isBlank(m_data[i]))
            ++i;
        if (i >= end)
            return Step::More;
        const char c = m_data[i];
        if (c == '>' || c == '/') {
            if (c == '/') {
                if (i + 1 >= end)
                    return Step::More;
                if (m_data[i + 1] != '>')
                    return failAt(i, tr("Expected '>'."));
                ++i;
                m_pendingEnd = true;
            }
            break;
        }
        if (i == beforeBlanks || !isNameStart(m_data, i, end, FirstInAttribute))
            return failAt(i, c == ':' || m_data[i - 1] == ':'
                                 ? tr("Namespace prefixes are not supported.")
                                 : tr("Expected an attribute name or '>'."));
        XmlAttributes::Entry entry{};
        entry.nameStart = i;
        i = nameEnd(m_data, i, end, InAttribute);
        entry.nameSize = i - entry.nameStart;
        while (i < end && isBlank(m_data[i]))
            ++i;
        if (i >= end)
            return Step::More;
        if (m_data[i] == ':')
            return failAt(i, tr("Namespace prefixes are not supported."));
        if (m_data[i] != '=')
            return failAt(i, tr("Expected '='."));
        ++i;
        while (i < end && isBlank(m_data[i]))
            ++i;
        if (i >= end)
            return Step::More;
        const char quote = m_data[i];
        if (quote != '"' && quote != '\'')
            return failAt(i, tr("Expected a quoted attribute value."));
        ++i;
        const char* close =
            static_cast<const char*>(std::memchr(m_data + i, quote, size_t(end - i)));
        if (!close)
            return Step::More;
        entry.valueStart = i;
        entry.valueSize = close - m_data - i;
        entry.kind = XmlString::Plain;
        for (qsizetype k = i; k < entry.valueStart + entry.valueSize; ++k) {
            const char v = m_data[k];
            if (v == '<')
                return failAt(k, tr("Attribute values may not hold '<'."));
            if (v == '&') {
                if (!scanEntity(k, entry.valueStart + entry.valueSize))
                    return failAt(k, tr("Invalid entity reference."));
                entry.kind = XmlString::Attribute;
            } else if (v == '\t' || v == '\n' || v == '\r') {
                entry.kind = XmlString::Attribute;
            }
        }
        const QByteArrayView name(m_data + entry.nameStart, entry.nameSize);
        for (const XmlAttributes::Entry& other : attributes.m_entries)
            if (QByteArrayView(m_data + other.nameStart, other.nameSize) == name)
                return failAt(entry.nameStart,
                              tr("Attribute '%1' redefined.").arg(QString::fromUtf8(name)));
        attributes.m_entries.append(entry);
        i = close - m_data + 1;
    }
    if (m_openStarts.size() + m_enclosingDepth >= kMaxDepth)
        return failAt(m_pos, tr("Elements are nested too deeply."));
    // Entries are kept relative to the token, so that a copy can hold its bytes.
    attributes.m_base = m_data + m_pos;
    for (XmlAttributes::Entry& entry : attributes.m_entries) {
        entry.nameStart -= m_pos;
        entry.valueStart -= m_pos;
    }
    attributes.m_span = i - m_pos;
    m_name = XmlString(m_data + nameStart, nameSize);
    m_rootSeen = true;
    if (!m_pendingEnd) {
        m_openStarts.append(qsizetype(m_openNames.size()));
        m_openNames.append(m_data + nameStart, nameSize);
    }
    return token(StartElement, i + 1);
}

XmlReader::Step XmlReader::parseEndTag() {
    const qsizetype end = m_checked;
    qsizetype i = nameEnd(m_data, m_pos + 2, end);
    const qsizetype tagNameEnd = i;
    while (i < end && isBlank(m_data[i]))
        ++i;
    if (i >= end)
        return Step::More;
    if (m_data[i] != '>')
        return failAt(i, tr("Expected '>'."));
    const QByteArrayView name(m_data + m_pos + 2, tagNameEnd - m_pos - 2);
    if (m_openStarts.isEmpty() || openName() != name)
        return failAt(m_pos, tr("Opening and ending tag mismatch."));
    m_openNames.resize(m_openStarts.last());
    m_openStarts.removeLast();
    if (m_openStarts.isEmpty())
        m_rootDone = true;
    m_name = XmlString(name.data(), name.size());
    return token(EndElement, i + 1);
}

// Comments, CDATA sections, and the DTD we refuse.
XmlReader::Step XmlReader::parseMarkupDeclaration() {
    const qsizetype end = m_checked;
    const QByteArrayView rest(m_data + m_pos, end - m_pos);
    const auto opens = [&rest](QByteArrayView start) {
        return rest.size() >= start.size()              ? int(rest.startsWith(start))
               : QByteArrayView(start).startsWith(rest) ? -1
                                                        : 0;
    };
    const auto terminated = [&](qsizetype from, QByteArrayView close) -> const char* {
        return static_cast<const char*>(
            memmem(m_data + from, size_t(end - from), close.data(), size_t(close.size())));
    };
    if (const int comment = opens("<!--")) {
        if (comment < 0)
            return Step::More;
        const qsizetype from = m_pos + 4;
        const char* dashes = terminated(from, "--");
        if (!dashes)
            return Step::More;
        if (dashes + 2 >= m_data + end)
            return Step::More;
        if (dashes[2] != '>')
            return failAt(dashes - m_data, tr("Comments may not hold '--'."));
        m_text = XmlString(m_data + from, dashes - m_data - from, XmlString::Lines);
        return token(Comment, dashes - m_data + 3);
    }
    if (const int cdata = opens("<![CDATA[")) {
        if (cdata < 0)
            return Step::More;
        if (m_openStarts.isEmpty())
            return failAt(m_pos, tr("Start tag expected."));
        const qsizetype from = m_pos + 9;
        const char* close = terminated(from, "]]>");
        if (!close)
            return Step::More;
        m_text = XmlString(m_data + from, close - m_data - from, XmlString::Lines);
        return token(Characters, close - m_data + 3);
    }
    if (opens("<!DOCTYPE") < 0)
        return Step::More;
    return failAt(m_pos, tr("Document type definitions are not supported."));
}

XmlReader::Step XmlReader::parseProcessingInstruction() {
    const qsizetype end = m_checked;
    qsizetype i = m_pos + 2;
    if (i < end && !isNameStart(m_data, i, end))
        return failAt(i, tr("Expected a processing instruction target."));
    i = nameEnd(m_data, i, end);
    if (i >= end)
        return Step::More;
    const QByteArrayView target(m_data + m_pos + 2, i - m_pos - 2);
    if (target.compare("xml", Qt::CaseInsensitive) == 0)
        return failAt(m_pos, tr("XML declaration not at start of document."));
    if (m_data[i] != '?' && !isBlank(m_data[i]))
        return failAt(i, tr("Expected '?>'."));
    const char* close = static_cast<const char*>(memmem(m_data + i, size_t(end - i), "?>", 2));
    if (!close)
        return Step::More;
    return token(ProcessingInstruction, close - m_data + 2);
}

XmlReader::Step XmlReader::parseText() {
    const qsizetype end = m_checked;
    const char* open =
        static_cast<const char*>(std::memchr(m_data + m_pos, '<', size_t(end - m_pos)));
    qsizetype stop = open ? open - m_data : end;
    if (!open) {
        if (m_openStarts.isEmpty() && m_deviceDone && !m_invalidByte)
            stop = end; // blanks after the root, or text where none may be
        else if (stop - m_pos < kTextPiece || m_deviceDone)
            return Step::More;
        else {
            // A piece of a long text: cut where no character, line end or
            // entity reference is split.
            while (stop > m_pos && (uchar(m_data[stop - 1]) >= 0x80 || m_data[stop - 1] == '\r' ||
                                    m_data[stop - 1] == ']'))
                --stop;
            const qsizetype from = std::max(m_pos, stop - kMaxEntity);
            const char* amp =
                static_cast<const char*>(memrchr(m_data + from, '&', size_t(stop - from)));
            if (amp && !std::memchr(amp, ';', size_t(m_data + stop - amp)))
                stop = amp - m_data;
            if (stop == m_pos)
                return Step::More;
        }
    }
    XmlString::Kind kind = XmlString::Plain;
    bool blank = true;
    for (qsizetype k = m_pos; k < stop; ++k) {
        const char c = m_data[k];
        if (isBlank(c)) {
            if (c == '\r')
                kind = XmlString::Text;
            continue;
        }
        blank = false;
        if (c == '&') {
            if (!scanEntity(k, stop))
                return failAt(k, tr("Invalid entity reference."));
            kind = XmlString::Text;
        } else if (c == ']' && k + 2 < stop && m_data[k + 1] == ']' && m_data[k + 2] == '>') {
            return failAt(k, tr("Sequence ']]>' not allowed in content."));
        }
    }
    if (!blank && m_openStarts.isEmpty())
        return failAt(m_pos, m_rootDone ? tr("Extra content at end of document.")
                                        : tr("Start tag expected."));
    m_text = XmlString(m_data + m_pos, stop - m_pos, kind);
    return token(Characters, stop);
}

inline bool XmlReader::atWholeToken() const {
    // Where readNext() would go on with no more than the bytes that follow.
    return m_error == NoError && !m_pendingEnd && m_wholeTextEnd < 0 && m_type != NoToken &&
           !m_openStarts.isEmpty();
}

inline qsizetype XmlReader::shortcutStart() const {
    if (!atWholeToken())
        return -1;
    // Blanks between children are text readNextStartElement() passes over.
    qsizetype i = m_pos;
    while (i < m_checked && isBlank(m_data[i]))
        ++i;
    return i;
}

#ifdef __SSE2__
namespace {

__m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
__m128i inRange(__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(char(low - 1))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(char(high + 1))));
}
// Bits of the ASCII name characters among sixteen bytes; a byte from 0x80
// up is none here (compared as signed, it falls below every range).
unsigned asciiNameBits(__m128i bytes) {
    const __m128i letter = inRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i other =
        _mm_or_si128(_mm_or_si128(inRange(bytes, '-', '.'), inRange(bytes, '0', '9')),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(letter, other)));
}
// Bits of the bytes that end a value child's plain text (kTextStops).
unsigned textStopBits(__m128i bytes) {
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8(']'))));
    return unsigned(_mm_movemask_epi8(stops));
}

} // namespace
#endif

bool XmlReader::readNextStartElement() {
    // The two shortcuts past the tokenizer, told apart by the byte after '<'.
    const qsizetype at = shortcutStart();
    if (at >= 0 && m_checked - at >= 2 && m_data[at] == '<') {
        if (m_data[at + 1] == '/') {
            if (endParent(at))
                return false;
        } else if (startChild(at)) {
            return true;
        }
    }
    while (readNext() != Invalid) {
        if (m_type == EndElement || m_type == EndDocument)
            return false;
        if (m_type == StartElement)
            return true;
    }
    return false;
}

void XmlReader::skipCurrentElement() {
    int depth = 1;
    while (depth > 0 && readNext() != Invalid) {
        if (m_type == EndElement)
            --depth;
        else if (m_type == StartElement)
            ++depth;
        else if (m_type == EndDocument)
            return;
    }
}

inline qsizetype XmlReader::nameStop(qsizetype nameStart) const {
#ifdef __SSE2__
    // An ASCII name under 32 bytes, told sixteen bytes at a time.
    if (m_checked - nameStart >= 32) {
        unsigned bits = asciiNameBits(load16(m_data + nameStart));
        if (bits == 0xFFFF)
            bits |= asciiNameBits(load16(m_data + nameStart + 16)) << 16;
        const int size = std::countr_one(bits);
        if (size < 32 && uchar(m_data[nameStart + size]) < 0x80)
            return nameStart + size;
    }
#endif
    return nameEnd(m_data, nameStart, m_checked);
}

inline qsizetype XmlReader::plainTextEnd(qsizetype i) const {
#ifdef __SSE2__
    for (; m_checked - i >= 16; i += 16)
        if (const unsigned stops = textStopBits(load16(m_data + i)))
            return i + std::countr_zero(stops);
#endif
    while (i < m_checked && !kTextStops[uchar(m_data[i])])
        ++i;
    return i;
}

inline bool XmlReader::endTagAt(qsizetype at, qsizetype nameStart, qsizetype nameSize) const {
    const char* data = m_data;
    const qsizetype close = at + 2 + nameSize;
    if (close >= m_checked || data[at] != '<' || data[at + 1] != '/' || data[close] != '>')
        return false;
    const char* closeName = data + at + 2;
#ifdef __SSE2__
    // Compared in two blocks where the bytes reach that far.
    if (nameSize <= 32 && m_checked - (at + 2) >= 32) {
        const auto same = [&](int offset) {
            return quint32(_mm_movemask_epi8(
                _mm_cmpeq_epi8(load16(closeName + offset), load16(data + nameStart + offset))));
        };
        const quint64 wanted = (quint64(1) << nameSize) - 1;
        return ((same(0) | quint64(same(16)) << 16) & wanted) == wanted;
    }
#endif
    // Names are short: compared in place rather than by a call.
    for (qsizetype k = 0; k < nameSize; ++k)
        if (closeName[k] != data[nameStart + k])
            return false;
    return true;
}

[[gnu::always_inline]] inline bool XmlReader::findWholeChild(qsizetype i, qsizetype& nameSize,
                                                             qsizetype& textEnd) const {
    if (m_openStarts.size() + m_enclosingDepth >= kMaxDepth || m_checked - i < 4 ||
        m_data[i] != '<' || !isNameStart(m_data, i + 1, m_checked))
        return false;
    const qsizetype stop = nameStop(i + 1);
    if (stop >= m_checked || m_data[stop] != '>')
        return false;
    nameSize = stop - i - 1;
    textEnd = plainTextEnd(stop + 1);
    return endTagAt(textEnd, i + 1, nameSize);
}

bool XmlReader::startChild(qsizetype i) {
    const char* data = m_data;
    const qsizetype nameStart = i + 1;
    if (m_openStarts.size() + m_enclosingDepth >= kMaxDepth ||
        !isNameStart(data, nameStart, m_checked))
        return false;
    const qsizetype stop = nameStop(nameStart);
    if (stop >= m_checked || data[stop] != '>')
        return false;
    const qsizetype nameSize = stop - nameStart;
    const qsizetype textStart = stop + 1;
    m_name = XmlString(data + nameStart, nameSize);
    m_text = {};
    m_attributes.forget();
    m_tokenStart = i;
    token(StartElement, textStart);
    // A record's first child follows its start tag at once: there is no
    // text to look at. Any other may be a plain value, ended at once.
    const bool record =
        m_checked - textStart >= 2 && data[textStart] == '<' && data[textStart + 1] != '/';
    if (!record) {
        const qsizetype textEnd = plainTextEnd(textStart);
        if (endTagAt(textEnd, nameStart, nameSize)) {
            m_wholeTextEnd = textEnd;
            return true;
        }
    }
    m_openStarts.append(qsizetype(m_openNames.size()));
    m_openNames.append(data + nameStart, nameSize);
    return true;
}

bool XmlReader::readValueChild(XmlString& name, XmlString& text) {
    const qsizetype at = shortcutStart();
    qsizetype nameSize = 0;
    qsizetype textEnd = 0;
    if (at < 0 || !findWholeChild(at, nameSize, textEnd))
        return false;
    // Where readNextStartElement() and readElementTextView() leave the
    // reader, without standing on the start in between.
    const qsizetype textStart = at + 1 + nameSize + 1;
    name = XmlString(m_data + at + 1, nameSize);
    text = textEnd > textStart ? XmlString(m_data + textStart, textEnd - textStart) : XmlString();
    passValueChild(textEnd, nameSize);
    return true;
}

inline void XmlReader::passValueChild(qsizetype textEnd, qsizetype nameSize) {
    m_name = XmlString(m_data + textEnd + 2, nameSize);
    m_text = {};
    m_attributes.forget();
    m_tokenStart = textEnd;
    m_type = EndElement;
    m_pos = textEnd + 2 + nameSize + 1;
}

namespace {

static_assert(std::endian::native == std::endian::little,
              "the digits are summed from a little-endian load");

quint64 loadWord(const char* bytes) {
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether the `size` bytes at `a` and `b` are the same. Names are short:
// compared in place as two words that may overlap, rather than by a call.
bool sameName(const char* a, const char* b, qsizetype size) {
    const auto same = [&](qsizetype at, auto word) {
        decltype(word) x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x == y;
    };
    if (size >= 8 && size <= 16)
        return same(0, quint64()) && same(size - 8, quint64());
    if (size >= 4 && size < 8)
        return same(0, quint32()) && same(size - 4, quint32());
    return std::memcmp(a, b, size_t(size)) == 0;
}

// What a value child's text holds among the sixteen bytes from `p` on: a
// bit for each ASCII digit, and where the first '<' is (16 when none is).
struct ShortText {
    unsigned digits = 0;
    int end = 16;
};
ShortText shortText(const char* p) {
#ifdef __SSE2__
    const __m128i bytes = load16(p);
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const unsigned digits =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)));
    const unsigned markup = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
    return {digits, std::countr_zero(markup | 0x10000)};
#else
    ShortText text;
    for (int k = 0; k < 16; ++k)
        text.digits |= unsigned(isDigit(p[k])) << k;
    text.end = int(std::find(p, p + 16, '<') - p);
    return text;
#endif
}

// The value of the first `count` (1 to 8) bytes of `word`, ASCII digits,
// the first the most significant.
quint64 digitsValue(quint64 word, int count) {
    // The digits to the word's top bytes; the zero bytes below lead them.
    word <<= 8 * (8 - count);
    word = (word & 0x0F0F0F0F0F0F0F0FULL) * (10 * 256 + 1) >> 8;
    word = (word & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1) >> 16;
    return (word & 0x0000FFFF0000FFFFULL) * (10000 * (quint64(1) << 32) + 1) >> 32;
}

constexpr std::array<quint64, 9> kTens = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The numbers our writers write, as a value child's text ended by markup
// within sixteen bytes, 32 readable from `first`: "[-]digits" (up to eight)
// or "[-]digits.digits" (up to eight each side, fifteen in all). Where the
// text ends, with its value as readPlainInteger() or readPlainReal() gives
// it; null for any other text, which those read. The end is found from the
// markup alone, so that the next child's bytes never wait for the digits.
const char* readShortInteger(const char* first, qint64& value) {
    const ShortText text = shortText(first);
    const int sign = first[0] == '-';
    const unsigned others = ((1u << text.end) - 1) & ~text.digits & ~unsigned(sign);
    const int count = text.end - sign;
    if (text.end == 16 || others || count < 1 || count > 8)
        return nullptr;
    const qint64 magnitude = qint64(digitsValue(loadWord(first + sign), count));
    value = sign ? -magnitude : magnitude;
    return first + text.end;
}

[[gnu::always_inline]] inline const char* readShortReal(const char* first, double& value) {
    const ShortText text = shortText(first);
    const int sign = first[0] == '-';
    // Bytes that are no digit: at most one, the point.
    const unsigned others = ((1u << text.end) - 1) & ~text.digits & ~unsigned(sign);
    const int point = others ? std::countr_zero(others) : text.end;
    const int whole = point - sign;
    const int decimals = others ? text.end - point - 1 : 0;
    if (text.end == 16 || (others & (others - 1)) || (others && first[point] != '.') || whole < 1 ||
        whole > 8 || (others && decimals < 1) || decimals > 8 || whole + decimals > 15)
        return nullptr;
    const quint64 word = loadWord(first + sign);
    quint64 mantissa = 0;
    if (decimals == 0) {
        mantissa = digitsValue(word, whole);
    } else if (whole + decimals < 8) {
        // All the digits in the one word, the point taken out from between them.
        const quint64 integral = (quint64(1) << (8 * whole)) - 1;
        mantissa = digitsValue((word & integral) | (word >> 8 & ~integral), whole + decimals);
    } else {
        mantissa = digitsValue(word, whole) * kTens[size_t(decimals)] +
                   digitsValue(loadWord(first + point + 1), decimals);
    }
    // Both exact doubles: one division rounds as the standard's conversion.
    const double magnitude =
        decimals == 0 ? double(mantissa) : double(mantissa) / kPowersOfTen[size_t(decimals)];
    // Signed by an exact multiplication rather than a branch ("-0" is -0 too).
    static constexpr double kSigns[] = {1.0, -1.0};
    value = magnitude * kSigns[sign];
    return first + text.end;
}

} // namespace

[[gnu::always_inline]] inline bool XmlTag::Bytes::standsAt(const char* p,
                                                           qsizetype readable) const {
#ifdef __SSE2__
    if (readable >= 32) {
        const auto same = [&](int offset) {
            return quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(
                load16(p + offset),
                _mm_load_si128(reinterpret_cast<const __m128i*>(bytes.data() + offset)))));
        };
        // Most tags fit the first block: the second is compared only for
        // the longer ones.
        const quint32 first = same(0);
        if (size <= 16)
            return (~first & mask) == 0;
        return (~(first | same(16) << 16) & mask) == 0;
    }
#endif
    return readable >= size && std::memcmp(p, bytes.data(), size_t(size)) == 0;
}

XmlTag::XmlTag(std::string_view name)
    : m_size(std::clamp<qsizetype>(qsizetype(name.size()), 1, kMaxName)) {
    Q_ASSERT(name.size() >= 1 && qsizetype(name.size()) <= kMaxName);
    const size_t size = std::min(name.size(), size_t(m_size));
    const auto fill = [&](Bytes& tag, std::string_view open) {
        std::memcpy(tag.bytes.data(), open.data(), open.size());
        std::memcpy(tag.bytes.data() + open.size(), name.data(), size);
        tag.bytes[open.size() + size] = '>';
        tag.size = qsizetype(open.size() + size + 1);
        tag.mask = tag.size >= 32 ? ~quint32(0) : (quint32(1) << tag.size) - 1;
    };
    fill(m_start, "<");
    fill(m_end, "</");
}

inline qsizetype XmlReader::expectedChildText(const XmlTag& expected) const {
    if (!atWholeToken() || m_openStarts.size() + m_enclosingDepth >= kMaxDepth ||
        !expected.m_start.standsAt(m_data + m_pos, m_checked - m_pos))
        return -1;
    return m_pos + expected.m_start.size;
}

inline bool XmlReader::expectedChildEnds(const XmlTag& expected, qsizetype textEnd) const {
    return expected.m_end.standsAt(m_data + textEnd, m_checked - textEnd);
}

bool XmlReader::readValueChild(const XmlTag& expected, XmlString& text) {
    const qsizetype textStart = expectedChildText(expected);
    if (textStart < 0)
        return false;
    const qsizetype textEnd = plainTextEnd(textStart);
    // A stop other than the end tag (an entity, a child, CDATA) is the
    // general reader's.
    if (textEnd >= m_checked || !expectedChildEnds(expected, textEnd))
        return false;
    text = textEnd > textStart ? XmlString(m_data + textStart, textEnd - textStart) : XmlString();
    passValueChild(textEnd, expected.m_size);
    return true;
}

bool XmlReader::readRealChild(const XmlTag& expected, double& value) {
    double* const values[] = {&value};
    return readRealChildren(&expected, values, 1) == 1;
}

[[gnu::always_inline]] inline const char*
XmlReader::integerChildText(const XmlTag& tag, qsizetype textStart, qint64& value) const {
    const char* first = m_data + textStart;
    const char* stop = m_checked - textStart >= 32 ? readShortInteger(first, value) : nullptr;
    if (!stop) {
        // Past 20 bytes the text is no plain integer.
        const char* last = m_data + std::min(m_checked, textStart + 20);
        stop = readPlainInteger(first, last, value);
        if (!stop || stop >= last)
            return nullptr;
    }
    return tag.m_end.standsAt(stop, m_checked - (stop - m_data)) ? stop : nullptr;
}

[[gnu::always_inline]] inline const char*
XmlReader::realChildText(const XmlTag& tag, qsizetype textStart, double& value) const {
    const char* first = m_data + textStart;
    const char* stop = m_checked - textStart >= 32 ? readShortReal(first, value) : nullptr;
    if (!stop) {
        // As XmlString::readReal(), which takes no text of 64 bytes or more.
        const char* last = m_data + std::min(m_checked, textStart + 63);
        stop = readPlainReal(first, last, value);
        if (!stop || stop >= last)
            return nullptr;
    }
    return tag.m_end.standsAt(stop, m_checked - (stop - m_data)) ? stop : nullptr;
}

template <auto readText, typename Number>
[[gnu::always_inline]] inline qsizetype
XmlReader::readNumberChildren(const XmlTag* expected, Number* const* values, qsizetype count) {
    if (!atWholeToken() || m_openStarts.size() + m_enclosingDepth >= kMaxDepth)
        return 0;
    qsizetype at = m_pos;
    qsizetype read = 0;
    const char* stop = nullptr;
    for (; read < count; ++read) {
        const XmlTag& tag = expected[read];
        Number number = 0;
        const char* end = tag.m_start.standsAt(m_data + at, m_checked - at)
                              ? (this->*readText)(tag, at + tag.m_start.size, number)
                              : nullptr;
        if (!end)
            break;
        *values[read] = number;
        stop = end;
        at = stop - m_data + tag.m_end.size;
    }
    if (read > 0)
        passValueChild(stop - m_data, expected[read - 1].m_size);
    return read;
}

qsizetype XmlReader::readRealChildren(const XmlTag* expected, double* const* values,
                                      qsizetype count) {
    return readNumberChildren<&XmlReader::realChildText>(expected, values, count);
}

qsizetype XmlReader::readIntegerChildren(const XmlTag* expected, qint64* const* values,
                                         qsizetype count) {
    return readNumberChildren<&XmlReader::integerChildText>(expected, values, count);
}

quint32 XmlReader::readRealChildrenInOrder(const XmlTag* expected, double* const* values,
                                           qsizetype count) {
    Q_ASSERT(count <= 32);
    if (!atWholeToken() || m_openStarts.size() + m_enclosingDepth >= kMaxDepth)
        return 0;
    qsizetype at = m_pos;
    quint32 read = 0;
    const char* stop = nullptr;
    qsizetype last = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const XmlTag& tag = expected[k];
        // An absent child is passed over; one that stands here but is not
        // as the writer writes it is the general reader's.
        if (!tag.m_start.standsAt(m_data + at, m_checked - at))
            continue;
        double number = 0;
        const char* end = realChildText(tag, at + tag.m_start.size, number);
        if (!end)
            break;
        *values[k] = number;
        read |= quint32(1) << k;
        stop = end;
        last = k;
        at = stop - m_data + tag.m_end.size;
    }
    if (read)
        passValueChild(stop - m_data, expected[last].m_size);
    return read;
}

bool XmlReader::readEndOfElement() {
    const qsizetype at = shortcutStart();
    return at >= 0 && m_checked - at >= 2 && m_data[at] == '<' && m_data[at + 1] == '/' &&
           endParent(at);
}

bool XmlReader::endParent(qsizetype i) {
    const char* data = m_data;
    const qsizetype end = m_checked;
    const QByteArrayView name = openName();
    const qsizetype close = i + 2 + name.size();
    if (close >= end || data[i] != '<' || data[i + 1] != '/' || data[close] != '>' ||
        !sameName(data + i + 2, name.data(), name.size()))
        return false;
    m_openNames.resize(m_openStarts.last());
    m_openStarts.removeLast();
    if (m_openStarts.isEmpty())
        m_rootDone = true;
    m_name = XmlString(data + i + 2, close - i - 2);
    m_text = {};
    m_attributes.forget();
    m_tokenStart = i;
    token(EndElement, close + 1);
    return true;
}

void XmlReader::openWholeChild() {
    const QByteArrayView name = m_name.bytes();
    m_openStarts.append(qsizetype(m_openNames.size()));
    m_openNames.append(name.data(), name.size());
    m_wholeTextEnd = -1;
}

bool XmlReader::readPlainElementText(XmlString& text) {
    if (m_pendingEnd || m_openStarts.isEmpty())
        return false;
    const qsizetype end = m_checked;
    const char* open =
        static_cast<const char*>(std::memchr(m_data + m_pos, '<', size_t(end - m_pos)));
    if (!open)
        return false;
    const qsizetype textEnd = open - m_data;
    for (qsizetype k = m_pos; k < textEnd; ++k) {
        const char c = m_data[k];
        if (c == '&' || c == '\r' || c == ']')
            return false;
    }
    const QByteArrayView name = openName();
    const qsizetype close = textEnd + 2 + name.size();
    if (close >= end || m_data[textEnd + 1] != '/' || m_data[close] != '>' ||
        QByteArrayView(m_data + textEnd + 2, name.size()) != name)
        return false;
    text = textEnd > m_pos ? XmlString(m_data + m_pos, textEnd - m_pos) : XmlString();
    m_openNames.resize(m_openStarts.last());
    m_openStarts.removeLast();
    if (m_openStarts.isEmpty())
        m_rootDone = true;
    m_name = XmlString(m_data + textEnd + 2, name.size());
    m_text = {};
    m_attributes.forget();
    m_tokenStart = textEnd;
    token(EndElement, close + 1);
    return true;
}

XmlString XmlReader::readElementTextPieces(std::string& scratch) {
    scratch.clear();
    if (m_type != StartElement)
        return {};
    XmlString plain;
    if (readPlainElementText(plain))
        return plain;
    // Text in one piece, the common case, stays where it is: the buffer keeps
    // it while the end tag is read, and it is handed back as a view.
    XmlString first;
    qsizetype firstAt = -1;
    bool pieces = false;
    const auto gather = [&] {
        if (firstAt >= 0 && !pieces) {
            XmlString(m_data + m_keepFrom, first.bytes().size(), first.kind()).appendUtf8(scratch);
            pieces = true;
        }
        m_keepFrom = -1;
    };
    for (;;) {
        const TokenType type = readNext();
        if (type == Characters && firstAt < 0 && !pieces) {
            first = m_text;
            firstAt = m_keepFrom = m_text.bytes().data() - m_data;
            continue;
        }
        if (type == EndElement && !pieces) {
            if (firstAt < 0)
                return {};
            const XmlString text(m_data + m_keepFrom, first.bytes().size(), first.kind());
            m_keepFrom = -1;
            return text;
        }
        gather();
        if (type == Characters)
            m_text.appendUtf8(scratch);
        else if (type == StartElement)
            skipCurrentElement();
        else if (type == EndElement || type == Invalid || type == EndDocument)
            return XmlString(scratch.data(), qsizetype(scratch.size()));
    }
}

QString XmlReader::readElementText(ReadElementTextBehaviour behaviour) {
    if (m_type != StartElement)
        return QString();
    if (behaviour == SkipChildElements) {
        std::string scratch;
        return readElementTextView(scratch).toString();
    }
    std::string result;
    for (;;) {
        switch (readNext()) {
        case Characters:
            m_text.appendUtf8(result);
            break;
        case EndElement:
            return textOf(result.data(), qsizetype(result.size()));
        case ProcessingInstruction:
        case Comment:
            break;
        case StartElement:
            if (behaviour == IncludeChildElements) {
                result += readElementText(behaviour).toStdString();
                break;
            }
            [[fallthrough]];
        default:
            if (!hasError())
                fail(UnexpectedElementError, tr("Expected character data."));
            return textOf(result.data(), qsizetype(result.size()));
        }
    }
}

qint64 XmlReader::lineAt(qsizetype position) {
    if (position < m_lineMark) {
        m_lineMark = 0;
        m_lineMarkEnds = 0;
    }
    // Our bodies hold few line ends: found by memchr, not byte by byte, and
    // none looked for past the last one check() met, so that a body without
    // them is not walked again for each element taken.
    const char* last = m_data + std::max(m_lineMark, std::min(position, m_lastLineEnd + 1));
    for (const char* c = m_data + m_lineMark;
         (c = static_cast<const char*>(std::memchr(c, '\n', size_t(last - c)))); ++c)
        ++m_lineMarkEnds;
    m_lineMark = position;
    return 1 + m_droppedLines + m_lineMarkEnds;
}

// Counts elements by their tags alone: wherever the bytes are well formed
// that is the parser's count, and where they are not, the parser stops
// inside the scanned bytes at the same place either way.
XmlReader::Scan XmlReader::scanElement(qsizetype& at, int& depth, qsizetype& endTag) const {
    const char* data = m_data + m_tokenStart;
    const qsizetype end = m_checked - m_tokenStart;
    const auto find = [&](qsizetype from, QByteArrayView what) -> qsizetype {
        const void* found = memmem(data + from, size_t(std::max<qsizetype>(end - from, 0)),
                                   what.data(), size_t(what.size()));
        return found ? static_cast<const char*>(found) - data : -1;
    };
    qsizetype i = at;
    for (;;) {
        // Texts and tags are short: a byte at a time beats a call per token.
        while (i < end && data[i] != '<')
            ++i;
        at = i;
        if (end - i < 9) // room to tell every kind of markup apart
            return Scan::More;
        const char next = data[i + 1];
        if (next == '/') {
            qsizetype close = i + 2;
            while (close < end && data[close] != '>')
                ++close;
            if (close >= end)
                return Scan::More;
            if (--depth == 0) {
                endTag = i;
                at = close + 1;
                return Scan::Done;
            }
            i = close + 1;
        } else if (next == '!') {
            const QByteArrayView rest(data + i, end - i);
            qsizetype close = -1;
            if (rest.startsWith("<!--")) {
                const qsizetype dashes = find(i + 4, "--");
                if (dashes < 0 || dashes + 2 >= end)
                    return Scan::More;
                if (data[dashes + 2] != '>')
                    return Scan::Unsure;
                close = dashes + 3;
            } else if (rest.startsWith("<![CDATA[")) {
                close = find(i + 9, "]]>");
                if (close < 0)
                    return Scan::More;
                close += 3;
            } else {
                return Scan::Unsure;
            }
            i = close;
        } else if (next == '?') {
            const qsizetype close = find(i + 2, "?>");
            if (close < 0)
                return Scan::More;
            i = close + 2;
        } else {
            // A start tag: its '>' is the first outside quoted values.
            qsizetype k = i + 1;
            while (k < end && !kTagStops[uchar(data[k])])
                ++k;
            while (k < end && data[k] != '>') {
                const char c = data[k];
                if (c == '<')
                    return Scan::Unsure;
                if (c == '"' || c == '\'') {
                    const void* quote = std::memchr(data + k + 1, c, size_t(end - k - 1));
                    if (!quote)
                        return Scan::More;
                    k = static_cast<const char*>(quote) - data;
                }
                ++k;
                while (k < end && !kTagStops[uchar(data[k])])
                    ++k;
            }
            if (k >= end)
                return Scan::More;
            if (data[k - 1] != '/')
                ++depth;
            i = k + 1;
        }
    }
}

#ifdef __SSE2__
namespace {

// takeElement()'s plain scan: a block of bytes at a time, each block marking
// the tags whose name may be the element's ("</x" and "<x", x its first
// byte) and the bytes that make the scan unsure (quotes, "<!", "<?"). Most
// blocks hold none of those: a first look for the bytes that could begin
// one (x, quotes, '!', '?') lets them go at a few operations each, and only
// a block holding one is marked, from two bytes before it, where a '<' of
// its tag may stand.
struct PlainScan {
    enum Step { Done, More, Unsure, Stop }; // Stop: the bytes end before the block is known

    const char* data;
    qsizetype from; // where the element's content begins: its start tag's quotes lie before
    qsizetype end;
    QByteArrayView name;

    // Whether the name at `nameStart` is the element's: -1 when the bytes
    // end before that is known.
    int named(qsizetype nameStart) const {
        if (nameStart + name.size() >= end)
            return -1;
        // Names are short: compared in place rather than by a call.
        for (qsizetype k = 0; k < name.size(); ++k)
            if (data[nameStart + k] != name[k])
                return 0;
        return int(nameCharSize(data + nameStart + name.size(), data + end, InName) == 0);
    }

    // The marked tags of the block at `p` in turn: Done (`at` past the end
    // tag at `endTag`) or Unsure when one settles the scan, else More.
    Step tags(qsizetype p, quint32 bits, quint32 oddBits, qsizetype& at, qsizetype& endTag) const {
        for (; bits; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            const qsizetype i = p + bit;
            if (oddBits & (quint32(1) << bit))
                return Unsure;
            const bool closing = data[i + 1] == '/';
            const int same = named(closing ? i + 2 : i + 1);
            if (same < 0)
                return Stop; // the name is still to come
            if (!same)
                continue;
            if (!closing)
                return Unsure; // a child of the same name
            qsizetype k = i + 2 + name.size();
            while (k < end && isBlank(data[k]))
                ++k;
            if (k >= end)
                return Stop; // the tag's end is still to come
            if (data[k] != '>')
                return Unsure;
            endTag = i;
            at = k + 1;
            return Done;
        }
        return More;
    }

    // The sixteen bytes at `q` marked, looking two bytes past them at what
    // follows a '<'.
    Step block16(qsizetype q, qsizetype& at, qsizetype& endTag) const {
        const auto splat = [](char c) { return _mm_set1_epi8(c); };
        const auto load = [this](qsizetype at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        };
        const __m128i bytes = load(q), next = load(q + 1), after = load(q + 2);
        const __m128i open = _mm_cmpeq_epi8(bytes, splat('<'));
        const __m128i odd = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, splat('"')), _mm_cmpeq_epi8(bytes, splat('\''))),
            _mm_and_si128(open, _mm_or_si128(_mm_cmpeq_epi8(next, splat('!')),
                                             _mm_cmpeq_epi8(next, splat('?')))));
        const __m128i first = splat(name.front());
        const __m128i tag =
            _mm_and_si128(open, _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(next, splat('/')),
                                                           _mm_cmpeq_epi8(after, first)),
                                             _mm_cmpeq_epi8(next, first)));
        const quint32 oddBits = quint32(_mm_movemask_epi8(odd));
        const quint32 bits = quint32(_mm_movemask_epi8(tag)) | oddBits;
        return bits ? tags(q, bits, oddBits, at, endTag) : More;
    }

    // The same for thirty-two bytes, where the processor has AVX2.
    __attribute__((target("avx2"))) Step block32(qsizetype q, qsizetype& at,
                                                 qsizetype& endTag) const {
        // Lambdas would not take the function's target: spelled out.
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + q));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + q + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + q + 2));
        const __m256i open = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('<'));
        const __m256i odd = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')),
                            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\''))),
            _mm256_and_si256(open,
                             _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('!')),
                                             _mm256_cmpeq_epi8(next, _mm256_set1_epi8('?')))));
        const __m256i first = _mm256_set1_epi8(name.front());
        const __m256i tag = _mm256_and_si256(
            open, _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('/')),
                                                   _mm256_cmpeq_epi8(after, first)),
                                  _mm256_cmpeq_epi8(next, first)));
        const quint32 oddBits = quint32(_mm256_movemask_epi8(odd));
        const quint32 bits = quint32(_mm256_movemask_epi8(tag)) | oddBits;
        return bits ? tags(q, bits, oddBits, at, endTag) : More;
    }

    // The block of `width` bytes at `i` holds a byte that could begin a
    // marked tag: marked (`mark`) from two bytes before it, not before
    // `from`, with the next block from where the marked bytes end, so that
    // every '<' whose next bytes fall in a block is marked and every quote is
    // seen. False when the marks settle the scan (`step`).
    template <class Mark> bool marked(qsizetype& i, qsizetype width, Step& step, Mark mark) const {
        const qsizetype q = std::max(i - 2, from);
        if ((step = mark(q)) != More)
            return false;
        i = q + width;
        return true;
    }

    // Sixteen bytes a block from `p`, each looked at first for the bytes
    // that could begin a marked tag. More leaves `p` where the next block
    // begins.
    Step blocks16(qsizetype& p, qsizetype& at, qsizetype& endTag) const {
        const auto splat = [](char c) { return _mm_set1_epi8(c); };
        const __m128i first = splat(name.front()), quote = splat('"'), apostrophe = splat('\''),
                      bang = splat('!'), question = splat('?');
        // Kept in registers: stores through `p` would make every step reload them.
        const char* const bytesAt = data;
        const qsizetype last = end - 18;
        qsizetype i = p;
        Step step = More;
        while (i <= last) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytesAt + i));
            const __m128i maybe = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, quote)),
                _mm_or_si128(
                    _mm_cmpeq_epi8(bytes, apostrophe),
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, bang), _mm_cmpeq_epi8(bytes, question))));
            if (!_mm_movemask_epi8(maybe)) {
                i += 16;
                continue;
            }
            if (!marked(i, 16, step, [&](qsizetype q) { return block16(q, at, endTag); }))
                break;
        }
        p = i;
        return step;
    }

    // The same, thirty-two bytes a block; the first look goes by two
    // tables of sixteen bytes, one for each half of a byte.
    __attribute__((target("avx2"))) Step blocks32(qsizetype& p, qsizetype& at,
                                                  qsizetype& endTag) const {
        // Bit 0: '!', '"' and '\'' (0x21, 0x22, 0x27); bit 1: '?' (0x3F);
        // bit 2: the name's first byte.
        alignas(16) std::array<char, 16> low{}, high{};
        low[1] = low[2] = low[7] = 1;
        low[0xF] = 2;
        high[2] = 1;
        high[3] = 2;
        const uchar first = uchar(name.front());
        low[first & 0xF] |= 4;
        high[first >> 4] |= 4;
        const __m256i lowTable = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(low.data())));
        const __m256i highTable = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(high.data())));
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        // Kept in registers: stores through `p` would make every step reload them.
        const char* const bytesAt = data;
        const qsizetype last = end - 34;
        qsizetype i = p;
        Step step = More;
        const auto classes = [&](qsizetype k) __attribute__((target("avx2"))) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytesAt + k));
            return _mm256_and_si256(
                _mm256_shuffle_epi8(lowTable, _mm256_and_si256(bytes, nibble)),
                _mm256_shuffle_epi8(highTable,
                                    _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
        };
        while (i <= last) {
            // Two blocks at a time while both hold nothing to look at.
            if (i + 32 <= last) {
                const __m256i both = _mm256_or_si256(classes(i), classes(i + 32));
                if (_mm256_testz_si256(both, both)) {
                    i += 64;
                    continue;
                }
            }
            const __m256i maybe = classes(i);
            if (_mm256_testz_si256(maybe, maybe)) {
                i += 32;
                continue;
            }
            if (!marked(i, 32, step, [&](qsizetype q) { return block32(q, at, endTag); }))
                break;
        }
        p = i;
        return step;
    }
};

} // namespace
#endif

XmlReader::Scan XmlReader::scanPlainElement(qsizetype from, qsizetype& at,
                                            qsizetype& endTag) const {
#ifdef __SSE2__
    const PlainScan scan{m_data + m_tokenStart, from, m_checked - m_tokenStart, m_name.bytes()};
    if (scan.name.isEmpty())
        return Scan::Unsure;
    qsizetype p = at;
    PlainScan::Step step = PlainScan::More;
    if (useAvx2())
        step = scan.blocks32(p, at, endTag);
    // The blocks the wide scan leaves at the end, or every block.
    if (step == PlainScan::More)
        step = scan.blocks16(p, at, endTag);
    switch (step) {
    case PlainScan::Done:
        return Scan::Done;
    case PlainScan::Unsure:
        return Scan::Unsure;
    case PlainScan::More:
    case PlainScan::Stop:
        break;
    }
    at = p;
    return Scan::More;
#else
    Q_UNUSED(from);
    Q_UNUSED(at);
    Q_UNUSED(endTag);
    return Scan::Unsure;
#endif
}

bool XmlReader::takeElement(TakenElement& taken) {
    if (m_error != NoError || m_type != StartElement || m_pendingEnd || m_wholeTextEnd >= 0)
        return false;
    const qsizetype nameOffset = m_name.bytes().data() - (m_data + m_tokenStart);
    const qsizetype nameSize = m_name.bytes().size();
    const qsizetype from = m_pos - m_tokenStart;
    qsizetype at = from;
    qsizetype endTag = 0;
    // An element past the bound is left to be read in turn, which holds a
    // token at a time rather than the whole element.
    bool tooLarge = false;
    const auto refill = [&] {
        tooLarge = m_checked - m_tokenStart >= kMostTaken;
        if (tooLarge || !fill())
            return false;
        // The buffer moved: the start tag's views follow it.
        m_name = XmlString(m_data + m_tokenStart + nameOffset, nameSize);
        m_attributes.m_base = m_data + m_tokenStart;
        return true;
    };
    Scan scan;
    while ((scan = scanPlainElement(from, at, endTag)) == Scan::More && refill()) {
    }
    int depth = 1;
    if (scan != Scan::Done)
        at = from;
    while (scan != Scan::Done && !tooLarge &&
           (scan = scanElement(at, depth, endTag)) == Scan::More && refill()) {
    }
    if (scan != Scan::Done)
        return false;
    taken.bytes = QByteArrayView(m_data + m_tokenStart, at);
    // Shared, the buffer is copied (its rest only) when the reader next
    // fills it, and never written while a taker holds it.
    taken.holder = m_buffer;
    taken.firstLine = lineAt(m_tokenStart);
    taken.enclosingDepth = int(m_openStarts.size() - 1 + m_enclosingDepth);
    const qsizetype tagStart = m_tokenStart + endTag;
    m_openNames.resize(m_openStarts.last());
    m_openStarts.removeLast();
    if (m_openStarts.isEmpty())
        m_rootDone = true;
    m_name = XmlString(m_data + tagStart + 2, nameSize);
    m_text = {};
    m_attributes.forget();
    m_tokenStart = tagStart;
    token(EndElement, tagStart - endTag + at);
    return true;
}
