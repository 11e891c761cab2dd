/*
 * Drives a Properties panel wired to a hub and checks both directions of that link. A selection
 * written to the hub and followed by updateProperties must fill in the panel, while a change made
 * through the panel's widgets must reach the figures, the clip groups and the undo history. The
 * fixture puts five figures with ids 1 to 5 into the first frame, and the tests pick among them by
 * id. Undo is checked by counting its entries before and after an action.
 */
#include "panels/PropertiesWiring.h"

#include "../core/HubTestSupport.h"
#include "color/ColorEditWidgets.h"
#include "color/ColorPickerPopup.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "panels/Properties.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>

namespace {

class PropertiesRefreshTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Frame& key = hub->layers.front().frames[0];
        Figure limbs = makeFigure(1, {{1, -1}, {2, 1}});
        limbs.location = QPointF(40, 25);
        limbs.color = QColor(10, 20, 30);
        limbs.thickness = 12;
        Figure text = makeFigure(2);
        text.setText(QStringLiteral("Hello"));
        text.gradient = GradientData::fromColor(Qt::red);
        Figure shape = makeFigure(3, {{1, -1}});
        // Selections count segments from 1: what is set up here in segments[0] is selected by the
        // tests as segment 1.
        shape.segments[0].type = 1;
        Figure drawn = makeFigure(4, {{1, -1}});
        DrawingStroke stroke;
        stroke.thickness = 3;
        drawn.segments[0].drawingStrokes.push_back(stroke);
        Figure clip = makeFigure(5, {{1, -1}});
        clip.segments[0].segGroupId = 0;
        // Figure n sits at index n - 1. Tests read figure 1 as figures[0] and figure 2 as
        // figures[1], so a new figure belongs at the end.
        key.figures = {limbs, text, shape, drawn, clip};
        setProperties(*hub, &panel);
    }
    // Replaces the figure ids and the segment, then refreshes the panel. Segment pairs and the
    // active drawing stroke keep their values, so a test that sets those must reset them itself.
    void select(std::vector<int> figures, int segment = -1) {
        hub->selection().selectedFigureIds = std::move(figures);
        hub->selection().selectedSegment = segment;
        hub->updateProperties();
    }
    // The panel is never shown on screen, so isVisible would be false throughout; isVisibleTo
    // tells whether the widget would appear if the panel did.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(&panel); }

    Properties panel;
};

} // namespace

// Every context shows its section and writes its values without a single
// signal of the panel coming back.
TEST_F(PropertiesRefreshTest, RefreshesNeverComeBackAsEdits) {
    // Starting at methodOffset watches the signals Properties declares itself and leaves out the
    // inherited ones. The spies are held by pointer because a QSignalSpy cannot be copied.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = panel.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(&panel, meta->method(i)));
    }
    const std::size_t undoBefore = undo->undoEntries().size();
    struct Case {
        const char* name;
        std::vector<int> figures;
        int segment;
        QWidget* expected;
    };
    // The cases run in order on one panel, so they also test the change from one section to the
    // next; the last returns from a clip segment to a plain figure.
    const std::vector<Case> cases = {
        {"scene", {}, -1, panel.backgroundGroup},
        {"figure", {1}, -1, panel.scaleRow},
        {"limb", {1}, 2, panel.poseGroup},
        {"text", {2}, -1, panel.textGroup},
        {"filled shape", {3}, 1, panel.filledGroup},
        {"clip figure", {5}, -1, panel.figureButtonsRow},
        {"clip segment", {5}, 1, panel.editClipButton},
        {"figure again", {1}, -1, panel.scaleRow},
    };
    for (const Case& c : cases) {
        select(c.figures, c.segment);
        EXPECT_TRUE(shown(c.expected)) << c.name;
    }
    // A drawing stroke, and a multi-segment selection of limbs.
    hub->selection().selectedFigureIds = {4};
    // Segment 1 with stroke 0 names the stroke that SetUp gave thickness 3, the value the slider
    // must show.
    hub->canvasInput().activeDrawingStrokeSegment = 1;
    hub->canvasInput().activeDrawingStrokeIndex = 0;
    hub->updateProperties();
    EXPECT_TRUE(shown(panel.closedCheck));
    EXPECT_TRUE(panel.drawingStrokeMode);
    EXPECT_DOUBLE_EQ(panel.thicknessSlider->editValue(), 3.0);
    // Ends stroke editing before the multi-segment case; otherwise the stroke would still be
    // active at the next refresh.
    hub->canvasInput().activeDrawingStrokeIndex = -1;
    hub->selection().selectedFigureIds.clear();
    hub->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    hub->updateProperties();
    EXPECT_TRUE(shown(panel.lengthEdit));
    EXPECT_EQ(panel.thicknessLabel->text(), QStringLiteral("Factor: "));
    hub->selection().selectedSegmentPairs.clear();

    // Counted once after all refreshes, so a single stray signal from one of them fails here, and
    // the message names the signal.
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
    EXPECT_EQ(undo->undoEntries().size(), undoBefore);
}

