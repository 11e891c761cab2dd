#include "FrameEditSupport.h"

#include "core/LayerFxState.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FxStackBlend.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"

#include <limits>

namespace {

class KeyDrags : public FrameEditTest {
protected:
    // Keys at the frames, each holding figure 1 at x = its own frame, so
    // that a key's origin shows after the move.
    void setOrigins(std::initializer_list<int> keys) {
        layer().frames.clear();
        for (const int key : keys) {
            Figure figure = makeFigure(1, {{1, -1}});
            figure.location = QPointF(key, 0.0);
            layer().frames[key] = makeFrame({figure});
        }
    }
    // Each key with the frame it came from (-1 for a blank key).
    std::vector<std::pair<int, int>> origins() {
        std::vector<std::pair<int, int>> result;
        for (const auto& [key, frame] : layer().frames) {
            const Figure* figure = frame.findFigure(1);
            result.emplace_back(key, figure ? int(figure->location.x()) : -1);
        }
        return result;
    }
};

struct DragCase {
    const char* name;
    std::vector<int> keys;
    std::vector<int> selection;
    int drop;
    bool duplicate;
    std::vector<std::pair<int, int>> result;
    std::vector<int> selectedAfter;
};

class DropKeys : public KeyDrags, public ::testing::WithParamInterface<DragCase> {};

} // namespace

TEST_P(DropKeys, MovesOrCopiesAndUndoesInOneStep) {
    const DragCase c = GetParam();
    layer().frames.clear();
    for (const int key : c.keys) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.location = QPointF(key, 0.0);
        layer().frames[key] = makeFrame({figure});
    }
    const auto before = origins();
    hub->selection().selectedFrames = c.selection;
    if (c.duplicate)
        hub->keyDrags().duplicateSelectedKeys(c.drop);
    else
        hub->keyDrags().moveSelectedKeys(c.drop);
    EXPECT_EQ(origins(), c.result) << c.name;
    EXPECT_EQ(hub->selection().selectedFrames, c.selectedAfter) << c.name;
    ASSERT_EQ(undo->undoEntries().size(), 1u) << c.name;
    undo->undoIt();
    EXPECT_EQ(origins(), before) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DropKeys,
    ::testing::Values(
        DragCase{"keys in the way are pushed along",
                 {0, 5, 6, 10},
                 {10},
                 5,
                 false,
                 {{0, 0}, {5, 10}, {6, 5}, {7, 6}},
                 {5}},
        DragCase{"first key moved right leaves a blank start",
                 {0, 5},
                 {0},
                 2,
                 false,
                 {{0, -1}, {2, 0}, {5, 5}},
                 {2}},
        DragCase{"a drop on itself still records", {0, 5}, {5}, 5, false, {{0, 0}, {5, 5}}, {5}},
        DragCase{"a negative drop is frame 0",
                 {0, 5, 8},
                 {5, 8},
                 -4,
                 false,
                 {{0, 5}, {1, 0}, {3, 8}},
                 {0, 3}},
        DragCase{
            "frames that are no keys are ignored", {0, 5}, {3, 5}, 7, false, {{0, 0}, {7, 5}}, {7}},
        DragCase{"duplicate pushes overlapped keys past the copies",
                 {0, 5, 6},
                 {5, 6},
                 6,
                 true,
                 {{0, 0}, {5, 5}, {6, 5}, {7, 6}, {8, 6}},
                 {6, 7}}));

TEST_F(KeyDrags, DuplicateOnItselfDoesNothing) {
    setOrigins({0, 5});
    hub->selection().selectedFrames = {5};
    hub->keyDrags().duplicateSelectedKeys(5);
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(KeyDrags, RippleRetimeMovesTheSceneAndUndoRestoresEverything) {
    setOrigins({0, 10, 20});
    hub->markers = {{4, Qt::red}, {12, Qt::blue}};
    hub->propKeyframes.cameraKeyAt(15);
    SoundKey sound;
    sound.soundFile = QStringLiteral("beat.wav");
    hub->soundClips.addClip(11, sound);
    hub->selection().selectedFrames = {10};
    hub->playback().playhead = 3;
    hub->keyDrags().rippleRetimeKey(14);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {14, 10}, {24, 20}}));
    EXPECT_EQ(hub->markers, (std::map<int, QColor>{{4, Qt::red}, {16, Qt::blue}}));
    EXPECT_TRUE(hub->propKeyframes.hasCameraKey(19));
    EXPECT_EQ(hub->soundClips.clips.front().startFrame, 15);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{14});
    undo->undoIt();
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {10, 10}, {20, 20}}));
    EXPECT_EQ(hub->markers, (std::map<int, QColor>{{4, Qt::red}, {12, Qt::blue}}));
    EXPECT_TRUE(hub->propKeyframes.hasCameraKey(15));
    EXPECT_EQ(hub->soundClips.clips.front().startFrame, 11) << "sound clips go back too";
}

