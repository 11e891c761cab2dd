/*
 * Holds XmlWriter to the bytes of QXmlStreamWriter and XmlNumber to the text of QString::number.
 * One templated sequence of calls runs through both writers, so a difference in escaping, empty
 * elements or closing tags shows up as differing bytes. Lone surrogates are checked by reading the
 * document back instead. The last test writes a large document with and without a drain callback
 * and requires the joined pieces to equal the undrained bytes.
 */
#include "io/XmlWriter.h"
#include "io/XmlReader.h"

#include <QColor>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Every kind of call our files make, with the text in every place it can go.
template <class Writer> void writeSample(Writer& writer, const QString& text) {
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("body"));
    writer.writeStartElement(QStringLiteral("Layer_0"));
    writer.writeAttribute(QStringLiteral("name"), text);
    // A null string is the value here and the element text further down; both writers have to
    // treat it alike.
    writer.writeAttribute(QStringLiteral("empty"), QString());
    // The Latin-1 byte e9 has to become the two UTF-8 bytes c3 a9, and the markup characters after
    // it still need escaping.
    writer.writeAttribute(QLatin1String("latin"), QLatin1String("caf\xe9 <&>"));
    writer.writeCharacters(text);
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("Name"), text);
    writer.writeTextElement(QStringLiteral("Empty"), QString());
    writer.writeEmptyElement(QStringLiteral("Stop"));
    // The tag of an empty element stays open for attributes, so this one belongs to Stop; the next
    // call ends the tag.
    writer.writeAttribute(QStringLiteral("color"), text);
    // Started and ended with nothing between, which Qt closes like an empty element.
    writer.writeStartElement(QStringLiteral("Nothing"));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Outer"));
    writer.writeEmptyElement(QStringLiteral("Inner"));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Caf\u00e9"));
    writer.writeEmptyElement(QStringLiteral("Last"));
    // body and the element before Last are still open here, so this call has to close both.
    writer.writeEndDocument();
}

QByteArray ours(const QString& text) {
    QByteArray out;
    XmlWriter writer(&out);
    writeSample(writer, text);
    return out;
}

QByteArray qts(const QString& text) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writeSample(writer, text);
    return out;
}

// Copies the text by its length, so no terminating null is needed and the result outlives the
// number.
QByteArray spelled(const XmlNumber& number) {
    return QByteArray(number.text().data(), number.text().size());
}

} // namespace

TEST(XmlWriter, EscapesAndEncodesAsQtDoes) {
    const std::u16string texts[] = {
        u"",
        u"plain",
        u"<a href=\"x\">&amp;</a> 'single'",
        u"tab\there\nnew line\rreturn",
        u"vertical\vtab\fform feed",
        u"nul\0in the middle" + std::u16string(1, 0) + u"end",
        u"controls \x01\x08\x0b\x1f kept out",
        u"\x7f\x80\x9f\xa0\xff above ASCII",
        u"caf\u00e9 \u4e2d\u6587 \u20ac",
        u"pairs \U0001F600\U0001D11E\U0010FFFF",
        u"not characters \xfffe\xffff, replacement \xfffd",
        u"]]> and &#10;",
    };
    for (const std::u16string& text : texts) {
        const QString value = QString::fromStdU16String(text);
        EXPECT_EQ(ours(value), qts(value)) << value.toStdString();
    }
}

// Qt's encoder garbles everything after a lone surrogate; ours leaves it out
// and the document still reads.
TEST(XmlWriter, LeavesOutLoneSurrogates) {
    // Only the stray half goes: the first row keeps both spaces around it. A low half before a
    // high one counts as two strays, while the last row is a proper pair written as two units and
    // survives.
    const struct {
        std::u16string text;
        std::u16string read;
    } cases[] = {
        {u"high \xd800 alone", u"high  alone"},
        {u"low \xdc00 alone", u"low  alone"},
        {u"reversed \xdc00\xd800 pair", u"reversed  pair"},
        {u"at the end \xd83d", u"at the end "},
        {u"\xd83d\xde00 whole", u"\U0001F600 whole"},
    };
    for (const auto& [text, read] : cases) {
        QByteArray out;
        XmlWriter writer(&out);
        writer.writeStartElement(QStringLiteral("Name"));
        writer.writeAttribute(QStringLiteral("a"), QString::fromStdU16String(text));
        writer.writeCharacters(QString::fromStdU16String(text));
        writer.writeEndElement();
        writer.writeEndDocument();
        QXmlStreamReader reader(out);
        ASSERT_TRUE(reader.readNextStartElement()) << out.toStdString();
        // The attributes have to be looked at first, because readElementText moves the reader on
        // to the end tag.
        EXPECT_EQ(reader.attributes().value(QLatin1String("a")).toString().toStdU16String(), read);
        EXPECT_EQ(reader.readElementText().toStdU16String(), read);
        EXPECT_FALSE(reader.hasError()) << out.toStdString();
    }
}

