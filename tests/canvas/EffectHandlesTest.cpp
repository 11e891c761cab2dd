/*
 * Drives a real Viewer with synthetic mouse and key events and checks how canvas handles edit
 * scene emitters and a figure's Energy effect. Each test fills the shared Director with keys and
 * figures, announces the change, selects a target and reads handle positions back from
 * EffectHandles. Presses, moves and releases then go through the viewer, and the result is read
 * from the keyed data, the selection, the undo list or the signals. Director and Undo are
 * process-wide instances, so setup and teardown must put back what a test changes.
 */
#include "CanvasTestSupport.h"

#include "canvas/handles/EffectHandles.h"
#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "model/EmitterKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Both ids are stored in particleEmitterId, the light's included, and are what selectedEmitterId
// is compared with. They must differ from each other and from -1, which stands for no selection
// here.
constexpr int particlesId = 5;
constexpr int lightId = 7;

// Particles at scene (480, 0) with a small area and a ground line, and a pulse
// light at (-480, 0), both in the scene-effect key at frame 0.
std::vector<SceneFx> emitters() {
    // Positions are fractions of 960 across and 540 down, measured from the scene's centre, so 0.5
    // across is x = 480. Tests compare against this order: particles at index 0, light at index 1.
    SceneFx particles;
    particles.kind = SceneFx::Particles;
    particles.particleEmitterId = particlesId;
    particles.particlePosX = 0.5;
    particles.particlePosY = 0.0;
    particles.particleAreaWidth = 0.2;
    particles.particleAreaHeight = 0.2;
    particles.particleGroundEnabled = true;
    particles.particleGroundY = 0.5;
    SceneFx light;
    light.kind = SceneFx::Light;
    light.particleEmitterId = lightId;
    light.lightMode = 2;
    light.lightStartX = -0.5;
    light.lightStartY = 0.0;
    // The radius counts in units of 540, so 0.3 gives a ring 162 from the light's centre.
    light.lightPulseRadius = 0.3;
    return {particles, light};
}

// A figure with one straight limb from (-200, 200) to (200, 200) and an
// Energy effect aimed at that limb.
Figure limbFigure() {
    Segment limb;
    limb.id = 3;
    limb.dx = 400;
    limb.dy = 0;
    // Has to follow dx and dy, because the angle and length are worked out from them.
    limb.updateAngleAndLength();
    Figure figure;
    figure.id = 40;
    figure.location = QPointF(-200, 200);
    figure.segments = {limb};
    FigureFx energy;
    energy.kind = FigureFx::Energy;
    energy.auraMode = 2;
    // Must equal limb.id above. With the limb 400 long, an origin of 0.5 lies 200 along it, at (0,
    // 200).
    energy.auraSegmentId = 3;
    energy.auraOrigin = 0.5;
    energy.auraAngle = 90;
    energy.auraLength = 100;
    figure.fxStack = {energy};
    return figure;
}

