#include "io/XmlWriter.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends the code units as UTF-8, escaped as QXmlStreamWriter escapes them.
// Units XML cannot hold are left out: controls other than tab, newline and
// carriage return, U+FFFE, U+FFFF and surrogates without their partner.
// Whether rounding the finite, non-zero value at the digit of 10^k meets an
// exact tie, read off its binary form: value = odd * 2^e.
bool isTieAt(double value, int k) {
    int exponent = 0;
    const double fraction = std::frexp(std::abs(value), &exponent);
    auto odd = quint64(std::ldexp(fraction, 53));
    const int zeros = std::countr_zero(odd);
    odd >>= zeros;
    const int e = exponent - 53 + zeros;
    if (e != k - 1)
        return false;
    // Above the units the odd part must hold 5^k too.
    for (int i = 0; i < k; ++i) {
        if (odd % 5 != 0)
            return false;
        odd /= 5;
    }
    return true;
}

// The power of ten of the value's first digit.
int decimalExponent(double value) {
    // Seventeen digits never round up to the next power of ten.
    char text[32];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16);
    const char* e = std::find(text, result.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
    return exponent;
}

// Whether the finite, non-zero value meets an exact tie where it is rounded:
// Qt rounds those away from zero, std::to_chars to even.
bool roundsAtTie(double value, char format, int precision) {
    if (format == 'f')
        return isTieAt(value, -precision);
    // A tie needs the value's lowest bit just below the last kept digit,
    // which puts its first digit at one place only.
    const int digits = std::max(precision, 1);
    int exponent = 0;
    const double fraction = std::abs(std::frexp(value, &exponent));
    const int lowestBit = exponent - 53 + std::countr_zero(quint64(std::ldexp(fraction, 53)));
    const int first = lowestBit + digits;
    if (std::abs(exponent * 0.30103 - first) > 2 || decimalExponent(value) != first)
        return false;
    return isTieAt(value, first - digits + 1);
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case in plain double arithmetic: the value scaled so that its
// kept digits are the integer part, rounded where that cannot be in doubt.
// False when it can (near a tie or a power of ten), or the value lies out
// of the fast range; the caller then takes the exact way.
bool spellQuickly(double value, char format, int precision, char* out, int& size) {
    const double magnitude = std::abs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15) || precision > 15 ||
        (format == 'g' && precision < 1))
        return false;
    int first = 0; // the power of ten of the first digit
    while (first < 15 && magnitude >= kPowersOfTen[first + 1])
        ++first;
    // Only a value below 1 looks down, so the table is never read before its start.
    while (first <= 0 && first > -5 && magnitude < 1 / kPowersOfTen[-first])
        --first;
    const int decimals = format == 'f' ? precision : precision - 1 - first;
    if (decimals > 22 || decimals < -22)
        return false;
    const double scaled =
        decimals >= 0 ? magnitude * kPowersOfTen[decimals] : magnitude / kPowersOfTen[-decimals];
    if (!(scaled < 1e15))
        return false;
    double whole = std::floor(scaled);
    const double rest = scaled - whole;
    // Scaling rounds once: a rest this far from one half rounds one way only.
    const double doubt = scaled * 1e-15 + 1e-300;
    if (std::abs(rest - 0.5) <= doubt)
        return false;
    if (rest > 0.5)
        whole += 1;
    char digits[24];
    int count = int(std::to_chars(digits, digits + sizeof digits, quint64(whole)).ptr - digits);
    // The first digit must be where it was taken to be; a value close to a
    // power of ten, or rounding up to one, goes the exact way.
    if (format == 'g' && count != precision)
        return false;
    size = 0;
    if (value < 0)
        out[size++] = '-';
    if (format == 'f') {
        if (count <= decimals) {
            out[size++] = '0';
            if (decimals > 0)
                out[size++] = '.';
            for (int i = count; i < decimals; ++i)
                out[size++] = '0';
            std::copy_n(digits, count, out + size);
            size += count;
            return true;
        }
        std::copy_n(digits, count - decimals, out + size);
        size += count - decimals;
        if (decimals > 0) {
            out[size++] = '.';
            std::copy_n(digits + count - decimals, decimals, out + size);
            size += decimals;
        }
        return true;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (first < -4 || first >= precision) {
        out[size++] = digits[0];
        if (count > 1) {
            out[size++] = '.';
            std::copy_n(digits + 1, count - 1, out + size);
            size += count - 1;
        }
        out[size++] = 'e';
        out[size++] = first < 0 ? '-' : '+';
        const int power = std::abs(first);
        out[size++] = char('0' + power / 10);
        out[size++] = char('0' + power % 10);
    } else if (first >= 0) {
        const int integer = first + 1;
        for (int i = 0; i < integer; ++i)
            out[size++] = i < count ? digits[i] : '0';
        if (count > integer) {
            out[size++] = '.';
            std::copy_n(digits + integer, count - integer, out + size);
            size += count - integer;
        }
    } else {
        out[size++] = '0';
        out[size++] = '.';
        for (int i = 1; i < -first; ++i)
            out[size++] = '0';
        std::copy_n(digits, count, out + size);
        size += count;
    }
    return true;
}

