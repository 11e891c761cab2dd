/*
 * Tests how strokes are blended between two keys, from one cubic up to a whole figure. Small
 * builders make lines and squares whose in-betweens can be worked out by hand, and drawing wraps
 * strokes in a one-segment figure. The pairing tests copy key A, let interpolateDrawingSegment
 * replace segment 1's strokes in the copy, and read them with strokesOf; others go through the
 * hub's interpolateFigure. Two checks guard against drift: handle turns are compared with
 * PreviousMethod, and exactText with digest reduces in-betweens to recorded hashes.
 */
#include "../HubTestSupport.h"
#include "WaveStroke.h"

#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/StrokeInterpolation.h"
#include "core/frames/StrokePairing.h"
#include "geometry/ThickCubicGeometry.h"
#include "model/LazyRecord.h"
#include "reference/PreviousInterpolation.h"

#include <QCryptographicHash>
#include <QLineF>
#include <QPainterPath>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Handles at one and two thirds make the cubic plain linear motion: the point at t lies t of the
// way along. From (0, 0) to (30, 0) the handles are 10 long, the length the polar test builds on.
ThickCubic straight(QPointF from, QPointF to) {
    ThickCubic cubic;
    cubic.p0 = from;
    cubic.cp1 = from + (to - from) / 3.0;
    cubic.cp2 = from + (to - from) * (2.0 / 3.0);
    cubic.p3 = to;
    return cubic;
}

// A stroke of `pieces` straight cubics from `from` to `to`.
DrawingStroke line(QPointF from, QPointF to, int pieces = 1, const QString& id = QString()) {
    DrawingStroke stroke;
    for (int i = 0; i < pieces; ++i)
        stroke.cubics.push_back(straight(from + (to - from) * (double(i) / pieces),
                                         from + (to - from) * (double(i + 1) / pieces)));
    stroke.strokeId = id;
    return stroke;
}

// A square contour of side `side` around `center`, as four straight cubics.
std::vector<ThickCubic> square(QPointF center, double side, int perSide = 1) {
    const double h = side / 2.0;
    const QPointF corners[] = {center + QPointF(-h, -h), center + QPointF(h, -h),
                               center + QPointF(h, h), center + QPointF(-h, h)};
    std::vector<ThickCubic> contour;
    // The index wraps from corner 3 to corner 0, which closes the contour. perSide cuts the sides
    // without changing the outline: 3 gives 12 cubics instead of 4.
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % 4];
        for (int k = 0; k < perSide; ++k)
            contour.push_back(straight(a + (b - a) * (double(k) / perSide),
                                       a + (b - a) * (double(k + 1) / perSide)));
    }
    return contour;
}

// A figure whose segment 1 draws the strokes in its own drawing space, so
// that blended strokes are appended as they are.
Figure drawing(std::vector<DrawingStroke> strokes) {
    Figure figure = makeFigure(7, {{1, -1}});
    Segment& segment = figure.segments.front();
    segment.drawingStrokes = std::move(strokes);
    segment.inkLocalSpace = true;
    segment.setInkRestBounds(QRectF(0, 0, 100, 100));
    return figure;
}

// Returns a reference into the figure, so the result must not be kept past it, least of all past a
// temporary one. It reads the first segment, the one drawing fills.
const std::vector<DrawingStroke>& strokesOf(const Figure& figure) {
    return figure.segments.front().drawingStrokes;
}

// The largest distance from the points of the path to the polyline.
double distanceToLine(QPointF p, QPointF a, QPointF b) {
    // Projects p on the line and clamps the position u to 0..1, so a point beyond an end is
    // measured to that end. a and b must differ, or the division is 0 / 0.
    const QPointF d = b - a;
    const double u =
        std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    return QLineF(p, a + d * u).length();
}

} // namespace

