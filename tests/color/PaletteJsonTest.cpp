/*
 * Checks the text forms of colours, palettes and linked gradients. Palettes go out through
 * writePaletteFileJson and back through readPaletteFile, while single swatches and paints are read
 * straight from JSON objects to see what fills in for missing values. gradientRoundTrip does the
 * same trip in XML and also reports whether an element was written at all.
 */
#include "color/PaletteJson.h"
#include "color/PaletteFileReader.h"
#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"
#include "model/SwatchLink.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QColor rgba(int r, int g, int b, int a = 255) {
    return QColor(r, g, b, a);
}

// Eight digits are read as alpha, red, green, blue, so #FF0000FF is opaque blue. Three digits are
// doubled: #abc becomes aa, bb, cc, or 170, 187, 204. An invalid QColor in the table means the
// text must be refused.
TEST(ColorText, ParsesTheFormsPaletteFilesHold) {
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"ff0000", rgba(255, 0, 0)},
        {"#FF0000FF", rgba(0, 0, 255)},
        // Alpha first, always: transparent magenta stays so.
        {"#00ff00ff", rgba(255, 0, 255, 0)},
        {"#80FF0000", rgba(255, 0, 0, 128)},
        {"  red ", rgba(255, 0, 0)},
        {"#abc", rgba(170, 187, 204)},
        {"", QColor()},
        {"#12345", QColor()},
        {"#zzzzzzzz", QColor()},
    };
    for (const auto& c : cases) {
        const QColor parsed = parseColorText(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.isValid(), c.expected.isValid()) << c.text;
        // rgba() returns a value for an invalid colour too, so channels are compared only when a
        // colour is expected.
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed.rgba(), c.expected.rgba()) << c.text;
        }
    }
}

ColorPalette roundTrip(const ColorPalette& palette) {
    QByteArray text = writePaletteFileJson({palette});
    // The buffer reads text in place, so text has to outlive it.
    QBuffer buffer(&text);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    const PaletteFileRead read = readPaletteFile(buffer, {1 << 20, 8});
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // value(0) gives a default palette when nothing was read, so a failure shows in the caller's
    // checks and not as an index out of range.
    return read.palettes.value(0);
}

TEST(PaletteJson, PalettesSurviveTheirFile) {
    GradientData diagonal = GradientData::fromColors(rgba(10, 20, 30), rgba(40, 50, 60, 70), 0);
    diagonal.setAngle(45.0);
    GradientData radial = diagonal;
    radial.setType(1);
    radial.setAngle(33.0);
    const ColorPalette palette{
        QStringLiteral("mine"),
        QStringLiteral("Mine"),
        {{QStringLiteral("a"), QStringLiteral("Ghost"),
          GradientData::fromColor(rgba(255, 0, 255, 0)), ColorSwatch::Linked},
         {QStringLiteral("b"), QStringLiteral("Diagonal"), diagonal, ColorSwatch::Preset},
         {QStringLiteral("c"), QStringLiteral("Round"), radial, ColorSwatch::Preset}},
        false};
    const ColorPalette read = roundTrip(palette);
    ASSERT_EQ(read.swatches.size(), 3);
    EXPECT_EQ(read.id, palette.id);
    EXPECT_EQ(read.swatches[0].paint.firstColor().rgba(), rgba(255, 0, 255, 0).rgba());
    EXPECT_EQ(read.swatches[0].kind, ColorSwatch::Linked);
    // A linear angle off the four directions is kept, not snapped.
    EXPECT_EQ(read.swatches[1].paint, diagonal);
    EXPECT_DOUBLE_EQ(read.swatches[1].paint.angle, 45.0);
    EXPECT_EQ(read.swatches[2].paint, radial);
}

