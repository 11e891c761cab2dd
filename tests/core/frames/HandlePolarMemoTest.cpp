#include "../HubTestSupport.h"
#include "WaveStroke.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/HandlePolarMemo.h"
#include "core/frames/Interpolation.h"
#include "core/frames/StrokeInterpolation.h"
#include "core/frames/StrokePairing.h"

#include <QPainterPath>

#include <bit>
#include <cstdint>
#include <functional>
#include <utility>

namespace {

// Every number a blend writes, bit for bit (a signed zero or a NaN payload
// included), and the attributes it sets.
QByteArray exactText(const Frame& frame) {
    QByteArray text;
    const auto number = [&text](double value) {
        text += QByteArray::number(std::bit_cast<std::uint64_t>(value), 16) + ' ';
    };
    const auto point = [&](const QPointF& p) {
        number(p.x());
        number(p.y());
    };
    const auto chain = [&](const std::vector<ThickCubic>& cubics) {
        for (const ThickCubic& c : cubics) {
            for (const QPointF& p : {c.p0, c.cp1, c.cp2, c.p3})
                point(p);
            for (const double pressure : {c.pressure0, c.pressureCp1, c.pressureCp2, c.pressure1})
                number(pressure);
            text += c.cornerP0 ? "c" : "-";
            text += c.cornerP3 ? "c\n" : "-\n";
        }
    };
    for (const Figure& figure : frame.figures) {
        text += "figure " + QByteArray::number(figure.id) + ' ';
        point(figure.location);
        number(figure.thickness);
        text += QByteArray::number(figure.effectiveColor().rgba(), 16) + '\n';
        for (const Segment& segment : figure.segments) {
            text += "segment " + QByteArray::number(segment.id) + ' ';
            for (const double value :
                 {segment.angle, segment.length, segment.dx, segment.dy,
                  segment.inkRestBounds().width(), segment.inkRestBounds().height()})
                number(value);
            const QPainterPath& path = segment.shape->path;
            for (int i = 0; i < path.elementCount(); ++i)
                point(path.elementAt(i));
            for (const DrawingStroke& stroke : segment.drawingStrokes) {
                // Strokes made anew get fresh random ids: only given ids are compared.
                const bool given = stroke.strokeId.startsWith(QLatin1Char('s'));
                text += "\nstroke " + (given ? stroke.strokeId.toUtf8() : QByteArray("new")) + ' ' +
                        QByteArray::number(stroke.color.rgba(), 16) + ' ' +
                        QByteArray::number(stroke.hasColor) + QByteArray::number(stroke.hasBrush) +
                        QByteArray::number(stroke.hasThickness) + ' ';
                number(stroke.thickness);
                text += '\n';
                chain(stroke.cubics);
            }
            text += '\n';
        }
    }
    return text;
}

// Figure `id` of key `key`: an ink-space drawing segment of five strokes (one
// without an id) and, for odd ids, a canvas-space drawing on a second limb.
Figure drawnFigure(int id, int key) {
    Figure figure = makeFigure(id, {{1, -1}, {2, 1}});
    figure.location = QPointF(40.0 * id + key * 2.0, key * 1.5);
    Segment& ink = figure.segments[0];
    ink.inkLocalSpace = true;
    ink.setInkRestBounds(QRectF(0, 0, 60 + key, 60));
    const double bend = 1.0 + 0.4 * key;
    for (int s = 0; s < 5; ++s) {
        const QString strokeId = s == 3 ? QString() : QStringLiteral("s%1").arg(s);
        ink.drawingStrokes.push_back(wave(s, 3, QPointF(key * 0.5, 0.0), bend, strokeId));
    }
    if (id % 2 == 1) {
        figure.segments[1].drawingStrokes.push_back(
            wave(0, 2, QPointF(5.0, key * 0.25), -bend, QStringLiteral("s9")));
        figure.segments[1].angle = 0.1 * key;
        figure.segments[1].updateVector();
    }
    return figure;
}

class HandlePolarMemoTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 8, 16}) {
            Frame frame;
            frame.tweenType = key == 8 ? EaseInOut : Linear;
            for (int id = 1; id <= 3; ++id)
                frame.figures.push_back(drawnFigure(id, key));
            layer.frames[key] = frame;
        }
        tellSceneFramesChanged();
    }

    Layer& layer() { return hub->layers.front(); }

    // The in-between at the frame as a blend of copies of its keys, which no
    // memo knows.
    QByteArray fresh(int frame) {
        auto next = layer().frames.upper_bound(frame);
        auto key = std::prev(next);
        if (next == layer().frames.end() || key->first == frame)
            return exactText(hub->frames().getFrameAt(frame, 0, false));
        const Frame a = key->second;
        const Frame b = next->second;
        const double progress = FrameService::getTweenProgress(
            next->first - key->first - 1, frame - key->first, a.tweenType, a.tweenStepAmount);
        return exactText(hub->frames().blendFrames(a, b, progress, 0, false));
    }

    // Every frame of the layer, through the frame cache and the memo.
    std::vector<QByteArray> shown() {
        std::vector<QByteArray> frames;
        for (int frame = 0; frame <= layer().frames.rbegin()->first; ++frame)
            frames.push_back(exactText(hub->frames().getFrameAt(frame, 0, false)));
        return frames;
    }

    void expectFresh(const std::vector<QByteArray>& frames, const char* edit) {
        for (int frame = 0; frame < int(frames.size()); ++frame)
            EXPECT_EQ(frames[std::size_t(frame)], fresh(frame))
                << "frame " << frame << " after: " << edit;
    }
};

} // namespace