TEST(StrokeInterpolation, CubicsBlendHandlesInPolarForm) {
    ThickCubic a = straight(QPointF(0, 0), QPointF(30, 0));
    a.cornerP0 = true;
    ThickCubic b = a;
    b.cornerP0 = false;
    b.cp1 = QPointF(0, 10); // handle turned a quarter turn
    b.pressure0 = 0.0;
    // Both handles are 10 long, at 0 and 90 degrees, so the blend is 10 long at 45, about (7.07,
    // 7.07). Blending the points themselves would give (5, 5) and shorten the handle.
    const ThickCubic half = interpolateThickCubic(a, b, 0.5);
    EXPECT_NEAR(half.cp1.x(), 10.0 * std::cos(std::numbers::pi / 4), 1e-9);
    EXPECT_NEAR(half.cp1.y(), 10.0 * std::sin(std::numbers::pi / 4), 1e-9);
    EXPECT_DOUBLE_EQ(half.pressure0, 0.5);
    EXPECT_FALSE(half.cornerP0) << "t = 0.5 takes the later key's flags";

    // A zero handle takes the chord's direction; angles cross +-pi the short way.
    ThickCubic flat = a;
    flat.cp1 = flat.p0;
    EXPECT_NEAR(interpolateThickCubic(flat, a, 0.5).cp1.y(), 0.0, 1e-9);
    ThickCubic up = a;
    // The angles sit just inside +pi and -pi. Halving them as numbers would give 0 and point the
    // handle to x = +10, the wrong side.
    up.cp1 = QPointF(-10, 0.1);
    ThickCubic down = a;
    down.cp1 = QPointF(-10, -0.1);
    EXPECT_LT(interpolateThickCubic(up, down, 0.5).cp1.x(), -9.9);
}

// The handle turns are taken two at a time by a polynomial sine and cosine:
// they land where the library's functions put them, within a few roundings
// of the handle's end point and length, on handles whose turn is delicate.
TEST(StrokeInterpolation, HandleTurnsMatchTheLibraryFormula) {
    constexpr double pi = std::numbers::pi;
    const auto handle = [](double angle, double length) {
        return QPointF(length * std::cos(angle), length * std::sin(angle));
    };
    struct Turn {
        const char* name;
        QPointF fromA; // handle vectors, A's then B's, of the first handle
        QPointF fromB;
    };
    // The sign of zero matters on the -x axis: atan2 gives +pi for (-7, 0.0) and -pi for (-7,
    // -0.0), a full turn apart as numbers but no turn at all. Exactly opposite handles have two
    // equally short ways, so both methods have to pick the same one.
    const Turn turns[] = {
        {"across +pi, the short way", handle(pi - 1e-3, 8.0), handle(-pi + 2e-3, 12.0)},
        {"across -pi", handle(-pi + 1e-9, 3.0), handle(pi - 1e-9, 3.0)},
        {"exactly opposite", handle(0.4, 5.0), handle(0.4 - pi, 5.0)},
        {"pointing along -x", QPointF(-7.0, 0.0), QPointF(-7.0, -0.0)},
        {"equal handles", QPointF(3.0, -4.0), QPointF(3.0, -4.0)},
        {"zero length on one side", QPointF(0.0, 0.0), QPointF(0.0, 9.0)},
        {"zero length on both sides", QPointF(0.0, 0.0), QPointF(0.0, 0.0)},
        {"a quarter turn, long", handle(pi / 2, 1e4), handle(pi, 2e4)},
        {"tiny and turning", handle(2.0, 1e-6), handle(-2.5, 3e-6)},
    };
    for (const Turn& turn : turns) {
        ThickCubic a = straight(QPointF(120.5, -40.25), QPointF(160.0, -10.0));
        ThickCubic b = straight(QPointF(-300.0, 75.0), QPointF(-250.0, 90.0));
        a.cp1 = a.p0 + turn.fromA;
        b.cp1 = b.p0 + turn.fromB;
        // The second handle turns the other way round.
        a.cp2 = a.p3 + turn.fromB;
        b.cp2 = b.p3 + turn.fromA;
        // The polars depend on the keys alone, so they are worked out once for all t. Handing the
        // same ones to both methods means a mismatch comes from the blending and not from them.
        const CubicHandlePolars polarsA = cubicHandlePolars(a);
        const CubicHandlePolars polarsB = cubicHandlePolars(b);
        // Eased tweens overshoot both ends.
        for (const double t : {0.0, 0.1, 0.3, 0.5, 0.7, 1.0, -0.2, 1.3}) {
            const ThickCubic now = interpolateThickCubic(a, polarsA, b, polarsB, t);
            const ThickCubic before =
                PreviousMethod::interpolateThickCubic(a, polarsA, b, polarsB, t);
            const auto near = [&](QPointF got, QPointF want, QPointF end, double lengthA,
                                  double lengthB) {
                // Overshoot can make the length negative: from 0 to 9 at t = -0.2 it is -1.8, and
                // the tolerance needs its size. The end point counts too, because the handle point
                // is a sum, whose rounding error grows with its terms.
                const double length = std::abs(lerp(lengthA, lengthB, t));
                const double tolerance = 8.0 * std::numeric_limits<double>::epsilon() *
                                         (length + std::abs(end.x()) + std::abs(end.y()));
                EXPECT_LE(std::abs(got.x() - want.x()), tolerance) << turn.name << " at " << t;
                EXPECT_LE(std::abs(got.y() - want.y()), tolerance) << turn.name << " at " << t;
            };
            near(now.cp1, before.cp1, now.p0, polarsA.length1, polarsB.length1);
            near(now.cp2, before.cp2, now.p3, polarsA.length2, polarsB.length2);
        }
    }
}