TEST_F(KeyDrags, RippleRetimeStopsRightAfterThePreviousKey) {
    setOrigins({0, 10, 20});
    EXPECT_EQ(hub->keyDrags().rippleRetimeMinimum(10), 1);
    EXPECT_EQ(hub->keyDrags().rippleRetimeMinimum(0), 0);
    EXPECT_EQ(hub->keyDrags().rippleRetimeMinimum(7), 7) << "not a key";
    hub->selection().selectedFrames = {20};
    hub->keyDrags().rippleRetimeKey(3);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {10, 10}, {11, 20}}));
    hub->selection().selectedFrames = {10};
    hub->keyDrags().rippleRetimeKey(20'000'000);
    EXPECT_EQ(origins(),
              (std::vector<std::pair<int, int>>{{0, 0}, {9'999'998, 10}, {9'999'999, 20}}))
        << "no key leaves the time axis";
}

TEST_F(KeyDrags, NudgesMoveByOneAndRefuseOnAnInBetween) {
    setOrigins({0, 5, 10});
    goTo(5);
    hub->keyDrags().nudgeSelectedKeys(1);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {6, 5}, {10, 10}}));
    hub->keyDrags().rippleNudgeKey(-1);
    EXPECT_EQ(origins(), (std::vector<std::pair<int, int>>{{0, 0}, {5, 5}, {9, 10}}));
    EXPECT_EQ(hub->selection().selectionFocus, 1);
    hub->selection().selectedFrames = {0};
    hub->keyDrags().nudgeSelectedKeys(-1);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "frame 0 cannot go left";

    hub->playback().onTweenFrame = true;
    hub->selection().selectedFrames = {5};
    hub->keyDrags().nudgeSelectedKeys(1);
    hub->keyDrags().rippleNudgeKey(1);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "the tween warning instead";
}

TEST_F(KeyDrags, ClipChangeKeyStaysInsideItsTween) {
    setOrigins({0, 10});
    Frame change;
    change.clipOnlyChange = true;
    layer().frames[4] = change;
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 4, 10)) << "onto the next full key";
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 4, 0));
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 4, -1));
    EXPECT_FALSE(hub->keyDrags().moveClipChangeKey(0, 10, 7)) << "a full key";
    EXPECT_TRUE(undo->undoEntries().empty());
    ASSERT_TRUE(hub->keyDrags().moveClipChangeKey(0, 4, 7));
    EXPECT_TRUE(layer().frames.at(7).clipOnlyChange);
    EXPECT_FALSE(layer().frames.contains(4));
    undo->undoIt();
    EXPECT_TRUE(layer().frames.at(4).clipOnlyChange);
    EXPECT_FALSE(layer().frames.contains(7));
}

TEST_F(KeyDrags, DeletingAClipChangeKeyResetsItsCell) {
    setOrigins({0, 10});
    Frame change;
    change.clipOnlyChange = true;
    layer().frames[4] = change;
    ASSERT_TRUE(hub->timelineCells().selectClipChangeKey(0, 4));
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::ClipChangeKey);
    hub->keyDrags().deleteClipChangeKey(0, 4);
    EXPECT_FALSE(layer().frames.contains(4));
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::None);
    undo->undoIt();
    EXPECT_TRUE(layer().frames.contains(4));
    EXPECT_FALSE(hub->timelineCells().selectClipChangeKey(0, 10)) << "a full key";
}

// ---- Effect stacks between two layer-effect keys ------------------------------------------------

namespace {

FigureFx effect(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

} // namespace

TEST(FxStackBlend, PairsByKindAndOccurrenceInTheFirstStacksOrder) {
    FigureFx blurA = effect(FigureFx::Blur);
    blurA.blurRadius = 0.0;
    FigureFx glowA = effect(FigureFx::Glow);
    glowA.glowStrength = 0.0;
    FigureFx blurB = blurA;
    blurB.blurRadius = 10.0;
    FigureFx glowB = glowA;
    glowB.glowStrength = 2.0;
    const auto mixed = blendFxStacks({blurA, glowA}, {glowB, blurB}, 0.5);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].kind, FigureFx::Blur);
    EXPECT_DOUBLE_EQ(mixed[0].blurRadius, 5.0);
    EXPECT_DOUBLE_EQ(mixed[1].glowStrength, 1.0);

    const auto extra = blendFxStacks({glowA, glowA}, {glowB}, 0.5);
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_DOUBLE_EQ(extra[0].glowStrength, 1.0);
    EXPECT_EQ(extra[1], glowA) << "no partner: copied";
}

TEST(FxStackBlend, UnpairedAndEmptyStacks) {
    const FigureFx blur = effect(FigureFx::Blur);
    const FigureFx glow = effect(FigureFx::Glow);
    EXPECT_EQ(blendFxStacks({blur}, {glow}, 0.9), std::vector<FigureFx>{blur});
    EXPECT_EQ(blendFxStacks({blur}, {glow}, 1.0), std::vector<FigureFx>{glow});
    EXPECT_EQ(blendFxStacks({}, {glow}, 0.01), std::vector<FigureFx>{glow});
    EXPECT_EQ(blendFxStacks({blur}, {}, 0.99), std::vector<FigureFx>{blur});
}

