/*
 * Checks how the properties panel shows and edits a segment that displays a clip: its frame index,
 * frame blending, clip target, morph rows and look pad. The fixture fills the hub with clips and
 * figures, then wires the panel to it with setProperties, so a selection followed by
 * updateProperties loads the rows as in the program. Edits travel the other way, from a control
 * through a panel signal to the hub, where they show up as changed segments and undo entries.
 * Tests that watch just a signal first cut its connections, so the hub does not react to it.
 */
#include "panels/PropertiesWiring.h"

#include "../core/HubTestSupport.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "morphs/MorphStopBar.h"
#include "panels/Properties.h"
#include "widgets/HeaderGroupBox.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace {

// Builds a channel whose stops carry a position and otherwise default data; max is the top of the
// weight scale, so a channel made with 20.0 takes weights beyond 1.
MorphChannel channel(const QString& name, std::vector<double> stops, double max = 1.0) {
    MorphChannel c;
    c.name = name;
    c.max = max;
    for (const double position : stops)
        c.stops.push_back(MorphStop{position, {}});
    return c;
}

// A figure whose segment 1 shows clip 0 (three frames), with segments 3, 5
// and 8 beside it; figure 6 holds a single-frame clip.
class PropertiesClipSectionTest : public HubTest {
protected:
    // The base SetUp comes first because the code below writes into the hub and its first layer.
    void SetUp() override {
        HubTest::SetUp();
        Group clip;
        clip.id = 0;
        Layer layer;
        layer.frames[0].morphChannels = {channel(QStringLiteral("smile"), {0.5}, 20.0),
                                         channel(QStringLiteral("blink"), {})};
        // The channel "smile" returns in frame 2 with a stop at 0.50005, close enough to the 0.5
        // of frame 0 to test merging. Frame 1 gets no entry, yet the clip still counts three
        // frames.
        layer.frames[2].morphChannels = {channel(QStringLiteral("smile"), {0.50005, 1.0}, 20.0)};
        clip.clipLayers = {layer};
        Group still;
        still.id = 1;
        still.clipLayers = {Layer()};
        still.clipLayers.front().frames[0] = Frame();
        hub->groups = {clip, still};

        Frame& key = hub->layers.front().frames[0];
        Figure figure = makeFigure(5, {{1, -1}, {3, 1}, {5, 1}, {8, 1}});
        // The first segment is segment 1, and group id 0 makes it show the three-frame clip; the
        // other segments stay without one.
        figure.segments[0].segGroupId = 0;
        // A placeholder segment sits among the real ones so that the target list has something to
        // leave out.
        Segment placeholder;
        placeholder.id = Figure::placeholderId(4);
        placeholder.polyfillPlaceholder = true;
        figure.segments.push_back(placeholder);
        Figure single = makeFigure(6, {{1, -1}});
        single.segments[0].segGroupId = 1;
        key.figures = {figure, single};
        setProperties(*hub, &panel);
    }
    // A test may have pointed the hub at a viewer on its own stack, which is gone by now, so the
    // pointer is cleared before the base class tears the hub down. The panel is a member and
    // outlives this call.
    void TearDown() override {
        hub->viewer = nullptr;
        hub->groups.clear();
        HubTest::TearDown();
    }
    // Writes the selection directly and then asks for a refresh; without the updateProperties call
    // the panel would go on showing the previous segment.
    void select(int figure, int segment) {
        hub->selection().selectedFigureIds = {figure};
        hub->selection().selectedSegment = segment;
        hub->updateProperties();
    }
    // Gives the stored segment itself, so tests can change it in place. The figure and the segment
    // must exist in the key frame, as neither lookup is checked.
    Segment& keySegment(int figure, int segment) {
        Figure* f = hub->layers.front().frames[0].findFigure(figure);
        return f->segments[std::size_t(f->segmentIndex(segment))];
    }
    QStringList targetItems() const {
        QStringList items;
        for (int i = 0; i < panel.clipTargetCombo->count(); ++i)
            items.append(panel.clipTargetCombo->itemText(i));
        return items;
    }
    // The panel is not on screen here, so isVisible would be false for every row; this asks
    // whether the row would show if the panel did.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(&panel); }

    Properties panel;
};

TEST_F(PropertiesClipSectionTest, TheIndexSliderShowsFramesFromOneAndEmitsStoredIndexes) {
    select(5, 1);
    ASSERT_TRUE(shown(panel.clipIndexSlider));
    EXPECT_EQ(panel.clipIndexLabel->text(), QStringLiteral("Index: Next"));
    // The slider's signal alone, without the Director behind it.
    QObject::disconnect(&panel, &Properties::clipIndexChanged, nullptr, nullptr);
    // The spy is made after the disconnect, which drops every connection of the signal and would
    // take an earlier spy with it.
    QSignalSpy spy(&panel, &Properties::clipIndexChanged);
    const struct {
        double position;
        int stored;
        QString label;
    } cases[] = {{3, 2, QStringLiteral("Index: 3")},
                 {0, -1, QStringLiteral("Index: Next")},
                 {1, 0, QStringLiteral("Index: 1")}};
    for (const auto& c : cases) {
        spy.clear();
        // The slider reserves 0 for "Next", so positions are one above the stored index: 3 is
        // stored as 2, 1 as 0, and 0 as -1.
        panel.clipIndexSlider->setValueAndNotify(c.position);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.front().at(0).toInt(), c.stored) << c.position;
        EXPECT_EQ(panel.clipIndexLabel->text(), c.label);
    }
}