TEST(StrokeInterpolation, AttributesAndFillFollowTheNearerKey) {
    DrawingStroke a = line(QPointF(0, 0), QPointF(10, 0));
    DrawingStroke b = a;
    const QColor fallback(10, 20, 30);
    const DrawingStroke plain =
        interpolateDrawingStroke(a, b, 0.3, fallback, fallback, {}, {}, 4.0, 4.0);
    EXPECT_FALSE(plain.hasColor) << "equal colours set on neither side";
    EXPECT_FALSE(plain.hasThickness);
    // The colour equals the fallback, but b now sets it itself, and one side doing so is enough
    // for the blend to carry its own colour.
    b.setColor(fallback);
    EXPECT_TRUE(interpolateDrawingStroke(a, b, 0.3, fallback, fallback, {}, {}, 4.0, 4.0).hasColor);

    DrawingStroke filled = a;
    filled.setFilled(true);
    filled.setFillGradient(GradientData::fromColor(Qt::red));
    // Being filled cannot be blended, so it switches: 0.4 is nearer to the filled key, and the tie
    // at 0.5 goes to the later one, as with the corner flags.
    const DrawingStroke early =
        interpolateDrawingStroke(filled, a, 0.4, fallback, fallback, {}, {}, 4.0, 4.0);
    EXPECT_TRUE(early.filled);
    EXPECT_EQ(early.fillGradient->firstColor(), QColor(Qt::red));
    EXPECT_FALSE(
        interpolateDrawingStroke(filled, a, 0.5, fallback, fallback, {}, {}, 4.0, 4.0).filled)
        << "unfilled from the middle on";
}

TEST(StrokeInterpolation, HolesPairSwitchAndResample) {
    const std::vector<std::vector<ThickCubic>> a{square(QPointF(0, 0), 20)};
    // Centres at x = 0 and 2 put the half-way square at x = 1. Its 4 and 12 cubics cannot be
    // blended one to one, so the contour is sampled and fitted again, hence the wide tolerances.
    const std::vector<std::vector<ThickCubic>> b{square(QPointF(2, 0), 20, 3)};
    const auto blended = interpolateHoleContours(a, b, 0.5);
    ASSERT_EQ(blended.size(), 1u);
    // The refitted contour lies on the square half way between.
    QPainterPath path;
    for (const ThickCubic& cubic : blended.front())
        path.addPath(cubicPath(cubic));
    EXPECT_NEAR(path.boundingRect().center().x(), 1.0, 1.5);
    EXPECT_NEAR(path.boundingRect().width(), 20.0, 3.0);

    EXPECT_TRUE(interpolateHoleContours({}, b, 0.4).empty());
    EXPECT_EQ(interpolateHoleContours({}, b, 0.5).size(), 1u);
    // Holes this far apart are not paired, and a lone hole is not faded but switched: at 0.6 A's
    // is gone and B's is there.
    const std::vector<std::vector<ThickCubic>> far{square(QPointF(500, 500), 4)};
    EXPECT_EQ(interpolateHoleContours(a, far, 0.6).size(), 1u) << "unpaired: B's hole only";

    std::vector<QPointF> ring;
    for (int i = 0; i < 5; ++i)
        ring.push_back(QPointF(std::cos(i * 1.2566), std::sin(i * 1.2566)) * 10.0);
    EXPECT_EQ(resampleClosedPolyline(ring, 40).size(), 40u);
    // Direction and starting point both change with the reversal. Left so, point i would blend
    // with a point elsewhere on the ring and the contour would distort on the way.
    std::vector<QPointF> reversed(ring.rbegin(), ring.rend());
    EXPECT_EQ(alignClosedPolyline(ring, reversed), ring) << "turned back and rotated onto A";
}