TEST(XmlWriter, SpellsNumbersAsQStringNumber) {
    // Several values lie on either side of the change to exponent form: with six significant
    // digits 999999.0 stays plain and 1e6 gives 1e+06, as 0.0001 stays plain and 1e-5 gives 1e-05.
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 12.345678, 999999.5, 9999995.0,
                               1e6, 1e-5, 0.0001, 123456789.0, 1e15, 1e16, 1e21, 1e22, 1e300,
                               -1e300, -1.5e-300, 5e-324, std::numeric_limits<double>::max(),
                               // Exact ties, which Qt rounds away from zero.
                               0.5, 1.5, 2.5, -0.5, -2.5, 0.0625, 0.1875, -0.0625, 1.234375,
                               123456.5, 1234567.5, 0.00048828125, std::nan(""), -std::nan(""),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 36.0, -2.0, 9.0, 10.0,
                               99999.0, 999999.0, -999999.0, 1e5, 1e14, 999999999999999.0,
                               1e15 - 2, 4503599627370497.0};
    // For 'g' the precision counts significant digits, for 'f' it counts decimals.
    const struct {
        char format;
        int precision;
    } formats[] = {{'g', 1}, {'g', 6}, {'g', 15}, {'g', 16},
                   {'f', 0}, {'f', 3}, {'f', 6},  {'f', 9}};
    std::mt19937_64 random(47);
    std::uniform_real_distribution<double> mantissa(-1000.0, 1000.0);
    std::uniform_int_distribution<int> exponent(-8, 8);
    std::vector<double> values(std::begin(specials), std::end(specials));
    // Multiples of 1/64 are exact in binary, so some are true ties: 0.0625 lies midway between
    // 0.062 and 0.063 at three decimals. Even rounds give such multiples and odd ones the value as
    // drawn.
    for (int i = 0; i < 20000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        // Drawn values seldom sit on a tie; these often do.
        values.push_back(i % 2 ? value : std::round(value * 64) / 64);
        // Whole numbers spell as integers up to the precision's digits.
        if (i % 16 == 0)
            values.push_back(std::round(value));
    }
    for (const double value : values) {
        for (const auto& [format, precision] : formats) {
            const XmlNumber number = format == 'f' ? XmlNumber::fixed(value, precision)
                                                   : XmlNumber::general(value, precision);
            // ASSERT stops at the first difference; with over 20000 values in eight formats,
            // EXPECT could flood the output.
            ASSERT_EQ(spelled(number), QString::number(value, format, precision).toLatin1())
                << value << " " << format << precision;
        }
    }
    // The smallest qint64 has no positive counterpart, so code that negates first and then prints
    // digits would overflow on it.
    for (const qint64 value :
         {qint64(0), qint64(-1), qint64(42), qint64(-2147483648LL),
          std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(spelled(XmlNumber(value)), QString::number(value).toLatin1());
    // This value does not fit a qint64; narrowed to one it would come out as -1.
    EXPECT_EQ(spelled(XmlNumber(std::numeric_limits<quint64>::max())),
              QString::number(std::numeric_limits<quint64>::max()).toLatin1());
    // The last colour has channels outside 0 to 1, and rgba() brings them into eight bits before
    // the number is made. The invalid colour has to give the same text as QColor's own name for
    // it.
    for (const QColor& color : {QColor(), QColor(0, 0, 0), QColor(0x12, 0x34, 0x56, 0x78),
                                QColor(255, 255, 255), QColor::fromRgbF(2.0f, -0.5f, 0.5f)})
        EXPECT_EQ(spelled(XmlNumber::argb(color.rgba())), color.name(QColor::HexArgb).toLatin1());
}

TEST(XmlWriter, NumbersGoOutAsTheirText) {
    QByteArray out;
    XmlWriter writer(&out);
    writer.writeStartElement(QStringLiteral("Cubic"));
    writer.writeAttribute(QStringLiteral("index"), XmlNumber(7));
    // Six significant digits round -0.1234567 to -0.123457; fixed(37.12345, 3) below counts
    // decimals instead and gives 37.123.
    writer.writeTextElement(QStringLiteral("P0X"), XmlNumber::general(-0.1234567, 6));
    writer.writeStartElement(QStringLiteral("Angle"));
    writer.writeCharacters(XmlNumber::fixed(37.12345, 3));
    writer.writeEndElement();
    writer.writeEndElement();
    // The writer is still alive and no document end was written, so without a callback the text
    // must already be in the array.
    EXPECT_EQ(out,
              QByteArray("<Cubic index=\"7\"><P0X>-0.123457</P0X><Angle>37.123</Angle></Cubic>"));
}

namespace {

// A document of some megabyte: numbered list elements, value elements named
// in each string form, attributes, escaped text and one text longer than
// any buffer the writer keeps.
void writeLargeDocument(XmlWriter& writer, bool numberedNames) {
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("body"));
    // The characters to escape come after 70000 plain ones, so escaping is also tested at the far
    // end of a long run.
    const QString longText = QString(70000, QLatin1Char('x')) + QStringLiteral("<&>\u00e9");
    for (int i = 0; i < 6000; ++i) {
        // Numbers run from -3 to 5996, which covers a minus sign, zero and one to four digits.
        // Both branches must give the same name, such as Segment-3.
        if (numberedNames)
            writer.writeStartElement(QLatin1String("Segment"), i - 3);
        else
            writer.writeStartElement(QStringLiteral("Segment") + QString::number(i - 3));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("a \"b\" & c"));
        writer.writeTextElement(QLatin1String("P0X"), XmlNumber::general(i * 0.37, 6));
        writer.writeTextElement(QStringLiteral("P0Y"), XmlNumber::general(-i * 1.5, 6));
        writer.writeTextElement(QLatin1String("Caf\xe9"), XmlNumber(i));
        writer.writeTextElement(QStringLiteral("Text"), QStringLiteral("<%1>").arg(i));
        if (i == 4000)
            writer.writeTextElement(QStringLiteral("Long"), longText);
        writer.writeEmptyElement(QStringLiteral("Stop"));
        writer.writeEndElement();
    }
    writer.writeEndDocument();
}

} // namespace