template <typename Out, typename Unit>
void appendEscapedUnits(Out& out, const Unit* units, qsizetype size, bool attribute) {
    char buffer[512];
    int used = 0;
    const auto put = [&](const char* text, int length) {
        for (int k = 0; k < length; ++k)
            buffer[used++] = text[k];
    };
    for (qsizetype i = 0; i < size; ++i) {
        if (used > int(sizeof buffer) - 8) {
            out.append(buffer, used);
            used = 0;
        }
        const char32_t c = char16_t(units[i]);
        if (c >= 0x80) {
            if (c < 0x800) {
                buffer[used++] = char(0xc0 | (c >> 6));
                buffer[used++] = char(0x80 | (c & 0x3f));
            } else if (c >= 0xd800 && c <= 0xdbff) {
                const char32_t low = i + 1 < size ? char16_t(units[i + 1]) : 0;
                if (low < 0xdc00 || low > 0xdfff)
                    continue;
                ++i;
                const char32_t point = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                buffer[used++] = char(0xf0 | (point >> 18));
                buffer[used++] = char(0x80 | ((point >> 12) & 0x3f));
                buffer[used++] = char(0x80 | ((point >> 6) & 0x3f));
                buffer[used++] = char(0x80 | (point & 0x3f));
            } else if ((c >= 0xdc00 && c <= 0xdfff) || c >= 0xfffe) {
                continue;
            } else {
                buffer[used++] = char(0xe0 | (c >> 12));
                buffer[used++] = char(0x80 | ((c >> 6) & 0x3f));
                buffer[used++] = char(0x80 | (c & 0x3f));
            }
            continue;
        }
        switch (c) {
        case '<':
            put("&lt;", 4);
            break;
        case '>':
            put("&gt;", 4);
            break;
        case '&':
            put("&amp;", 5);
            break;
        case '"':
            put("&quot;", 6);
            break;
        case '\t':
            attribute ? put("&#9;", 4) : put("\t", 1);
            break;
        case '\n':
            attribute ? put("&#10;", 5) : put("\n", 1);
            break;
        case '\r':
            attribute ? put("&#13;", 5) : put("\r", 1);
            break;
        default:
            if (c > 0x1f)
                buffer[used++] = char(c);
            break;
        }
    }
    out.append(buffer, used);
}

// Appends the text as UTF-8, unescaped, as names go out.
template <typename Out> void appendUtf8(Out& out, QAnyStringView text) {
    text.visit([&out](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            char buffer[256];
            if (view.size() <= qsizetype(sizeof buffer)) {
                // Nearly every name is ASCII and short.
                qsizetype i = 0;
                while (i < view.size() && view.utf16()[i] < 0x80) {
                    buffer[i] = char(view.utf16()[i]);
                    ++i;
                }
                if (i == view.size())
                    return void(out.append(buffer, i));
            }
            const QByteArray utf8 = view.toUtf8();
            out.append(utf8.constData(), utf8.size());
        } else if constexpr (std::is_same_v<View, QLatin1String>) {
            bool ascii = true;
            for (char c : view)
                ascii = ascii && uchar(c) < 0x80;
            if (ascii)
                return void(out.append(view.data(), view.size()));
            const QByteArray utf8 = QString(view).toUtf8();
            out.append(utf8.constData(), utf8.size());
        } else {
            out.append(reinterpret_cast<const char*>(view.data()), view.size());
        }
    });
}

} // namespace

void XmlNumber::setInteger(long long value) {
    m_size = int(std::to_chars(m_chars.data(), m_chars.data() + m_chars.size(), value).ptr -
                 m_chars.data());
}

