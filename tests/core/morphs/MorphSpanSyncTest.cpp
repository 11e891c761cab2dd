// A morph session keeps the rest drawing, its stops and the live drawing in
// step: an anchor put into a live stroke reaches the rest stroke and every
// stop, and a stroke replaced by a differently divided chain is brought to
// the rest stroke's span count before the stop is recorded.
#include "../clips/ClipTestSupport.h"
#include "StraightCubic.h"

#include "core/SceneNotices.h"
#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeEditGuard.h"
#include "morphs/MorphService.h"

#include <QLineF>
#include <QStringList>

namespace {

// A straight chain from (0, 0) to (60, 0) broken at the given x.
std::vector<ThickCubic> chainBrokenAt(std::vector<double> breaks) {
    breaks.insert(breaks.begin(), 0.0);
    breaks.push_back(60.0);
    std::vector<ThickCubic> chain;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        chain.push_back(straightCubic({breaks[i], 0}, {breaks[i + 1], 0}));
    return chain;
}

// The same curve: every control point within a millionth.
bool samePoints(const ThickCubic& a, const ThickCubic& b) {
    const auto near = [](QPointF p, QPointF q) { return QLineF(p, q).length() < 1e-6; };
    return near(a.p0, b.p0) && near(a.cp1, b.cp1) && near(a.cp2, b.cp2) && near(a.p3, b.p3);
}

// What "[morph]" lines are written meanwhile.
QStringList* morphLines = nullptr;
void collectMorphLines(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (morphLines && text.contains(QLatin1String("[morph]")))
        morphLines->append(text);
}

// A clip being edited whose figure 1 draws stroke "s" of two spans on its
// segment 1, with the morph "Bend" recorded: at 1 the second span bows.
class MorphSpanSyncTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(1);
        setKeys(hub->layers.front(), {0});
        drawing().figures.push_back(makeFigure(1, {{1, -1}}));
        DrawingStroke stroke;
        stroke.strokeId = QStringLiteral("s");
        stroke.cubics = chainBrokenAt({30});
        segment().drawingStrokes = {stroke};
        hub->buildFigure(drawing(), 0, 1);
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->clips().clipEditActive = true;
        morphs().installStrokeHooks();
        ASSERT_TRUE(morphs().addMorphChannel(QStringLiteral("Bend"), 0, 1));
        live().cubics[1].cp1 += QPointF(0, 12);
        live().cubics[1].p3 += QPointF(0, -9);
        record();
        ASSERT_EQ(channel().stops.size(), 1u);
        previous = qInstallMessageHandler(collectMorphLines);
        morphLines = &lines;
    }
    void TearDown() override {
        morphLines = nullptr;
        qInstallMessageHandler(previous);
        morphs().cancelMorphSession();
        morphs().morphSliderValues.clear();
        morphs().clearStrokeHooks();
        hub->clips().clipEditActive = false;
        HubTest::TearDown();
    }
    Frame& drawing() { return hub->layers.front().frames.at(0); }
    Segment& segment() { return drawing().figures.front().segments.front(); }
    DrawingStroke& live() { return segment().drawingStrokes.front(); }
    const DrawingStroke& base() {
        return morphs().morphBaseDrawing.figures.front().segments.front().drawingStrokes.front();
    }
    const MorphChannel& channel() { return *drawing().findMorph(QStringLiteral("Bend")); }
    std::size_t stopSpans() {
        return channel().stops[0].changes.figures[0].segments[0].strokes[0].cubics.size();
    }
    MorphService& morphs() { return hub->morphs(); }
    void record() {
        hub->markModified(sceneFramesChange());
        morphs().recordMorphEdit();
    }
    // The stroke's shape blended at the value, as the live drawing shows it.
    std::vector<ThickCubic> blendAt(double value) {
        Frame blended = morphs().morphBaseDrawing;
        blended.morphChannels = drawing().morphChannels;
        blended.applyMorphBlend({{QStringLiteral("Bend"), value}});
        return blended.figures[0].segments[0].drawingStrokes[0].cubics;
    }

    QStringList lines;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST_F(MorphSpanSyncTest, AnAnchorInTheLiveStrokeReachesTheRestStrokeAndEveryStop) {
    const std::vector<ThickCubic> halfway = blendAt(0.5);
    const std::vector<ThickCubic> bent = blendAt(1.0);
    // As the stroke engine inserts an anchor while a clip is edited.
    ASSERT_TRUE(strokeEditGuardActive());
    double t = 0.05;
    ASSERT_TRUE(callAnchorInsertHook(1, 1, 0, -1, 1, t));
    EXPECT_DOUBLE_EQ(t, 0.12) << "clamped and written back";
    ASSERT_TRUE(insertAnchorInChain(live().cubics, 1, t));
    EXPECT_EQ(live().cubics.size(), 3u);
    EXPECT_EQ(base().cubics.size(), 3u) << "the rest stroke keeps pace";
    EXPECT_EQ(stopSpans(), 3u);
    // At the stop the shape is the same curve in three pieces.
    {
        const std::vector<ThickCubic> now = blendAt(1.0);
        ThickCubic first, second;
        bent[1].splitAt(0.12, first, second);
        EXPECT_TRUE(samePoints(now[0], bent[0]));
        EXPECT_TRUE(samePoints(now[1], first));
        EXPECT_TRUE(samePoints(now[2], second));
    }
    // Between rest and stop handles turn and stretch, so the pieces only
    // follow the old curve closely.
    {
        const std::vector<ThickCubic> now = blendAt(0.5);
        for (int k = 0; k <= 8; ++k) {
            const double u = k / 8.0;
            EXPECT_LT(QLineF(now[1].pointAt(u), halfway[1].pointAt(0.12 * u)).length(), 0.5) << u;
            EXPECT_LT(QLineF(now[2].pointAt(u), halfway[1].pointAt(0.12 + 0.88 * u)).length(), 0.5)
                << u;
        }
    }
    for (std::size_t i = 0; i < live().cubics.size(); ++i)
        EXPECT_TRUE(samePoints(live().cubics[i], blendAt(1.0)[i]))
            << "the live stroke is the blend it showed, span " << i;

    // With the session closed only the stops change: the stroke engine
    // splits the drawing's own stroke.
    morphs().setMorphSliderValue(QStringLiteral("Bend"), 0.0);
    ASSERT_FALSE(morphs().morphSessionOpen);
    t = 0.95;
    ASSERT_TRUE(callAnchorInsertHook(1, 1, 0, -1, 0, t));
    EXPECT_DOUBLE_EQ(t, 0.88);
    EXPECT_EQ(live().cubics.size(), 3u);
    EXPECT_EQ(stopSpans(), 4u);

    // No stroke of that id or index: the engine is told not to split.
    EXPECT_FALSE(callAnchorInsertHook(1, 1, 5, -1, 0, t));
    EXPECT_TRUE(lines.isEmpty()) << "the morph log is off: " << lines.join('\n').toStdString();
}