TEST(XmlWriter, DrainedPiecesMakeTheWholeDocument) {
    // Each writer has a block of its own, so it is destroyed before its array is compared.
    QByteArray plain;
    {
        XmlWriter writer(&plain);
        writeLargeDocument(writer, false);
    }
    QByteArray numbered;
    {
        XmlWriter writer(&numbered);
        writeLargeDocument(writer, true);
    }
    EXPECT_EQ(numbered, plain);
    QByteArray buffer;
    QByteArray joined;
    qsizetype largest = 0;
    int pieces = 0;
    {
        // The bytes are appended to joined at once, so the test does not rely on the piece staying
        // unchanged after the callback.
        XmlWriter writer(&buffer, [&](const QByteArray& piece) {
            joined += piece;
            largest = std::max(largest, piece.size());
            ++pieces;
        });
        writeLargeDocument(writer, true);
        // Nothing lies in the writer once the document ends.
        EXPECT_TRUE(buffer.isEmpty());
    }
    EXPECT_EQ(joined, plain);
    // Shows that the text was handed over along the way and not in one piece at the end.
    EXPECT_GT(pieces, 4);
    // Pieces stay near their size; only the long text makes one larger.
    EXPECT_LT(largest, 64 * 1024 + 4096 + 70010);
    // Equal bytes would not reveal a fault that all three runs share, so the document is also
    // parsed to its end.
    QXmlStreamReader reader(joined);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}