TEST(StrokePairing, IdsBeatCostsAndOrderMovesBetweenPlaces) {
    const Figure a = drawing({line(QPointF(0, 0), QPointF(50, 0), 1, QStringLiteral("x")),
                              line(QPointF(0, 40), QPointF(50, 40), 1, QStringLiteral("y"))});
    // Same places, ids swapped: the pairs follow the ids across.
    const Figure b = drawing({line(QPointF(0, 0), QPointF(50, 0), 1, QStringLiteral("y")),
                              line(QPointF(0, 40), QPointF(50, 40), 1, QStringLiteral("x"))});
    Figure c = a;
    // Stroke x goes from y = 0 to 40 and is at 10 a quarter of the way; stroke y comes down from
    // 40 to 30. Pairing by place would leave them at 0 and 40.
    interpolateDrawingSegment(c, a, b, 1, 0.25, false);
    ASSERT_EQ(strokesOf(c).size(), 2u);
    EXPECT_EQ(strokesOf(c)[0].strokeId, QStringLiteral("x"));
    EXPECT_NEAR(strokesOf(c)[0].cubics.front().p0.y(), 10.0, 1e-9);
    EXPECT_NEAR(strokesOf(c)[1].cubics.front().p0.y(), 30.0, 1e-9);
}

TEST(StrokePairing, ReversedPartnersTurnRoundBeforeBlending) {
    const Figure a = drawing({line(QPointF(0, 0), QPointF(60, 0))});
    const Figure b = drawing({line(QPointF(60, 4), QPointF(0, 4))});
    Figure c = a;
    // B runs from right to left. Blended as stored, both ends would meet at x = 30; turned round
    // first, the line keeps its 60 units and just rises to y = 2.
    interpolateDrawingSegment(c, a, b, 1, 0.5, false);
    ASSERT_EQ(strokesOf(c).size(), 1u);
    const ThickCubic& cubic = strokesOf(c).front().cubics.front();
    EXPECT_NEAR(cubic.p0.x(), 0.0, 1e-9) << "not collapsed onto the middle";
    EXPECT_NEAR(cubic.p3.x(), 60.0, 1e-9);
    EXPECT_NEAR(cubic.p0.y(), 2.0, 1e-9);
}

TEST(StrokePairing, UnpairedStrokesFadeAndFarOnesStayApart) {
    const Figure a = drawing({line(QPointF(0, 0), QPointF(30, 0))});
    const Figure b = drawing({line(QPointF(900, 900), QPointF(930, 900))});
    Figure c = a;
    // Pairing these two would send one stroke sliding through the middle, near (450, 450). Kept
    // apart, they give two strokes, both thinned by their pressure.
    interpolateDrawingSegment(c, a, b, 1, 0.5, false);
    ASSERT_EQ(strokesOf(c).size(), 2u) << "too far apart to pair: one fades out, one in";
    for (const DrawingStroke& stroke : strokesOf(c)) {
        for (const ThickCubic& cubic : stroke.cubics)
            EXPECT_NEAR(cubic.pressure0, 0.5, 0.05) << "half the width at t = 0.5";
    }
    EXPECT_LT(strokesOf(c)[0].cubics.front().p0.x(), 100.0) << "A's stroke keeps its place first";

    // A stroke only B draws appears with no width at t = 0 (clamped to the floor).
    const Figure empty = drawing({});
    Figure only = drawing({line(QPointF(0, 0), QPointF(30, 0))});
    Figure fresh = empty;
    // Pressure starts from the floor of 0.05 and not from 0, so the stroke is already in the list
    // at t = 0.
    interpolateDrawingSegment(fresh, empty, only, 1, 0.0, false);
    ASSERT_EQ(strokesOf(fresh).size(), 1u);
    EXPECT_NEAR(strokesOf(fresh).front().cubics.front().pressure0, 0.05, 1e-9);
}