void XmlNumber::setInteger(unsigned long long value) {
    m_size = int(std::to_chars(m_chars.data(), m_chars.data() + m_chars.size(), value).ptr -
                 m_chars.data());
}

void XmlNumber::setReal(double value, char format, int precision) {
    const auto set = [this](const char* text, int size) {
        std::copy_n(text, size, m_chars.data());
        m_size = size;
    };
    if (std::isnan(value))
        return set("nan", 3);
    if (std::isinf(value))
        return value > 0 ? set("inf", 3) : set("-inf", 4);
    // Qt spells negative zero without its sign.
    if (value == 0)
        value = 0;
    // A whole number within the precision's digits spells as an integer.
    if (format == 'g' && precision >= 1 && precision <= 15 &&
        std::abs(value) < kPowersOfTen[precision] && value == std::trunc(value))
        return setInteger(static_cast<long long>(value));
    if (spellQuickly(value, format, precision, m_chars.data(), m_size))
        return;
    const auto chars = format == 'f' ? std::chars_format::fixed : std::chars_format::general;
    const std::to_chars_result result =
        std::to_chars(m_chars.data(), m_chars.data() + m_chars.size(), value, chars, precision);
    if (result.ec == std::errc() && (value == 0 || !roundsAtTie(value, format, precision))) {
        m_size = int(result.ptr - m_chars.data());
        return;
    }
    m_long = QString::number(value, format, precision).toLatin1();
    m_size = 0;
}

XmlNumber XmlNumber::general(double value, int precision) {
    XmlNumber number;
    number.setReal(value, 'g', precision);
    return number;
}

XmlNumber XmlNumber::fixed(double value, int decimals) {
    XmlNumber number;
    number.setReal(value, 'f', decimals);
    return number;
}

XmlNumber XmlNumber::argb(QRgb value) {
    XmlNumber number;
    number.m_chars[0] = '#';
    for (int i = 0; i < 8; ++i)
        number.m_chars[size_t(8 - i)] = kHexDigits[(value >> (4 * i)) & 0xf];
    number.m_size = 9;
    return number;
}

QLatin1String XmlNumber::text() const {
    if (!m_long.isEmpty())
        return QLatin1String(m_long.constData(), m_long.size());
    return QLatin1String(m_chars.data(), m_size);
}

XmlWriter::XmlWriter(QByteArray* out)
    : m_out(out) {}

XmlWriter::XmlWriter(QByteArray* out, std::function<void(const QByteArray&)> drain)
    : m_out(out)
    , m_drain(std::move(drain)) {}

void XmlWriter::commitStage() {
    m_out->append(m_stage.data(), m_staged);
    m_staged = 0;
    // Small pieces keep the buffer in the cache; large ones spare the drain calls.
    if (m_drain && m_out->size() >= 64 * 1024)
        drainOut();
}

void XmlWriter::drainOut() {
    if (m_out->isEmpty())
        return;
    m_drain(*m_out);
    m_out->truncate(0); // keeps its room, which stays in the cache
}

void XmlWriter::commit() {
    // With a drain nobody reads the array between calls: the bytes stay
    // staged until the stage is full, sparing an append for every element.
    if (!m_drain)
        commitStage();
}

void XmlWriter::flush() {
    commitStage();
    if (m_drain)
        drainOut();
}

void XmlWriter::finishStartTag() {
    if (!m_inStartTag)
        return;
    if (m_inEmptyElement)
        append("/>", 2);
    else
        append(">", 1);
    m_inStartTag = m_inEmptyElement = false;
}

