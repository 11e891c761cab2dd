/*
 * Tests what a drawing stroke answers when asked for its colour, fill, thickness or brush: its own
 * value where one is set, otherwise mostly one taken from the figure. The tests write fields
 * directly where the raw state matters and use setters where their side effects are checked, such
 * as dropping a palette link. Thickness is then followed through the render options, and stroke
 * ids are checked for form and for uniqueness across threads.
 */
#include "model/DrawingStrokeAttributes.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/RenderThickness.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"

#include "model/ProjectPaletteGuard.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);

GradientData twoStops() {
    return GradientData::fromColors(red, blue, GradientData::LeftToRight);
}

GradientData noStops() {
    // The stops are cleared by hand, so the paint is empty whatever a default GradientData starts
    // with.
    GradientData paint;
    paint.stops.clear();
    return paint;
}

TEST(StrokeColor, LinkDecidesAndFallsBackToTheStoredColour) {
    ProjectPaletteGuard guard;
    DrawingStroke stroke;
    EXPECT_EQ(stroke.effectiveColor(blue), blue);
    stroke.color = red;
    // No swatch has this id yet, so the stored red is the answer and not the blue passed in as
    // fallback.
    stroke.colorLink.edit().link("gone");
    EXPECT_EQ(stroke.effectiveColor(blue), red); // hasColor is off; the link still decides
    // Only the palette changes here, not the stroke, so the green can only come from a lookup made
    // at call time.
    ProjectPaletteGuard::addSwatch("gone", GradientData::fromColor(green));
    EXPECT_EQ(stroke.effectiveColor(blue), green);
    stroke.setColor(blue);
    EXPECT_FALSE(stroke.colorLink->linked);
    EXPECT_TRUE(stroke.colorLink->swatchId.isEmpty());
    EXPECT_TRUE(stroke.hasColor);
    EXPECT_EQ(stroke.effectiveColor(red), blue);
    // A stroke colour taken from an empty paint becomes white, while an empty fill paint becomes
    // black in a later test.
    stroke.setColorFromPaint(noStops());
    EXPECT_EQ(stroke.effectiveColor(red), QColor(Qt::white));
}

struct FillCase {
    // Also used as the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    bool filled;
    bool ownFill;
    bool figureGradient;
    GradientData expected;
};

class StrokeFillPaint : public ::testing::TestWithParam<FillCase> {};