TEST(StrokePairing, UnequalCubicCountsAreResampledAndRefitted) {
    const Figure a = drawing({line(QPointF(0, 0), QPointF(90, 0), 3)});
    const Figure b = drawing({line(QPointF(0, 20), QPointF(90, 20), 5)});
    Figure c = a;
    // Three cubics against five have no partners one to one, so the lines are sampled, blended and
    // fitted with new cubics. How many come out is not tested, only where they lie. The last
    // argument asks for baking.
    interpolateDrawingSegment(c, a, b, 1, 0.5, true);
    ASSERT_EQ(strokesOf(c).size(), 1u);
    // The fitted centre line stays within the baking fit error of y = 10.
    QPainterPath path;
    for (const ThickCubic& cubic : strokesOf(c).front().cubics)
        path.addPath(cubicPath(cubic));
    for (int i = 0; i <= 20; ++i) {
        const QPointF p = path.pointAtPercent(i / 20.0);
        EXPECT_LE(distanceToLine(p, QPointF(0, 10), QPointF(90, 10)), 3.0) << i;
    }
    EXPECT_NEAR(strokesOf(c).front().cubics.front().p0.x(), 0.0, 3.0);
    EXPECT_NEAR(strokesOf(c).front().cubics.back().p3.x(), 90.0, 3.0);
}

using KeptStrokes = HubTest;

// A stroke both keys hold unchanged shows in every in-between exactly as
// drawn, while its neighbours still blend; one with its own colour in one key
// only, or a filled one, still blends.
TEST_F(KeptStrokes, StrokesUnchangedBetweenKeysStayAsDrawn) {
    const DrawingStroke kept = wave(0, 4, QPointF(0.3, 0.7), 2.9, QStringLiteral("s0"));
    DrawingStroke recoloured = wave(2, 4, QPointF(), 1.7, QStringLiteral("s2"));
    DrawingStroke filled = wave(3, 4, QPointF(), 1.3, QStringLiteral("s3"));
    filled.setFilled(true);
    const Figure a =
        drawing({kept, wave(1, 4, QPointF(), 2.0, QStringLiteral("s1")), recoloured, filled});
    // Set after a was built: drawing took copies, so the red is in b alone. One side with its own
    // colour makes the stroke count as changed, and it must blend.
    recoloured.setColor(QColor(Qt::red));
    const Figure b = drawing(
        {kept, wave(1, 4, QPointF(5.0, 1.0), 5.0, QStringLiteral("s1")), recoloured, filled});
    for (const double t : {0.3, 0.7}) {
        const Figure c = hub->frames().interpolateFigure(a, b, t, false);
        ASSERT_EQ(strokesOf(c).size(), 4u);
        // Bit for bit: equality of points is fuzzy.
        const auto points = [](const DrawingStroke& stroke) {
            std::vector<QPointF> all;
            for (const ThickCubic& cubic : stroke.cubics)
                all.insert(all.end(), {cubic.p0, cubic.cp1, cubic.cp2, cubic.p3});
            return all;
        };
        EXPECT_TRUE(sameStoredValue(points(strokesOf(c)[0]), points(kept))) << "t " << t;
        EXPECT_EQ(strokesOf(c)[0], kept);
        // The offsets of the two keys differ by 5 in x, so the start is at 1.5 for t = 0.3 and at
        // 3.5 for 0.7.
        EXPECT_NEAR(strokesOf(c)[1].cubics.front().p0.x(), 5.0 * t, 1e-9);
        EXPECT_TRUE(strokesOf(c)[2].hasColor) << "the colour blends in";
        EXPECT_NE(strokesOf(c)[2].color, QColor(Qt::red));
        EXPECT_TRUE(strokesOf(c)[3].filled);
        EXPECT_TRUE(strokesOf(c)[3].hasFill) << "a fill blends its paint";
    }
}

TEST(StrokePairing, EqualDrawingsWithinTolerance) {
    DrawingStroke stroke = line(QPointF(0, 0), QPointF(30, 0));
    DrawingStroke moved = stroke;
    // A shift of 0.3 both ways, about 0.42 long, and 0.005 less pressure still count as equal. The
    // second shift adds to the first, making 0.8 by 0.3, and that is a difference.
    moved.cubics.front().p3 += QPointF(0.3, 0.3);
    moved.cubics.front().pressure1 -= 0.005;
    const auto equal = [](const Figure& a, const Figure& b) {
        return drawingsEqual(a, b, drawingSegmentIds(a), drawingSegmentIds(b));
    };
    EXPECT_TRUE(equal(drawing({stroke}), drawing({moved})));
    moved.cubics.front().p3 += QPointF(0.5, 0.0);
    EXPECT_FALSE(equal(drawing({stroke}), drawing({moved})));
    EXPECT_FALSE(equal(drawing({stroke}), drawing({stroke, stroke})));
}