void XmlWriter::writeStartDocument() {
    const Call call(*this);
    finishStartTag();
    append(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void XmlWriter::writeEndDocument() {
    const Call call(*this);
    while (!m_nameStarts.empty())
        writeEndElement();
    finishStartTag();
    append("\n", 1);
    flush();
}

void XmlWriter::writeStartElement(QAnyStringView name) {
    const Call call(*this);
    finishStartTag();
    const size_t start = m_names.size();
    appendUtf8(m_names, name);
    m_nameStarts.push_back(start);
    append("<", 1);
    append(m_names.data() + start, qsizetype(m_names.size() - start));
    m_inStartTag = true;
}

void XmlWriter::writeStartElement(QLatin1String prefix, int number) {
    char name[96];
    if (prefix.size() > 64)
        return writeStartElement(QString(prefix) + QString::number(number));
    std::copy_n(prefix.data(), prefix.size(), name);
    char* end = std::to_chars(name + prefix.size(), name + sizeof name, number).ptr;
    writeStartElement(QLatin1String(name, end - name));
}

void XmlWriter::writeEmptyElement(QAnyStringView name) {
    const Call call(*this);
    finishStartTag();
    append("<", 1);
    appendName(name);
    m_inStartTag = m_inEmptyElement = true;
}

void XmlWriter::writeEndElement() {
    const Call call(*this);
    if (m_nameStarts.empty())
        return;
    const size_t start = m_nameStarts.back();
    if (m_inStartTag && !m_inEmptyElement) {
        append("/>", 2);
        m_inStartTag = false;
    } else {
        finishStartTag();
        append("</", 2);
        append(m_names.data() + start, qsizetype(m_names.size() - start));
        append(">", 1);
    }
    m_names.resize(start);
    m_nameStarts.pop_back();
}

void XmlWriter::writeAttribute(QAnyStringView name, QAnyStringView value) {
    const Call call(*this);
    append(" ", 1);
    appendName(name);
    append("=\"", 2);
    appendEscaped(value, true);
    append("\"", 1);
}

void XmlWriter::writeAttribute(QAnyStringView name, const XmlNumber& value) {
    const Call call(*this);
    append(" ", 1);
    appendName(name);
    append("=\"", 2);
    append(value.text());
    append("\"", 1);
}

void XmlWriter::writeCharacters(QAnyStringView text) {
    const Call call(*this);
    finishStartTag();
    appendEscaped(text, false);
}

void XmlWriter::writeCharacters(const XmlNumber& value) {
    const Call call(*this);
    finishStartTag();
    append(value.text());
}

void XmlWriter::writeTextElement(QAnyStringView name, QAnyStringView text) {
    const Call call(*this);
    writeStartElement(name);
    writeCharacters(text);
    writeEndElement();
}

void XmlWriter::writeTextElement(QAnyStringView name, const XmlNumber& value) {
    const Call call(*this);
    finishStartTag();
    // Most of a body is these, named by ASCII literals: such a name goes
    // out as it stands.
    QLatin1String latin;
    name.visit([&latin](auto view) {
        if constexpr (std::is_same_v<decltype(view), QLatin1String>)
            latin = view;
    });
    if (!latin.isNull()) {
        if (std::all_of(latin.begin(), latin.end(), [](char c) { return uchar(c) < 0x80; })) {
            const QLatin1String text = value.text();
            const qsizetype size = 2 * latin.size() + text.size() + 5;
            if (m_staged + size <= qsizetype(m_stage.size())) {
                char* out = m_stage.data() + m_staged;
                *out++ = '<';
                out = copyShort(out, latin.data(), latin.size());
                *out++ = '>';
                out = copyShort(out, text.data(), text.size());
                *out++ = '<';
                *out++ = '/';
                out = copyShort(out, latin.data(), latin.size());
                *out = '>';
                m_staged += size;
                return;
            }
            append("<", 1);
            append(latin);
            append(">", 1);
            append(value.text());
            append("</", 2);
            append(latin);
            append(">", 1);
            return;
        }
    }
    // Any other name is spelled once, above the open elements' names, and
    // never stays there.
    const size_t start = m_names.size();
    appendUtf8(m_names, name);
    const char* spelled = m_names.data() + start;
    const qsizetype size = qsizetype(m_names.size() - start);
    append("<", 1);
    append(spelled, size);
    append(">", 1);
    append(value.text());
    append("</", 2);
    append(spelled, size);
    append(">", 1);
    m_names.resize(start);
}

void XmlWriter::writeRawXml(const QByteArray& xml) {
    const Call call(*this);
    if (xml.isEmpty())
        return;
    finishStartTag();
    append(xml.constData(), xml.size());
}

void XmlWriter::appendName(QAnyStringView name) {
    Sink sink{*this};
    appendUtf8(sink, name);
}

void XmlWriter::appendEscaped(QAnyStringView text, bool attribute) {
    Sink sink{*this};
    text.visit([&sink, attribute](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            appendEscapedUnits(sink, view.utf16(), view.size(), attribute);
        } else if constexpr (std::is_same_v<View, QLatin1String>) {
            appendEscapedUnits(sink, reinterpret_cast<const uchar*>(view.data()), view.size(),
                               attribute);
        } else {
            const QString utf16 = QString::fromUtf8(view.data(), view.size());
            appendEscapedUnits(sink, utf16.utf16(), utf16.size(), attribute);
        }
    });
}
