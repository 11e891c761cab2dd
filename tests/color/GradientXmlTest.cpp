/*
 * Checks how gradients are written to XML and read back, then how a gradient and a figure switch
 * between one colour and two. The writing tests compare exact text, so attribute order and the
 * three decimals count. Reading runs over a table of elements, each with the fields expected from
 * it. twoStops builds paints for the writing tests, and readBack turns XML text into a paint.
 */
#include "project/XmlTestSupport.h"

#include "color/GradientXml.h"
#include "model/Figure.h"
#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <gtest/gtest.h>

namespace {

GradientData twoStops(QColor a, QColor b, double angle = 90.0, int type = 0) {
    GradientData paint;
    paint.setStops({{0.0, a}, {1.0, b}});
    paint.setType(type);
    paint.setAngle(angle);
    return paint;
}

GradientData readBack(const QString& xml) {
    XmlAt at(xml);
    return readGradientElement(at.reader);
}

} // namespace

TEST(GradientXml, WritesTheDerivedDirectionAndThreeDecimals) {
    // 37.12345 is nearer to 0 than to 90 degrees, so this linear paint gets direction 2, while the
    // angle is written as 37.123. Reading must prefer that angle to the direction, or it would
    // come back as one of the four directions.
    const GradientData linear = twoStops(Qt::red, Qt::blue, 37.12345);
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writeUnlinkedGradientXml(w, "G", linear); }),
              "<G type=\"0\" angle=\"37.123\" direction=\"2\"><Stop position=\"0.000\" "
              "color=\"#ffff0000\"/><Stop position=\"1.000\" color=\"#ff0000ff\"/></G>");
    EXPECT_DOUBLE_EQ(
        readBack(writtenXml([&](XmlWriter& w) { writeUnlinkedGradientXml(w, "G", linear); })).angle,
        37.123);

    GradientData radial = twoStops(Qt::red, Qt::blue, 10.0, 1);
    radial.direction = GradientData::RadialLegacy; // a stored 5 never reaches the file
    // The direction written follows from type 1, which gives 4. The angle of 10 is kept as well
    // and comes back on reading.
    const QString radialXml =
        writtenXml([&](XmlWriter& w) { writeUnlinkedGradientXml(w, "G", radial); });
    EXPECT_TRUE(radialXml.contains("direction=\"4\"")) << radialXml.toStdString();
    const GradientData read = readBack(radialXml);
    EXPECT_EQ(read.type, 1);
    EXPECT_DOUBLE_EQ(read.angle, 10.0);
    EXPECT_EQ(read.direction, GradientData::Radial);

    GradientData third = twoStops(Qt::red, Qt::blue);
    third.stops[0].position = 0.33333;
    EXPECT_TRUE(writtenXml([&](XmlWriter& w) {
                    writeUnlinkedGradientXml(w, "G", third);
                }).contains("position=\"0.333\""));
}

TEST(GradientXml, PaintsWithoutStopsAndLinkedPaints) {
    // A paint with neither stops nor link produces no element. With a link the same paint still
    // needs one to carry the swatch id, but type, angle and direction are left out.
    GradientData empty;
    empty.stops.clear();
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writeUnlinkedGradientXml(w, "G", empty); }),
              QString());
    SwatchLink link;
    link.link(QStringLiteral("sw1"));
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writePaintXml(w, "G", empty, link); }),
              "<G linked=\"true\" swatchId=\"sw1\"/>");
    // Linked without an id: the element appears, yet without link attributes.
    SwatchLink noId;
    noId.linked = true;
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writePaintXml(w, "G", empty, noId); }), "<G/>");
    EXPECT_EQ(writtenXml([&](XmlWriter& w) {
                  writePaintXml(w, "G", GradientData::fromColor(Qt::red), link);
              }),
              "<G linked=\"true\" swatchId=\"sw1\" type=\"0\" angle=\"90.000\" direction=\"0\">"
              "<Stop position=\"0.000\" color=\"#ffff0000\"/></G>");
}

struct GradientReadCase {
    const char* xml;
    int type;
    double angle;
    int direction;
    std::vector<GradientStop> stops;
};

class GradientXmlRead : public testing::TestWithParam<GradientReadCase> {};

