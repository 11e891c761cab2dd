/*
 * Drives the project palette through the hub: swatches are added, linked to the colours of
 * figures, tools, effects and the background, then updated, unlinked or removed, and the tests
 * read the links and painted colours back. A link is kept beside the colour it governs, so a
 * target can lose its link and keep its look. Which colour a target number reaches depends on the
 * hub's selection, playhead, active tool and active effect, so the tests set these before applying
 * a swatch. The fixture rebuilds the front layer and clears the undo list before each test, and
 * puts the tool colours back afterwards.
 */
#include "../HubTestSupport.h"

#include "color/LinkedColorScene.h"
#include "core/ProjectPaletteService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxService.h"

#include <QSignalSpy>

namespace {

// Unlike the figures' blue, so a link that took effect shows in the colour. The name tests count
// on this colour being named "Red".
const QColor red(200, 0, 0);

// Keys 0, 2 and 4 each hold figures 1 and 2 (segments 1 and 2, a drawing
// stroke on segment 1, polyfill 1, a glow effect, text); figure 1 is selected
// on all three keys.
class ProjectPaletteTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // Linking a swatch to a tool overwrites these colours in the hub's settings, so they are
        // copied before a test can touch them.
        savedSlots = hub->toolSettings().toolColorSlots;
        savedPolyfillColor = hub->toolSettings().polyfillColor;
        // The swatch added at the end of the set-up must be the first in the palette: the name
        // test expects one swatch, at index 0.
        palette().resetProjectPalette();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        layer.fxKeys.clear();
        for (const int key : {0, 2, 4}) {
            Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
            // Blue is the colour that undoing a link must bring back.
            figure.setColor(QColor(0, 0, 255));
            figure.setText(QStringLiteral("Hi"));
            figure.segments[0].drawingStrokes.push_back(DrawingStroke{});
            Polyfill polyfill;
            polyfill.id = 1;
            figure.polyfills.push_back(polyfill);
            FigureFx glow;
            glow.kind = FigureFx::Glow;
            figure.fxStack.push_back(glow);
            // The same colours on an unselected figure, which must stay unlinked.
            Figure other = figure;
            other.id = 2;
            layer.frames[key] = makeFrame({figure, other});
        }
        // The background test expects no key at all after a refused link, so none may be left
        // over.
        hub->propKeyframes.backgroundKeys.clear();
        hub->propKeyframes.sceneFxKeys.clear();
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        // Only key 0 is selected at first, so keys 2 and 4 show whether a change spreads too far.
        // A selected segment or polyfill of -1 means none.
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = -1;
        hub->selection().selectedPolyfill = -1;
        // Cleared before the swatch is added, so the tests that count undo entries also show that
        // adding a swatch records none.
        undo->clear();
        swatch = palette().addProjectSwatch(GradientData::fromColor(red), QString());
    }
    void TearDown() override {
        palette().resetProjectPalette();
        hub->toolSettings().toolColorSlots = savedSlots;
        hub->toolSettings().polyfillColor = savedPolyfillColor;
        HubTest::TearDown();
    }

    ProjectPaletteService& palette() { return Hub::instance()->palette(); }
    // The key must be 0, 2 or 4 and the id 1 or 2, since the found figure is dereferenced
    // unchecked. The reference points into the layer, so a write through it changes the scene.
    Figure& figureAt(int key, int id = 1) {
        return *hub->layers.front().frames.at(key).findFigure(id);
    }

    QString swatch;
    std::array<ToolColorSlot, toolColorSlotCount> savedSlots;
    QColor savedPolyfillColor;
};

TEST_F(ProjectPaletteTest, NewSwatchesGetNamesAndFreshIds) {
    // Held by reference, so the swatches added further down appear in it without asking again.
    const ColorPalette& colours = palette().projectPalette();
    ASSERT_EQ(colours.swatches.size(), 1);
    EXPECT_EQ(colours.swatches[0].name, QStringLiteral("Red"));
    EXPECT_EQ(colours.swatches[0].id.size(), 36);
    EXPECT_EQ(colours.swatches[0].kind, ColorSwatch::Linked);
    palette().addProjectSwatch(GradientData::fromColor(red), QString());
    palette().addProjectSwatch(GradientData::fromColors(red, Qt::blue, 0), QString());
    // The id is kept because the renames below find the swatch by it, at index 3, whatever its
    // name is by then.
    const QString color =
        palette().addProjectSwatch(GradientData::fromColor(Qt::green), QStringLiteral("color"));
    palette().addProjectSwatch(GradientData::fromColor(Qt::green), QStringLiteral("Color"));
    EXPECT_EQ(colours.swatches[1].name, QStringLiteral("Red 2"));
    EXPECT_EQ(colours.swatches[2].name, QStringLiteral("Red gradient"));
    // Names are compared without regard to case: "Color" meets "color" and gets the number, but
    // keeps its own capital.
    EXPECT_EQ(colours.swatches[4].name, QStringLiteral("Color 2"));
    // Renaming to its own name keeps it; to another's appends a number.
    ASSERT_TRUE(palette().updateProjectSwatch(color, GradientData::fromColor(Qt::green),
                                              QStringLiteral("color")));
    EXPECT_EQ(colours.swatches[3].name, QStringLiteral("color"));
    ASSERT_TRUE(palette().updateProjectSwatch(color, GradientData::fromColor(Qt::green),
                                              QStringLiteral("Red")));
    // "Red" and "Red 2" are taken, so 3 is the next free number; "Red gradient" does not count as
    // one of the series.
    EXPECT_EQ(colours.swatches[3].name, QStringLiteral("Red 3"));
}

