#include "CanvasMouse.h"
#include "FocusWait.h"
#include "MainWindowFixture.h"
#include "StraightCubic.h"
#include "TestEnvironment.h"
#include "TestSegments.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/MorphCapture.h"
#include "morphs/MorphService.h"
#include "morphs/MorphStopBar.h"
#include "morphs/MorphsPanel.h"
#include "panels/Properties.h"
#include "strokes/StrokeEditSpace.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <cmath>
#include <numbers>

namespace {

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class MorphPath : public MainWindowTest {
protected:
    Frame& key() {
        Director* hub = Director::instance();
        return hub->layers.front().frames.at(hub->playback().currentKey);
    }
    // The stick figure's hand (segment 9) and the figure that holds it.
    Figure* stickFigure() {
        for (Figure& figure : key().figures)
            if (figure.segmentIndex(9) >= 0)
                return &figure;
        return nullptr;
    }
    double handAngle(const Frame& frame) {
        for (const Figure& figure : frame.figures)
            if (const int i = figure.segmentIndex(9); i >= 0)
                return figure.segments[std::size_t(i)].angle;
        return NAN;
    }
    // A clip whose one key holds figure 1, a stroke "s" of three straight
    // spans from (-60, 0) to (60, 0) on segment 1, and the morph "Bend" that
    // at 1 raises its first joint by 10 and its second by 30; its instance
    // is opened for editing, at rest.
    void editBentStrokeClip() {
        Director* hub = Director::instance();
        Figure drawn;
        drawn.id = 1;
        drawn.segments = {segmentAlong(1, -1, 0.0, 120.0)};
        DrawingStroke stroke;
        stroke.strokeId = QStringLiteral("s");
        stroke.cubics = {straightCubic({-60, 0}, {-20, 0}), straightCubic({-20, 0}, {20, 0}),
                         straightCubic({20, 0}, {60, 0})};
        drawn.segments.front().drawingStrokes = {stroke};
        Frame rest;
        rest.figures = {drawn};
        Frame bent = rest;
        std::vector<ThickCubic>& bentChain = bent.figures[0].segments[0].drawingStrokes[0].cubics;
        bentChain[0].p3 = bentChain[1].p0 = QPointF(-20, -10);
        bentChain[1].p3 = bentChain[2].p0 = QPointF(20, -30);
        MorphChannel bend;
        bend.name = QStringLiteral("Bend");
        bend.stops.push_back({1.0, captureMorphChanges(rest, bent)});
        rest.morphChannels = {bend};
        Group clip;
        clip.id = 40;
        clip.name = QStringLiteral("Bent");
        clip.length = 120;
        clip.clipLayers.emplace_back();
        clip.clipLayers.front().frames[0] = rest;
        hub->buildFigure(clip.clipLayers.front().frames.at(0), 0, 1);
        hub->groups = {clip};
        hub->clearGroupCache();
        Figure host;
        host.id = 2;
        host.location = QPointF(0, -60);
        host.segments = {segmentAlong(1, -1, 0.0, 120.0)};
        host.segments.front().segGroupId = clip.id;
        key().figures = {host};
        hub->buildFigure(key(), 0, 2);

        Viewer* viewer = window->viewer();
        ASSERT_TRUE(focusAndWait(viewer));
        hub->selection().selectedFigureIds = {2};
        hub->selection().selectedSegment = 1;
        QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
        ASSERT_TRUE(hub->clips().clipEditActive);
        ASSERT_FALSE(hub->morphs().morphSessionOpen) << "the drawing is at rest";
    }
    // "Bend" at 1 raises the stroke's joints by 10 and 30, as it recorded.
    void expectStrokeBentByItsMorph() {
        Frame again = key();
        ASSERT_TRUE(again.applyMorphBlend({{QStringLiteral("Bend"), 1.0}}));
        const std::vector<ThickCubic>& back =
            again.findFigure(1)->segments[0].drawingStrokes[0].cubics;
        ASSERT_EQ(back.size(), 3u);
        EXPECT_NEAR(QLineF(back[0].p3, QPointF(-20, -10)).length(), 0.0, 1e-6);
        EXPECT_NEAR(QLineF(back[1].p3, QPointF(20, -30)).length(), 0.0, 1e-6);
    }
    // A new stick figure made a clip (Ctrl+G) and its instance, the figure
    // put in `host`, opened for editing (Alt+G).
    void editStickFigureClip(int* host = nullptr) {
        Director* hub = Director::instance();
        keyClick(Qt::Key_S);
        ASSERT_NE(stickFigure(), nullptr);
        hub->selection().selectedFigureIds = {stickFigure()->id};
        Viewer* viewer = window->viewer();
        ASSERT_TRUE(focusAndWait(viewer));
        QTest::keyClick(viewer, Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(hub->groups.size(), 1u);
        hub->selection().selectedFigureIds = {key().figures.front().id};
        if (host)
            *host = key().figures.front().id;
        hub->selection().selectedSegment = 1;
        QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
        ASSERT_TRUE(hub->clips().clipEditActive);
    }
    // The move tool drags the stick figure's hand up by 40; `held` gets the
    // hand's angle shown before the button is let go.
    void dragHandUp(double* held = nullptr) {
        Viewer* viewer = window->viewer();
        Figure* figure = stickFigure();
        ASSERT_NE(figure, nullptr);
        const Segment& hand = figure->segments[std::size_t(figure->segmentIndex(9))];
        const QPointF end =
            viewer->screenToScenePoint(Utilities::instance().segmentPosition(*figure, hand));
        const QPointF to = end + QPointF(0, -40);
        send(viewer, QEvent::MouseButtonPress, end, Qt::LeftButton);
        for (int step = 1; step <= 6; ++step)
            send(viewer, QEvent::MouseMove, end + (to - end) * step / 6.0, Qt::LeftButton);
        if (held)
            *held = handAngle(key());
        send(viewer, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // "Add Morph" in the Morphs panel, shown through its action, names the
    // morph; its slider is left up, so the drawing shows the blend.
    void addMorphInPanel(const QString& name) {
        QAction* toggle = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
        if (!toggle->isChecked())
            toggle->trigger();
        MorphsPanel* panel = window->morphsPanel();
        panel->setDialogRunners([name](QWidget*) { return AddMorphRequest{name, false}; },
                                nullptr, nullptr);
        panel->addMorphButton()->click();
        panel->setDialogRunners(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Director::instance()->morphs().morphSessionOpen);
    }
    // The clip's drawing in the world, from its drawing space.
    QPointF drawingPoint(QPointF at) {
        return strokeEditSpace(*key().findFigure(1), 1).drawingToWorld(at);
    }
};

// A stick figure made a clip and edited: "Add Morph" names Smile, dragging
// the hand records the stop, the edit ends, and the instance's Properties
// slider at 0.5 bends the hand halfway; saved, reopened and undone.
TEST_F(MorphPath, AMorphMadeInAClipBlendsItsInstance) {
    Director* hub = Director::instance();
    Viewer* viewer = window->viewer();
    int host = -1;
    ASSERT_NO_FATAL_FAILURE(editStickFigureClip(&host));
    const int clipId = hub->groups.front().id;

    // The panel through its action; "Add Morph" asks for a name.
    QAction* toggle = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
    if (!toggle->isChecked())
        toggle->trigger();
    MorphsPanel* panel = window->morphsPanel();
    ASSERT_TRUE(panel->isVisible());
    panel->setDialogRunners(
        [](QWidget*) {
            return AddMorphRequest{QStringLiteral("Smile"), false};
        },
        nullptr, nullptr);
    ASSERT_TRUE(panel->drawingMode());
    EXPECT_EQ(panel->infoLabel()->text(), QStringLiteral("No morphs on this drawing yet."));
    panel->addMorphButton()->click();
    ASSERT_NE(panel->findRow(QStringLiteral("Smile")), nullptr);
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Editing Smile"));
    EXPECT_TRUE(hub->morphs().morphSessionOpen);

    // A canvas reshape: the move tool drags the hand's end.
    const double restAngle = handAngle(key());
    ASSERT_NO_FATAL_FAILURE(dragHandUp());
    const double bentAngle = handAngle(key());
    ASSERT_GT(std::abs(bentAngle - restAngle), 0.05) << "the drag turned the hand";
    const MorphChannel* smile = key().findMorph(QStringLiteral("Smile"));
    ASSERT_NE(smile, nullptr);
    ASSERT_EQ(smile->stops.size(), 1u) << "the reshape became the stop";
    EXPECT_EQ(panel->findRow(QStringLiteral("Smile"))->bar->stops(), std::vector<double>{1.0});

    ASSERT_TRUE(focusAndWait(viewer)) << "the morph panel's button had the keyboard";
    QTest::keyClick(viewer, Qt::Key_D, Qt::AltModifier);
    ASSERT_FALSE(hub->clips().clipEditActive);
    const Frame& stored = hub->groups.front().clipLayers.front().frames.at(0);
    EXPECT_NEAR(handAngle(stored), restAngle, 1e-9) << "the clip keeps its rest shape";

    // The instance's slider in the Properties panel, at its middle; the
    // panel shows its morph rows while the Morphs panel is closed.
    toggle->trigger();
    ASSERT_FALSE(panel->isVisible());
    hub->selection().selectedFigureIds = {host};
    hub->selection().selectedSegment = 1;
    hub->updateProperties();
    auto* properties = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(properties, nullptr);
    ASSERT_FALSE(properties->morphRows().empty());
    MorphStopBar* bar = properties->morphRows().front().bar;
    const QPointF middle(std::round(bar->valueToX(0.5)), bar->height() / 2.0);
    const std::size_t entries = Undo::instance()->undoEntries().size();
    send(bar, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    send(bar, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), entries + 1);
    const MorphWeights weights =
        hub->clipChanges().getMorphWeightsAt(hub->playback().playhead, hub->currentLayer, host, 1);
    const double weight = weights.value(QStringLiteral("Smile"));
    EXPECT_NEAR(weight, 0.5, 0.02);
    // A copy: the clip cache that holds the frame goes with the scene.
    const Frame shown = hub->clips().composition().getGroupFrameAt(clipId, 0, weights);
    EXPECT_NEAR(handAngle(shown), restAngle + (bentAngle - restAngle) * weight, 1e-6);

    for (int i = 0; i < 3; ++i) {
        paintCanvas(*viewer);
        QCoreApplication::processEvents();
    }
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("morph-path.png")));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("morphs.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
    hub->resetScene(1920, 1080);
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(path))
        << prompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(hub->groups.size(), 1u);
    const Frame& reopened = hub->groups.front().clipLayers.front().frames.at(0);
    const MorphChannel* loaded = reopened.findMorph(QStringLiteral("Smile"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->stops.size(), 1u);
    const MorphWeights reloaded =
        hub->clipChanges().getMorphWeightsAt(hub->playback().playhead, hub->currentLayer, host, 1);
    EXPECT_NEAR(reloaded.value(QStringLiteral("Smile")), weight, 1e-9);
    EXPECT_NEAR(
        handAngle(hub->clips().composition().getGroupFrameAt(hub->groups.front().id, 0, reloaded)),
        handAngle(shown), 1e-4)
        << "as closely as the file keeps the stop's shape";

    // Undo takes the weight key back on the reopened scene's own steps.
    hub->selection().selectedFigureIds = {host};
    hub->selection().selectedSegment = 1;
    hub->clipChanges().setMorphWeight(hub->currentLayer, host, 1, QStringLiteral("Smile"), 1.0);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(hub->clipChanges()
                    .getMorphWeightsAt(hub->playback().playhead, hub->currentLayer, host, 1)
                    .value(QStringLiteral("Smile")),
                weight, 1e-9);
}

// An anchor deleted from a morphed stroke at rest, in the clip's edit, goes
// from the morph's stop too: at full weight the stroke's other joint stays
// where the stop put it and the pieces still meet.
TEST_F(MorphPath, DeletingAnAnchorOfAMorphedStrokeKeepsItsJoints) {
    Director* hub = Director::instance();
    ASSERT_NO_FATAL_FAILURE(editBentStrokeClip());
    Viewer* viewer = window->viewer();

    // The edit tool picks the first joint; Delete takes it out.
    Commands::instance()->find(QStringLiteral("edit_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Edit);
    const QPointF joint = viewer->screenToScenePoint(drawingPoint(QPointF(-20, 0)));
    // The first click takes the figure, the second its joint.
    for (int click = 0; click < 2; ++click) {
        send(viewer, QEvent::MouseButtonPress, joint, Qt::LeftButton);
        send(viewer, QEvent::MouseButtonRelease, joint, Qt::NoButton);
    }
    ASSERT_EQ(hub->canvasInput().drawingStrokeEditTarget.anchorTarget().joint(), 1);
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_Delete);
    const std::vector<ThickCubic>& chain =
        key().findFigure(1)->segments[0].drawingStrokes[0].cubics;
    ASSERT_EQ(chain.size(), 2u) << "the anchor is gone";

    Frame blended = key();
    ASSERT_TRUE(blended.applyMorphBlend({{QStringLiteral("Bend"), 1.0}}));
    const std::vector<ThickCubic>& shown =
        blended.findFigure(1)->segments[0].drawingStrokes[0].cubics;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(QLineF(shown[0].p3, QPointF(20, -30)).length(), 0.0, 1e-6) << "torn or moved";
    EXPECT_NEAR(QLineF(shown[1].p0, QPointF(20, -30)).length(), 0.0, 1e-6);
    EXPECT_NEAR(QLineF(shown[1].p3, QPointF(60, 0)).length(), 0.0, 1e-6);

    // One undo puts the anchor and the stop back together.
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(key().findFigure(1)->segments[0].drawingStrokes[0].cubics.size(), 3u);
    expectStrokeBentByItsMorph();
    hub->clips().endClipEdit(true);
}

// The eraser drawn across the middle of a morphed stroke at rest cuts it in
// two: the morph, recorded on the whole stroke's spans, would bend the pieces
// wrong, so it goes from them, and the status line says so. One undo brings
// the stroke back with its morph.
TEST_F(MorphPath, AnEraserCutThroughAMorphedStrokeSaysTheMorphIsLost) {
    Director* hub = Director::instance();
    ASSERT_NO_FATAL_FAILURE(editBentStrokeClip());
    hub->toolSettings().eraserMode = 0;
    hub->toolSettings().eraserStabilization = 0;
    Commands::instance()->find(QStringLiteral("eraser_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Eraser);
    QSignalSpy status(hub, &Director::transientStatusMessage);
    dragCanvasThrough(*window->viewer(), {drawingPoint({0, -40}), drawingPoint({0, -10}),
                                          drawingPoint({0, 10}), drawingPoint({0, 40})});
    const std::vector<DrawingStroke>& pieces = key().findFigure(1)->segments[0].drawingStrokes;
    ASSERT_EQ(pieces.size(), 2u) << "the stroke is cut in two";
    ASSERT_GE(status.count(), 1);
    EXPECT_TRUE(status.back().at(0).toString().contains(QStringLiteral("morph")))
        << status.back().at(0).toString().toStdString();
    Frame blended = key();
    blended.applyMorphBlend({{QStringLiteral("Bend"), 1.0}});
    EXPECT_EQ(blended.findFigure(1)->segments[0].drawingStrokes, pieces)
        << "no morph left to bend the pieces";

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(key().findFigure(1)->segments[0].drawingStrokes.size(), 1u);
    expectStrokeBentByItsMorph();
    hub->clips().endClipEdit(true);
}

// "Add Morph" leaves its slider up, so the drawing shows the blend: a stick
// figure added then is no reshape, and what a save writes keeps it, also
// after Ctrl+Z and Ctrl+Y.
TEST_F(MorphPath, AFigureAddedWhileAMorphIsEditedIsKept) {
    Director* hub = Director::instance();
    ASSERT_NO_FATAL_FAILURE(editBentStrokeClip());
    ASSERT_NO_FATAL_FAILURE(addMorphInPanel(QStringLiteral("Smile")));
    const std::vector<int> before = key().figureIds();
    ASSERT_TRUE(focusAndWait(window->viewer()));
    keyClick(Qt::Key_S);
    int added = -1;
    for (const int id : key().figureIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            added = id;
    ASSERT_GE(added, 0) << "no stick figure was added";
    const auto savedHolds = [&] {
        const std::vector<Layer> saved = hub->morphs().layersAtRest();
        return saved.front().frames.at(hub->playback().currentKey).findFigure(added) != nullptr;
    };
    EXPECT_TRUE(savedHolds()) << "a save leaves the figure out";
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(key().findFigure(added), nullptr);
    EXPECT_FALSE(savedHolds());
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NE(key().findFigure(added), nullptr);
    EXPECT_TRUE(savedHolds()) << "after Ctrl+Z and Ctrl+Y a save leaves the figure out";
    hub->clips().endClipEdit(true);
}

// With the slider of a new morph up the drawing shows the blend: an edit
// of it by key (a copied or mirrored branch, a nudge) is one step, and
// Ctrl+Z and Ctrl+Y give the rest shape a save writes before and after it,
// with the copy kept in the rest shape and the blend shown again.
TEST_F(MorphPath, AnEditOfTheBlendUndoesAndRedoesOnTheRestShape) {
    Director* hub = Director::instance();
    ASSERT_NO_FATAL_FAILURE(editStickFigureClip());
    const int stick = stickFigure()->id;
    ASSERT_NO_FATAL_FAILURE(addMorphInPanel(QStringLiteral("Wave")));
    // The hand dragged up: the blend now differs from the rest shape.
    ASSERT_NO_FATAL_FAILURE(dragHandUp());
    ASSERT_EQ(key().findMorph(QStringLiteral("Wave"))->stops.size(), 1u);
    const auto saved = [&] {
        return hub->morphs().layersAtRest().front().frames.at(hub->playback().currentKey);
    };
    const auto segments = [&](const Frame& frame) {
        const Figure* held = frame.findFigure(stick);
        return held ? held->segments.size() : 0u;
    };

    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::size_t segmentsAdded;
    } edits[] = {
        {"Duplicate Branch", Qt::Key_D, Qt::ShiftModifier, 1},
        {"Duplicate and Mirror Branch", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"Mirror Branch", Qt::Key_H, Qt::AltModifier, 0},
        {"nudge", Qt::Key_Right, Qt::NoModifier, 0},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        hub->selection().selectedFigureIds = {stick};
        hub->selection().selectedSegment = 9;
        const Frame savedBefore = saved();
        const Frame shownBefore = key();
        const std::size_t steps = Undo::instance()->undoEntries().size();
        ASSERT_TRUE(focusAndWait(window->viewer()));
        QTest::keyClick(window->viewer(), edit.key, edit.modifiers);
        ASSERT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step";
        const Frame savedAfter = saved();
        const Frame shownAfter = key();
        ASSERT_FALSE(sameContent(shownAfter, shownBefore)) << "the edit changed the drawing";
        EXPECT_EQ(segments(savedAfter), segments(savedBefore) + edit.segmentsAdded)
            << "a save writes the copy";
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(sameContent(saved(), savedBefore)) << "Ctrl+Z gives the rest shape before";
        EXPECT_TRUE(sameContent(key(), shownBefore)) << "and shows the blend before";
        keyClick(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(sameContent(saved(), savedAfter)) << "Ctrl+Y gives the rest shape after";
        EXPECT_TRUE(sameContent(key(), shownAfter)) << "and shows the blend after";
        ASSERT_TRUE(hub->morphs().morphSessionOpen);
    }
    hub->clips().endClipEdit(true);
}

// In a clip's edit, with a morph's slider up and the hand bent by it, a
// second figure made a clip and that clip's edit opened and closed, by
// Cancel or Done: the drawing comes back at rest, the morph bends it as it
// recorded, and closing the outer edit keeps the rest shape.
TEST_F(MorphPath, AClipEditOpenedOnABlendGivesTheDrawingBackAtRest) {
    Director* hub = Director::instance();
    Viewer* viewer = window->viewer();
    for (const char* close : {"cancel_edit_group", "finalize_edit_group"}) {
        SCOPED_TRACE(close);
        hub->resetScene(1920, 1080);
        Undo::instance()->clear();
        ASSERT_NO_FATAL_FAILURE(editStickFigureClip());
        const int outer = hub->groups.front().id;
        const double restAngle = handAngle(key());
        ASSERT_NO_FATAL_FAILURE(addMorphInPanel(QStringLiteral("Wave")));
        ASSERT_NO_FATAL_FAILURE(dragHandUp());
        const double bentAngle = handAngle(key());
        ASSERT_GT(std::abs(bentAngle - restAngle), 0.05) << "the drag turned the hand";

        const std::vector<int> before = key().figureIds();
        ASSERT_TRUE(focusAndWait(viewer));
        QTest::keyClick(viewer, Qt::Key_S);
        const std::vector<int> after = key().figureIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        hub->selection().selectedFigureIds = {after.back()};
        QTest::keyClick(viewer, Qt::Key_G, Qt::ControlModifier);
        const auto host = std::find_if(key().figures.begin(), key().figures.end(),
                                       [](const Figure& figure) {
                                           return figure.segments.front().segGroupId >= 0;
                                       });
        ASSERT_NE(host, key().figures.end()) << "no clip was made";
        hub->selection().selectedFigureIds = {host->id};
        hub->selection().selectedSegment = host->segments.front().id;
        QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
        ASSERT_EQ(hub->clips().clipEditStack.size(), 2u) << "the inner edit did not open";

        Commands::instance()->find(QString::fromLatin1(close))->trigger();
        ASSERT_EQ(hub->clips().clipEditStack.size(), 1u);
        EXPECT_NEAR(handAngle(key()), restAngle, 1e-9) << "the blend came back as the shape";
        Frame blended = key();
        ASSERT_TRUE(blended.applyMorphBlend({{QStringLiteral("Wave"), 1.0}}));
        EXPECT_NEAR(handAngle(blended), bentAngle, 1e-6);

        ASSERT_TRUE(focusAndWait(viewer));
        QTest::keyClick(viewer, Qt::Key_D, Qt::AltModifier);
        ASSERT_FALSE(hub->clips().clipEditActive);
        const Group& stored = hub->groups[std::size_t(hub->clips().getGroupIndex(outer))];
        EXPECT_NEAR(handAngle(stored.clipLayers.front().frames.at(0)), restAngle, 1e-9);
    }
}

// With a morph's slider up, the middle one of three figures made a clip
// (Ctrl+G): its figure takes the place of the one it replaces, in the blend
// and in the rest shape that a save and Done keep.
TEST_F(MorphPath, AClipMadeOnABlendTakesItsFiguresPlaceAtRest) {
    Director* hub = Director::instance();
    Viewer* viewer = window->viewer();
    ASSERT_NO_FATAL_FAILURE(editStickFigureClip());
    const int outer = hub->groups.front().id;
    ASSERT_NO_FATAL_FAILURE(addMorphInPanel(QStringLiteral("Wave")));
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_S);
    QTest::keyClick(viewer, Qt::Key_S);
    const std::vector<int> three = key().figureIds();
    ASSERT_EQ(three.size(), 3u);
    hub->selection().selectedFigureIds = {three[1]};
    QTest::keyClick(viewer, Qt::Key_G, Qt::ControlModifier);
    const std::vector<int> shown = key().figureIds();
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(shown[0], three[0]);
    ASSERT_EQ(shown[2], three[2]) << "the clip's figure is not in the figure's place";
    const auto restOrder = [&] {
        return hub->morphs().layersAtRest().front().frames.at(0).figureIds();
    };
    EXPECT_EQ(restOrder(), shown) << "a save writes another order";
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(restOrder(), three);
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(restOrder(), shown);
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_D, Qt::AltModifier);
    ASSERT_FALSE(hub->clips().clipEditActive);
    const Group& stored = hub->groups[std::size_t(hub->clips().getGroupIndex(outer))];
    EXPECT_EQ(stored.clipLayers.front().frames.at(0).figureIds(), shown);
}

// With a morph's slider up and the hand bent by it, the key copied by
// Copy and Paste After, by Duplicate Frame and by Duplicate Layer: each copy
// holds the rest shape with the morph, so the morph bends it once, as it
// recorded, and not the bent hand again.
TEST_F(MorphPath, AKeyCopiedWhileABlendShowsHoldsTheRestShape) {
    Director* hub = Director::instance();
    struct Route {
        const char* name;
        std::function<void()> copy;
        std::function<const Frame*()> copied;
    };
    const auto otherKeyOfFirstLayer = [hub]() -> const Frame* {
        for (const auto& [frame, key] : hub->layers.front().frames)
            if (frame != 0)
                return &key;
        return nullptr;
    };
    const std::vector<Route> routes = {
        {"Copy and Paste After",
         [hub] {
             hub->selection().selectionFocus = 1;
             hub->selection().selectedFrames = {0};
             Commands::instance()->find(QStringLiteral("copy"))->trigger();
             Commands::instance()->find(QStringLiteral("paste_after"))->trigger();
         },
         otherKeyOfFirstLayer},
        {"Duplicate Frame",
         [] { Commands::instance()->find(QStringLiteral("duplicate"))->trigger(); },
         otherKeyOfFirstLayer},
        {"Duplicate Layer", [hub] { hub->layerCommands().duplicateContentLayer(0); },
         [hub]() -> const Frame* {
             return hub->layers.size() == 2 && hub->layers[1].hasFrame(0)
                        ? &hub->layers[1].frames.at(0)
                        : nullptr;
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        hub->resetScene(1920, 1080);
        Undo::instance()->clear();
        ASSERT_NO_FATAL_FAILURE(editStickFigureClip());
        const double restAngle = handAngle(key());
        ASSERT_NO_FATAL_FAILURE(addMorphInPanel(QStringLiteral("Wave")));
        ASSERT_NO_FATAL_FAILURE(dragHandUp());
        const double bentAngle = handAngle(key());
        ASSERT_GT(std::abs(bentAngle - restAngle), 0.05) << "the drag turned the hand";

        route.copy();
        const Frame* copied = route.copied();
        ASSERT_NE(copied, nullptr) << "nothing was copied";
        EXPECT_NEAR(handAngle(*copied), restAngle, 1e-9) << "the copy took the blend as its shape";
        Frame blended = *copied;
        ASSERT_TRUE(blended.applyMorphBlend({{QStringLiteral("Wave"), 1.0}}));
        EXPECT_NEAR(handAngle(blended), bentAngle, 1e-6);
        hub->clips().endClipEdit(true);
    }
}

// With a morph's slider up, the drawing's key pasted over by a copy taken
// before the morph was added: the drawing has no channel for the slider, so
// a drag of the hand changes its rest shape. The hand stays where the drag
// left it, in what is shown and what a save writes, also after Ctrl+Z and
// Ctrl+Y, and after Done.
TEST_F(MorphPath, ADragNoMorphTakesStaysWhereItWasLet) {
    Director* hub = Director::instance();
    ASSERT_NO_FATAL_FAILURE(editStickFigureClip());
    hub->selection().selectionFocus = 1;
    hub->selection().selectedFrames = {0};
    Commands::instance()->find(QStringLiteral("copy"))->trigger();
    ASSERT_NO_FATAL_FAILURE(addMorphInPanel(QStringLiteral("Wave")));
    Commands::instance()->find(QStringLiteral("paste"))->trigger();
    ASSERT_EQ(key().findMorph(QStringLiteral("Wave")), nullptr) << "the paste kept the morph";
    ASSERT_TRUE(hub->morphs().morphSessionOpen);
    // An angle and the same one a turn on are one direction.
    const auto turn = [](double angle, double from) {
        return std::remainder(angle - from, 2.0 * std::numbers::pi);
    };
    const double restAngle = handAngle(key());
    double heldAngle = NAN;
    ASSERT_NO_FATAL_FAILURE(dragHandUp(&heldAngle));
    ASSERT_GT(std::abs(turn(heldAngle, restAngle)), 0.05) << "the drag turned the hand";
    const auto savedAngle = [&] {
        return handAngle(hub->morphs().layersAtRest().front().frames.at(hub->playback().currentKey));
    };
    EXPECT_NEAR(turn(handAngle(key()), heldAngle), 0.0, 1e-6) << "the hand moved on after the drag";
    EXPECT_NEAR(turn(savedAngle(), heldAngle), 0.0, 1e-6);
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(turn(savedAngle(), restAngle), 0.0, 1e-6);
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NEAR(turn(handAngle(key()), heldAngle), 0.0, 1e-6) << "Ctrl+Y";
    EXPECT_NEAR(turn(savedAngle(), heldAngle), 0.0, 1e-6) << "Ctrl+Y";
    Commands::instance()->find(QStringLiteral("finalize_edit_group"))->trigger();
    ASSERT_FALSE(hub->clips().clipEditActive);
    const Frame& stored = hub->groups.front().clipLayers.front().frames.at(0);
    EXPECT_NEAR(turn(handAngle(stored), heldAngle), 0.0, 1e-6) << "Done";
}

} // namespace
