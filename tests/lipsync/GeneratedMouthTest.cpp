#include "lipsync/GeneratedMouth.h"

#include "core/DefaultMouthLook.h"
#include "geometry/FillRegions.h"
#include "model/DrawingStroke.h"
#include "model/Layer.h"
#include "model/Segment.h"
#include "model/ThickCubic.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

CartoonMouth shape(const char* key) {
    CartoonMouth values;
    EXPECT_TRUE(shapePose(QString::fromLatin1(key), &values)) << key;
    return values;
}

// The shape table; an unknown key (case counts) leaves the values alone.
TEST(GeneratedMouth, ShapeTable) {
    const struct {
        const char* key;
        CartoonMouth values;
    } rows[] = {
        {"ai", {0.9, 0.1, 0, 0, 0, 0, 0, 0}},      {"e", {0.35, 0.5, 0, 0, 0, 0, 0, 0.6}},
        {"o", {0.5, 0, 0.55, 0, 0, 0, 0, 0}},      {"u", {0.22, 0, 1, 0, 0, 0, 0, 0}},
        {"fv", {0.2, 0.15, 0, 0, 0, 0, 1, 0}},     {"l", {0.5, 0.05, 0, 0, 1, 0, 0, 0}},
        {"mbp", {0, 0, 0, 0, 0, 1, 0, 0}},         {"wq", {0.18, 0, 1, 0, 0, 0, 0, 0}},
        {"etc", {0.18, 0.25, 0, 0, 0, 0, 0, 0.3}}, {"other", {0.18, 0.25, 0, 0, 0, 0, 0, 0.3}},
        {"rest", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        CartoonMouth values{9, 9, 9, 9, 9, 9, 9, 9};
        ASSERT_TRUE(shapePose(QString::fromLatin1(row.key), &values)) << row.key;
        const auto& v = row.values;
        EXPECT_EQ(std::tie(values.open, values.smile, values.pursed, values.lean, values.tongue,
                           values.press, values.bite, values.wide),
                  std::tie(v.open, v.smile, v.pursed, v.lean, v.tongue, v.press, v.bite, v.wide))
            << row.key;
    }
    CartoonMouth kept{0.7};
    EXPECT_FALSE(shapePose(QStringLiteral("Rest"), &kept));
    EXPECT_EQ(kept.open, 0.7);
    EXPECT_FALSE(shapePose(QStringLiteral("ai"), nullptr));
}

// Mouth space keeps its proportions: 36 units are 0.46 of the frame height.
TEST(GeneratedMouth, MouthSpacePoints) {
    Segment segment;
    segment.setInkRestBounds(QRectF(0, 0, 60, 60));
    const std::vector<QPointF> mapped = mouthToSegment(segment, {{36, 0}, {0, -36}});
    EXPECT_NEAR(mapped[0].x(), 57.6, 1e-9);
    EXPECT_NEAR(mapped[0].y(), 30.0, 1e-9);
    EXPECT_NEAR(mapped[1].x(), 30.0, 1e-9);
    EXPECT_NEAR(mapped[1].y(), 2.4, 1e-9);

    segment.length = 10;
    drawGeneratedMouth(segment, {}, {}, LipsMouth, {}, defaultMouthLook(0));
    EXPECT_EQ(segment.inkRestBounds(), QRectF(0, 0, 24, 24)) << "a short segment still gets 24";
    EXPECT_TRUE(segment.inkLocalSpace);
    EXPECT_EQ(segment.imageGroupId, -1);
}

// Resting lips: the bow dips the top middle, the opening is shut on y = 0.
TEST(GeneratedMouth, RestingLipRings) {
    std::vector<QPointF> outer;
    std::vector<QPointF> inner;
    lipContours(shape("rest"), 1.0, 1.0, outer, inner);
    ASSERT_EQ(outer.size(), 20u);
    EXPECT_NEAR(outer[5].x(), 0.0, 1e-9);
    EXPECT_NEAR(outer[5].y(), -4.8, 1e-9);
    EXPECT_NEAR(outer[15].y(), 9.0, 1e-9);
    for (const QPointF& point : inner)
        EXPECT_NEAR(point.y(), 0.0, 1e-9);
}

// Which parts each sound draws, and that every call makes new stroke ids.
TEST(GeneratedMouth, PartsBySound) {
    const MouthLook look = defaultMouthLook(LipsMouth);
    const struct {
        const char* key;
        std::size_t strokes; // lips, inside, then tongue and teeth
    } rows[] = {{"rest", 2}, {"fv", 3}, {"l", 4}, {"ai", 3}, {"mbp", 2}};
    for (const auto& row : rows)
        EXPECT_EQ(buildGeneratedMouthStrokes(LipsMouth, shape(row.key), look, 60).size(),
                  row.strokes)
            << row.key;

    const auto first = buildGeneratedMouthStrokes(LipsMouth, shape("l"), look, 60);
    QSet<QString> ids;
    for (const DrawingStroke& stroke : first)
        ids.insert(stroke.strokeId);
    EXPECT_EQ(ids.size(), int(first.size()));
    EXPECT_EQ(first[0].cubics.size(), 20u);
    EXPECT_TRUE(first[0].filled);
    EXPECT_EQ(first[3].color, look.teethColor);
}

// A mouth drawn on key after key, as a take or lip sync writes it, opens
// as it was saved: the carry of stroke ids across a figure's keys that every
// open does finds each part under the id it had.
TEST(GeneratedMouth, KeysOfAMouthKeepTheirStrokeIdsThroughAnOpen) {
    const MouthLook look = defaultMouthLook(LipsMouth);
    Layer layer;
    int at = 0;
    for (const char* sound : {"rest", "l", "ai", "fv", "mbp", "l"}) {
        Figure figure;
        figure.id = 3;
        Segment head;
        head.id = 11;
        head.length = 60;
        drawGeneratedMouth(head, {}, {}, LipsMouth, shape(sound), look);
        figure.segments.push_back(head);
        Frame key;
        key.figures.push_back(figure);
        layer.frames[at] = key;
        at += 4;
    }
    // Each key's stroke ids, in order.
    const auto strokeIds = [](const Layer& of) {
        std::vector<std::string> all;
        for (const auto& [frame, key] : of.frames) {
            QStringList ids;
            for (const DrawingStroke& stroke : key.figures.front().segments.front().drawingStrokes)
                ids.append(stroke.strokeId);
            all.push_back(ids.join(QLatin1Char(' ')).toStdString());
        }
        return all;
    };
    const auto saved = strokeIds(layer);
    assignLayerStrokeIds(layer);
    EXPECT_EQ(strokeIds(layer), saved);
}

// Style 11 draws only the rings given; an unknown style leaves the segment
// empty; a clear fill leaves the lips open and a missing line colour is ink.
TEST(GeneratedMouth, StylesAndColours) {
    Segment segment;
    segment.length = 60;
    drawGeneratedMouth(segment, {}, {}, TracedLipsMouth, shape("ai"), defaultMouthLook(0));
    ASSERT_EQ(segment.drawingStrokes.size(), 1u);
    EXPECT_TRUE(segment.drawingStrokes[0].cubics.empty());
    drawGeneratedMouth(segment, {}, {}, 42, shape("ai"), defaultMouthLook(0));
    EXPECT_TRUE(segment.drawingStrokes.empty());

    MouthLook look = defaultMouthLook(0);
    look.fillColor = QColor(1, 2, 3, 0);
    look.lineColor = QColor();
    const auto strokes = buildGeneratedMouthStrokes(LipsMouth, shape("rest"), look, 60);
    EXPECT_FALSE(strokes[0].filled);
    EXPECT_EQ(strokes[0].color, QColor(20, 16, 18));

    const auto cartoon =
        buildGeneratedMouthStrokes(CartoonLipsMouth, shape("rest"), defaultMouthLook(7), 60);
    ASSERT_FALSE(cartoon.empty());
    EXPECT_EQ(cartoon.back().color, QColor(255, 255, 255, 210)) << "the shine comes last";
}

// Mood and exaggeration shape the values the look draws.
TEST(GeneratedMouth, LookAppliesMoodAndLimits) {
    MouthLook look;
    look.mood = 1.0;
    EXPECT_NEAR(applyMouthLook({0, -1}, 1.0, look).smile, 0.4, 1e-9);
    look.mood = -1.0;
    EXPECT_NEAR(applyMouthLook({0, 1}, 1.0, look).smile, -0.4, 1e-9);
    look = MouthLook();
    look.exaggerate = 3;
    look.maxOpen = 0.5;
    EXPECT_EQ(applyMouthLook({0.4}, 1.0, look).open, 0.5);
}

// The preview paints something inside the square and nothing at its corners.
TEST(GeneratedMouth, PreviewImage) {
    const QImage image = generatedMouthImage(LipsMouth, shape("ai"), defaultMouthLook(0), 64);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(image.pixel(32, 32)), 0);
}

} // namespace