// The memo outlives every cache drop: after each kind of edit, what it serves
// is what a blend of the keys as they now stand gives, bit for bit.
TEST_F(HandlePolarMemoTest, InBetweensAfterEveryKindOfEditEqualFreshBlends) {
    expectFresh(shown(), "nothing");
    EXPECT_GT(hub->frames().handlePolars().bytes(), 0) << "the blends took the memo";
    EXPECT_EQ(hub->frames().handlePolars().keyCount(), 3u);

    const auto ink = [this](int key, int figure) -> std::vector<DrawingStroke>& {
        return layer().frames[key].figures[std::size_t(figure)].segments[0].drawingStrokes;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a handle moved", [&] { ink(0, 0)[1].cubics[2].cp1 += QPointF(0.5, -3.0); }},
        {"an end point moved", [&] { ink(8, 1)[0].cubics[0].p3 += QPointF(0.125, 0.0); }},
        {"a handle laid on its end point",
         [&] { ink(16, 2)[2].cubics[1].cp2 = ink(16, 2)[2].cubics[1].p3; }},
        {"every handle of a figure moved",
         [&] {
             for (DrawingStroke& stroke : ink(8, 2))
                 for (ThickCubic& cubic : stroke.cubics)
                     cubic.cp2 += QPointF(0.25, 0.75);
         }},
        {"strokes swapped", [&] { std::swap(ink(8, 0)[0], ink(8, 0)[4]); }},
        {"a stroke deleted", [&] { ink(0, 1).erase(ink(0, 1).begin() + 1); }},
        {"a stroke added in front", [&] { ink(16, 0).insert(ink(16, 0).begin(), ink(16, 0)[2]); }},
        {"a cubic added", [&] { ink(8, 1)[2].cubics.push_back(ink(8, 1)[2].cubics.back()); }},
        {"a stroke turned round", [&] { ink(0, 2)[0] = ink(0, 2)[0].reversed(); }},
        {"a stroke renamed", [&] { ink(16, 1)[1].strokeId = QStringLiteral("s77"); }},
        {"figures reordered",
         [&] { std::swap(layer().frames[8].figures[0], layer().frames[8].figures[2]); }},
        {"a figure recoloured and thickened",
         [&] {
             layer().frames[0].figures[1].setColor(QColor(200, 20, 20));
             layer().frames[0].figures[1].thickness = 3.0;
         }},
        {"a figure deleted", [&] { layer().frames[16].figures.pop_back(); }},
        {"a key moved",
         [&] {
             Frame moved = layer().frames[16];
             layer().frames.erase(16);
             layer().frames[12] = std::move(moved);
         }},
        {"a key inserted", [&] { layer().frames[4] = layer().frames[12]; }},
    };
    for (const auto& [name, edit] : edits) {
        const std::vector<QByteArray> before = shown();
        edit();
        tellSceneFramesChanged();
        const std::vector<QByteArray> after = shown();
        expectFresh(after, name);
        EXPECT_NE(before, after) << name << " changed no frame: the test shows nothing";
        // Shown again from the cache, whose copies were written over the
        // frames the edit dropped, of other shapes.
        EXPECT_EQ(shown(), after) << name << ", from the cache";
    }
}