// Fixture with one empty layer and both emitters keyed at frame 0. Input helpers take scene
// coordinates, so tests can state positions without knowing the viewer's zoom.
class EmitterHandleInput : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, {{{0, {}}}});
        hub->propKeyframes.sceneFxKeys[0] = emitters();
        // The keys were written straight into the Director, so the change has to be announced by
        // hand.
        tellSceneFramesChanged();
        hub->display().showSceneFx = true;
        hub->tools().activeTool = ToolId::Move;
        hub->selection().selectedEmitterId = -1;
        // Cleared so that undoCount() starts from zero and counts just the test's own edits.
        Undo::instance()->clear();
        viewer.frameView.fxPreviewShown = true;
        // Qt keeps a widget from being resized below its minimum size, so the minimum goes first.
        // The view is fitted last because the fit depends on the final size.
        viewer.setMinimumSize(0, 0);
        viewer.resize(640, 400);
        viewer.fitToViewport();
    }
    // The Director outlives the fixture, so a selection, tool or playing state left here would
    // reach the next test.
    void TearDown() override {
        hub->playback().playing = false;
        hub->playback().displayedFrame = 0;
        hub->tools().activeTool = ToolId::Move;
        hub->selection().selectedFigureIds.clear();
        hub->selection().selectedEmitterId = -1;
        hub->effects().setSelectedFigureFx(-1);
        hub->propKeyframes.sceneFxKeys.clear();
    }

    QPointF at(QPointF scene) const { return viewer.screenToScenePoint(scene); }
    void mouse(QEvent::Type type, QPointF scene, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local = at(scene);
        // The event is sent synchronously, so its effects can be checked as soon as this helper
        // returns.
        QMouseEvent event(type, local, local, viewer.mapToGlobal(local), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &event);
    }
    // Presses at the first point, moves through the rest and releases at the last. The list must
    // not be empty; with a single point there is no move at all, which is what click() relies on.
    // Moves name no changed button but report the left one as held, as Qt does for a real drag.
    void drag(const std::vector<QPointF>& points) {
        mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    }
    void click(QPointF scene) { drag({scene}); }
    void escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &press);
    }
    const SceneFx& keyed(int index) const {
        return hub->propKeyframes.sceneFxKeys.at(0)[std::size_t(index)];
    }
    EffectHandles& handles() { return EffectHandles::of(viewer); }
    // Returns the handle of the given kind, or null when the current selection offers none. The
    // pointer leads into the list member, which the next call replaces, so copy what you need
    // before calling again.
    const EmitterHandle* handle(int kind) {
        list = handles().emitterHandles();
        for (const EmitterHandle& h : list)
            if (h.kind == kind)
                return &h;
        return nullptr;
    }
    std::size_t undoCount() const { return Undo::instance()->undoEntries().size(); }

    Director* hub = nullptr;
    Viewer viewer;
    std::vector<EmitterHandle> list;
};

TEST_F(EmitterHandleInput, AHandleDragIsOneUndoStepThatRestoresThePrePressState) {
    hub->timelineCells().setSelectedEmitter(particlesId);
    ASSERT_TRUE(handle(ParticlePosition));
    // Three moves are sent so that a drag recording an undo step per move would fail the count
    // below.
    drag({{480, 0}, {500, 20}, {560, 80}, {600, 100}});
    EXPECT_FALSE(handles().emitterDrag.active);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_NEAR(keyed(0).particlePosX, 600 / 960.0, 1e-9);
    EXPECT_NEAR(keyed(0).particlePosY, 100 / 540.0, 1e-9);
    Undo::instance()->undoIt();
    // Comparing the whole effect also catches fields other than the position that the drag might
    // have touched.
    EXPECT_EQ(keyed(0), emitters().front());

    // A press and release in place records nothing.
    click({480, 0});
    // Zero because the undo above emptied the list and the click added no entry.
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(EmitterHandleInput, AnEditOverSeveralSelectedFramesWritesTheKeyOwningEach) {
    hub->propKeyframes.sceneFxKeys[10] = emitters();
    SceneFx edited = emitters().front();
    edited.particlePosX = 0.1;
    const auto posAt = [this](int key) {
        return hub->propKeyframes.sceneFxKeys.at(key).front().particlePosX;
    };
    // Frames 3 and 12 lie in the spans of the keys at 0 and 10.
    hub->selection().selectedFrames = {3, 12};
    // The playhead's own key is not what decides here: with two frames selected, both owning keys
    // take the edit, and the pair still makes one undo entry.
    hub->effects().applyParticleEmitterEdit(edited);
    EXPECT_DOUBLE_EQ(posAt(0), 0.1);
    EXPECT_DOUBLE_EQ(posAt(10), 0.1);
    EXPECT_EQ(undoCount(), 1u);
    Undo::instance()->undoIt();
    EXPECT_DOUBLE_EQ(posAt(0), 0.5);
    EXPECT_DOUBLE_EQ(posAt(10), 0.5);
    // A single selected frame leaves it to the playhead's key.
    hub->selection().selectedFrames = {12};
    // Frame 12 belongs to the key at 10, yet that key keeps 0.5 and the key at 0 gets 0.1, which
    // shows that a lone selected frame is not used as the target.
    hub->effects().applyParticleEmitterEdit(edited);
    EXPECT_DOUBLE_EQ(posAt(0), 0.1);
    EXPECT_DOUBLE_EQ(posAt(10), 0.5);
    // TearDown does not touch selectedFrames, so the test puts it back itself.
    hub->selection().selectedFrames = {0};
}

TEST_F(EmitterHandleInput, WhilePlayingTheHandlesShowTheShownFrame) {
    // The key at 10 holds the particles further left; playback shows frame
    // 12 while the playhead stays at 0.
    std::vector<SceneFx> later = emitters();
    later.front().particlePosX = -0.25;
    hub->propKeyframes.sceneFxKeys[10] = later;
    tellSceneFramesChanged();
    hub->timelineCells().setSelectedEmitter(particlesId);
    PlaybackService& playback = hub->playback();
    playback.playing = true;
    playback.displayedFrame = 12;
    EXPECT_EQ(emitterEditFrame(*hub), 12);
    const EmitterHandle* position = handle(ParticlePosition);
    ASSERT_TRUE(position);
    // -0.25 * 960 = -240, taken from the key at 10 that covers frame 12.
    EXPECT_NEAR(position->position.x(), -240, 1e-6) << "the handle sits where the emitter shows";
    // displayedFrame stays at 12 on purpose: once playing is off it must no longer count.
    playback.playing = false;
    EXPECT_EQ(emitterEditFrame(*hub), playback.playhead);
    // Fetched again because the earlier pointer refers to a list that handle() rebuilds.
    position = handle(ParticlePosition);
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->position.x(), 480, 1e-6) << "stopped, the playhead's key again";
}

