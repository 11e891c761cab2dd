/*
 * Checks the XML form of drawing strokes: what the writer puts out, what it leaves out, and what
 * the reader makes of text in the writer's own form and in others. Most tests write a stroke, read
 * it back and compare either the model or a second writing of it. Numbers are printed with six
 * significant digits, so a value can change on its first save but has to stay put on later ones.
 * Cubics get the closest look, since their children can be read in one pass or by a slower general
 * way, and both must agree.
 */
#include "XmlTestSupport.h"

#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "model/DrawingStroke.h"
#include "model/StrokeBrushSettings.h"
#include "project/DrawingStrokeXml.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// For small x these coordinates need at most six digits, so they come back exactly and strokes can
// be compared with ==.
ThickCubic cubic(double x) {
    ThickCubic c;
    c.p0 = {x, 1.5};
    c.cp1 = {x + 1, 2.25};
    c.cp2 = {x + 2, 3};
    c.p3 = {x + 3, -4};
    return c;
}

QString strokeXml(const DrawingStroke& stroke) {
    return writtenXml([&](XmlWriter& w) { writeDrawingStrokesXml(w, {stroke}); });
}

// Returns the reader's own verdict, which is false for a stroke that is to be dropped, so callers
// have to check it before they look at the stroke.
bool readStroke(const QString& xml, DrawingStroke& stroke) {
    XmlAt at(xml);
    return readDrawingStrokeXml(at.reader, stroke);
}

} // namespace

TEST(DrawingStrokeXml, PlainStrokeWritesOnlyItsCubicsWithSixDigits) {
    DrawingStroke stroke;
    // Six digits turn 1234.5678 into 1234.57, which is also the value expected after reading. A
    // stroke with its flags unset writes neither colour, brush nor thickness.
    ThickCubic c = cubic(1234.5678);
    stroke.cubics.push_back(c);
    EXPECT_EQ(strokeXml(stroke),
              "<DrawingStroke0><Cubic0><P0X>1234.57</P0X><P0Y>1.5</P0Y><CP1X>1235.57</CP1X>"
              "<CP1Y>2.25</CP1Y><CP2X>1236.57</CP2X><CP2Y>3</CP2Y><P3X>1237.57</P3X>"
              "<P3Y>-4</P3Y></Cubic0></DrawingStroke0>");
    DrawingStroke read;
    ASSERT_TRUE(readStroke(strokeXml(stroke), read));
    EXPECT_FALSE(read.hasColor);
    EXPECT_FALSE(read.color.isValid());
    EXPECT_DOUBLE_EQ(read.cubics[0].p0.x(), 1234.57);
}

TEST(DrawingStrokeXml, EverySavedFieldSurvivesARoundTrip) {
    DrawingStroke stroke;
    stroke.strokeId = QStringLiteral("s-1");
    stroke.color = QColor(10, 20, 30, 40);
    stroke.hasColor = true;
    // Linked and optional parts go through edit(), which gives a record that can be changed; the
    // has flags are set beside them because the writer and reader treat presence as separate from
    // the value.
    stroke.colorLink.edit().link(QStringLiteral("ink"));
    stroke.brush = StrokeBrushSettings(2);
    stroke.brush.edit().setOverride(BrushSetting::Spacing, 0.75);
    stroke.brush.edit().setOverride(BrushSetting::CountPerStep, 3);
    stroke.hasBrush = true;
    stroke.thickness = 2.5;
    stroke.hasThickness = true;
    stroke.filled = true;
    stroke.closed = true;
    stroke.joinStyle = 2;
    stroke.fillGradient.edit().setStops({{0.0, QColor(1, 2, 3)}, {1.0, QColor(4, 5, 6, 7)}});
    stroke.hasFill = true;
    stroke.fillLink.edit().link(QStringLiteral("fill"));
    stroke.fillPaintMode = 1;
    stroke.hasFillPaintMode = true;
    stroke.fillTexture = {3, 64.0, 2.0, 0.5, 45.0, true, 1.25, 0.75, 0.5, 0.25};
    stroke.hasFillTexture = true;
    // One cubic with four different pressures and both corners stands beside a plain one, so a
    // value that slips to its neighbour or into the next cubic breaks the comparison.
    ThickCubic pressured = cubic(1);
    pressured.pressure0 = 0.5;
    pressured.pressureCp1 = 0.25;
    pressured.pressureCp2 = 0.125;
    pressured.pressure1 = 0.75;
    pressured.cornerP0 = true;
    pressured.cornerP3 = true;
    stroke.cubics = {pressured, cubic(5)};
    // The empty middle hole has no place in the XML, so the two around it move together on
    // reading.
    stroke.holes = {{cubic(7)}, {}, {cubic(8), cubic(9)}};

    DrawingStroke read;
    ASSERT_TRUE(readStroke(strokeXml(stroke), read));
    DrawingStroke expected = stroke;
    expected.holes = {{cubic(7)}, {cubic(8), cubic(9)}}; // empty holes are not written
    EXPECT_EQ(read, expected);
    // Comparing the text as well catches a difference that the stroke's own equality might not
    // look at.
    EXPECT_EQ(strokeXml(read), strokeXml(expected));
}