// The target number alone does not settle the link. Target 0 reaches the figure's colour with no
// segment selected, but the segment's with segment 2 selected. Segments are selected by id, so
// segment 2 is segments[1].
TEST_F(ProjectPaletteTest, EachTargetLinksItsOwnColourAndUnlinksToTheSameLook) {
    struct Case {
        int target;
        int segment;
        int polyfill;
        // The lambdas below spell out their reference return type. Without it they would return a
        // copy, and the reference handed on by std::function would outlive that copy.
        std::function<const SwatchLink&(Figure&)> link;
    };
    const std::vector<Case> cases{
        {0, -1, -1, [](Figure& f) -> const SwatchLink& { return f.colorLink; }},
        {1, 2, -1, [](Figure& f) -> const SwatchLink& { return f.fillLink; }},
        {2, -1, -1, [](Figure& f) -> const SwatchLink& { return f.colorLink; }},
        {2, 2, -1, [](Figure& f) -> const SwatchLink& { return f.segments[1].gradientLink(); }},
        {3, 2, -1, [](Figure& f) -> const SwatchLink& { return f.segments[1].fillLink(); }},
        {0, 2, -1, [](Figure& f) -> const SwatchLink& { return f.segments[1].colorLink(); }},
        {4, -1, 1, [](Figure& f) -> const SwatchLink& { return f.polyfills[0].fillLink; }},
        {5, -1, 1, [](Figure& f) -> const SwatchLink& { return f.polyfills[0].strokeLink; }},
        {9, -1, -1, [](Figure& f) -> const SwatchLink& { return f.gradientLink; }},
        {10, -1, -1, [](Figure& f) -> const SwatchLink& { return f.textStrokeLink; }},
        {42, -1, -1, [](Figure& f) -> const SwatchLink& { return f.colorLink; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " segment " << c.segment);
        // Set before the swatch is applied, because linking, reading the link and unlinking all
        // resolve the target from the selection.
        hub->selection().selectedSegment = c.segment;
        hub->selection().selectedPolyfill = c.polyfill;
        palette().applyProjectLinkedSwatch(swatch, c.target);
        EXPECT_TRUE(c.link(figureAt(0)).inForce());
        EXPECT_EQ(palette().linkedColorTargetLink(c.target).swatchId, swatch);
        EXPECT_FALSE(c.link(figureAt(2)).linked) << "only the selected key";
        EXPECT_FALSE(c.link(figureAt(0, 2)).linked) << "only the selected figure";
        // This also readies the next case: targets 0, 2 and 42 all end on the figure's colorLink,
        // so a link left on would let a later case pass unearned.
        ASSERT_TRUE(palette().unlinkLinkedColorTarget(c.target));
        EXPECT_FALSE(c.link(figureAt(0)).linked);
        // A second unlink finds nothing linked and reports that with false.
        EXPECT_FALSE(palette().unlinkLinkedColorTarget(c.target));
    }
}

TEST_F(ProjectPaletteTest, LinkingSeveralKeysIsOneUndoStep) {
    hub->selection().selectedFrames = {0, 2, 4};
    palette().applyProjectLinkedSwatch(swatch, 0);
    for (const int key : {0, 2, 4})
        EXPECT_TRUE(figureAt(key).colorLink->inForce());
    EXPECT_EQ(figureAt(4).color, red);
    // Three keys changed but one entry was made, so the single undo below must turn all of them
    // blue again.
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    for (const int key : {0, 2, 4}) {
        EXPECT_FALSE(figureAt(key).colorLink->linked);
        EXPECT_EQ(figureAt(key).color, QColor(0, 0, 255));
    }
    // An unknown id changes nothing and records nothing.
    palette().applyProjectLinkedSwatch(QStringLiteral("nope"), 0);
    // The undo above emptied the list, so an entry here could only come from the unknown id.
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(ProjectPaletteTest, ToolColoursLinkWithoutUndoAndFollowUpdates) {
    // With no figure selected, target 0 goes to the stroke colour of the active tool instead.
    hub->selection().selectedFigureIds.clear();
    hub->tools().activeTool = ToolId::Pen;
    palette().applyProjectLinkedSwatch(swatch, 0);
    ToolSettingsService& tools = hub->toolSettings();
    EXPECT_TRUE(tools.toolStrokeLinks[PenSlot].inForce());
    EXPECT_EQ(tools.toolColorSlots[PenSlot].color, red);
    // Target 11 reads the same pen link that target 0 has just made.
    EXPECT_EQ(palette().linkedColorTargetLink(11).swatchId, swatch);
    hub->tools().activeTool = ToolId::Eraser; // the eraser has no colours
    for (const int target : {0, 1, 11, 12})
        EXPECT_FALSE(palette().linkedColorTargetLink(target).linked) << target;
    hub->tools().activeTool = ToolId::Fill;
    const QString gradient =
        palette().addProjectSwatch(GradientData::fromColors(Qt::green, Qt::blue, 0), QString());
    palette().applyProjectLinkedSwatch(gradient, 12);
    EXPECT_EQ(tools.toolColorSlots[PolyfillSlot].fill.paintMode, FillPaintData::Gradient);
    // The slot's fill holds the whole gradient, while polyfillColor is a single colour and takes
    // its first one, green.
    EXPECT_EQ(tools.polyfillColor, QColor(Qt::green));
    EXPECT_TRUE(undo->undoEntries().empty());
    // An update reaches the linked slots; a removal leaves their links on.
    ASSERT_TRUE(palette().updateProjectSwatch(
        swatch, GradientData::fromColors(Qt::yellow, Qt::red, 0), QString()));
    // The pen colour is a single colour too, so the yellow to red gradient arrives as yellow.
    EXPECT_EQ(tools.toolColorSlots[PenSlot].color, QColor(Qt::yellow));
    ASSERT_TRUE(palette().removeProjectSwatch(swatch));
    EXPECT_TRUE(tools.toolStrokeLinks[PenSlot].inForce());
    EXPECT_EQ(tools.toolColorSlots[PenSlot].color, QColor(Qt::yellow));
    // Target 0 follows the active tool, so the pen must be active again for the unlink to reach
    // its slot.
    hub->tools().activeTool = ToolId::Pen;
    EXPECT_TRUE(palette().unlinkLinkedColorTarget(0));
    EXPECT_FALSE(tools.toolStrokeLinks[PenSlot].linked);
    EXPECT_EQ(tools.toolColorSlots[PenSlot].color, QColor(Qt::yellow));
}

// A removal writes the swatch's current paint into the places linked to it and takes the links
// off. Here they are linked with cyan to magenta, the update makes that yellow to dark green, and
// the removal must leave the updated paint behind.
TEST_F(ProjectPaletteTest, RemovingASwatchBakesItEverywhereItIsUsed) {
    Figure& figure = figureAt(0);
    const GradientData paint = GradientData::fromColors(Qt::cyan, Qt::magenta, 0);
    figure.setLinkedFillGradient(swatch, paint);
    figure.segments[1].setLinkedGradient(swatch, paint);
    figure.segments[0].drawingStrokes[0].setLinkedColor(swatch, paint);
    figure.polyfills[0].setLinkedStrokeGradient(swatch, paint);
    LinkedColorScene::linkFigureFxSlot(figure.fxStack[0], LinkedColorScene::GlowSlot, swatch,
                                       paint);
    SceneFx particles;
    particles.kind = SceneFx::Particles;
    LinkedColorScene::linkSceneFxSlot(particles, LinkedColorScene::ParticleEndColorSlot, swatch,
                                      paint);
    hub->propKeyframes.sceneFxKeys[0] = {particles};
    hub->propKeyframes.backgroundKeys[0].paint = paint;
    hub->propKeyframes.backgroundKeys[0].link.link(swatch);
    // A clip that is not being edited, and a scene put aside for a clip edit.
    Group clip;
    // Copied after the links were made above, so the clip's figures carry them as well; an earlier
    // copy would have nothing to bake.
    clip.clipLayers = {hub->layers.front()};
    hub->groups.push_back(clip);
    hub->clips().clipEditSceneLayers = {hub->layers.front()};

    const GradientData updated = GradientData::fromColors(Qt::yellow, Qt::darkGreen, 0);
    ASSERT_TRUE(palette().updateProjectSwatch(swatch, updated, QString()));
    EXPECT_EQ(figure.effectiveFillGradient(), updated);
    // Created after the update, so it counts only the signal of the removal.
    QSignalSpy changed(hub, &Director::projectPaletteChanged);
    ASSERT_TRUE(palette().removeProjectSwatch(swatch));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(palette().projectPalette().swatches.isEmpty());
    // Gathered after the removal, so the pointers name the figures as it left them.
    const std::vector<Figure*> figures{
        &figureAt(0), hub->groups.back().clipLayers[0].frames.at(0).findFigure(1),
        hub->clips().clipEditSceneLayers[0].frames.at(0).findFigure(1)};
    for (Figure* f : figures) {
        EXPECT_FALSE(f->fillLink->linked);
        EXPECT_EQ(f->effectiveFillGradient(), updated);
        EXPECT_FALSE(f->segments[1].gradientLink().linked);
        EXPECT_EQ(f->segments[1].effectiveGradient(), updated);
        EXPECT_FALSE(f->segments[0].drawingStrokes[0].colorLink->linked);
        // Places that hold one colour keep the first of the gradient, yellow; places that hold a
        // gradient keep all of it.
        EXPECT_EQ(f->segments[0].drawingStrokes[0].color, QColor(Qt::yellow));
        EXPECT_EQ(f->polyfills[0].effectiveStrokeGradient(), updated);
        EXPECT_FALSE(f->fxStack[0].glowLink.linked);
        EXPECT_EQ(f->fxStack[0].glowColor, QColor(Qt::yellow));
    }
    const SceneFx& baked = hub->propKeyframes.sceneFxKeys[0][0];
    EXPECT_FALSE(baked.particleColorEndLink.linked);
    EXPECT_EQ(baked.particleColorEnd, QColor(Qt::yellow));
    EXPECT_FALSE(hub->propKeyframes.backgroundKeys[0].link.linked);
    EXPECT_EQ(hub->propKeyframes.backgroundKeys[0].paint, updated);
    EXPECT_TRUE(undo->undoEntries().empty());
    // An unknown id is refused without a signal.
    EXPECT_FALSE(palette().removeProjectSwatch(swatch));
    EXPECT_FALSE(palette().updateProjectSwatch(swatch, updated, QString()));
    EXPECT_EQ(changed.count(), 1);
    // The clip and the layers put aside live in the hub, not in the fixture, so the test takes
    // them out itself. The clip is still the last group.
    hub->groups.pop_back();
    hub->clips().clipEditSceneLayers.clear();
}

TEST_F(ProjectPaletteTest, EffectAndBackgroundTargets) {
    // A layer effect: the key at the playhead is made from the one in force.
    hub->playback().playhead = 3;
    LayerFxKey key;
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    key.stack = {glow};
    hub->layers.front().fxKeys[1] = key;
    hub->effects().setActiveFxColorTarget({1, 0, LinkedColorScene::GlowSlot});
    palette().applyProjectLinkedSwatch(swatch, 13);
    // Counted before the key is read, because fxKeys[3] would itself create a missing key, and its
    // empty stack has no entry 0.
    ASSERT_EQ(hub->layers.front().fxKeys.count(3), 1u);
    EXPECT_TRUE(hub->layers.front().fxKeys[3].stack[0].glowLink.inForce());
    // Key 1 was in force at frame 3 and served as the pattern; the link belongs to the new key
    // alone.
    EXPECT_FALSE(hub->layers.front().fxKeys[1].stack[0].glowLink.linked);
    EXPECT_EQ(palette().linkedColorTargetLink(13).swatchId, swatch);
    EXPECT_TRUE(palette().unlinkLinkedColorTarget(13));
    EXPECT_FALSE(hub->layers.front().fxKeys[3].stack[0].glowLink.linked);
    // The background only with nothing selected.
    palette().applyProjectLinkedSwatch(swatch, 6);
    // Figure 1 is still selected, so the background is not a target and not even an empty key is
    // made.
    EXPECT_TRUE(hub->propKeyframes.backgroundKeys.empty());
    hub->selection().selectedFigureIds.clear();
    // The new background key is made at the playhead, so this puts it at frame 0.
    hub->playback().playhead = 0;
    palette().applyProjectLinkedSwatch(swatch, 6);
    ASSERT_EQ(hub->propKeyframes.backgroundKeys.count(0), 1u);
    EXPECT_TRUE(hub->propKeyframes.backgroundKeys[0].link.inForce());
    EXPECT_TRUE(palette().unlinkLinkedColorTarget(6));
    EXPECT_EQ(hub->propKeyframes.backgroundKeys[0].paint.firstColor(), red);
}

} // namespace