namespace {

// Every number of the figure's segments and strokes, as exact as doubles go.
QByteArray exactText(const Figure& figure) {
    // The text's layout is part of the digest: a changed separator, a new field or another order
    // changes the hashes though no number moved, and the recorded ones then no longer fit.
    QByteArray text;
    // 17 significant digits tell any two different finite doubles apart, so a change in the last
    // bit reaches the text.
    const auto number = [&text](double value) { text += QByteArray::number(value, 'g', 17) + ' '; };
    const auto chain = [&](const std::vector<ThickCubic>& cubics) {
        for (const ThickCubic& c : cubics) {
            for (const QPointF& p : {c.p0, c.cp1, c.cp2, c.p3}) {
                number(p.x());
                number(p.y());
            }
            for (const double pressure : {c.pressure0, c.pressureCp1, c.pressureCp2, c.pressure1})
                number(pressure);
            text += c.cornerP0 ? "c" : "-";
            text += c.cornerP3 ? "c\n" : "-\n";
        }
    };
    for (const Segment& segment : figure.segments) {
        text += "segment " + QByteArray::number(segment.id) + '\n';
        for (const double value :
             {segment.angle, segment.length, segment.dx, segment.dy,
              segment.inkRestBounds().width(), segment.inkRestBounds().height()})
            number(value);
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            // Strokes made anew get fresh random ids: only given ids are compared.
            const bool given = stroke.strokeId.startsWith(QLatin1Char('s'));
            text += "\nstroke " + (given ? stroke.strokeId.toUtf8() : QByteArray("new")) + ' ' +
                    stroke.color.name().toUtf8() + ' ' + QByteArray::number(stroke.joinStyle) +
                    ' ' + QByteArray::number(stroke.hasThickness) + '\n';
            number(stroke.thickness);
            chain(stroke.cubics);
            for (const std::vector<ThickCubic>& hole : stroke.holes)
                chain(hole);
        }
        text += '\n';
    }
    return text;
}

// Keeps 16 hex digits, 64 bits, of the hash, short enough to record in rows. A mismatch tells that
// something moved, not what; compare the exactText output to find out.
QByteArray digest(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(16);
}

// A figure whose root segment 1 draws the strokes in canvas space, so that
// blended strokes are placed back into the segment.
Figure canvasDrawing(std::vector<DrawingStroke> strokes) {
    // Unlike drawing, this leaves inkLocalSpace and the rest bounds as makeFigure gives them, and
    // adds segment 2 on segment 1, so there is a child to turn between the keys.
    Figure figure = makeFigure(7, {{1, -1}, {2, 1}});
    figure.segments.front().drawingStrokes = std::move(strokes);
    return figure;
}

struct InBetweenFixture {
    const char* name;
    Figure a;
    Figure b;
};

using StrokePairingDigests = HubTest;

} // namespace