// Pressures left out at 1 must read back as written, and what a reopen reads
// must write alike: a control at 1 between lighter ends, values that print as 1.
TEST(DrawingStrokeXml, PressuresReadBackAsWrittenAndWriteAlikeAgain) {
    struct Case {
        const char* name;
        double p0, cp1, cp2, p1;
        int pressuresWritten;
    };
    // With both controls missing the reader fills them in between the ends: for ends 0.5 and 0.25
    // it would give about 0.417 and 0.333. Controls at 1 between such ends therefore have to be
    // written, which makes four elements, while four pressures that print as 1 need none.
    const Case cases[] = {
        {"all at one", 1, 1, 1, 1, 0},
        {"controls at one between lighter ends", 0.5, 1, 1, 0.25, 4},
        {"controls a hair off one", 1, 0.99999999, 1.00000001, 1, 0},
        {"ends a hair off one", 0.99999999, 1, 1, 1.00000001, 0},
        {"one control at one", 0.4, 1, 0.7, 1, 3},
    };
    for (const Case& c : cases) {
        DrawingStroke stroke;
        ThickCubic pressured = cubic(1);
        pressured.pressure0 = c.p0;
        pressured.pressureCp1 = c.cp1;
        pressured.pressureCp2 = c.cp2;
        pressured.pressure1 = c.p1;
        stroke.cubics = {pressured};
        const QString written = strokeXml(stroke);
        // Counting closing tags that begin with "</Pressure" takes in the ends and the controls
        // alike, once per element.
        EXPECT_EQ(written.count(QStringLiteral("</Pressure")), c.pressuresWritten)
            << c.name << ": " << written.toStdString();
        DrawingStroke read;
        ASSERT_TRUE(readStroke(written, read)) << c.name;
        const ThickCubic& back = read.cubics.at(0);
        // The tolerance covers values such as 0.99999999, which print as 1, are left out and come
        // back as exactly 1.
        EXPECT_NEAR(back.pressure0, c.p0, 1e-6) << c.name;
        EXPECT_NEAR(back.pressureCp1, c.cp1, 1e-6) << c.name;
        EXPECT_NEAR(back.pressureCp2, c.cp2, 1e-6) << c.name;
        EXPECT_NEAR(back.pressure1, c.p1, 1e-6) << c.name;
        EXPECT_EQ(strokeXml(read).toStdString(), written.toStdString()) << c.name;
    }
    // The texture's values beside their defaults alike.
    DrawingStroke textured;
    textured.cubics = {cubic(0)};
    // 128.0001 prints as 128 and 1.000002 as 1, so the choice to leave a value out has to be made
    // on the printed form. Comparing the raw doubles would write elements that vanish on the next
    // save.
    textured.fillTexture = {3, 128.0001, 1.000002, 0.9999999, 0.0, false, 1.000002, 1, 1, 1};
    textured.hasFillTexture = true;
    const QString written = strokeXml(textured);
    EXPECT_FALSE(written.contains("FillTextureScale")) << written.toStdString();
    EXPECT_FALSE(written.contains("FillTextureBrightness")) << written.toStdString();
    DrawingStroke read;
    ASSERT_TRUE(readStroke(written, read));
    EXPECT_EQ(strokeXml(read).toStdString(), written.toStdString());
}

