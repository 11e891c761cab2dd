#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QLatin1String>
#include <QRgb>
#include <QString>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// A number spelled as QString::number spells it, held without allocating.
class XmlNumber {
public:
    // QString::number(value).
    template <std::integral T> XmlNumber(T value) {
        if constexpr (std::is_signed_v<T>)
            setInteger(static_cast<long long>(value));
        else
            setInteger(static_cast<unsigned long long>(value));
    }
    // QString::number(value, 'g', precision).
    static XmlNumber general(double value, int precision);
    // QString::number(value, 'f', decimals).
    static XmlNumber fixed(double value, int decimals);
    // QColor::name(QColor::HexArgb) of the colour whose rgba() this is.
    static XmlNumber argb(QRgb value);

    QLatin1String text() const;
    QString toString() const { return QString(text()); }

private:
    XmlNumber() = default;
    void setInteger(long long value);
    void setInteger(unsigned long long value);
    void setReal(double value, char format, int precision);

    std::array<char, 32> m_chars{};
    int m_size = 0;
    QByteArray m_long; // the rare spelling longer than m_chars
};

// Writes XML as UTF-8 into a byte array, byte for byte as QXmlStreamWriter
// writes it without auto-formatting: the same escaping, characters XML cannot
// hold left out, and an element without content closed as "<name/>". It
// differs where QXmlStreamWriter breaks the document: a lone surrogate is left
// out too, where Qt's encoder garbles everything after it.
class XmlWriter {
public:
    // Copies as memcpy does; the names and numbers a body is made of are a
    // few bytes each, which fixed-size moves copy without a call.
    static char* copyShort(char* to, const char* from, qsizetype size) {
        if (size > 16) {
            std::memcpy(to, from, size_t(size));
        } else if (size >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else {
            for (qsizetype i = 0; i < size; ++i)
                to[i] = from[i];
        }
        return to + size;
    }

    explicit XmlWriter(QByteArray* out);
    // Hands the bytes to `drain` in pieces of some 64 KiB and at flush(),
    // emptying the buffer each time, so that a large document never lies
    // whole in memory. A piece may end inside an element.
    XmlWriter(QByteArray* out, std::function<void(const QByteArray&)> drain);

    void writeStartDocument();
    void writeEndDocument();
    void writeStartElement(QAnyStringView name);
    // A list element: the ASCII prefix and the number ("Segment" and 7 give
    // "Segment7"), spelled without building a string.
    void writeStartElement(QLatin1String prefix, int number);
    void writeEmptyElement(QAnyStringView name);
    void writeEndElement();
    void writeAttribute(QAnyStringView name, QAnyStringView value);
    void writeAttribute(QAnyStringView name, const XmlNumber& value);
    void writeCharacters(QAnyStringView text);
    void writeCharacters(const XmlNumber& value);
    void writeTextElement(QAnyStringView name, QAnyStringView text);
    void writeTextElement(QAnyStringView name, const XmlNumber& value);
    // Appends XML that is already escaped and balanced at the writer's position.
    void writeRawXml(const QByteArray& xml);
    // Hands what the buffer holds to the drain.
    void flush();

private:
    // Each call's bytes gather here and reach the array once, when the
    // outermost call returns.
    class Call {
    public:
        explicit Call(XmlWriter& writer)
            : m_writer(writer) {
            ++m_writer.m_depth;
        }
        ~Call() {
            if (--m_writer.m_depth == 0)
                m_writer.commit();
        }

    private:
        XmlWriter& m_writer;
    };

    // Where the escaping and encoding put their bytes.
    struct Sink {
        XmlWriter& writer;
        void append(const char* data, qsizetype size) { writer.append(data, size); }
    };

    void append(const char* data, qsizetype size) {
        if (m_staged + size > qsizetype(m_stage.size())) {
            commitStage();
            if (size > qsizetype(m_stage.size()))
                return void(m_out->append(data, size));
        }
        copyShort(m_stage.data() + m_staged, data, size);
        m_staged += size;
    }
    void append(QLatin1String text) { append(text.data(), text.size()); }
    void appendName(QAnyStringView name);
    void appendEscaped(QAnyStringView text, bool attribute);
    void finishStartTag();
    void commitStage();
    void drainOut();
    void commit();

    QByteArray* m_out;
    std::function<void(const QByteArray&)> m_drain;
    std::array<char, 4096> m_stage;
    qsizetype m_staged = 0;
    int m_depth = 0;
    // Names of the open elements, end to end, with where each begins.
    std::string m_names;
    std::vector<size_t> m_nameStarts;
    bool m_inStartTag = false;
    bool m_inEmptyElement = false;
};