// In-betweens of the pairing fixtures keep the exact numbers they had when the
// digests were recorded: speed work must not move a single bit.
TEST_F(StrokePairingDigests, InBetweensOfTheFixturesKeepTheirExactNumbers) {
    std::vector<DrawingStroke> idsA, idsB, costA, costB, mixedA, mixedB;
    // The sets pull the pairing rules apart. With ids, stroke s meets the wave made with 5 - s,
    // against its place; in the mixed set odd s alone have ids, and the rest must be paired by
    // cost. For the same s, wave's second argument differs in costB when s is odd (3 against 4)
    // and in mixedB when s is 4 or 5 (6 against 2, 7 against 3).
    for (int s = 0; s < 6; ++s) {
        const QString id = QStringLiteral("s%1").arg(s);
        idsA.push_back(wave(s, 4, QPointF(), 2.0, id));
        idsB.push_back(wave(5 - s, 4, QPointF(5.0, 1.0), 5.0, id));
        costA.push_back(wave(s, 3, QPointF(), 2.0, QString()));
        costB.push_back(wave(s, 3 + s % 2, QPointF(3.0, 2.0), -4.0, QString()));
        mixedA.push_back(wave(s, 2 + s, QPointF(), 1.0, s % 2 ? id : QString()));
        mixedB.push_back(
            wave(s + 1, 2 + (s * 5) % 4, QPointF(-4.0, 0.0), 3.0, s % 2 ? id : QString()));
    }
    // Moved 600 units each way, this seventh stroke finds no partner among A's six and has to fade
    // in.
    mixedB.push_back(wave(40, 3, QPointF(600.0, 600.0), 2.0, QString()));
    DrawingStroke turned = wave(0, 3, QPointF(2.0, 1.0), 3.0, QString()).reversed();
    turned.color = QColor(200, 10, 10);
    turned.hasColor = true;
    turned.setThickness(4.0);

    // Rows of recorded are matched by index, so a fixture put in between needs its row at the same
    // place; the changes to fixtures[4] below rely on the order too.
    std::vector<InBetweenFixture> fixtures = {
        {"paired by id, equal counts", drawing(idsA), drawing(idsB)},
        {"paired by cost, some counts differ", drawing(costA), drawing(costB)},
        {"ids and costs, a far stroke fades in", drawing(mixedA), drawing(mixedB)},
        {"turned partner with its own attributes", drawing({wave(0, 3, {}, 1.0, {})}),
         drawing({turned})},
        {"canvas space, counts differ", canvasDrawing(costA), canvasDrawing(costB)},
        {"only B draws", drawing({}), drawing(mixedB)},
    };
    fixtures[4].b.location = QPointF(30.0, -12.0);
    fixtures[4].b.segments[1].angle = 0.7;
    // dx and dy are stored beside the angle and written by exactText, so they have to be brought
    // in line after the angle is set.
    fixtures[4].b.segments[1].updateVector();

    // A row holds eight digests: drawn then baked, within these t = 0.3 then 0.7, and for either t
    // the whole figure then the segment. The two halves of each row agree, so baking leaves these
    // numbers as they are.
    const std::string recorded[] = {
        "bb7ded700af864ab bb7ded700af864ab d4fbb9ba4cf999ab d4fbb9ba4cf999ab bb7ded700af864ab "
        "bb7ded700af864ab d4fbb9ba4cf999ab d4fbb9ba4cf999ab",
        "3a1199ba22a9edfa 3a1199ba22a9edfa 1660b6a7a5e62e04 1660b6a7a5e62e04 3a1199ba22a9edfa "
        "3a1199ba22a9edfa 1660b6a7a5e62e04 1660b6a7a5e62e04",
        "46a1074180624a8b 46a1074180624a8b 11e54e7ab2c93de3 11e54e7ab2c93de3 46a1074180624a8b "
        "46a1074180624a8b 11e54e7ab2c93de3 11e54e7ab2c93de3",
        "7b672f3cbeab6e59 7b672f3cbeab6e59 01784960a3699189 01784960a3699189 7b672f3cbeab6e59 "
        "7b672f3cbeab6e59 01784960a3699189 01784960a3699189",
        "76c214f1573752fa e1a73f30c7cf51c5 f4ae3e2deb60aad0 abef7633ca2047c0 76c214f1573752fa "
        "e1a73f30c7cf51c5 f4ae3e2deb60aad0 abef7633ca2047c0",
        "64196e8b4642513f fec97430d52e2a5b 64196e8b4642513f 88ae7e983af0bb92 64196e8b4642513f "
        "fec97430d52e2a5b 64196e8b4642513f 88ae7e983af0bb92",
    };
    // At t = 0.3 and 0.7, drawn and baked: the whole figure, then the segment alone.
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const InBetweenFixture& fixture = fixtures[i];
        QByteArray digests;
        for (const bool baking : {false, true}) {
            for (const double t : {0.3, 0.7}) {
                // A new copy of A each time, so no strokes from the last pass remain. The call is
                // given segment 1 alone, so this digest can differ from the whole figure's, as it
                // does where B also moves and turns.
                Figure segmentOnly = fixture.a;
                interpolateDrawingSegment(segmentOnly, fixture.a, fixture.b, 1, t, baking);
                digests += digest(exactText(
                               hub->frames().interpolateFigure(fixture.a, fixture.b, t, baking))) +
                           ' ' + digest(exactText(segmentOnly)) + ' ';
            }
        }
        // Trimming drops the space after the last digest, which the recorded rows do not have.
        EXPECT_EQ(digests.trimmed().toStdString(), recorded[i]) << fixture.name;
    }
}