TEST_P(GradientXmlRead, ReadsAttributesAndNormalisesStops) {
    const GradientReadCase& c = GetParam();
    const GradientData paint = readBack(QString::fromLatin1(c.xml));
    EXPECT_EQ(paint.type, c.type);
    EXPECT_DOUBLE_EQ(paint.angle, c.angle);
    EXPECT_EQ(paint.direction, c.direction);
    // Must stop here on a mismatch, because the loop indexes paint.stops by the expected count.
    ASSERT_EQ(paint.stops.size(), c.stops.size());
    for (size_t i = 0; i < c.stops.size(); ++i) {
        EXPECT_DOUBLE_EQ(paint.stops[i].position, c.stops[i].position);
        EXPECT_EQ(paint.stops[i].color, c.stops[i].color);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GradientXmlRead,
    testing::Values(
        // "direction" alone decides type and angle.
        GradientReadCase{"<G direction=\"3\"><Stop position=\"0\" color=\"#ff0000\"/>"
                         "<Stop position=\"1\" color=\"#00ff00\"/></G>",
                         0,
                         180.0,
                         3,
                         {{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 255, 0)}}},
        GradientReadCase{"<G direction=\"7\"><Stop position=\"0\" color=\"#ff0000\"/>"
                         "<Stop position=\"1\" color=\"#00ff00\"/></G>",
                         1,
                         90.0,
                         4,
                         {{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 255, 0)}}},
        // Out-of-range positions clamp, bad colours turn white, near stops merge.
        GradientReadCase{"<G type=\"0\" angle=\"-90\"><Stop position=\"1.5\" color=\"nope\"/>"
                         "<Stop position=\"0.5\" color=\"#ff0000\"/>"
                         "<Stop position=\"0.5000004\" color=\"#0000ff\"/></G>",
                         0,
                         270.0,
                         1,
                         {{0.5, QColor(0, 0, 255)}, {1.0, QColor(255, 255, 255)}}},
        // No stop at all: the fallback canvas colour, whatever the attributes say.
        GradientReadCase{"<G type=\"1\" angle=\"45\"><Other/></G>",
                         0,
                         90.0,
                         0,
                         {{0.0, QColor(242, 242, 240)}}}));

TEST(GradientSwitches, UseGradientKeepsTypeAndAngle) {
    GradientData blue = GradientData::fromColor(Qt::blue);
    blue.setType(1);
    blue.setAngle(30.0);
    // One stop becomes two of the same colour, so the paint still shows plain blue.
    blue.setUseGradient(true);
    ASSERT_EQ(blue.stops.size(), 2u);
    EXPECT_EQ(blue.stops[0].color, QColor(Qt::blue));
    EXPECT_EQ(blue.stops[1].color, QColor(Qt::blue));
    EXPECT_EQ(blue.type, 1);
    EXPECT_DOUBLE_EQ(blue.angle, 30.0);

    GradientData three;
    three.setStops({{0.0, Qt::red}, {0.5, Qt::green}, {1.0, Qt::blue}});
    GradientData same = three;
    // With several stops already there, switching on changes nothing. Switching off keeps the
    // first stop's colour, red.
    same.setUseGradient(true);
    EXPECT_EQ(same, three);
    three.setUseGradient(false);
    ASSERT_EQ(three.stops.size(), 1u);
    EXPECT_EQ(three.stops[0].color, QColor(Qt::red));
}

TEST(GradientSwitches, FigureUseGradientRunsFromTheFigureColourAndUnlinks) {
    Figure figure;
    figure.gradient = GradientData::fromColor(Qt::red);
    figure.gradientLink.edit().link(QStringLiteral("sw"));
    // Unlike the switch on GradientData, this one does not double the single colour: it runs from
    // black to the red that was there, and drops the link in the same call.
    figure.setUseGradient(true);
    ASSERT_EQ(figure.gradient.stops.size(), 2u);
    EXPECT_EQ(figure.gradient.stops[0].color, QColor(Qt::black));
    EXPECT_EQ(figure.gradient.stops[1].color, QColor(Qt::red));
    EXPECT_FALSE(figure.gradientLink->linked);
    const GradientData before = figure.gradient;
    // A second call must leave both stops as they are.
    figure.setUseGradient(true);
    EXPECT_EQ(figure.gradient, before);
    // Off leaves one black stop; the red end is gone.
    figure.setUseGradient(false);
    EXPECT_EQ(figure.gradient, GradientData::fromColor(Qt::black));
}
