#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include "MemoryCap.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <type_traits>

namespace {

// Bytes after a document, so that the reader has room to look at its last
// children a block of bytes at a time.
const QByteArray kRoomAfter = "<!--" + QByteArray(120, '.') + "-->";

// A device that hands out a few bytes at a time, so that every token in turn
// straddles the end of what the reader holds.
class TrickleDevice : public QIODevice {
public:
    explicit TrickleDevice(QByteArray bytes)
        : m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>({maxSize, m_bytes.size() - m_at, 1 + m_at % 7});
        std::copy_n(m_bytes.constData() + m_at, count, data);
        m_at += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// The same, handing its bytes over as pieces (XmlPieceSource); every other
// piece has room before its bytes, as the body's inflater makes them, and
// pieces of plain text are vouched for, as the inflater's thread does.
class TricklePieces : public QIODevice, public XmlPieceSource {
public:
    explicit TricklePieces(QByteArray bytes)
        : m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool takePiece(QByteArray& piece, bool& plain) override {
        const qint64 count = std::min<qint64>(m_bytes.size() - m_at, 1 + m_at % 7);
        if (count <= 0)
            return false;
        const qsizetype room = m_pieces++ % 2 ? 16 : 0;
        piece = QByteArray(room, ' ') + m_bytes.mid(m_at, count);
        piece.remove(0, room);
        plain = std::all_of(piece.cbegin(), piece.cend(),
                            [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x80; });
        m_at += count;
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    int m_pieces = 0;
};

// Given pieces, each vouched for when it is all plain text.
class GivenPieces : public QIODevice, public XmlPieceSource {
public:
    explicit GivenPieces(QList<QByteArray> pieces)
        : m_pieces(std::move(pieces)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool takePiece(QByteArray& piece, bool& plain) override {
        if (m_pieces.isEmpty())
            return false;
        piece = m_pieces.takeFirst();
        plain = std::all_of(piece.cbegin(), piece.cend(),
                            [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x80; });
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QList<QByteArray> m_pieces;
};

// What a document reads as: start and end tags with their attributes, text
// (adjacent pieces joined), comments and instructions; "error" when it is
// not well formed.
template <class Reader> QStringList readAll(Reader& reader) {
    QStringList tokens;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            QString tag = QStringLiteral("<") + reader.name().toString();
            const auto attributes = reader.attributes();
            if constexpr (std::is_same_v<Reader, XmlReader>) {
                for (qsizetype i = 0; i < attributes.size(); ++i)
                    tag += QLatin1Char(' ') + attributes.nameAt(i).toString() +
                           QStringLiteral("=[") + attributes.valueAt(i).toString() +
                           QLatin1Char(']');
            } else {
                for (const QXmlStreamAttribute& attribute : attributes)
                    tag += QLatin1Char(' ') + attribute.name().toString() + QStringLiteral("=[") +
                           attribute.value().toString() + QLatin1Char(']');
            }
            tokens.append(tag);
        } else if (reader.isEndElement()) {
            tokens.append(QStringLiteral("/") + reader.name().toString());
        } else if (reader.isCharacters()) {
            const QString text = QStringLiteral("text:") + reader.text().toString();
            if (!tokens.isEmpty() && tokens.last().startsWith(QLatin1String("text:")))
                tokens.last() += text.mid(5);
            else
                tokens.append(text);
        } else if (reader.isComment()) {
            tokens.append(QStringLiteral("comment:") + reader.text().toString());
        } else if (reader.isProcessingInstruction()) {
            tokens.append(QStringLiteral("pi"));
        }
    }
    // Qt reads ahead of what it hands out: a broken document counts by its
    // verdict alone.
    if (reader.hasError())
        return {QStringLiteral("error")};
    return tokens;
}

QStringList qtReads(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    return readAll(reader);
}

struct XmlCase {
    const char* xml;
    bool wellFormed;
};

class XmlReaderVerdict : public testing::TestWithParam<XmlCase> {};

TEST_P(XmlReaderVerdict, ReadsAsQtDoes) {
    const QByteArray xml(GetParam().xml);
    const QStringList expected = qtReads(xml);
    ASSERT_EQ(!expected.contains(QStringLiteral("error")), GetParam().wellFormed)
        << "the case states Qt's verdict: " << expected.join(QLatin1Char('|')).toStdString();
    XmlReader whole(xml);
    EXPECT_EQ(readAll(whole), expected);
    TrickleDevice device(xml);
    XmlReader trickled(&device);
    EXPECT_EQ(readAll(trickled), expected);
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, XmlReaderVerdict,
    testing::Values(
        XmlCase{"<a/>", true},
        XmlCase{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body><x a=\"1\" b='two'/></body>",
                true},
        XmlCase{"\xEF\xBB\xBF<a>bom</a>", true},
        XmlCase{"<a t=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F600;\">&amp;&lt;&gt;&quot;&apos;"
                "&#169;&#xe9;</a>",
                true},
        XmlCase{"<a>x<!-- note -->y<?pi data?>z</a>", true}, XmlCase{"  <a/>  ", true},
        XmlCase{"<a><![CDATA[x < y & ]]></a>", true},
        XmlCase{"<a v=\"line\nnext\ttab\r\nend\">one\r\ntwo\rthree</a>", true},
        XmlCase{"<a v=\"&#10;&#13;&#9;\">&#13;</a>", true},
        XmlCase{"<a  x = \"1\"\n y='2' ></a >", true},
        XmlCase{"<a>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</a>", true},
        XmlCase{"<!-- before --><a/><!-- after -->\n", true},
        XmlCase{"<Frame_0><Figure.1 _x-y=\"\"/></Frame_0>", true},
        // A U+FEFF opening a text, a value, a comment or CDATA is a character.
        XmlCase{"<a>\xEF\xBB\xBFname</a>", true},
        XmlCase{"\xEF\xBB\xBF<a v=\"\xEF\xBB\xBF\"><!--\xEF\xBB\xBFn--><![CDATA[\xEF\xBB\xBF"
                "c]]></a>",
                true},
        XmlCase{"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>", true},
        // A character the data's end cuts short after the root is dropped.
        XmlCase{"<a/>\xC3", true}, XmlCase{"<a>x</a>\n\xE2\x82", true},
        XmlCase{"<a/>\xF0\x9F\x98", true}));

INSTANTIATE_TEST_SUITE_P(
    Malformed, XmlReaderVerdict,
    testing::Values(
        XmlCase{"", false}, XmlCase{"<a>", false}, XmlCase{"<a></b>", false},
        XmlCase{"<a><b></a></b>", false}, XmlCase{"<a b=\"1\" b=\"2\"/>", false},
        XmlCase{"<a b=1/>", false}, XmlCase{"<a b=\"1\"c=\"2\"/>", false},
        XmlCase{"<a b=\"<\"/>", false}, XmlCase{"<a>&unknown;</a>", false},
        XmlCase{"<a>&amp</a>", false}, XmlCase{"<a>&#0;</a>", false},
        XmlCase{"<a>&#xD800;</a>", false}, XmlCase{"<a>&#1114112;</a>", false},
        XmlCase{"<a>a & b</a>", false}, XmlCase{"<a>]]></a>", false}, XmlCase{"<a/><b/>", false},
        XmlCase{"text<a/>", false}, XmlCase{"<a/>text", false}, XmlCase{"<1a/>", false},
        XmlCase{"<a>\x01</a>", false}, XmlCase{"<a>\xC3</a>", false}, XmlCase{"<a>\xFF</a>", false},
        XmlCase{"<a>\xC0\xAF</a>", false}, XmlCase{" <?xml version=\"1.0\"?><a/>", false},
        XmlCase{"<?xml version=\"1./\"?><a/>", false},
        XmlCase{"<?xml version=\"1.1\"?><a/>", false},
        XmlCase{"<?xml version=\"1.0 \"?><a/>", false},
        XmlCase{"<a><?xml version=\"1.0\"?></a>", false}, XmlCase{"<a><!-- x -- y --></a>", false},
        XmlCase{"<a><!-- open</a>", false}, XmlCase{"<a><![CDATA[open</a>", false},
        XmlCase{"<a b=\"open/>", false}, XmlCase{"<a", false}, XmlCase{"<a></", false},
        XmlCase{"</a>", false}, XmlCase{"<![CDATA[x]]><a/>", false}, XmlCase{"<a>x</a", false},
        XmlCase{"  ", false}, XmlCase{"<a>\xEF\xBF\xBE</a>", false},
        XmlCase{"<a>\xED\xA0\x80</a>", false},
        // One byte-order mark at most, read from bytes or a device.
        XmlCase{"\xEF\xBB\xBF\xEF\xBB\xBF<a/>", false},
        XmlCase{"<?xml version=\"1.0\" foo=\"bar\"?><a/>", false},
        XmlCase{"<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", false},
        XmlCase{"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>", false},
        XmlCase{"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", false},
        // Bytes that can begin no character, even cut short.
        XmlCase{"<a/>\xC0", false}, XmlCase{"<a/>\xF5", false}, XmlCase{"<a/>\xE2\x41", false},
        XmlCase{"<a>\xC3", false}));

// The XML bodies of the fuzz corpus, whole and cut short at a dozen places,
// read to the same tokens and verdicts as Qt gives.
TEST(XmlReader, ReadsTheCorpusBodiesAsQtDoes) {
    int bodies = 0;
    for (const char* folder : {"scene_body", "project", "brush_xml"}) {
        const QDir dir(QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/") + QLatin1String(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray body = file.readAll();
            ++bodies;
            for (int cut = 0; cut <= 12; ++cut) {
                const QByteArray xml = body.left(body.size() * cut / 12);
                XmlReader whole(xml);
                EXPECT_EQ(readAll(whole), qtReads(xml)) << name.toStdString() << " cut " << cut;
                TrickleDevice device(xml);
                XmlReader trickled(&device);
                EXPECT_EQ(readAll(trickled), qtReads(xml)) << name.toStdString() << " cut " << cut;
                TricklePieces pieces(xml);
                XmlReader pieced(&pieces);
                EXPECT_EQ(readAll(pieced), qtReads(xml)) << name.toStdString() << " cut " << cut;
            }
        }
    }
    EXPECT_GE(bodies, 5);
}

// Beyond ASCII a name takes the characters Qt's reader takes, first or
// further on: in an element name letters and marks of many scripts, never a
// no-break space, ×, U+3000 or U+FEFF, and U+00B7 only after the first; an
// attribute name as it stands. Element, attribute, end-tag and target names,
// each against Qt's own verdict.
TEST(XmlReader, NameCharactersBeyondAsciiAsQtJudgesThem) {
    const char32_t characters[] = {0xA0,   0xAA,   0xB7,   0xC0,   0xD7,    0xE9,   0xF7,
                                   0x2BC,  0x2D0,  0x300,  0x37E,  0x387,   0x3A9,  0x5D0,
                                   0x661,  0x6DD,  0xE47,  0x1100, 0x2028,  0x203F, 0x2070,
                                   0x3000, 0x3005, 0x3007, 0x4E00, 0xD7A3,  0xE000, 0xF900,
                                   0xFEFF, 0xFF10, 0xFF21, 0xFFFD, 0x10000, 0x1F600};
    const char* shapes[] = {"<%1/>",        "<a%1b/>",   "<a %1='v'/>",     "<a b%1='v'/>",
                            "<a%1>x</a%1>", "<a></a%1>", "<a><?%1 x?></a>", "<%1a><b/></%1a>"};
    int refused = 0;
    for (const char32_t code : characters) {
        // Not QString::fromUcs4, which drops a U+FEFF as a byte-order mark.
        const QString character = code < 0x10000 ? QString(QChar(char16_t(code)))
                                                 : QString(QChar(QChar::highSurrogate(code))) +
                                                       QChar(QChar::lowSurrogate(code));
        for (const char* shape : shapes) {
            const QByteArray xml = QString::fromLatin1(shape).arg(character).toUtf8();
            const QStringList expected = qtReads(xml);
            refused += expected.contains(QStringLiteral("error"));
            XmlReader whole(xml);
            EXPECT_EQ(readAll(whole), expected) << std::hex << quint32(code) << " in " << shape;
            TrickleDevice device(xml);
            XmlReader trickled(&device);
            EXPECT_EQ(readAll(trickled), expected) << std::hex << quint32(code) << " in " << shape;
        }
    }
    EXPECT_GT(refused, 0) << "the table holds characters Qt refuses";
}

TEST(XmlReader, RefusesWhatOurFilesNeverHold) {
    // Qt reads these; we refuse them rather than half-support them.
    for (const char* xml :
         {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<n:a xmlns:n=\"urn:x\"/>",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"}) {
        XmlReader reader{QByteArray(xml)};
        EXPECT_FALSE(reader.readNextStartElement()) << xml;
        EXPECT_TRUE(reader.hasError()) << xml;
        EXPECT_FALSE(reader.errorString().isEmpty()) << xml;
    }
}

TEST(XmlReader, HostileShapesGiveAnErrorOrTheirValue) {
    // Nesting far past any file of ours is refused before the readers that
    // recurse with it run out of stack.
    const QByteArray deep =
        QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    XmlReader nested(deep);
    while (!nested.atEnd())
        nested.readNext();
    EXPECT_EQ(nested.error(), XmlReader::NotWellFormedError);
    EXPECT_TRUE(nested.errorString().contains(QLatin1String("nested")));

    // A 16 MB attribute is a value like any other.
    const QByteArray huge(16 << 20, 'x');
    XmlReader wide(QByteArray("<a v=\"") + huge + "\"/>");
    ASSERT_TRUE(wide.readNextStartElement());
    EXPECT_EQ(wide.attributes().value(QLatin1String("v")).bytes(), huge);

    // A body that breaks off: the error the loaders report, with its line.
    XmlReader cut(QByteArray("<body>\n<Layers>\n<Layer_0 a=\"1"));
    ASSERT_TRUE(cut.readNextStartElement());
    cut.skipCurrentElement();
    EXPECT_EQ(cut.error(), XmlReader::PrematureEndOfDocumentError);
    EXPECT_EQ(cut.lineNumber(), 3);
}

// The check of the bytes takes long ASCII runs in blocks: a bad byte is
// found wherever it stands in one, as Qt finds it.
TEST(XmlReader, BadByteInALongRunIsFoundAtEveryPlace) {
    for (const char* bad : {"\x01", "\xff", "\xc3\x28"}) {
        for (int at = 0; at < 140; ++at) {
            const QByteArray xml =
                "<a>" + QByteArray(at, 'x') + bad + QByteArray(150, 'y') + "</a>";
            XmlReader reader(xml);
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_EQ(reader.hasError(), qtReads(xml) == QStringList{QStringLiteral("error")})
                << at;
            EXPECT_TRUE(reader.hasError()) << at;
        }
    }
}

// A piece vouched to be plain text is taken unchecked only when every byte
// before it was checked: a character cut at the end of the piece before is
// still found whole or broken.
TEST(XmlReader, APlainPieceAfterACutCharacterIsStillChecked) {
    const QByteArray filler(70000, 'x'); // a first piece the reader takes alone
    const QList<QList<QByteArray>> documents{
        {"<a>" + filler + "\xC3", "b</a>"}, // broken: the character never ends
        {"<a>" + filler + "\xC3", "\xA9"
                                  "b</a>"},     // whole across the pieces
        {"<a>" + filler + "\xE2\x82", "c</a>"}, // broken after two of three bytes
        {"<a>" + filler, "\x01", "b</a>"},      // a control byte alone
        {"<a>" + filler, "b</a>"}};             // plain throughout
    for (const QList<QByteArray>& pieces : documents) {
        GivenPieces source(pieces);
        XmlReader reader(&source);
        const QByteArray whole = pieces.join();
        EXPECT_EQ(readAll(reader), qtReads(whole)) << whole.right(12).toHex().toStdString();
    }
}

TEST(XmlReader, LongTextReachesTheReaderInPiecesWithinMemory) {
    // 256 MB of text inside the root: the reader never holds it whole.
    class Blanks : public QIODevice {
    public:
        Blanks() { open(QIODevice::ReadOnly); }
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override {
            const QByteArrayView head("<body>");
            const QByteArrayView tail("<x>7</x></body>");
            const qint64 middle = qint64(256) << 20;
            qint64 count = 0;
            for (; count < maxSize && m_at < qint64(head.size()) + middle + tail.size();
                 ++count, ++m_at)
                data[count] = m_at < head.size()            ? head[m_at]
                              : m_at < head.size() + middle ? ' '
                                                            : tail[m_at - head.size() - middle];
            return count;
        }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        qint64 m_at = 0;
    };
    EXPECT_TRUE(runsWithinMemory(64 << 20, [] {
        Blanks device;
        XmlReader reader(&device);
        return reader.readNextStartElement() && reader.readNextStartElement() &&
               reader.readElementText() == QLatin1String("7") && !reader.readNextStartElement() &&
               !reader.hasError();
    }));
}

TEST(XmlReader, AttributesCopiedOutliveTheNextStep) {
    XmlReader reader(QByteArray("<a x=\"1 &amp; 2\" y=\"3\"><b x=\"4\"/></a>"));
    ASSERT_TRUE(reader.readNextStartElement());
    const XmlAttributes outer = reader.attributes();
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.attributes().value(u"x").toInt(), 4);
    reader.skipCurrentElement();
    EXPECT_EQ(outer.value(QLatin1String("x")).toString(), QStringLiteral("1 & 2"));
    EXPECT_EQ(outer.value("y").toInt(), 3);
    EXPECT_TRUE(outer.hasAttribute(QStringLiteral("y")));
    EXPECT_FALSE(outer.hasAttribute(QLatin1String("z")));
    EXPECT_TRUE(outer.value(QLatin1String("z")).isEmpty());
}

// Each child's text, as SkipChildElements gives it, or the verdict, read
// from the bytes whole and a few at a time: plain text that stands whole in
// the bytes read is taken in one step, anything else the long way.
TEST(XmlReader, ElementTextAsQtGivesIt) {
    const QByteArray documents[] = {
        "<r><a>plain</a><b>x<c>skipped</c>y<!--n-->z</b><d/><e>&lt;&#233;</e>"
        "<f><![CDATA[<&>]]></f><g>1]2</g><h>end blank</h ><i></i><j>one\r\ntwo</j>"
        "<k>  </k><l>\xC3\xA9</l><mn>m</mn><o>\xEF\xBB\xBFname</o><p>&amp;\xEF\xBB\xBF</p>"
        "<q>\xEF\xBB\xBF<s/>t</q></r>",
        "<r><a>x</ab></r>",
        "<r><a>x</a",
        "<r><a>x&bad;</a></r>",
        "<r><a>x]]>y</a></r>",
    };
    for (const QByteArray& xml : documents) {
        QXmlStreamReader qt(xml);
        qt.readNextStartElement();
        QStringList expected;
        while (qt.readNextStartElement())
            expected.append(qt.readElementText(QXmlStreamReader::SkipChildElements));
        // A broken document counts by its verdict alone, as Qt reads ahead.
        if (qt.hasError())
            expected = {QStringLiteral("error")};

        TrickleDevice device(xml);
        XmlReader whole(xml);
        XmlReader trickled(&device);
        for (XmlReader* ours : {&whole, &trickled}) {
            ours->readNextStartElement();
            QStringList read;
            std::string scratch;
            for (bool viewed = false; ours->readNextStartElement(); viewed = !viewed)
                read.append(viewed ? ours->readElementTextView(scratch).toString()
                                   : ours->readElementText(XmlReader::SkipChildElements));
            if (ours->hasError())
                read = {QStringLiteral("error")};
            EXPECT_EQ(read, expected) << xml.toStdString();
        }
    }
}

TEST(XmlReader, TakenElementEndsAtItsOwnEndTagWhereverItFalls) {
    // The end tag, and the tags and bytes the scan must look at twice, at
    // every place in a block of the scan; whole or a few bytes at a time.
    struct Case {
        const char* name;
        QByteArray inside;
        bool wellFormed = true;
    };
    const Case cases[] = {
        {"plain", "<P>0.5</P>"},
        {"a child of the same first byte", "<Figure0><Id>1</Id></Figure0>"},
        {"a child whose name runs on", "<Frame_70>2</Frame_70><Frame_7x/>"},
        {"a child of its own name", "<Frame_7>3</Frame_7>"},
        {"a quoted '>'", "<x a=\"1>\"/>"},
        {"a comment", "<!-- </Frame_7> -->"},
        {"an instruction", "<?pi </Frame_7>?>"},
        {"CDATA", "<![CDATA[</Frame_7>]]>"},
        {"blanks in the end tag", ""},
        // A tag a quote hides, a block of bytes past the quote: the element
        // is taken whole, and its reader finds the fault.
        {"a '<' in a quoted value", "<x a='" + QByteArray(40, 'w') + "</Frame_7>'/>", false},
    };
    for (const Case& c : cases) {
        for (int pad = 0; pad < 70; ++pad) {
            const QByteArray element = "<Frame_7><T>" + QByteArray(pad, 'v') + "</T>" + c.inside +
                                       (c.inside.isEmpty() ? "</Frame_7 \n>" : "</Frame_7>");
            const QByteArray document = "<Frames><Frame_6/>\n" + element + "<After/></Frames>";
            const auto take = [&](XmlReader& reader) {
                reader.readNextStartElement();
                reader.readNextStartElement();
                reader.skipCurrentElement();
                EXPECT_TRUE(reader.readNextStartElement());
                XmlReader::TakenElement taken;
                EXPECT_TRUE(reader.takeElement(taken)) << c.name << " " << pad;
                EXPECT_EQ(taken.bytes, element) << c.name << " " << pad;
                EXPECT_EQ(taken.firstLine, 2);
                EXPECT_EQ(taken.enclosingDepth, 1);
                // The reader goes on after it; the taker reads it whole.
                EXPECT_TRUE(reader.readNextStartElement());
                EXPECT_EQ(reader.name(), QLatin1String("After")) << c.name << " " << pad;
                XmlReader inside(taken.bytes.toByteArray(), taken.enclosingDepth);
                EXPECT_TRUE(inside.readNextStartElement());
                inside.skipCurrentElement();
                EXPECT_EQ(inside.hasError(), !c.wellFormed) << c.name << " " << pad;
            };
            XmlReader whole(document);
            take(whole);
            TrickleDevice device(document);
            XmlReader trickled(&device);
            take(trickled);
            TricklePieces pieces(document);
            XmlReader inPieces(&pieces);
            take(inPieces);
        }
    }
}

// Each taken element's first line, with line ends between elements, inside
// them and in their tags, none for a long way (pieces of plain text vouched
// for), and the reader's own errors after them on their lines.
TEST(XmlReader, TakenElementsKnowTheLinesTheyBeginOn) {
    const QByteArray plainRun = QByteArray("<Frame_9><v>1</v></Frame_9>").repeated(2500);
    const QByteArray documents[] = {
        "<Frames>\n<Frame_1><v/></Frame_1><Frame_2>\n\n<v/></Frame_2>\n\n<Frame_3\n><v/>"
        "</Frame_3 \n><Frame_4><v>\n</v></Frame_4>\n<Frame_5><!--\n--></Frame_5></Frames>",
        "<Frames>" + plainRun + "\n<Frame_1><v>\n</v></Frame_1>" + plainRun +
            "<Frame_2><v/></Frame_2>\n" + plainRun + "\n</Frames>",
        "<Frames>\n" + plainRun + "<Frame_1><v/>\n</Frame_1>\n<Frame_2><v/></Frame_2>\n</Framez>",
    };
    for (const QByteArray& document : documents) {
        const auto lines = [](XmlReader& reader) {
            QList<qint64> lines;
            reader.readNextStartElement();
            while (reader.readNextStartElement()) {
                XmlReader::TakenElement taken;
                EXPECT_TRUE(reader.takeElement(taken)) << reader.name().toString().toStdString();
                lines.append(taken.firstLine);
            }
            if (reader.hasError())
                lines.append(-reader.lineNumber());
            return lines;
        };
        // Counted here: a start tag's line, and an error's, negated.
        QList<qint64> expected;
        {
            XmlReader reader(document);
            reader.readNextStartElement();
            while (reader.readNextStartElement()) {
                expected.append(reader.lineNumber());
                reader.skipCurrentElement();
            }
            if (reader.hasError())
                expected.append(-reader.lineNumber());
        }
        XmlReader whole(document);
        EXPECT_EQ(lines(whole), expected) << document.left(80).toStdString();
        TrickleDevice device(document);
        XmlReader trickled(&device);
        EXPECT_EQ(lines(trickled), expected) << document.left(80).toStdString();
        TricklePieces pieces(document);
        XmlReader inPieces(&pieces);
        EXPECT_EQ(lines(inPieces), expected) << document.left(80).toStdString();
    }
}

// Every step a reader may take on a child found by readNextStartElement(),
// as Qt takes it: value children read in one step (with blanks before them,
// empty, at the depth limit's edge) stay children like any other for a
// reader that looks inside them, skips them or reads their tokens.
TEST(XmlReader, StepsOnAChildReadAsQtTakesThem) {
    enum Step { Tokens, Skip, Text, TextSkippingChildren, Children, Raw };
    const QByteArray documents[] = {
        "<r><a>1</a><b>two</b>\n  <c></c><d>x</d><e a=\"1\">y</e><f>z</f></r>",
        "<r><a>1</a><a>2</a><b><c>3</c></b><d>4</d >tail<e>5</e></r>",
        "<r><a>1</ab><b>2</b></r>",
        "<r><a>1</a><b>2</b",
        "<r><a>1</a><b>2</b></r><x/>",
        "<r><a>1</a></r>",
        // Parents whose names end about where a block of sixteen bytes does.
        "<r><abcdefghijklmn><x>1</x></abcdefghijklmn><abcdefghijklmno><x>2</x></abcdefghijklmno>"
        "<abcdefghijklmnop><x>3</x></abcdefghijklmnop><a.b-c_d9><x>4</x></a.b-c_d9></r>",
        // Records, values and empty children told apart by what follows the tag.
        "<r><a><b>1</b></a><c></c><d><!--x--></d><e></f></e><g><h/></g><i>2<j>3</j></i></r>",
        "<r><abcdefghijklmnopqrstuvwxyz01234>1</abcdefghijklmnopqrstuvwxyz01234>"
        "<abcdefghijklmnopqrstuvwxyz0123456789>2</abcdefghijklmnopqrstuvwxyz0123456789>"
        "<abcdefghijklmnopqrst>3</abcdefghijklmnopqrsu></r>",
    };
    // One walk for both readers; `raw` gives the current start tag as written.
    const auto trace = [](auto& reader, Step step, const auto& raw) {
        QStringList trace;
        reader.readNextStartElement();
        while (reader.readNextStartElement()) {
            trace.append(QStringLiteral("<") + reader.name().toString());
            switch (step) {
            case Tokens:
                for (int i = 0; i < 2 && !reader.atEnd(); ++i)
                    trace.append(QString::number(reader.readNext()) + reader.name().toString() +
                                 reader.text().toString());
                break;
            case Skip:
                reader.skipCurrentElement();
                break;
            case Text:
                trace.append(reader.readElementText());
                break;
            case TextSkippingChildren:
                trace.append(
                    reader.readElementText(std::decay_t<decltype(reader)>::SkipChildElements));
                break;
            case Children:
                while (reader.readNextStartElement())
                    trace.append(reader.readElementText());
                break;
            case Raw:
                trace.append(raw(reader));
                reader.skipCurrentElement();
                break;
            }
            trace.append(QStringLiteral("/") + reader.name().toString());
        }
        if (reader.hasError())
            trace.append(QStringLiteral("error"));
        return trace;
    };
    const auto ourRaw = [](XmlReader& reader) {
        return QString::fromUtf8(reader.rawToken().toByteArray());
    };
    // Each also with room after it, where the reader looks at whole blocks.
    std::vector<QByteArray> padded(std::begin(documents), std::end(documents));
    for (const QByteArray& xml : documents)
        padded.push_back(xml + kRoomAfter);
    for (const QByteArray& xml : padded) {
        for (const Step step : {Tokens, Skip, Text, TextSkippingChildren, Children, Raw}) {
            QXmlStreamReader qt(xml);
            const auto qtRaw = [&xml](QXmlStreamReader& reader) {
                const qint64 end = reader.characterOffset();
                return QString::fromUtf8(xml.left(end).mid(xml.lastIndexOf('<', end - 1)));
            };
            QStringList expected = trace(qt, step, qtRaw);
            // Qt reads ahead of what it hands out: a broken document counts
            // by its verdict alone.
            if (expected.contains(QStringLiteral("error")))
                expected = {QStringLiteral("error")};
            TrickleDevice device(xml);
            XmlReader whole(xml);
            XmlReader trickled(&device);
            for (XmlReader* ours : {&whole, &trickled}) {
                QStringList read = trace(*ours, step, ourRaw);
                if (read.contains(QStringLiteral("error")))
                    read = {QStringLiteral("error")};
                EXPECT_EQ(read.join(QLatin1Char('|')).toStdString(),
                          expected.join(QLatin1Char('|')).toStdString())
                    << xml.toStdString() << " step " << step;
            }
        }
    }

    // A value child one level past the deepest nesting is refused as any is.
    const int depth = 1024;
    const QByteArray tooDeep =
        QByteArray("<a>").repeated(depth) + "<v>1</v>" + QByteArray("</a>").repeated(depth);
    XmlReader deep(tooDeep);
    while (deep.readNextStartElement()) {
    }
    EXPECT_EQ(deep.error(), XmlReader::NotWellFormedError);
    EXPECT_TRUE(deep.errorString().contains(QLatin1String("nested")));
}

// A value child read in one step leaves the reader where the long way does:
// the same end tag, raw token and next token, so a caller may go on either way.
TEST(XmlReader, ValueChildLeavesTheReaderAsTheLongWayDoes) {
    const QByteArray documents[] = {
        "<r><a>1</a>tail<b>two</b>\n  <c></c><d>x</d><e a=\"1\">y</e>&amp;<f>z</f></r>",
        "<r><name.long-16-bytes>-0.5</name.long-16-bytes><n>x&amp;y</n><m>1</m><!--c--></r>",
        "<r><a>1</a><b><c>3</c></b><d>4</d ><e>5</e></r>",
    };
    const auto walk = [](XmlReader& reader, bool values) {
        QStringList trace;
        reader.readNextStartElement();
        for (;;) {
            XmlString name;
            XmlString text;
            if (values && reader.readValueChild(name, text)) {
                trace.append(name.toString() + QLatin1Char('=') + text.toString());
            } else if (reader.readNextStartElement()) {
                trace.append(reader.name().toString() + QLatin1Char('=') +
                             reader.readElementText(XmlReader::SkipChildElements));
            } else {
                break;
            }
            trace.append(reader.name().toString() + QString::number(reader.tokenType()) +
                         QString::fromUtf8(reader.rawToken().toByteArray()));
            // The token after it, then on to the next child.
            trace.append(QString::number(reader.readNext()) + reader.name().toString() +
                         reader.text().toString());
            if (reader.isStartElement())
                reader.skipCurrentElement();
        }
        if (reader.hasError())
            trace.append(QStringLiteral("error"));
        return trace.join(QLatin1Char('|')).toStdString();
    };
    std::vector<QByteArray> padded(std::begin(documents), std::end(documents));
    for (const QByteArray& xml : documents)
        padded.push_back(xml + kRoomAfter);
    for (const QByteArray& xml : padded) {
        XmlReader longWay(xml);
        const std::string expected = walk(longWay, false);
        TrickleDevice device(xml);
        XmlReader whole(xml);
        XmlReader trickled(&device);
        EXPECT_EQ(walk(whole, true), expected) << xml.toStdString();
        EXPECT_EQ(walk(trickled, true), expected) << xml.toStdString() << " trickled";
    }
}

TEST(XmlReader, ExpectedChildrenLeaveTheReaderAsTheLongWayDoes) {
    // Each document's children are read against the names listed, in turn:
    // a child that is not the one expected, or not as the writer writes it,
    // is left to the general reader.
    struct Case {
        QByteArray xml;
        std::vector<std::string_view> expected;
        bool integers = false; // read by readIntegerChildren() rather than readRealChild()
    };
    const std::string_view points[] = {"P0X", "P0Y", "CP1X"};
    const std::vector<std::string_view> cubic(std::begin(points), std::end(points));
    std::vector<Case> cases = {
        {"<r><P0X>1.5</P0X><P0Y>-2</P0Y><CP1X>3e2</CP1X></r>", cubic},
        {"<r><P0Y>1</P0Y><P0X>2</P0X><CP1X>0.000001</CP1X></r>", cubic},
        {"<r><P0X a=\"1\">1</P0X><P0Y>2</P0Y> <CP1X>3</CP1X></r>", cubic},
        {"<r><!--c--><P0X>&#49;</P0X><P0Y><![CDATA[2]]></P0Y><CP1X>3<x/></CP1X></r>", cubic},
        {"<r><P0XY>1</P0XY><P0>2</P0><CP1X>3</CP1X ></r>", cubic},
        {"<r><P0X>1 </P0X><P0Y>1.</P0Y><CP1X>-</CP1X><P0X/><P0X></P0X></r>", cubic},
        {"<r><P0X>1e400</P0X><P0Y>1e-400</P0Y><CP1X>0x10</CP1X></r>", cubic},
        {"<r><P0X>" + QByteArray(70, '1') + "</P0X><P0Y>" + QByteArray(63, '2') + "</P0Y><CP1X>" +
             QByteArray(62, '3') + "</CP1X></r>",
         cubic},
        {"<r><P0X>1</P0Y><P0Y>2</P0Y></r>", cubic},
        {"<r><P0X>1</P0X><P0Y>2</P0", cubic},
        {"<r><P0X>1</P0X><CP1X>3</CP1X></r>", cubic},
        {"<r><P0Y>2</P0Y></r>", cubic},
        {"<r><P0X>1</P0X><P0X>2</P0X><P0Y>3</P0Y><CP1X>4</CP1X></r>", cubic},
        {"<r><P0X>1</P0X><Q>5</Q><CP1X>3</CP1X></r>", cubic},
        {"<r><P0X>1</P0X><P0Y>x</P0Y><CP1X>3</CP1X></r>", cubic},
        {"<r><P0X>1</P0X><CP1X>3</CP1X><P0Y>2</P0Y></r>", cubic},
        {"<r><P0X>1</P0X><P0Y>2</P0Y><CP1X>3</CP1X></r >", cubic},
        {"<r><P0X>1</P0X><P0Y>2</P0Y><CP1X>3</CP1X></q>", cubic},
        {"<r><P0X>1</P0X><P0Y>2</P0Y><CP1X>3</CP1X>\n </r><!--c-->", cubic},
        {"<r></r>", cubic},
        {"<r><Color>#ff0028c8</Color><Name>a&amp;b</Name><Name>x]y</Name></r>",
         {"Color", "Name", "Name"}},
        {"<r><abcdefghijklmnopqrstuvwxyz012>7</abcdefghijklmnopqrstuvwxyz012>"
         "<abcdefghijklmnopqrstuvwxyz01>8</abcdefghijklmnopqrstuvwxyz01></r>",
         {"abcdefghijklmnopqrstuvwxyz012", "abcdefghijklmnopqrstuvwxyz01"}},
    };
    // Runs of integers, one of them absent, damaged or not as the writer writes it.
    const std::vector<std::string_view> ids = {"Id", "Parent", "Type"};
    for (const char* xml :
         {"<r><Id>12</Id><Parent>-3</Parent><Type>0</Type></r>", "<r><Id>1</Id><Type>0</Type></r>",
          "<r><Id>1</Id><Parent>x</Parent><Type>0</Type></r>",
          "<r><Id>1</Id><Parent>+2</Parent><Type>0</Type></r>",
          "<r><Id>1</Id><Parent>2</Parent> <Type>3</Type></r>",
          "<r><Id>1</Id><Parent>2.5</Parent><Type>3</Type></r>",
          "<r><Id>123456789</Id><Parent>12345678901234567890</Parent><Type>3</Type></r>",
          "<r><Id>1</Id><Parent>2</Parent><Type>3</Typ"})
        cases.push_back({xml, ids, true});
    // Numbers of every length either side of the point, read from the bytes
    // as XmlString::readReal() reads them, or left to the general reader.
    const QByteArray spellings =
        "0 -0 7 -7 1234567 12345678 0.5 -0.756802 1234567.1234567 1.12345678 12345678.5 0.0000001"
        " 00012.50 9999999.9999999 .5 5. -.5 --1 1e5 2E-3 1.5e 3.25e+2 0.1 0.3"
        " 123.456 1,5 7a 4294967296.5 0.9999999 12.345678 -3.141593 400.25 27.5"
        " 123456789 -12345678 0.123456789 -1234567.1234567 12345678.1234567 1234567.12345678"
        " 12345678.12345678 00000000.0000001 -0.00000001 1.2.3 1-2 -1.5-2 0.5e1 7e 9.e1"
        " 99999999 -99999999 99999999.9999999 0.30000000000000004 1E5 - -. 3.14159265358979";
    // A child of each spelling, read as a real or as an integer.
    const auto children = [](const QByteArray& spelled, std::string_view name, bool integers) {
        const QByteArray tag(name.data(), qsizetype(name.size()));
        Case each{"<r>", {}, integers};
        for (const QByteArray& spelling : spelled.split(' ')) {
            each.xml += "<" + tag + ">" + spelling + "</" + tag + ">";
            each.expected.push_back(name);
        }
        each.xml += "</r>";
        return each;
    };
    cases.push_back(children(spellings, "P0X", false));
    // A value under a name of each size the tags hold.
    Case everySize{"<r>", {}};
    static const std::string names = "abcdefghijklmnopqrstuvwxyz012";
    for (size_t size = 1; size <= names.size(); ++size) {
        const QByteArray name = QByteArray::fromStdString(names.substr(0, size));
        everySize.xml +=
            "<" + name + ">-" + QByteArray::number(qulonglong(size)) + ".5</" + name + ">";
        everySize.expected.push_back(std::string_view(names).substr(0, size));
    }
    everySize.xml += "</r>";
    cases.push_back(everySize);
    cases.push_back(children(
        spellings + " +1 - 0012 1.0 9223372036854775807 9223372036854775808 -9223372036854775808"
                    " -9223372036854775809 1234567890123456789 12345678901234567890",
        "Id", true));
    const auto readIntegerChild = [](XmlReader& reader, const XmlTag& tag, qint64& value) {
        qint64* const values[] = {&value};
        return reader.readIntegerChildren(&tag, values, 1) == 1;
    };
    // A child's text as the readers take it: a plain number as its value.
    const auto spelled = [](const QString& text, bool integer) {
        const QByteArray bytes = text.toUtf8();
        const XmlString plain(bytes.constData(), bytes.size());
        double value = 0;
        qint64 whole = 0;
        if (integer)
            return plain.readInteger(whole) ? QString::number(whole) : text;
        return plain.readReal(value) ? QString::number(value, 'g', 17) : text;
    };
    const auto walk = [&](XmlReader& reader, const std::vector<std::string_view>* expected,
                          bool integer) {
        QStringList trace;
        reader.readNextStartElement();
        for (size_t i = 0;; ++i) {
            const std::string_view name = expected && i < expected->size() ? (*expected)[i] : "";
            double value = 0;
            qint64 whole = 0;
            XmlString text;
            if (!name.empty() && integer && readIntegerChild(reader, XmlTag(name), whole)) {
                trace.append(QString::number(whole));
            } else if (!name.empty() && !integer && reader.readRealChild(XmlTag(name), value)) {
                trace.append(QString::number(value, 'g', 17));
            } else if (!name.empty() && reader.readValueChild(XmlTag(name), text)) {
                trace.append(spelled(text.toString(), integer));
            } else if (expected && reader.readEndOfElement()) {
                break;
            } else if (reader.readNextStartElement()) {
                trace.append(
                    spelled(reader.readElementText(XmlReader::SkipChildElements), integer));
            } else {
                break;
            }
            trace.append(reader.name().toString() + QString::number(reader.tokenType()) +
                         QString::fromUtf8(reader.rawToken().toByteArray()) +
                         QString::number(reader.lineNumber()));
        }
        // Where the list of children ended, and what follows it.
        trace.append(reader.name().toString() + QString::number(reader.tokenType()) +
                     QString::fromUtf8(reader.rawToken().toByteArray()) +
                     QString::number(reader.lineNumber()));
        trace.append(QString::number(reader.readNext()));
        if (reader.hasError())
            trace.append(QStringLiteral("error ") + reader.errorString() +
                         QString::number(reader.lineNumber()));
        return trace.join(QLatin1Char('|')).toStdString();
    };
    // Each also with room after it, where the reader looks at whole blocks.
    for (size_t i = 0, count = cases.size(); i < count; ++i) {
        Case roomy = cases[i];
        roomy.xml += kRoomAfter;
        cases.push_back(roomy);
    }
    for (const Case& c : cases) {
        XmlReader longWay(c.xml);
        const std::string expected = walk(longWay, nullptr, c.integers);
        XmlReader whole(c.xml);
        TrickleDevice device(c.xml);
        XmlReader trickled(&device);
        TricklePieces pieces(c.xml);
        XmlReader inPieces(&pieces);
        EXPECT_EQ(walk(whole, &c.expected, c.integers), expected) << c.xml.toStdString();
        EXPECT_EQ(walk(trickled, &c.expected, c.integers), expected)
            << c.xml.toStdString() << " trickled";
        EXPECT_EQ(walk(inPieces, &c.expected, c.integers), expected)
            << c.xml.toStdString() << " in pieces";
        // The numbers read in one pass are those read one by one, and the
        // reader goes on from the same place.
        std::vector<XmlTag> tags;
        for (const std::string_view name : c.expected)
            tags.emplace_back(name);
        if (c.integers) {
            std::vector<qint64> together(tags.size(), -1);
            XmlReader inOnePass(c.xml);
            inOnePass.readNextStartElement();
            std::vector<qint64*> targets;
            for (qint64& value : together)
                targets.push_back(&value);
            const qsizetype read =
                inOnePass.readIntegerChildren(tags.data(), targets.data(), qsizetype(tags.size()));
            std::vector<qint64> oneByOne(tags.size(), -1);
            XmlReader inTurn(c.xml);
            inTurn.readNextStartElement();
            qsizetype readInTurn = 0;
            while (readInTurn < qsizetype(tags.size()) &&
                   readIntegerChild(inTurn, tags[size_t(readInTurn)], oneByOne[size_t(readInTurn)]))
                ++readInTurn;
            EXPECT_EQ(read, readInTurn) << c.xml.toStdString();
            EXPECT_EQ(together, oneByOne) << c.xml.toStdString();
            EXPECT_EQ(walk(inOnePass, nullptr, true), walk(inTurn, nullptr, true))
                << c.xml.toStdString();
            continue;
        }
        const auto targetsIn = [](std::vector<double>& values) {
            std::vector<double*> targets;
            for (double& value : values)
                targets.push_back(&value);
            return targets;
        };
        std::vector<double> together(tags.size(), -1.0);
        XmlReader inOnePass(c.xml);
        inOnePass.readNextStartElement();
        const qsizetype read = inOnePass.readRealChildren(tags.data(), targetsIn(together).data(),
                                                          qsizetype(tags.size()));
        std::vector<double> oneByOne(tags.size(), -1.0);
        XmlReader inTurn(c.xml);
        inTurn.readNextStartElement();
        qsizetype readInTurn = 0;
        while (readInTurn < qsizetype(tags.size()) &&
               inTurn.readRealChild(tags[size_t(readInTurn)], oneByOne[size_t(readInTurn)]))
            ++readInTurn;
        EXPECT_EQ(read, readInTurn) << c.xml.toStdString();
        EXPECT_EQ(together, oneByOne) << c.xml.toStdString();
        EXPECT_EQ(walk(inOnePass, nullptr, false), walk(inTurn, nullptr, false))
            << c.xml.toStdString();

        // With any child absent, those read in one pass are those each tried
        // in turn reads, passing over the ones it does not find.
        std::vector<double> present(tags.size(), -1.0);
        XmlReader skipping(c.xml);
        skipping.readNextStartElement();
        const quint32 found = skipping.readRealChildrenInOrder(
            tags.data(), targetsIn(present).data(), qsizetype(tags.size()));
        std::vector<double> tried(tags.size(), -1.0);
        XmlReader trying(c.xml);
        trying.readNextStartElement();
        quint32 foundInTurn = 0;
        for (size_t k = 0; k < tags.size(); ++k)
            if (trying.readRealChild(tags[k], tried[k]))
                foundInTurn |= quint32(1) << k;
        EXPECT_EQ(found, foundInTurn) << c.xml.toStdString();
        EXPECT_EQ(present, tried) << c.xml.toStdString();
        EXPECT_EQ(walk(skipping, nullptr, false), walk(trying, nullptr, false))
            << c.xml.toStdString();
    }
}

// A body's values and containers walked as the scene readers walk them,
// damaged at random: the same values, or an error where Qt gives one.
TEST(XmlReader, DamagedBodiesWalkAsQtWalksThem) {
    QByteArray body = "<?xml version=\"1.0\"?><r>";
    for (int i = 0; i < 6; ++i)
        body += "<C" + QByteArray::number(i) +
                "><V1>12</V1><V2>x&amp;y</V2>\n <C><V3>-3.5</V3>"
                "<V4></V4><V5 a=\"1\">5</V5></C><V6>6<!--c--></V6><E/></C" +
                QByteArray::number(i) + ">";
    body += "</r>";
    // Value names and texts about the sizes the reader takes sixteen bytes at
    // a time, and names beyond ASCII.
    QByteArray sized = "<r>";
    for (const int size : {1, 14, 15, 16, 17, 31, 32, 33}) {
        const QByteArray name = "V" + QByteArray(size - 1, 'a');
        const QByteArray text = QByteArray(size, '7');
        sized += "<C" + QByteArray::number(size) + "><" + name + ">" + text + "</" + name + ">\n<" +
                 name + ".\xC3\xA9>-0.5</" + name + ".\xC3\xA9></C" + QByteArray::number(size) +
                 ">";
    }
    sized += "</r>";
    // `values`: plain value children are read in one step (readValueChild),
    // which must leave the same trace as the long way.
    const auto walk = [](auto& reader, bool values = false) {
        QStringList trace;
        const auto children = [&](const auto& self) -> void {
            for (;;) {
                if constexpr (std::is_same_v<std::decay_t<decltype(reader)>, XmlReader>) {
                    XmlString name;
                    XmlString text;
                    if (values && reader.readValueChild(name, text)) {
                        trace.append(QStringLiteral("<") + name.toString());
                        if (name.startsWith(QLatin1String("V")))
                            trace.append(text.toString());
                        trace.append(QStringLiteral("/") + reader.name().toString());
                        continue;
                    }
                }
                if (!reader.readNextStartElement())
                    break;
                const QString name = reader.name().toString();
                trace.append(QStringLiteral("<") + name);
                if (name.startsWith(QLatin1Char('V')))
                    trace.append(
                        reader.readElementText(std::decay_t<decltype(reader)>::SkipChildElements));
                else
                    self(self);
                trace.append(QStringLiteral("/") + reader.name().toString());
            }
        };
        reader.readNextStartElement();
        children(children);
        // Qt reads ahead of what it hands out: a broken body counts by its
        // verdict alone.
        return reader.hasError() ? QStringList{QStringLiteral("error")} : trace;
    };
    const QByteArray damage = "<>/&;] \r\nVCa\"=";
    std::mt19937 random(93);
    for (int round = 0; round < 4000; ++round) {
        QByteArray xml = round % 3 == 2 ? sized : body;
        // The declaration's spellings are a matter of their own.
        const qsizetype after = xml.indexOf("<r>");
        for (int hits = 1 + int(random() % 3); hits > 0; --hits)
            xml[after + random() % (xml.size() - after)] = damage[random() % damage.size()];
        if (round % 4 == 0)
            xml.truncate(random() % xml.size());
        QXmlStreamReader qt(xml);
        const QStringList expected = walk(qt);
        XmlReader whole(xml);
        EXPECT_EQ(walk(whole).join(QLatin1Char('|')).toStdString(),
                  expected.join(QLatin1Char('|')).toStdString())
            << xml.toStdString();
        TrickleDevice device(xml);
        XmlReader trickled(&device);
        EXPECT_EQ(walk(trickled).join(QLatin1Char('|')).toStdString(),
                  expected.join(QLatin1Char('|')).toStdString())
            << xml.toStdString();
        for (const bool trickle : {false, true}) {
            TrickleDevice valueDevice(xml);
            const auto valued = trickle ? std::make_unique<XmlReader>(&valueDevice)
                                        : std::make_unique<XmlReader>(xml);
            EXPECT_EQ(walk(*valued, true).join(QLatin1Char('|')).toStdString(),
                      expected.join(QLatin1Char('|')).toStdString())
                << xml.toStdString() << (trickle ? " trickled" : " whole") << ", values";
        }
    }
}

// The spellings numbers take in our files and the odd ones hostile files may
// hold, read to the values and verdicts QString gives.
TEST(XmlString, ReadsNumbersAsQStringDoes) {
    QStringList texts{"0",
                      "-0",
                      "+0",
                      "7",
                      "-7",
                      "+7",
                      "007",
                      " 7",
                      "7 ",
                      "",
                      "-",
                      "1.5",
                      "-1.5",
                      ".5",
                      "5.",
                      "1e5",
                      "1E-5",
                      "1e+5",
                      "-1.25e-3",
                      "1e308",
                      "1e309",
                      "-1e309",
                      "1e-320",
                      "1e-400",
                      "0e5",
                      "0.000",
                      "nan",
                      "inf",
                      "-inf",
                      "0x10",
                      "1,5",
                      "2147483647",
                      "2147483648",
                      "-2147483648",
                      "-2147483649",
                      "9223372036854775807",
                      "9223372036854775808",
                      "12abc",
                      "1.2.3",
                      "e5",
                      "\xD9\xA3",
                      "\xC2\xA0"
                      "5",
                      "0.841471",
                      "-0.0",
                      "00.50",
                      "-000",
                      "123456789012345",
                      "1234567890123456",
                      "0.1234567890123456789",
                      "0.0000000000000000000001",
                      "0.00000000000000000000001",
                      "9007199254740993",
                      "0.30000000000000004"};
    std::mt19937_64 random(47);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        const double value = spread(random) * std::pow(10.0, int(random() % 40) - 20);
        texts.append(XmlNumber::general(value, 6).toString());
        texts.append(XmlNumber::general(value, 17).toString());
        texts.append(XmlNumber::fixed(value, 3).toString());
        texts.append(XmlNumber(qint64(random())).toString());
        texts.append(XmlNumber(int(random())).toString());
    }
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        const XmlString view(utf8.constData(), utf8.size());
        bool ok = false;
        bool qtOk = false;
        const double real = view.toDouble(&ok);
        const double qtReal = text.toDouble(&qtOk);
        EXPECT_EQ(ok, qtOk) << utf8.constData();
        EXPECT_TRUE((std::isnan(real) && std::isnan(qtReal)) ||
                    (real == qtReal && std::signbit(real) == std::signbit(qtReal)))
            << utf8.constData() << ": " << real << " against " << qtReal;
        EXPECT_EQ(view.toInt(&ok), text.toInt(&qtOk)) << utf8.constData();
        EXPECT_EQ(ok, qtOk) << utf8.constData();
        EXPECT_EQ(view.toLongLong(&ok), text.toLongLong(&qtOk)) << utf8.constData();
        EXPECT_EQ(ok, qtOk) << utf8.constData();
    }
}

TEST(XmlString, ComparesAsTheTextItStandsFor) {
    const QByteArray escaped = "a&amp;b";
    const XmlString text(escaped.constData(), escaped.size(), XmlString::Text);
    EXPECT_TRUE(text == QLatin1String("a&b"));
    EXPECT_FALSE(text == QLatin1String("a&amp;b"));
    const QByteArray name = "Frame_12";
    const XmlString plain(name.constData(), name.size());
    EXPECT_TRUE(plain.startsWith(QLatin1String("Frame_")));
    EXPECT_EQ(plain.mid(6).toInt(), 12);
    EXPECT_TRUE(plain.contains(QLatin1String("me_1")));
    EXPECT_EQ(plain.compare(QLatin1String("FRAME_12"), Qt::CaseInsensitive), 0);
    // Names of other sizes, and accented ones in either form.
    EXPECT_FALSE(plain == QLatin1String("Frame_1"));
    EXPECT_FALSE(plain == QStringLiteral("Frame_123"));
    EXPECT_TRUE(plain == QStringLiteral("Frame_12"));
    const QByteArray accentedName = "\xC3\xA9t\xC3\xA9";
    const XmlString accentedView(accentedName.constData(), accentedName.size());
    EXPECT_TRUE(accentedView == QLatin1String("\xE9t\xE9"));
    EXPECT_TRUE(accentedView == QString::fromUtf8(accentedName));
    EXPECT_FALSE(accentedView == QLatin1String("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(accentedView == QLatin1String("\xE9t"));
    const QByteArray accented = "\xC3\xA9t\xC3\xA9_3";
    EXPECT_EQ(XmlString(accented.constData(), accented.size()).mid(4).toInt(), 3);
}

} // namespace