// Frames dropped one by one (the edit of one key) keep the memo as well.
TEST_F(HandlePolarMemoTest, AnEditedKeyIsTakenAgainAfterItsFramesAloneAreDropped) {
    shown();
    layer().frames[8].figures[0].segments[0].drawingStrokes[0].cubics[0].cp1 += QPointF(2, 2);
    tellKeyContentChanged(0, 8);
    expectFresh(shown(), "a handle of the middle key moved");
}

// A signed zero turns a handle half a turn: the memo compares bits, not values.
TEST(CubicHandleMemo, ASignedZeroIsAnEdit) {
    ThickCubic cubic;
    cubic.p0 = QPointF(10.0, 0.0);
    cubic.cp1 = QPointF(9.0, 0.0);
    cubic.cp2 = QPointF(20.0, 5.0);
    cubic.p3 = QPointF(30.0, 0.0);
    CubicHandleMemo memo;
    const double before = memo.of(cubic).angle1;
    cubic.cp1.setY(-0.0);
    EXPECT_EQ(memo.of(cubic).angle1, cubicHandlePolars(cubic).angle1);
    EXPECT_NE(memo.of(cubic).angle1, before);

    ThickCubic other;
    other.p0 = QPointF(0.0, 1.0);
    other.cp1 = QPointF(3.0, 4.0);
    other.cp2 = QPointF(6.0, -2.0);
    other.p3 = QPointF(9.0, 1.0);
    ThickCubic edited = cubic;
    edited.cp1.setY(0.0);
    // Fed the old polars, the blend of the edited cubic would differ.
    const QPointF right = interpolateThickCubic(edited, cubicHandlePolars(edited), other,
                                                cubicHandlePolars(other), 0.3)
                              .cp1;
    const QPointF stale = interpolateThickCubic(edited, cubicHandlePolars(cubic), other,
                                                cubicHandlePolars(other), 0.3)
                              .cp1;
    EXPECT_FALSE(sameStoredValue(right, stale));
}

// A handle too short for a direction takes the chord's: the memo never keeps
// it, since moving the far end turns it without changing its vector.
TEST(CubicHandleMemo, AHandleWithoutADirectionIsNeverKept) {
    ThickCubic cubic;
    cubic.p0 = QPointF(0.0, 0.0);
    cubic.cp1 = cubic.p0;
    cubic.cp2 = QPointF(8.0, 3.0);
    cubic.p3 = QPointF(12.0, 0.0);
    CubicHandleMemo memo;
    const double before = memo.of(cubic).angle1;
    cubic.p3 = QPointF(12.0, 6.0);
    cubic.cp2 = QPointF(8.0, 9.0);
    EXPECT_EQ(memo.of(cubic).angle1, cubicHandlePolars(cubic).angle1);
    EXPECT_NE(memo.of(cubic).angle1, before);
}

