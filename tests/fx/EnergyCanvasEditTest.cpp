// The Energy card's shot target and the canvas edits of its handles: a drag
// is one undo step, a pick one ordinary edit.
#include "core/HubTestSupport.h"

#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "fx/AuraChain.h"
#include "fx/FxService.h"
#include "fx/SegmentAuraFxWidget.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QSignalSpy>

namespace {

FigureFx energy(int style, int segmentId) {
    FigureFx fx;
    fx.kind = FigureFx::Energy;
    fx.auraMode = style;
    fx.auraSegmentId = segmentId;
    return fx;
}

// Gives the tests short access to the hub's first layer and its effect service. Both return
// references, so edits made through the service show up in layer() at once.
class EnergyCanvasEdit : public HubTest {
protected:
    Layer& layer() { return hub->layers.front(); }
    FxService& fx() { return hub->effects(); }

    // Figure 1 keyed at 0 and 10 with a Glow and a Shoot on segment 1.
    void keyedEnergyFigure() {
        // Both keys get the same stack, with the Glow at index 0 and the Energy effect at index 1.
        // The tests below address the effects by these indexes. The frames are written straight
        // into the model, so the notice has to follow once both are in place.
        for (const int key : {0, 10}) {
            Frame frame = makeFrame({makeFigure(1, {{1, -1}, {2, 1}})});
            FigureFx glow;
            glow.kind = FigureFx::Glow;
            frame.figures.front().fxStack = {glow, energy(2, 1)};
            layer().frames[key] = frame;
        }
        tellSceneFramesChanged();
        hub->selection().selectedFigureIds = {1};
    }
};

} // namespace

TEST_F(EnergyCanvasEdit, ShootPinsTheShotEndOnlyWithAFigureToMeasure) {
    // Has to run before the figure is made and selected, as this half needs an empty selection.
    SegmentAuraFxWidget loose;
    loose.setFromFigureFx(energy(0, 1));
    loose.styleCombo()->setCurrentIndex(loose.styleCombo()->findData(2));
    EXPECT_FALSE(loose.toFigureFx().auraTargetSet) << "no figure selected: nothing to pin";

    keyedEnergyFigure();
    SegmentAuraFxWidget card;
    card.setFromFigureFx(energy(0, 1));
    QSignalSpy changed(&card, &FxCard::changed);
    card.styleCombo()->setCurrentIndex(card.styleCombo()->findData(2));
    // Mode and target change together but are reported once, so a listener never sees the new
    // style without its target.
    EXPECT_EQ(changed.count(), 1);
    const FigureFx pinned = card.toFigureFx();
    EXPECT_EQ(pinned.auraMode, 2);
    ASSERT_TRUE(pinned.auraTargetSet);
    QPointF expected;
    FigureFx unpinned = pinned;
    // With the flag cleared, the expected point is worked out from the figure and not taken from
    // the pin under test.
    unpinned.auraTargetSet = false;
    ASSERT_TRUE(auraShootHandlePoint(*layer().frames.at(0).findFigure(1), unpinned, expected));
    // 0.05 leaves room for a value rounded to one decimal.
    EXPECT_NEAR(pinned.auraTarget.x(), expected.x(), 0.05);
    EXPECT_NEAR(pinned.auraTarget.y(), expected.y(), 0.05);

    // An unpinned shot loads showing where it ends now; typing pins it.
    card.setFromFigureFx(unpinned);
    EXPECT_NEAR(card.targetEdit(0)->editValue(), expected.x(), 0.05);
    EXPECT_FALSE(card.toFigureFx().auraTargetSet);
    card.targetEdit(0)->setValueAndNotify(12.0);
    EXPECT_TRUE(card.toFigureFx().auraTargetSet);
    // One signal came from the style change and one from typing; loading in between added none.
    EXPECT_EQ(changed.count(), 2);

    FigureFx missing = energy(2, 17);
    EXPECT_FALSE(auraShootHandlePoint(*layer().frames.at(0).findFigure(1), missing, expected))
        << "a segment without a chain";
}

TEST_F(EnergyCanvasEdit, ADragIsOneUndoStepAndAPickOneEdit) {
    keyedEnergyFigure();
    // Frame 4 lies between the keys, so the edit is not made on a key.
    hub->setPlayheadFrame(4, true, false);
    const Layer before = layer();
    const std::size_t entries = undo->undoEntries().size();

    FigureFx moved = fx().figureFxStackAtPlayhead(1).at(1);
    // The effect passed is an Energy one but index 0 holds the Glow, so the kinds differ and the
    // edit is ignored.
    fx().applySegmentAuraCanvasEdit(0, moved, true);
    EXPECT_EQ(layer().fxClips, before.fxClips) << "a drag step on a Glow changes nothing";
    for (int step = 1; step <= 10; ++step) {
        // Runs from 0.95 down to 0.5. The last argument stays true while the drag goes on.
        moved.auraOrigin = 1.0 - step * 0.05;
        fx().applySegmentAuraCanvasEdit(1, moved, true);
    }
    EXPECT_DOUBLE_EQ(fx().figureFxStackAtPlayhead(1).at(1).auraOrigin, 0.5) << "live while dragged";
    EXPECT_EQ(fx().figureFxStackAtPlayhead(1).size(), 2u) << "the Glow survives the move to clips";
    // Sends the last value again with false, which ends the drag and completes its undo step.
    fx().applySegmentAuraCanvasEdit(1, moved, false);
    EXPECT_EQ(undo->undoEntries().size(), entries + 2) << "the emptied keys link to the drag";
    EXPECT_TRUE(layer().frames.at(0).findFigure(1)->fxStack.empty());

    // One undo removes both linked entries, so the clips vanish and the keys get their stacks back
    // together.
    undo->undoIt();
    EXPECT_EQ(undo->undoEntries().size(), entries);
    EXPECT_EQ(layer().fxClips, before.fxClips);
    EXPECT_EQ(layer().frames.at(10).findFigure(1)->fxStack,
              before.frames.at(10).findFigure(1)->fxStack);
    undo->redo();

    // Two picks: two ordinary edits.
    const std::size_t afterDrag = undo->undoEntries().size();
    // The effect starts on segment 1, so picking 2 first makes both passes real changes. The
    // effects are already in clips, so no keys need emptying and each pick adds just one entry.
    for (const int segment : {2, 1}) {
        FigureFx picked = fx().figureFxStackAtPlayhead(1).at(1);
        picked.auraSegmentId = segment;
        fx().applySegmentAuraCanvasEdit(1, picked, false);
        EXPECT_EQ(fx().figureFxStackAtPlayhead(1).at(1).auraSegmentId, segment);
    }
    EXPECT_EQ(undo->undoEntries().size(), afterDrag + 2);
}