TEST_F(PropertiesRefreshTest, ValuesOfTheSelection) {
    select({1});
    EXPECT_DOUBLE_EQ(panel.thicknessSlider->editValue(), 12.0);
    EXPECT_EQ(panel.currentColor, QColor(10, 20, 30));
    EXPECT_TRUE(shown(panel.xEdit));

    select({2});
    EXPECT_EQ(panel.textEdit->toPlainText(), QStringLiteral("Hello"));
    EXPECT_TRUE(panel.textMode);

    // A selected figure missing from the key falls back to the scene.
    select({9});
    // SetUp makes no figure 9. The refresh takes the stale id out of the hub's selection too, not
    // just out of the panel.
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_TRUE(shown(panel.backgroundGroup));
}

// A preset of the direction list gives the text its preset's colours.
TEST_F(PropertiesRefreshTest, APresetPaintsTheText) {
    select({2});
    // Setting a different index fires currentIndexChanged, so the edit travels through the wiring
    // without a call to updateProperties.
    panel.textGradientCombo->setCurrentIndex(6);
    const Figure& text = hub->layers.front().frames.at(0).figures[1];
    const auto preset = Properties::presetPaint(6);
    ASSERT_TRUE(preset);
    EXPECT_EQ(text.gradient.stops.size(), preset->stops.size());
    EXPECT_EQ(text.gradient.firstColor(), preset->firstColor());
}

// Ten moves of a colour drag and the release make one undo step.
TEST_F(PropertiesRefreshTest, AColourDragIsOneUndoStep) {
    select({1});
    panel.showFigureColorPopup();
    SaturationValuePicker* square = panel.figureColorPopup->saturationValuePicker();
    const std::size_t before = undo->undoEntries().size();
    square->onDragStarted();
    for (int step = 0; step < 10; ++step) {
        // The values run 100, 110 and so on up to 190 at step 9, so 190 is what the figure must
        // hold after the release.
        square->value = 100 + step * 10;
        square->onChanged(square->saturation, square->value);
    }
    square->onDragFinished();
    panel.figureColorPopup->close();
    const Figure& figure = hub->layers.front().frames.at(0).figures[0];
    EXPECT_EQ(figure.color.value(), 190);
    EXPECT_EQ(undo->undoEntries().size(), before + 1);
    undo->undoIt();
    // Looked up afresh, so the check does not rely on the reference above surviving the undo.
    EXPECT_EQ(hub->layers.front().frames.at(0).figures[0].color, QColor(10, 20, 30));
}

// Marking the look target of the edited clip is one undo step; outside a
// clip edit the box changes nothing.
TEST_F(PropertiesRefreshTest, TheLookTargetIsOneUndoStep) {
    Group clip;
    clip.id = 7;
    hub->groups.clear();
    hub->groups.push_back(clip);
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    const std::size_t before = undo->undoEntries().size();
    panel.lookTargetCheck->setChecked(true);
    EXPECT_TRUE(hub->groups.front().lookTargets.empty()) << "no clip is edited";
    EXPECT_EQ(undo->undoEntries().size(), before);

    hub->clips().editedClipId = 7;
    // setChecked signals only a real change and the box may still be checked from the attempt
    // above, so it is cleared first. Clearing an unmarked segment adds no undo step: the two calls
    // together add one.
    panel.lookTargetCheck->setChecked(false);
    panel.lookTargetCheck->setChecked(true);
    EXPECT_TRUE(hub->groups.front().isLookTarget(2));
    EXPECT_EQ(undo->undoEntries().size(), before + 1);
    undo->undoIt();
    EXPECT_FALSE(hub->groups.front().isLookTarget(2));
    hub->clips().editedClipId = -1;
    hub->groups.clear();
}