TEST(PaletteJson, MissingValuesFallBackFieldByField) {
    // The kind "tag" is read as Linked but written back as "linked".
    const QJsonObject noPaint{{"id", "x"}, {"kind", "tag"}};
    const ColorSwatch bare = readSwatchJson(noPaint);
    EXPECT_EQ(bare.kind, ColorSwatch::Linked);
    EXPECT_EQ(bare.paint.firstColor(), rgba(0, 0, 0));
    EXPECT_EQ(writeSwatchJson(bare).value("kind").toString(), QStringLiteral("linked"));
    const QJsonObject emptyStops{
        {"kind", "Linked"},
        {"paint", QJsonObject{{"type", 1}, {"angle", 10}, {"stops", QJsonArray()}}}};
    // Case matters in the kind: "Linked" with a capital becomes Preset. An empty stop list
    // discards the whole paint, so type 1 is lost with it and plain black of type 0 remains.
    const ColorSwatch empty = readSwatchJson(emptyStops);
    EXPECT_EQ(empty.kind, ColorSwatch::Preset);
    EXPECT_EQ(empty.paint.firstColor(), rgba(0, 0, 0));
    EXPECT_EQ(empty.paint.type, 0);
    // Without an angle the direction code gives type and angle.
    const QJsonObject stop{{"position", 0}, {"color", "#ff112233"}};
    const GradientData byDirection =
        readPaintJson(QJsonObject{{"direction", 4}, {"stops", QJsonArray{stop}}}, GradientData());
    EXPECT_EQ(byDirection.type, 1);
    const GradientData upward =
        readPaintJson(QJsonObject{{"direction", 1}, {"stops", QJsonArray{stop}}}, GradientData());
    EXPECT_DOUBLE_EQ(upward.angle, 270.0);
    EXPECT_EQ(upward.firstColor(), rgba(0x11, 0x22, 0x33));
}

// Writes one element with the linked writer and reads it back the way the
// project reader does.
std::pair<GradientData, SwatchLink> gradientRoundTrip(const GradientData& paint,
                                                      const SwatchLink& link, bool* written) {
    QByteArray bytes;
    {
        // The inner block destroys the writer before the bytes are read.
        XmlWriter writer(&bytes);
        writer.writeStartDocument();
        // The enclosing element gives the document a root even when the gradient writes nothing.
        writer.writeStartElement(QStringLiteral("body"));
        writeGradientXml(writer, QStringLiteral("FillGradient"), paint, link,
                         writeUnlinkedGradientXml);
        writer.writeEndElement();
        writer.writeEndDocument();
    }
    XmlReader reader(bytes);
    // The first step enters body; the second looks for the gradient inside it and fails when body
    // is empty.
    reader.readNextStartElement();
    *written = reader.readNextStartElement();
    if (!*written)
        return {};
    // Taken while the reader is still on the start element, before readGradientElement moves on to
    // the stops.
    const SwatchLink readLink = readLinkedColorAttributes(reader.attributes());
    return {readGradientElement(reader), readLink};
}

TEST(ColorXml, LinkedPaintsKeepTheirLinkAndFallBackWithoutStops) {
    SwatchLink link;
    link.link(QStringLiteral("s1"));
    bool written = false;
    // A default paint holds one white stop; this one has none.
    GradientData noStops;
    noStops.stops.clear();
    // The element is written for its link alone and, having no stop, reads back as the fallback
    // colour.
    const auto [paint, readLink] = gradientRoundTrip(noStops, link, &written);
    ASSERT_TRUE(written);
    EXPECT_EQ(readLink, link);
    EXPECT_EQ(paint.firstColor(), rgba(242, 242, 240));
    // The same paint unlinked writes nothing.
    gradientRoundTrip(noStops, SwatchLink(), &written);
    EXPECT_FALSE(written);
    // A flag without an id is no link.
    SwatchLink idless;
    idless.linked = true;
    // The stop is reason enough to write the element, so the colour survives without the link.
    const auto [solid, none] =
        gradientRoundTrip(GradientData::fromColor(rgba(1, 2, 3)), idless, &written);
    ASSERT_TRUE(written);
    EXPECT_FALSE(none.linked);
    EXPECT_EQ(solid.firstColor(), rgba(1, 2, 3));
}

} // namespace