TEST_F(PropertiesClipSectionTest, ASingleFrameClipHidesTheIndexAndBlendRows) {
    select(5, 1);
    EXPECT_TRUE(shown(panel.clipIndexSlider));
    EXPECT_TRUE(shown(panel.blendFramesCheck));
    select(6, 1);
    EXPECT_FALSE(shown(panel.clipIndexSlider));
    EXPECT_FALSE(shown(panel.blendFramesCheck));
}

// The first half emits the signal by hand for a segment without a clip and expects no undo entry.
// The second half uses the check box on segment 1 and expects exactly one entry, whose undo clears
// the flag again.
TEST_F(PropertiesClipSectionTest, BlendFramesIsOneUndoStepOnlyForClipSegments) {
    select(5, 3);
    const std::size_t before = undo->undoEntries().size();
    panel.blendFramesChangedSignal(true);
    EXPECT_EQ(undo->undoEntries().size(), before) << "segment 3 shows no clip";

    select(5, 1);
    panel.blendFramesCheck->setChecked(true);
    EXPECT_TRUE(keySegment(5, 1).blendGroupFrames);
    EXPECT_EQ(undo->undoEntries().size(), before + 1);
    undo->undoIt();
    EXPECT_FALSE(keySegment(5, 1).blendGroupFrames);
}

TEST_F(PropertiesClipSectionTest, TheTargetListSkipsTheShownSegmentAndPlaceholders) {
    QSignalSpy spy(&panel, &Properties::clipTargetChangedSignal);
    // A copy of the figure is enough, since the panel gets everything it lists from the arguments.
    const Figure figure = *hub->layers.front().frames[0].findFigure(5);
    // The arguments name target 8 and shown segment 5. Segment 5 may not clip to itself, so it is
    // missing from the list along with the placeholder, and "Ancestor" stands first for the target
    // -1.
    panel.updateClipToParent(true, 8, &figure, 5);
    EXPECT_EQ(targetItems(),
              (QStringList{QStringLiteral("Ancestor"), QStringLiteral("Segment 1"),
                           QStringLiteral("Segment 3"), QStringLiteral("Segment 8")}));
    EXPECT_EQ(panel.clipTargetCombo->currentData().toInt(), 8);
    // The section switch shows the Clipping group; the row follows the check.
    EXPECT_TRUE(panel.clipTargetRow->isVisibleTo(panel.clippingGroup));

    panel.updateClipToParent(true, -1, &figure, 5);
    EXPECT_EQ(panel.clipTargetCombo->currentText(), QStringLiteral("Ancestor"));
    // A target the figure does not hold (deleted, or another figure's) still shows.
    panel.updateClipToParent(true, 42, &figure, 5);
    EXPECT_EQ(targetItems().last(), QStringLiteral("Segment 42"));
    EXPECT_EQ(panel.clipTargetCombo->currentData().toInt(), 42);
    EXPECT_EQ(spy.count(), 0) << "a refresh never emits";
}