TEST_F(MorphSpanSyncTest, AReplacedStrokeIsBroughtToTheRestStrokesSpans) {
    // Three spans broken near the rest's one break: no plan matches them.
    const struct {
        const char* what;
        bool replaced;
        std::vector<double> breaks;
        std::size_t baseSpans;
        std::size_t liveSpans;
        // The reshape is recorded, and the rest shape takes what the morph
        // does not move.
        bool recorded;
    } cases[] = {
        {"edited in place, unmatched", false, {28.8, 31.2}, 2, 3, false},
        {"replaced: the rest is halved", true, {28.8, 31.2}, 3, 3, true},
        {"as many spans, not replaced: left alone", false, {20}, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        morphs().cancelMorphSession();
        live().cubics = chainBrokenAt({30});
        ASSERT_TRUE(morphs().addMorphChannel(QString::fromLatin1(c.what), 0, 1));
        ASSERT_EQ(base().cubics.size(), 2u);
        live().cubics = chainBrokenAt(c.breaks);
        for (ThickCubic& cubic : live().cubics)
            cubic.cp1 += QPointF(0, 5);
        // A contour the rest stroke lacks is never aligned: the rest shape
        // takes it as drawn.
        live().holes = {chainBrokenAt({10, 20, 40})};
        if (c.replaced)
            morphs().lastReplacedStrokeId = QStringLiteral("s");
        record();
        EXPECT_EQ(base().cubics.size(), c.baseSpans);
        EXPECT_EQ(live().cubics.size(), c.liveSpans);
        ASSERT_EQ(base().holes.size(), c.recorded ? 1u : 0u);
        if (c.recorded)
            EXPECT_EQ(base().holes.front().size(), 4u);
        EXPECT_EQ(live().holes.front().size(), 4u);
        EXPECT_TRUE(morphs().lastReplacedStrokeId.isEmpty()) << "used once";
        live().holes.clear();
    }
    EXPECT_TRUE(lines.isEmpty()) << "the morph log is off: " << lines.join('\n').toStdString();
}