TEST_F(EmitterHandleInput, HandleDragsClampTheirValues) {
    struct Case {
        const char* name;
        int emitter;
        int kind;
        QPointF to;
        std::function<double(const SceneFx&)> value;
        double expected;
    };
    // Targets lie far outside the allowed ranges. For the location, 9000 / 960 is about 9.4 and
    // must stop at 2; the last case drops the ring handle on the light's centre, where the radius
    // would be 0 but must stay at 0.01.
    const std::vector<Case> cases = {
        {"location",
         particlesId,
         ParticlePosition,
         {9000, -9000},
         [](const SceneFx& fx) { return fx.particlePosX; },
         2.0},
        {"area",
         particlesId,
         ParticleArea,
         {480 + 5000, 0},
         [](const SceneFx& fx) { return fx.particleAreaWidth; },
         3.0},
        {"ground",
         particlesId,
         GroundLine,
         {700, -5000},
         [](const SceneFx& fx) { return fx.particleGroundY; },
         -1.5},
        {"pulse radius",
         lightId,
         PulseRadius,
         {-480 + 5000, 0},
         [](const SceneFx& fx) { return fx.lightPulseRadius; },
         3.0},
        {"pulse radius minimum",
         lightId,
         PulseRadius,
         {-480, 0},
         [](const SceneFx& fx) { return fx.lightPulseRadius; },
         0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from untouched emitters, since the previous drag left a clamped value
        // in the key.
        hub->propKeyframes.sceneFxKeys[0] = emitters();
        tellSceneFramesChanged();
        hub->timelineCells().setSelectedEmitter(c.emitter);
        const EmitterHandle* h = handle(c.kind);
        ASSERT_TRUE(h);
        // Copied before the drag, starting exactly on the handle so that the press grabs it.
        const QPointF from = h->position;
        drag({from, (from + c.to) / 2, c.to});
        EXPECT_NEAR(c.value(keyed(c.emitter == particlesId ? 0 : 1)), c.expected, 1e-9);
    }
}

TEST_F(EmitterHandleInput, LocationHandlesYieldToFiguresButShapeHandlesDoNot) {
    // Figures under the location handle and under the area corner.
    Figure onLocation = discFigure(1, {480, 0}, 30, Qt::red);
    onLocation.location = QPointF(480, 0);
    hub->timelineCells().setSelectedEmitter(particlesId);
    // Read while the layer is still empty, then used to place a disc exactly over the corner.
    const QPointF corner = handle(ParticleArea)->position;
    Figure onCorner = discFigure(2, corner, 30, Qt::blue);
    onCorner.location = corner;
    hub->layers[0].frames[0].figures = {onLocation, onCorner};
    tellSceneFramesChanged();
    hub->tools().activeTool = ToolId::Edit;

    mouse(QEvent::MouseButtonPress, {480, 0}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(handles().emitterDrag.active) << "the press goes to the figure";
    mouse(QEvent::MouseButtonRelease, {480, 0}, Qt::LeftButton, Qt::NoButton);

    // Selected again so that the second press does not depend on what the first one did to the
    // selection.
    hub->timelineCells().setSelectedEmitter(particlesId);
    mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(handles().emitterDrag.active);
    EXPECT_EQ(handles().emitterDrag.handle, ParticleArea);
    mouse(QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
}

TEST_F(EmitterHandleInput, BodyClicksSelectAndEmptyClicksClearByTool) {
    // 0.3 * 540 * 0.5 = 81 from the centre, halfway out to the ring at 162, so the press meets the
    // light's body and not its radius handle.
    click({-480 + 0.3 * 540 * 0.5, 0}); // inside the pulse ring
    EXPECT_EQ(hub->selection().selectedEmitterId, lightId);
    EXPECT_FALSE(handles().emitterDrag.active) << "a body click selects, it does not drag";
    // Only the first pair spells out its type; the braces after it take their type from that one.
    for (const auto& [tool, keeps] :
         {std::pair{4, true}, {16, true}, {17, true}, {1, false}, {0, false}}) {
        SCOPED_TRACE(tool);
        hub->timelineCells().setSelectedEmitter(lightId);
        hub->tools().activeTool = tool;
        const QPointF empty = at({0, -400});
        QMouseEvent press(QEvent::MouseButtonPress, empty, empty, empty, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // emitterPress is called directly because its return value matters: an empty press is left
        // unhandled even under the tools where it clears the selection.
        EXPECT_FALSE(handles().emitterPress(&press));
        EXPECT_EQ(hub->selection().selectedEmitterId, keeps ? lightId : -1);
    }
}

TEST_F(EmitterHandleInput, EscapeDeselectsTheEmitterUnlessAPickIsArmed) {
    QSignalSpy finished(&viewer, &Viewer::auraSegmentPickFinished);
    hub->timelineCells().setSelectedEmitter(particlesId);
    // The pick is armed on top of a selected emitter, so Escape has two things it could end.
    handles().beginAuraPick(0);
    escape();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(handles().auraPickActive);
    EXPECT_EQ(hub->selection().selectedEmitterId, particlesId) << "the first Escape ends the pick";
    escape();
    EXPECT_EQ(hub->selection().selectedEmitterId, -1);
    EXPECT_EQ(finished.count(), 1);
}

// Same canvas and input helpers, but with the limb figure and its Energy effect selected in place
// of the emitters.
class EnergyHandles : public EmitterHandleInput {
protected:
    void SetUp() override {
        EmitterHandleInput::SetUp();
        // The base setup keyed both emitters; without them no emitter can compete for the presses.
        hub->propKeyframes.sceneFxKeys.clear();
        hub->layers[0].frames[0].figures = {limbFigure()};
        tellSceneFramesChanged();
        hub->selection().selectedFigureIds = {40};
        hub->effects().setSelectedFigureFx(0);
    }
    // Edited effects live in the layer's effect clips, so read the stack as the playhead sees it.
    FigureFx energy() const { return hub->effects().figureFxStackAtPlayhead(40).front(); }
};

TEST_F(EnergyHandles, HandlesSitOnTheTargetAndADragIsOneUndoStep) {
    Figure figure;
    std::vector<FigureFx> stack;
    ASSERT_TRUE(handles().selectedFigureWithEffects(figure, stack));
    const std::vector<AuraHandle> aura = handles().auraHandles(figure, stack);
    // The indexed reads below need both entries: the origin first, then the end.
    ASSERT_EQ(aura.size(), 2u);
    EXPECT_NEAR(aura[0].position.x(), 0, 1e-6);
    EXPECT_NEAR(aura[0].position.y(), 200, 1e-6);
    EXPECT_NEAR(aura[1].position.x(), 0, 1e-6) << "derived end: 100 along the turned limb";
    EXPECT_NEAR(aura[1].position.y(), 300, 1e-6);

    const FigureFx before = energy();
    // Starts on the derived end. Moving it stores an explicit target, so the end no longer follows
    // from angle and length.
    drag({{0, 300}, {50, 320}, {120, 340}});
    EXPECT_TRUE(energy().auraTargetSet);
    EXPECT_EQ(energy().auraTarget, QPointF(120, 340));
    // The first edit moves the stack into effect clips, an entry linked to the drag's own.
    Undo::instance()->undoIt();
    EXPECT_EQ(undoCount(), 0u) << "one undo takes the whole drag back";
    EXPECT_EQ(energy(), before);

    // Dragging the origin slides it along the limb.
    drag({{0, 200}, {100, 260}});
    // The pointer ends 60 below the limb, but only its place along the limb counts: (100 + 200) /
    // 400 = 0.75.
    EXPECT_NEAR(energy().auraOrigin, 0.75, 1e-6);
}

TEST_F(EnergyHandles, PicksEndOnTheNextPressAndSignalOnce) {
    QSignalSpy auraFinished(&viewer, &Viewer::auraSegmentPickFinished);
    QSignalSpy windowFinished(&viewer, &Viewer::clipWindowPickFinished);
    QSignalSpy windowPicked(&viewer, &Viewer::clipWindowPicked);

    // Arming one pick ends the other first.
    handles().beginAuraPick(0);
    handles().beginClipWindowPick(9);
    EXPECT_EQ(auraFinished.count(), 1);
    EXPECT_TRUE(handles().clipWindowPickActive);
    // Aimed 5 below the limb, so a near hit is enough to pick it.
    click({100, 205});
    EXPECT_EQ(windowFinished.count(), 1);
    // Asserted, since front() on an empty spy is invalid. The signal's first argument is the
    // limb's id.
    ASSERT_EQ(windowPicked.count(), 1);
    EXPECT_EQ(windowPicked.front().front().toInt(), 3);

    // A miss still ends the pick, without a picked signal.
    handles().beginClipWindowPick(9);
    click({100, -300});
    EXPECT_EQ(windowFinished.count(), 2);
    EXPECT_EQ(windowPicked.count(), 1);

    // The aura pick sets the target and the origin where the limb was hit.
    FigureFx changed = energy();
    // Clears the target first; otherwise the 3 expected after the pick would already be there.
    changed.auraSegmentId = -1;
    hub->layers[0].frames[0].figures.front().fxStack = {changed};
    tellSceneFramesChanged();
    handles().beginAuraPick(0);
    click({-100, 195});
    EXPECT_EQ(auraFinished.count(), 2);
    EXPECT_EQ(energy().auraSegmentId, 3);
    // (-100 + 200) / 400 = 0.25, which replaces the earlier origin of 0.5.
    EXPECT_NEAR(energy().auraOrigin, 0.25, 1e-6);
    EXPECT_FALSE(handles().auraPickActive);
}

} // namespace