// A memo at its budget lays out nothing more, and the blend takes the
// polars itself; what the memo counts goes when its keys go.
TEST(HandlePolarMemo, OverItsBudgetTheBlendTakesThePolarsItself) {
    Figure a = makeFigure(1, {{1, -1}, {2, 1}});
    for (Segment& segment : a.segments) {
        segment.inkLocalSpace = true;
        segment.setInkRestBounds(QRectF(0, 0, 60, 60));
    }
    Figure b = a;
    for (int s = 0; s < 4; ++s) {
        for (const std::size_t segment : {0u, 1u}) {
            a.segments[segment].drawingStrokes.push_back(
                wave(s, 3 + int(segment), {}, 2.0, QStringLiteral("s%1").arg(s)));
            b.segments[segment].drawingStrokes.push_back(
                wave(s, 3 + int(segment), QPointF(4.0, 1.0), 5.0, QStringLiteral("s%1").arg(s)));
        }
    }
    // The second segment first, so that the first is laid out in a slot made
    // before it.
    const auto blend = [&](FigureHandlePolars* polarsA, FigureHandlePolars* polarsB) {
        Figure c = a;
        for (const int id : {2, 1})
            interpolateDrawingSegment(c, a, b, id, 0.4, false, polarsA, polarsB);
        return exactText(makeFrame({c}));
    };
    const QByteArray expected = blend(nullptr, nullptr);

    for (const std::int64_t budget : {std::int64_t(0), HandlePolarMemo::defaultBudget}) {
        HandlePolarMemo memo(budget);
        std::vector<FigureHandlePolars>& keyA = memo.key(0, 0, 1);
        std::vector<FigureHandlePolars>& keyB = memo.key(0, 10, 1);
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(blend(&keyA[0], &keyB[0]), expected) << "budget " << budget;
        EXPECT_EQ(memo.bytes() > 0, budget > 0);
        EXPECT_LE(memo.bytes(), budget);

        // A stroke fewer lays the segment out again, smaller.
        const std::int64_t full = memo.bytes();
        const Figure wholeA = a;
        const Figure wholeB = b;
        a.segments[0].drawingStrokes.pop_back();
        b.segments[0].drawingStrokes.pop_back();
        const QByteArray fewer = blend(nullptr, nullptr);
        EXPECT_EQ(blend(&keyA[0], &keyB[0]), fewer);
        EXPECT_EQ(memo.bytes() < full, budget > 0);
        a = wholeA;
        b = wholeB;

        std::vector<Layer> layers(1);
        layers[0].frames[10] = makeFrame({b});
        memo.prune(layers);
        EXPECT_EQ(memo.keyCount(), 1u) << "key 0 is gone";
        layers.clear();
        memo.prune(layers);
        EXPECT_EQ(memo.keyCount(), 0u);
        EXPECT_EQ(memo.bytes(), 0);
    }
}

// A segment's memo keeps how its strokes paired by id; once the keys hold
// other ids (or the same ids in new strings, or none), the blend pairs as a
// blend without memos does.
TEST(HandlePolarMemo, AKeptPairingFollowsTheIdsTheKeysHold) {
    Figure a = makeFigure(1, {{1, -1}});
    a.segments[0].inkLocalSpace = true;
    a.segments[0].setInkRestBounds(QRectF(0, 0, 60, 60));
    Figure b = a;
    for (int s = 0; s < 3; ++s) {
        const QString id = QStringLiteral("s%1").arg(s);
        a.segments[0].drawingStrokes.push_back(wave(s, 3, {}, 2.0, id));
        b.segments[0].drawingStrokes.push_back(wave(s, 3, QPointF(3.0, 1.0), 4.0 + s, id));
    }
    const auto blend = [&](FigureHandlePolars* polarsA, FigureHandlePolars* polarsB) {
        Figure c = a;
        interpolateDrawingSegment(c, a, b, 1, 0.3, false, polarsA, polarsB);
        return exactText(makeFrame({c}));
    };
    struct Change {
        const char* name;
        std::function<void(std::vector<DrawingStroke>&)> onB;
    };
    const Change changes[] = {
        {"B's first two ids swapped",
         [](std::vector<DrawingStroke>& strokes) {
             std::swap(strokes[0].strokeId, strokes[1].strokeId);
         }},
        {"the same ids in new strings",
         [](std::vector<DrawingStroke>& strokes) {
             for (DrawingStroke& stroke : strokes)
                 stroke.strokeId = QString(stroke.strokeId.constData(), stroke.strokeId.size());
         }},
        {"B's last id cleared",
         [](std::vector<DrawingStroke>& strokes) { strokes[2].strokeId.clear(); }},
        {"B's last id taken by its first",
         [](std::vector<DrawingStroke>& strokes) { strokes[0].strokeId = strokes[2].strokeId; }},
    };
    const Figure original = b;
    for (const Change& change : changes) {
        b = original;
        HandlePolarMemo memo;
        std::vector<FigureHandlePolars>& keyA = memo.key(0, 0, 1);
        std::vector<FigureHandlePolars>& keyB = memo.key(0, 10, 1);
        EXPECT_EQ(blend(&keyA[0], &keyB[0]), blend(nullptr, nullptr)) << change.name;
        change.onB(b.segments[0].drawingStrokes);
        EXPECT_EQ(blend(&keyA[0], &keyB[0]), blend(nullptr, nullptr)) << change.name;
    }
}