TEST_P(StrokeFillPaint, ResolvesAgainstTheFigure) {
    const FillCase& c = GetParam();
    Figure figure;
    figure.setFillGradient(c.figureGradient ? twoStops() : GradientData::fromColor(green));
    DrawingStroke stroke;
    stroke.filled = c.filled;
    // The setter turns hasFill on as well, and that lets the red outrank the figure's gradient
    // even when filled is true.
    if (c.ownFill)
        stroke.setFillGradient(GradientData::fromColor(red));
    EXPECT_EQ(stroke.effectiveFillPaint(figure).paint, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrokeFillPaint,
    ::testing::Values(
        FillCase{"filled_takes_figure_gradient", true, false, true, twoStops()},
        FillCase{"filled_takes_figure_colour", true, false, false, GradientData::fromColor(green)},
        FillCase{"unfilled_is_black", false, false, true, GradientData::fromColor(QColor(0, 0, 0))},
        FillCase{"own_fill_wins", true, true, true, GradientData::fromColor(red)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrokeFillPaint, ModeAndTextureComeWholeFromOneSide) {
    Figure figure;
    figure.fillPaintMode = FillPaintData::Auto;
    figure.fillTexture.edit().textureId = 5;
    figure.fillTexture.edit().scale = 64;
    DrawingStroke stroke;
    stroke.filled = true;
    FillPaintData fill = stroke.effectiveFillPaint(figure);
    EXPECT_EQ(fill.paintMode, FillPaintData::FirstColor); // Auto settles on a one-stop paint
    EXPECT_EQ(fill.texture, figure.fillTexture);
    FillTextureSettings own;
    // Only the id is given here. Comparing the whole settings below shows that the figure's scale
    // of 64 is not mixed into the stroke's texture.
    own.textureId = 9;
    stroke.setFillTexture(own);
    stroke.setFillPaintMode(FillPaintData::Gradient);
    stroke.setFillGradient(twoStops());
    fill = stroke.effectiveFillPaint(figure);
    EXPECT_EQ(fill.texture, own);
    EXPECT_EQ(fill.paintMode, FillPaintData::Gradient);
}

TEST(StrokeFillPaint, SettingAPaintUnlinksAndAPaintWithoutStopsStoresBlack) {
    ProjectPaletteGuard guard;
    using Setter = void (DrawingStroke::*)(const GradientData&);
    GradientData unsorted = twoStops();
    // Swapping the first and last positions puts the stops out of order; the setters must store
    // what normalize() makes of them.
    std::swap(unsorted.stops.front().position, unsorted.stops.back().position);
    GradientData sorted = unsorted;
    sorted.normalize();
    for (const Setter set :
         {&DrawingStroke::setFillGradient, &DrawingStroke::setFillGradientUnlinked}) {
        for (const auto& [paint, expected] :
             {std::pair{noStops(), GradientData::fromColor(QColor(0, 0, 0))},
              std::pair{unsorted, sorted}}) {
            // Each round starts from a fresh stroke that is linked first, so a cleared link is the
            // work of the setter under test.
            DrawingStroke stroke;
            stroke.color = green;
            stroke.setLinkedFillGradient("swatch", twoStops());
            (stroke.*set)(paint);
            EXPECT_TRUE(stroke.hasFill);
            EXPECT_FALSE(stroke.fillLink->linked);
            EXPECT_TRUE(stroke.fillLink->swatchId.isEmpty());
            EXPECT_EQ(stroke.fillGradient, expected);
            EXPECT_EQ(stroke.color, green) << "only the fill changes";
        }
    }
}

TEST(StrokeThickness, OwnFigureAndSegmentFactors) {
    Figure figure;
    figure.thickness = 10;
    DrawingStroke stroke;
    Segment segment;
    segment.thickness = 0;
    segment.drawingStrokes.resize(1);
    // A segment thickness of 0 counts as a factor of 1, giving 10 x 2 = 20. With 3 it is 10 x 3 x
    // 2 = 60, and without a segment just 10 x 1.
    EXPECT_DOUBLE_EQ(stroke.worldThickness(figure, &segment, 2), 20);
    segment.thickness = 3;
    EXPECT_DOUBLE_EQ(stroke.worldThickness(figure, &segment, 2), 60);
    EXPECT_DOUBLE_EQ(stroke.worldThickness(figure, nullptr, 1), 10);
    // A negative thickness still counts as set, so the result is 0 and not the figure's 10.
    stroke.setThickness(-3);
    EXPECT_TRUE(stroke.hasThickness);
    EXPECT_DOUBLE_EQ(stroke.effectiveThickness(10), 0);
    stroke.setThickness(4);

    DrawingRenderOptions options;
    EXPECT_DOUBLE_EQ(renderThickness(stroke, figure, &segment, 1.5, options), 4 * 1.5 * 3);
    // Mapped widths leave out the scale 1.5 and the segment factor 3, so 4 x 2 = 8 remains; a
    // negative width scale ends at 0.
    options.mapped = true;
    options.widthScale = 2;
    EXPECT_DOUBLE_EQ(renderThickness(stroke, figure, &segment, 1.5, options), 8);
    options.widthScale = -1;
    EXPECT_DOUBLE_EQ(renderThickness(stroke, figure, &segment, 1.5, options), 0);
}

TEST(StrokeBrush, OwnBrushOrTheFigures) {
    StrokeBrushSettings figureBrush(51);
    DrawingStroke stroke;
    EXPECT_EQ(stroke.effectiveBrushIndex(figureBrush), 51);
    StrokeBrushSettings own(104);
    own.hasSpacing = true;
    own.spacing = 3;
    stroke.setBrushSettings(own);
    EXPECT_EQ(stroke.effectiveBrushSettings(figureBrush), own);
    EXPECT_EQ(stroke.effectiveBrushIndex(figureBrush), 104);
}

TEST(StrokeIds, EnsureKeepsAnExistingId) {
    const QString id = newStrokeId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch());
    EXPECT_NE(newStrokeId(), id);
    DrawingStroke stroke;
    EXPECT_FALSE(stroke.hasStrokeId());
    stroke.ensureStrokeId();
    EXPECT_TRUE(stroke.hasStrokeId());
    const QString first = stroke.strokeId;
    stroke.ensureStrokeId();
    EXPECT_EQ(stroke.strokeId, first);
}

// Ids drawn at once on several threads never repeat and read back as random
// (version 4) UUIDs, as the ids saved files hold.
TEST(StrokeIds, DrawnOnSeveralThreadsAreDistinctRandomUuids) {
    constexpr int perThread = 20000;
    std::vector<std::vector<QString>> drawn(4);
    std::vector<std::thread> threads;
    // The four lists exist before the first thread starts, so the references stay valid, and each
    // thread appends to its own list without a lock.
    for (auto& ids : drawn)
        threads.emplace_back([&ids] {
            for (int i = 0; i < perThread; ++i)
                ids.push_back(newStrokeId());
        });
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> seen;
    for (const auto& ids : drawn)
        for (const QString& id : ids) {
            // Text that QUuid cannot parse becomes a null uuid, which would not print as the same
            // id again.
            const QUuid uuid(id);
            ASSERT_EQ(uuid.toString(QUuid::WithoutBraces), id);
            ASSERT_EQ(uuid.version(), QUuid::Random) << id.toStdString();
            ASSERT_EQ(uuid.variant(), QUuid::DCE) << id.toStdString();
            seen.insert(id);
        }
    // Repeated ids collapse in the set, so 80000 entries mean that no two were equal.
    EXPECT_EQ(seen.size(), 4 * perThread);
}

TEST(FigureStrokeQueries, TranslucentOwnColour) {
    Figure figure;
    Segment segment;
    DrawingStroke stroke;
    stroke.color = QColor(0, 0, 0, 10); // not set: does not count
    segment.drawingStrokes.push_back(stroke);
    figure.segments.push_back(segment);
    EXPECT_FALSE(figure.hasTranslucentStrokeColor());
    // setColor also marks the colour as set, and alpha 254, one below opaque, is already enough.
    figure.segments[0].drawingStrokes[0].setColor(QColor(0, 0, 0, 254));
    EXPECT_TRUE(figure.hasTranslucentStrokeColor());
}

} // namespace