TEST(DrawingStrokeXml, WriterOmitsWhatEqualsItsDefault) {
    DrawingStroke stroke;
    stroke.cubics.push_back(cubic(0));
    stroke.fillTexture.edit().scale = 20.0;
    stroke.hasFillTexture = true; // texture id 0: no texture children at all
    stroke.brush = StrokeBrushSettings(2);
    // An override that equals the fallback for brush 2 carries no information, so it is not
    // written and is gone after reading.
    stroke.brush.edit().setOverride(BrushSetting::Spacing, fallbackValue(BrushSetting::Spacing, 2));
    stroke.hasBrush = true;
    const QString xml = strokeXml(stroke);
    EXPECT_FALSE(xml.contains("FillTexture")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("BrushSpacing")) << xml.toStdString();
    // The texture element still goes out, so the stroke keeps its brush even though no override is
    // left to write.
    EXPECT_TRUE(xml.contains("<BrushTexture")) << xml.toStdString();
    DrawingStroke read;
    ASSERT_TRUE(readStroke(xml, read));
    EXPECT_TRUE(read.hasBrush);
    EXPECT_FALSE(read.brush->hasOverrides());
}

TEST(DrawingStrokeXml, ReaderFlagRulesAndOlderPressures) {
    DrawingStroke read;
    // Flags do not share one rule: Filled accepts TRUE in capitals, "yes" leaves Closed off, and
    // the tint flag stays on for "False". The bad colour and the unknown nested element must not
    // stop the read.
    ASSERT_TRUE(readStroke(
        "<DrawingStroke0><Filled>TRUE</Filled><Closed>yes</Closed>"
        "<FillTextureTintWithFillColor>False</FillTextureTintWithFillColor>"
        "<Color>not a colour</Color><Unknown><Deep/></Unknown>"
        "<Cubic7><Pressure0>0.4</Pressure0><Pressure1>1</Pressure1><CornerP3>True</CornerP3>"
        "</Cubic7></DrawingStroke0>",
        read));
    EXPECT_TRUE(read.filled);
    EXPECT_FALSE(read.closed);
    EXPECT_TRUE(read.fillTexture->tintWithFillColor);
    // Meeting a texture child is enough to mark the stroke as having a fill texture.
    EXPECT_TRUE(read.hasFillTexture);
    EXPECT_FALSE(read.hasColor);
    // The number in the element name Cubic7 is not a position: the stroke ends up with one cubic,
    // not eight.
    ASSERT_EQ(read.cubics.size(), 1u);
    // Only the ends are given, so the controls lie a third and two thirds of the way from 0.4 to
    // 1: 0.4 + 0.2 = 0.6 and 0.4 + 0.4 = 0.8.
    EXPECT_NEAR(read.cubics[0].pressureCp1, 0.6, 1e-12);
    EXPECT_NEAR(read.cubics[0].pressureCp2, 0.8, 1e-12);
    EXPECT_TRUE(read.cubics[0].cornerP3);

    DrawingStroke dropped;
    // A stroke without cubics of its own is refused, even with an id, a colour and a hole that has
    // one.
    EXPECT_FALSE(readStroke("<DrawingStroke0><StrokeId>a</StrokeId><Color>#ff000000</Color>"
                            "<HoleContour0><Cubic0/></HoleContour0></DrawingStroke0>",
                            dropped));
}