TEST_F(PropertiesClipSectionTest, ASecondPickBeforeTheCanvasAnswersIsOneEdit) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    const Figure figure = *hub->layers.front().frames[0].findFigure(5);
    panel.updateClipToParent(true, -1, &figure, 5);
    // With the Director cut off, a pick cannot come back as a refresh, so the count below is that
    // of the panel's own signals.
    QObject::disconnect(&panel, &Properties::clipTargetChangedSignal, nullptr, nullptr);
    QSignalSpy spy(&panel, &Properties::clipTargetChangedSignal);

    panel.clipPickButton->click();
    panel.clipPickButton->click();
    EXPECT_EQ(panel.clipPickButton->text(), QStringLiteral("Picking…"));
    // The finish notice arrives before the picked segment, so the panel has to go on waiting for
    // the pick after the finish. Two clicks before the answer must not leave two handlers, or this
    // one pick would be sent twice.
    emit viewer.clipWindowPickFinished();
    emit viewer.clipWindowPicked(8);
    EXPECT_EQ(panel.clipPickButton->text(), QStringLiteral("Pick"));
    ASSERT_EQ(spy.count(), 1) << "one pick, one edit";
    EXPECT_EQ(spy.front().at(0).toInt(), 8);

    // Picking the shown segment changes nothing; the button still comes back.
    panel.clipPickButton->click();
    emit viewer.clipWindowPickFinished();
    emit viewer.clipWindowPicked(5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(panel.clipPickButton->text(), QStringLiteral("Pick"));
    // The current target picked again is sent once more.
    panel.clipPickButton->click();
    emit viewer.clipWindowPickFinished();
    emit viewer.clipWindowPicked(8);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(PropertiesClipSectionTest, MorphRowsShowFourChannelsAndCountTheRest) {
    Layer& layer = hub->groups.front().clipLayers.front();
    // These make six distinct channels, since "smile" counts once although two frames hold it.
    // Four rows show and the button counts 6 - 4 = 2.
    for (const char* name : {"a", "b", "c", "d"})
        layer.frames[2].morphChannels.push_back(channel(QString::fromLatin1(name), {}));
    Segment& segment = keySegment(5, 1);
    segment.morphWeights[QStringLiteral("smile")] = 12.3456;
    // A weight this close to zero is shown as none, so the label is the bare name. The others show
    // that decimals depend on size: 12.3456 becomes 12.3 while 0.25 keeps both digits.
    segment.morphWeights[QStringLiteral("blink")] = 0.00005;
    segment.morphWeights[QStringLiteral("a")] = 0.25;
    select(5, 1);
    ASSERT_TRUE(shown(panel.morphsGroup));
    const std::vector<Properties::MorphRow>& rows = panel.morphRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label->text(), QStringLiteral("smile  12.3"));
    EXPECT_EQ(rows[1].label->text(), QStringLiteral("blink"));
    EXPECT_EQ(rows[2].label->text(), QStringLiteral("a  0.25"));
    EXPECT_EQ(rows[0].bar->stops(), (std::vector<double>{0.5, 1.0})) << "close stops merge";
    EXPECT_DOUBLE_EQ(rows[0].bar->maximum(), 20.0);
    EXPECT_TRUE(shown(panel.morphsMoreButton));
    EXPECT_EQ(panel.morphsMoreButton->text(), QStringLiteral("2 more…"));

    // Leaves "smile", "a" and "b" in frame 2; with "blink" from frame 0 that is exactly four
    // channels, so nothing is left for the button to count.
    layer.frames[2].morphChannels.resize(3);
    select(5, 1);
    EXPECT_EQ(panel.morphRows().size(), 4u);
    EXPECT_FALSE(shown(panel.morphsMoreButton));

    // An image group or a plain segment has no morphs.
    select(5, 3);
    EXPECT_FALSE(shown(panel.morphsGroup));
}

// A press and a move change just the preview weights held by the clip change service. The release
// writes the segment's weight, empties the preview and adds the one undo entry.
TEST_F(PropertiesClipSectionTest, AMorphDragPreviewsAndItsReleaseIsOneUndoStep) {
    select(5, 1);
    ASSERT_FALSE(panel.morphRows().empty());
    MorphStopBar* bar = panel.morphRows().front().bar;
    // The bar is given a known width because the panel is not laid out on screen; the x values 20,
    // 60 and 100 then fall inside it.
    bar->resize(200, bar->height());
    const std::size_t before = undo->undoEntries().size();
    // Sends the event straight to the bar, so its effect is complete on return. The buttons
    // argument is what is still held, hence NoButton for the release.
    const auto mouse = [bar](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF at(x, bar->height() / 2.0);
        QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    };
    mouse(QEvent::MouseButtonPress, 20, Qt::LeftButton);
    mouse(QEvent::MouseMove, 60, Qt::LeftButton);
    EXPECT_EQ(undo->undoEntries().size(), before) << "a drag only previews";
    EXPECT_FALSE(hub->clipChanges().morphPreview.weights.isEmpty());
    mouse(QEvent::MouseButtonRelease, 100, Qt::NoButton);
    EXPECT_EQ(undo->undoEntries().size(), before + 1);
    EXPECT_TRUE(hub->clipChanges().morphPreview.weights.isEmpty());
    EXPECT_GT(keySegment(5, 1).morphWeights.value(QStringLiteral("smile")), 0.0);
    // Rebuilding the rows on release would replace the bar while it is still handling its own
    // mouse event.
    EXPECT_EQ(panel.morphRows().front().bar, bar) << "the released bar stays in place";
}

// The longer side is 72 and the other follows the ratio, but not below 28: for 30 x 10 it would be
// 24 and becomes 28, for 10 x 20 it is 36. The tiny ranges 0.2 and 0.5 give a square, where the
// plain ratio would give about 29 by 72.
TEST_F(PropertiesClipSectionTest, TheLookPadFollowsTheEyesProportions) {
    const struct {
        double rangeX, rangeY;
        QSize size;
    } cases[] = {{30, 10, {72, 28}}, {10, 20, {36, 72}}, {0.2, 0.5, {72, 72}}, {72, 1, {72, 28}}};
    for (const auto& c : cases) {
        panel.updateLookPad(true, QPointF(2, 3), c.rangeX, c.rangeY);
        EXPECT_EQ(panel.lookPad->pad()->size(), c.size) << c.rangeX << " x " << c.rangeY;
    }
    EXPECT_TRUE(shown(panel.morphsGroup));
    EXPECT_EQ(panel.morphsGroup->title(), QStringLiteral("Look"));
}

} // namespace