TEST(FxStackBlend, FieldRules) {
    FigureFx blurA = effect(FigureFx::Blur);
    FigureFx blurB = blurA;
    blurA.blurAngle = 350.0;
    blurB.blurAngle = 10.0;
    EXPECT_DOUBLE_EQ(blendFx(blurA, blurB, 0.5).blurAngle, 360.0) << "not wrapped";
    FigureFx waveA = effect(FigureFx::Wave);
    FigureFx waveB = waveA;
    waveA.waveAngle = 350.0;
    waveB.waveAngle = 10.0;
    EXPECT_DOUBLE_EQ(blendFx(waveA, waveB, 0.5).waveAngle, 0.0) << "wrapped";

    blurA.enabled = false;
    blurB.enabled = true;
    EXPECT_FALSE(blendFx(blurA, blurB, 0.5).enabled);
    EXPECT_TRUE(blendFx(blurA, blurB, 0.51).enabled);

    FigureFx turbA = effect(FigureFx::TurbulentDisplace);
    FigureFx turbB = turbA;
    turbA.turbSeed = 3;
    turbB.turbSeed = 7;
    EXPECT_EQ(blendFx(turbA, turbB, 0.99).turbSeed, 3);

    FigureFx outlineA = effect(FigureFx::Outline);
    FigureFx outlineB = outlineA;
    outlineB.outlinePosition = 2;
    EXPECT_EQ(blendFx(outlineA, outlineB, 0.49).outlinePosition, 0);
    EXPECT_EQ(blendFx(outlineA, outlineB, 0.5).outlinePosition, 2);
}

// A turn of infinite or astronomically large degrees once kept the blend
// subtracting 360 for ever; it ends now, finite where both angles are.
TEST(FxStackBlend, NonFiniteAndHugeAnglesEndTheBlend) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double from, to;
    } cases[] = {{0.0, 1e300}, {-1e300, 10.0}, {1e300, -1e300}, {0.0, inf},
                 {-inf, 10.0}, {nan, 10.0},    {0.0, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const bool finite = std::isfinite(c.from) && std::isfinite(c.to);
        FigureFx blurA = effect(FigureFx::Blur);
        blurA.blurRadius = 0.0;
        blurA.blurAngle = c.from;
        FigureFx blurB = blurA;
        blurB.blurRadius = 10.0;
        blurB.blurAngle = c.to;
        const FigureFx blur = blendFx(blurA, blurB, 0.5);
        EXPECT_EQ(std::isfinite(blur.blurAngle), finite);
        EXPECT_DOUBLE_EQ(blur.blurRadius, 5.0) << "the other fields still mix";
        if (finite) {
            EXPECT_LE(std::abs(blur.blurAngle - c.from), 90.0) << "half the shorter way";
        }

        FigureFx waveA = effect(FigureFx::Wave);
        waveA.waveAngle = c.from;
        FigureFx waveB = waveA;
        waveB.waveAngle = c.to;
        const double wave = blendFx(waveA, waveB, 0.5).waveAngle;
        EXPECT_EQ(std::isfinite(wave), finite);
        if (finite) {
            EXPECT_GE(wave, 0.0);
            EXPECT_LT(wave, 360.0);
        }

        // A keyed figure's effect folds the turn once, and this result once more.
        FigureFx motionA = effect(FigureFx::DirectionalBlur);
        motionA.motionBlurAngle = c.from;
        FigureFx motionB = motionA;
        motionB.motionBlurAngle = c.to;
        FigureFx keyed = motionA;
        mixFxParameters(keyed, motionA, motionB, 0.5, FxMix::KeyedFigure);
        EXPECT_EQ(std::isfinite(keyed.motionBlurAngle), finite);
    }
}

TEST_F(KeyDrags, LayerShowsTheBlendedStackBetweenItsEffectKeys) {
    FigureFx glow = effect(FigureFx::Glow);
    glow.glowStrength = 0.0;
    LayerFxKey first;
    first.stack = {glow};
    first.stackTweenType = Linear;
    glow.glowStrength = 11.0;
    LayerFxKey second;
    second.stack = {glow};
    layer().fxKeys = {{0, first}, {10, second}};
    const auto at5 = hub->layerCommands().getResolvedLayerFxState(layer(), 0, 5);
    ASSERT_EQ(at5.stack.size(), 1u);
    EXPECT_DOUBLE_EQ(at5.stack[0].glowStrength, 5.0) << "the key distance is the span";
    layer().fxKeys.at(0).stackTweenType = Hold;
    EXPECT_DOUBLE_EQ(
        hub->layerCommands().getResolvedLayerFxState(layer(), 0, 9).stack[0].glowStrength, 0.0);
}