// A cubic's values read alike whether a child is a plain value or needs the
// long way: entities, attributes, a child inside, comments and blanks between.
TEST(DrawingStrokeXml, CubicValuesReadAlikeEveryWayTheyAreWritten) {
    DrawingStroke read;
    ASSERT_TRUE(readStroke("<DrawingStroke0><Cubic0><P0X>&#49;2</P0X>\n <P0Y a=\"1\">3</P0Y>"
                           "<!--c--><CP1X>4<x/>5</CP1X><CP1Y>6</CP1Y><CP2X/><CP2Y></CP2Y>"
                           "<Unknown><P3X>9</P3X></Unknown><P3X>7</P3X>  <P3Y>-8</P3Y>"
                           "</Cubic0></DrawingStroke0>",
                           read));
    ASSERT_EQ(read.cubics.size(), 1u);
    const ThickCubic& c = read.cubics[0];
    // The character reference &#49; is the digit 1, so "&#49;2" reads as 12, and the attribute on
    // P0Y changes nothing.
    EXPECT_EQ(c.p0, QPointF(12, 3));
    // Text on both sides of the inner element is joined, so 4 and 5 make 45.
    EXPECT_EQ(c.cp1, QPointF(45, 6));
    // Both the self-closed and the empty element read as 0.
    EXPECT_EQ(c.cp2, QPointF(0, 0));
    // The 9 sits inside an unknown element, so it must not be taken for this cubic's own P3X.
    EXPECT_EQ(c.p3, QPointF(7, -8));
}

// A stroke's cubics read alike when their children stand as the writer
// writes them, which is read in one pass, and when blanks before each child
// send every one the long way: in the writer's order or another, with
// children missing, repeated, unknown or not plain numbers.
TEST(DrawingStrokeXml, CubicChildrenReadAlikeInTheWritersOrderAndAnyOther) {
    const QString points = "<P0X>1.5</P0X><P0Y>-2</P0Y><CP1X>3</CP1X><CP1Y>4.25</CP1Y>"
                           "<CP2X>5</CP2X><CP2Y>6</CP2Y><P3X>7</P3X><P3Y>-0.125</P3Y>";
    // The controls lie off the straight line between the ends 0.5 and 0.7, so a reader that filled
    // them in instead of reading them would show.
    const QString pressures = "<Pressure0>0.5</Pressure0><PressureCp1>0.25</PressureCp1>"
                              "<PressureCp2>0.75</PressureCp2><Pressure1>0.7</Pressure1>";
    // No expected values are listed, because the test compares two ways of reading the same
    // children. That lets it include text with no obvious meaning, such as 1e400, which is beyond
    // the range of a double, or repeated children.
    const QString cases[] = {
        points,
        points + pressures,
        points + "<Pressure0>0.5</Pressure0><Pressure1>0.7</Pressure1>",
        points + "<PressureCp1>0.25</PressureCp1>",
        points + "<Pressure0>0.5</Pressure0><PressureCp2>0.75</PressureCp2>",
        points + "<Pressure1>0.7</Pressure1><Pressure0>0.5</Pressure0>",
        points + pressures + "<CornerP0>true</CornerP0><CornerP3>TRUE</CornerP3>",
        "<P0Y>-2</P0Y><P0X>1.5</P0X><P3Y>1</P3Y>" + pressures,
        "<P0X>1.5</P0X><CP1Y>4.25</CP1Y><P3X>7</P3X><Pressure1>0.7</Pressure1>",
        "<P0X>1.5</P0X><P0X>2.5</P0X><P0Y>-2</P0Y>" + pressures + "<PressureCp1>0.1</PressureCp1>",
        points + "<Pressure0>0.5</Pressure0><Pressure0>0.6</Pressure0><Pressure1>0.7</Pressure1>",
        "<P0X>1.5</P0X><Unknown>9</Unknown><P0Y>-2</P0Y>" + pressures,
        points + "<Unknown><P0X>9</P0X></Unknown>" + pressures,
        points + pressures + "<Unknown/>",
        "<P0X>1e400</P0X><P0Y>&#49;</P0Y><CP1X> 3</CP1X><CP1Y>x</CP1Y><CP2X/>" + pressures,
        points + "<Pressure0>0.5</Pressure0><PressureCp1 a=\"1\">0.25</PressureCp1>",
        "",
    };
    // The same children go into two cubics and a hole, so anything left over from one cubic that
    // leaks into the next is compared too.
    const auto strokeOf = [](const QString& children) {
        return "<DrawingStroke0><Color>#ff1e1e1e</Color><Cubic0>" + children + "</Cubic0>" +
               "<Cubic1>" + children + "</Cubic1><HoleContour0><Cubic0>" + children +
               "</Cubic0></HoleContour0></DrawingStroke0>";
    };
    // Matches a "<" that does not start a closing tag, so the blanks land before opening tags and
    // never inside a value.
    const QRegularExpression childStart(QStringLiteral("<(?!/)"));
    for (const QString& children : cases) {
        QString blanked = children;
        blanked.replace(childStart, QStringLiteral("\n <"));
        DrawingStroke asWritten;
        DrawingStroke longWay;
        // The two results of the read are compared as well as the strokes, since a refusal on one
        // way only would be a difference.
        const bool read = readStroke(strokeOf(children), asWritten);
        EXPECT_EQ(read, readStroke(strokeOf(blanked), longWay)) << children.toStdString();
        EXPECT_EQ(asWritten, longWay) << children.toStdString();
        // Holds for the empty case too: a cubic without children still counts as a cubic.
        EXPECT_EQ(asWritten.cubics.size(), 2u) << children.toStdString();
        EXPECT_EQ(asWritten.holes.size(), 1u) << children.toStdString();
    }

    // The writer's order gives what it says, and a hole keeps no pressures.
    DrawingStroke read;
    ASSERT_TRUE(readStroke(strokeOf(points + "<PressureCp1>0.25</PressureCp1>"), read));
    ThickCubic expected;
    expected.p0 = {1.5, -2};
    expected.cp1 = {3, 4.25};
    expected.cp2 = {5, 6};
    expected.p3 = {7, -0.125};
    // The copy is taken before the pressures are set, so the hole is expected with its default
    // pressures although its XML holds a PressureCp1.
    ThickCubic hole = expected;
    expected.pressureCp1 = 0.25;
    // With no end pressures written, the missing second control reads as 1 and is not worked out
    // from the first.
    expected.pressureCp2 = 1.0;
    EXPECT_EQ(read.cubics[0], expected);
    ASSERT_EQ(read.holes.size(), 1u);
    EXPECT_EQ(read.holes[0], std::vector<ThickCubic>{hole});
}

// Strokes read one after another, longer, shorter or as long as the one
// before, or far past the room a thread keeps: each reads its own cubics
// and holds them at their count.
TEST(DrawingStrokeXml, StrokesOfChangingLengthsEachHoldTheirCubicsAtTheirCount) {
    // The order matters: repeated counts, a drop from 5000 to 2 and a rise back to 4096 would show
    // cubics left from an earlier stroke or cut off at an earlier length.
    for (const size_t count : {3, 3, 1, 7, 7, 5000, 5000, 2, 4096, 12}) {
        DrawingStroke stroke;
        for (size_t i = 0; i < count; ++i)
            stroke.cubics.push_back(cubic(double(i) + 0.5));
        DrawingStroke read;
        ASSERT_TRUE(readStroke(strokeXml(stroke), read)) << count;
        EXPECT_EQ(read.cubics, stroke.cubics) << count;
        // Capacity equal to the count means that a loaded stroke holds no spare memory, which
        // growing the vector by push_back would not ensure.
        EXPECT_EQ(read.cubics.capacity(), count);
    }
}
