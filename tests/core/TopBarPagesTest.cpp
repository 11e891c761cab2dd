/*
 * Checks the top bar, onion-skin flyout, playback bar and status bar by driving their widgets and
 * reading the hub's state and signals. The bar tests set the active tool first and then show that
 * tool's page, since slider and swatch edits go to the settings of the active tool. Rows and gaps
 * are addressed by fixed numbers, which the page table uses to compare whole pages at once. A
 * recurring rule is that loading values into widgets stays silent while a user's edit is reported.
 * Tests that change the application font, the message handler or the onion colour mode set them
 * back before they end.
 */
#include "HubTestSupport.h"

#include "color/ColorPickerPopup.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "panels/Controls.h"
#include "panels/OnionSkinFlyout.h"
#include "panels/StatusBar.h"
#include "panels/TopBar.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

class TopBarPages : public HubTest {
protected:
    // The active tool goes back to Move before the base class tears down; the bar, a fixture
    // member, still exists at that point.
    void TearDown() override {
        hub->tools().activeTool = ToolId::Move;
        HubTest::TearDown();
    }

    // The shown rows in order, gaps as their negative gap number.
    QList<int> shownRows() const {
        // Gaps are rows too and share the row numbering. A shown row that is also gap 5 is
        // recorded as -5, so {8, 9, -5, 23} reads as two rows, a gap and another row.
        QList<int> rows;
        for (int number = 1; number <= TopBar::RowCount; ++number) {
            // isHidden() reads each row's own flag. isVisible() would be false for every row here,
            // because the bar itself is never shown.
            if (bar.row(number)->isHidden())
                continue;
            int gapNumber = 0;
            // Stops at the first match, since gapNumber is then no longer zero.
            for (int g = 1; g <= 25 && !gapNumber; ++g)
                gapNumber = bar.gap(g) == bar.row(number) ? g : 0;
            rows.append(gapNumber ? -gapNumber : number);
        }
        return rows;
    }

    // Gives one end of a slider's range, so that a test can compare it in a single expression.
    double range(int row, bool top) const {
        double minimum = 0.0;
        double maximum = 0.0;
        bar.slider(row)->range(minimum, maximum);
        return top ? maximum : minimum;
    }

    TopBar bar;
};

// Counts every signal the bar and its rows emit beyond QWidget's own.
class SignalCounter {
public:
    // Watches gaps as well as rows, as both are found by row number. Signals sent before
    // construction are not counted.
    explicit SignalCounter(const TopBar& bar) {
        watch(&bar);
        for (int number = 1; number <= TopBar::RowCount; ++number)
            watch(bar.row(number));
    }
    int count() const {
        int total = 0;
        for (const auto& spy : m_spies)
            total += int(spy->count());
        return total;
    }

private:
    void watch(const QObject* object) {
        const QMetaObject* meta = object->metaObject();
        // Method indexes of a derived class follow those of its base, so starting at QWidget's
        // count skips inherited signals such as a title change. The watched objects must therefore
        // be QWidgets.
        for (int i = QWidget::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            // The bar's notice that its focus chain was laid again carries no value.
            if (meta->method(i).methodType() == QMetaMethod::Signal &&
                meta->method(i).name() != "focusChainChanged")
                m_spies.push_back(std::make_unique<QSignalSpy>(object, meta->method(i)));
        }
    }
    // QSignalSpy is a QObject and cannot be copied, so the vector holds pointers to the spies.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// One page of the table: the state to set up, the rows expected in shownRows() form, and further
// checks. prepare and check may be empty and are tested before being called.
struct PageCase {
    const char* name;
    int tool;
    std::function<void(Director&)> prepare;
    QList<int> rows;
    std::function<void(const TopBar&)> check;
};

// Picks the bar's page for a tool number. Line, circle and shape share one page function and
// differ only in its flags. A tool without a case shows nothing, which gives the move page its
// empty list.
void showPage(TopBar& bar, int tool) {
    switch (tool) {
    case ToolId::Edit:
        bar.showEditOptions();
        break;
    case ToolId::Line:
        bar.showSegmentShapeOptions(false, true, false);
        break;
    case ToolId::Circle:
        bar.showSegmentShapeOptions(true, true, false);
        break;
    case ToolId::Draw:
        bar.showDrawOptions();
        break;
    case ToolId::Fill:
        bar.showPolyfillOptions();
        break;
    case ToolId::IK:
        bar.showIkOptions();
        break;
    case ToolId::Bucket:
        bar.showBucketOptions();
        break;
    case ToolId::Eraser:
        bar.showEraserOptions();
        break;
    case ToolId::Blob:
        bar.showBlobOptions();
        break;
    case ToolId::Sculpt:
        bar.showSculptOptions();
        break;
    case ToolId::Shape:
        bar.showSegmentShapeOptions(true, false, true);
        break;
    case ToolId::Pencil:
        bar.showPencilOptions();
        break;
    case ToolId::Pen:
        bar.showPenOptions();
        break;
    case ToolId::ClipHandles:
        bar.showHandlesOptions();
        break;
    case ToolId::Width:
        bar.showWidthOptions();
        break;
    case ToolId::Bind:
        bar.showBindOptions();
        break;
    default:
        break;
    }
}

} // namespace

TEST_F(TopBarPages, EveryToolShowsItsRowsInOrderWithTheDirectorsValues) {
    const auto text = [](const TopBar& bar, int row) { return bar.label(row)->text(); };
    const PageCase cases[] = {
        {"edit all",
         ToolId::Edit,
         [](Director& d) { d.tools().editSelectionMode = 0; },
         {3, -2, 5, 6, 7},
         nullptr},
        {"edit segments",
         ToolId::Edit,
         [](Director& d) { d.tools().editSelectionMode = 1; },
         {3},
         nullptr},
        {"line",
         ToolId::Line,
         [](Director& d) { d.toolSettings().toolColorSlot(SegmentSlot).thickness = 7; },
         {8, 9, -5, 23, 24, -6, 26},
         [](const TopBar& bar) { EXPECT_EQ(bar.slider(9)->editValue(), 7); }},
        {"circle", ToolId::Circle, nullptr, {8, 9, -5, 23, 24, -6, 26, -22, 66, 67, 68}, nullptr},
        {"draw",
         ToolId::Draw,
         [](Director& d) {
             d.toolSettings().snapEnabled = true;
             // Past the end of the distance slider, which therefore shows 36.
             d.toolSettings().snapRadius = 50;
         },
         {-1, 2, 8, 9, 10, 11, 14, 15, -5, 23, 24, -16, 52, -17, 54, -18, 56, 57, -22, 66, 67, 68},
         [&text](const TopBar& bar) {
             // Row 8 is shared between pages and its label is set per page: "Width: " here,
             // "Length: " on the width tool's page.
             EXPECT_EQ(text(bar, 8), QStringLiteral("Width: "));
             EXPECT_EQ(bar.slider(57)->editValue(), 36) << "clamped";
         }},
        {"fill", ToolId::Fill, nullptr, {23, 24, -23, 70, 71, 72}, nullptr},
        {"ik",
         ToolId::IK,
         [](Director& d) { d.toolSettings().ikChainLength = 4; },
         {-3, 17, 18},
         [](const TopBar& bar) { EXPECT_EQ(bar.slider(18)->editValue(), 4); }},
        {"bucket",
         ToolId::Bucket,
         [](Director& d) { d.toolSettings().bucketGapSize = 6; },
         {-1, 2, -5, 54, -19, 59, -20, 61, -21, 63, 64, -22, 67, 68},
         [&text](const TopBar& bar) {
             // Rows 23 and 24 are missing from this page's list, yet their label and enabled state
             // are still set and can be read while hidden.
             EXPECT_EQ(text(bar, 23), QStringLiteral("Stroke: "));
             EXPECT_EQ(text(bar, 67), QStringLiteral("Fill: "));
             EXPECT_FALSE(bar.row(24)->isEnabled());
             EXPECT_EQ(bar.slider(64)->editValue(), 6);
         }},
        {"eraser",
         ToolId::Eraser,
         [](Director& d) {
             d.toolSettings().eraserMode = 3;
             d.toolSettings().eraserThickness = 30;
         },
         {8, 9, 10, 11, -13, 44, -14, 46, 47, -16, 52},
         [](const TopBar& bar) {
             // The mode number is not the position in the box; RowsPassTheirValuesOn shows
             // position 1 sending 0 and position 0 sending 5.
             EXPECT_EQ(bar.eraserModeBox()->currentText(), QStringLiteral("Fills"));
             EXPECT_EQ(bar.slider(9)->editValue(), 30);
         }},
        {"blob",
         ToolId::Blob,
         nullptr,
         {-1, 2, 8, 9, 10, 11, 14, 15, -5, 23, 24, -16, 52, -17, 54},
         [this](const TopBar& bar) {
             // The upper end of the size slider depends on the page: 300 here, 1500 for the sculpt
             // tool.
             EXPECT_EQ(range(9, true), 300);
             EXPECT_TRUE(bar.colorButtonEditsFill());
         }},
        {"sculpt",
         ToolId::Sculpt,
         [](Director& d) {
             d.toolSettings().sculptThickness = 900;
             // Out of range on purpose, so the toggle has to settle on index 3.
             d.toolSettings().sculptMode = 7;
         },
         {8, 9, 12, 13, -13, 48},
         [this, &text](const TopBar& bar) {
             EXPECT_EQ(range(9, true), 1500);
             EXPECT_EQ(bar.slider(9)->editValue(), 900);
             EXPECT_EQ(text(bar, 12), QStringLiteral("Strength: "));
             EXPECT_EQ(bar.toggle(48)->currentIndex(), 3) << "clamped";
         }},
        {"shape ellipse",
         ToolId::Shape,
         [](Director& d) { d.tools().shapeKind = 0; },
         {8, 9, -5, 23, 24, -7, 28, -22, 66, 67, 68},
         nullptr},
        {"shape star",
         ToolId::Shape,
         [](Director& d) {
             // Kind 3 adds the groups after gaps 10, 11 and 12, which the ellipse page, kind 0,
             // does without. Everything else in the two lists is equal.
             d.tools().shapeKind = 3;
             d.toolSettings().starPoints = 7;
         },
         {8, 9, -5, 23, 24, -7, 28, -10, 35, 36, -11, 38, 39, -12, 41, 42, -22, 66, 67, 68},
         [](const TopBar& bar) { EXPECT_EQ(bar.slider(39)->editValue(), 7); }},
        {"pencil",
         ToolId::Pencil,
         nullptr,
         {8, 9, 10, 11, -5, 23, 24, -15, 50, -17, 54, -22, 66, 67, 68},
         [this](const TopBar&) { EXPECT_EQ(range(11, true), 20); }},
        {"pen",
         ToolId::Pen,
         [](Director& d) { d.toolSettings().toolColorSlot(PenSlot).autocurve = false; },
         {-1, 2, 8, 9, -5, 23, 24, -8, 30, -9, 32, 33, -22, 66, 67, 68},
         [](const TopBar& bar) { EXPECT_FALSE(bar.row(33)->isEnabled()); }},
        {"handles", ToolId::ClipHandles, nullptr, {-4, 20, 21}, nullptr},
        {"width",
         ToolId::Width,
         nullptr,
         {8, 9, 12, 13},
         [&text](const TopBar& bar) { EXPECT_EQ(text(bar, 8), QStringLiteral("Length: ")); }},
        {"bind", ToolId::Bind, nullptr, {73, 74, 76, 77, 78, 79, 83, 84, 85}, nullptr},
        {"move", ToolId::Move, nullptr, {}, nullptr},
    };
    // All cases run on the same bar and hub, and nothing is reset between them except by
    // hideAllToolOptions(). A row left over from the page before would show up in the next list.
    for (const PageCase& c : cases) {
        hub->tools().activeTool = c.tool;
        // Runs before the counter exists, so signals caused by preparing the state are not charged
        // to the page.
        if (c.prepare)
            c.prepare(*hub);
        SignalCounter sent(bar);
        // The same order for each page: open the batch, hide everything, show the tool's rows,
        // close the batch. The counter covers all four steps.
        bar.beginBatchUpdate();
        bar.hideAllToolOptions();
        showPage(bar, c.tool);
        bar.endBatchUpdate();
        EXPECT_EQ(shownRows(), c.rows) << c.name;
        EXPECT_EQ(sent.count(), 0) << c.name << ": showing a page sends nothing";
        if (c.check)
            c.check(bar);
    }
    // The precision range follows the last draw or pencil page.
    hub->tools().activeTool = ToolId::Draw;
    // The pencil page above has an upper end of 20; showing the draw page raises it to 40.
    bar.showDrawOptions();
    EXPECT_EQ(range(11, true), 40);
}

TEST_F(TopBarPages, ThicknessStepsGrowWithTheValueAndReachTheToolSettings) {
    struct Case {
        double maximum;
        double from;
        int direction;
        double to;
    };
    // The step depends on the value. From 9 it is 1, from 10 it is 5 either way, from 480 it is 50
    // (giving 530) and from 500 it is 100 (giving 600). Results are held in the range: 98 plus 5
    // stops at 100, and 100 going up or 0 going down stays put.
    const Case cases[] = {{100, 9, 1, 10},    {100, 10, 1, 15},    {100, 10, -1, 5},
                          {100, 98, 1, 100},  {1500, 480, 1, 530}, {1500, 500, 1, 600},
                          {100, 100, 1, 100}, {100, 0, -1, 0}};
    hub->tools().activeTool = ToolId::Draw;
    bar.showDrawOptions();
    QSignalSpy reports(bar.slider(9), &SliderEdit::valueChanged);
    for (const Case& c : cases) {
        bar.setThicknessRange(c.from, 0, c.maximum);
        // Drops whatever setting the range may have reported, leaving the step's own signal to be
        // counted.
        reports.clear();
        bar.stepThickness(c.direction);
        EXPECT_EQ(bar.slider(9)->editValue(), c.to) << c.from;
        // At the end of the range the value does not change, and an unchanged value must not be
        // reported.
        if (c.to == c.from) {
            EXPECT_EQ(reports.count(), 0) << c.from;
            continue;
        }
        ASSERT_EQ(reports.count(), 1) << c.from;
        // The second signal argument is false for a finished change, and by then the draw tool's
        // slot already holds the new value.
        EXPECT_FALSE(reports[0][1].toBool()) << "a step is a final value";
        EXPECT_EQ(hub->toolSettings().toolColorSlot(DrawSlot).thickness, c.to);
    }
    bar.hideAllToolOptions();
    // The last case left the slider at 0 with room up to 100, so an upward step would be noticed
    // if the hidden row still accepted it.
    bar.stepThickness(1);
    EXPECT_EQ(bar.slider(9)->editValue(), 0) << "nothing while hidden";
}

TEST_F(TopBarPages, NestedBatchesRelayoutOnceAtTheOuterEnd) {
    // Later counts are compared with this one, because building the bar may already have laid it
    // out.
    const int before = bar.relayoutCount();
    bar.endBatchUpdate();
    EXPECT_EQ(bar.batchDepth(), 0) << "an end without a begin does nothing";
    bar.beginBatchUpdate();
    bar.beginBatchUpdate();
    bar.requestRelayout();
    // Closes only the inner level: painting stays off and the request stays pending until the
    // depth is back to zero.
    bar.endBatchUpdate();
    EXPECT_FALSE(bar.updatesEnabled());
    EXPECT_TRUE(bar.relayoutPending());
    EXPECT_EQ(bar.relayoutCount(), before);
    bar.endBatchUpdate();
    EXPECT_TRUE(bar.updatesEnabled());
    // Two begins and one request come to a single relayout, done by the outer end.
    EXPECT_EQ(bar.relayoutCount(), before + 1);
}

TEST_F(TopBarPages, RowsPassTheirValuesOn) {
    hub->tools().activeTool = ToolId::Pencil;
    bar.showPencilOptions();
    QSignalSpy statics(&bar, &TopBar::drawStaticChanged);
    bar.button(50)->click();
    ASSERT_EQ(statics.count(), 1);
    EXPECT_FALSE(statics[0][0].toBool()) << "segment nodes shown means not static";

    QSignalSpy modes(&bar, &TopBar::eraserModeChanged);
    // A combo box reports a new index only when it changes, so the test goes to 1 before returning
    // to 0.
    bar.eraserModeBox()->setCurrentIndex(1);
    bar.eraserModeBox()->setCurrentIndex(0);
    ASSERT_EQ(modes.count(), 2);
    EXPECT_EQ(modes[0][0].toInt(), 0) << "Lines";
    EXPECT_EQ(modes[1][0].toInt(), 5) << "Standard";

    // Snap off hides the distance but keeps the button and its gap.
    hub->tools().activeTool = ToolId::Draw;
    hub->toolSettings().snapEnabled = true;
    bar.showDrawOptions();
    // The click turns snapping off in the tool settings. The distance row 57 goes, but button 56
    // must stay or snapping could not be turned on again from here.
    bar.button(56)->click();
    EXPECT_FALSE(hub->toolSettings().snapEnabled);
    EXPECT_TRUE(bar.row(57)->isHidden());
    EXPECT_FALSE(bar.row(56)->isHidden());
    EXPECT_FALSE(bar.gap(18)->isHidden());

    // A setter emits nothing; the same value typed reaches the tool settings.
    QSignalSpy precision(bar.slider(11), &SliderEdit::valueChanged);
    bar.setPrecision(12);
    EXPECT_EQ(precision.count(), 0);
    // 12 is already shown, so this checks that a typed value is passed on even when it equals the
    // current one. Skipping equal values would lose it, as setPrecision() sent nothing.
    bar.slider(11)->setValueAndNotify(12);
    EXPECT_EQ(hub->toolSettings().toolColorSlot(DrawSlot).precision, 12);
}

TEST_F(TopBarPages, SeparatorAndLeadingGapsFollowTheMenuBar) {
    hub->tools().activeTool = ToolId::Draw;
    bar.hideAllToolOptions();
    EXPECT_TRUE(bar.separator()->isHidden()) << "nothing counted is shown";
    bar.showDrawOptions();
    EXPECT_FALSE(bar.separator()->isHidden());

    // Taking the menus away changes which gaps and separators have something to divide. The page
    // is shown again after detaching and after reattaching, before they are read.
    QMenuBar* menus = bar.detachMenuBar();
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(bar.detachMenuBar(), menus) << "detaching twice gives the same bar";
    bar.showDrawOptions();
    EXPECT_TRUE(bar.separator()->isHidden());
    EXPECT_TRUE(bar.gap(1)->isHidden()) << "the row starts with Draw Connected";
    EXPECT_FALSE(bar.row(2)->isHidden());
    bar.reattachMenuBar();
    // After reattaching, the menu bar has a parent widget again.
    EXPECT_NE(menus->parentWidget(), nullptr);
    bar.showDrawOptions();
    EXPECT_FALSE(bar.gap(1)->isHidden());
    EXPECT_FALSE(bar.separator()->isHidden());
}

TEST_F(TopBarPages, SwatchesShowTheFillDisplayRuleAndOpenTheirPopups) {
    // The stored paint and the shown paint can differ. A gradient with one stop is shown as that
    // one stop, and the first-colour mode reduces blue, green and red to a single blue stop.
    FillPaintData oneStop;
    oneStop.paint = GradientData::fromColor(Qt::red);
    oneStop.paintMode = FillPaintData::Gradient;
    EXPECT_EQ(TopBar::fillDisplayPaint(oneStop).stops.size(), 1u);
    FillPaintData threeStops;
    threeStops.paint.setStops({{0.0, Qt::blue}, {0.5, Qt::green}, {1.0, Qt::red}});
    threeStops.paintMode = FillPaintData::FirstColor;
    const GradientData solid = TopBar::fillDisplayPaint(threeStops);
    ASSERT_EQ(solid.stops.size(), 1u);
    EXPECT_EQ(solid.firstColor(), QColor(Qt::blue));

    // The fill tool without a selected polyfill: two stops make a gradient.
    hub->tools().activeTool = ToolId::Fill;
    bar.showPolyfillOptions();
    QSignalSpy gradients(&bar, &TopBar::polyfillGradientSelected);
    QSignalSpy colors(&bar, &TopBar::polyfillColorSelected);
    bar.button(24)->click();
    EXPECT_TRUE(bar.strokePopup()->isVisible());
    GradientData two;
    two.setStops({{0.0, Qt::yellow}, {1.0, Qt::black}});
    // Emitted by hand in place of an edit in the popup. Two stops go out as a gradient and are
    // stored with the gradient mode.
    emit bar.strokePopup()->gradientChanged(two, false);
    EXPECT_EQ(gradients.count(), 1);
    EXPECT_EQ(hub->toolSettings().toolColorSlot(PolyfillSlot).fill.paintMode,
              int(FillPaintData::Gradient));
    // A paint with one stop counts as a plain colour, so it leaves through the other signal and
    // sets polyfillColor.
    emit bar.strokePopup()->gradientChanged(GradientData::fromColor(Qt::cyan), false);
    EXPECT_EQ(colors.count(), 1);
    EXPECT_EQ(hub->toolSettings().polyfillColor, QColor(Qt::cyan));
    // Popups are closed before the next tool is tried, so that each visibility check starts from
    // closed ones.
    bar.closeColorPopups();

    // The blob's stroke button stands for its fill.
    hub->tools().activeTool = ToolId::Blob;
    bar.showBlobOptions();
    // The same button 24 as for the fill tool, but here it must open the fill popup and leave the
    // stroke popup closed.
    bar.button(24)->click();
    EXPECT_TRUE(bar.fillPopup()->isVisible());
    EXPECT_FALSE(bar.strokePopup()->isVisible());
    EXPECT_TRUE(bar.fillPopup()->isPinVisible());
    bar.closeColorPopups();
    EXPECT_FALSE(bar.fillPopup()->isVisible());
    // Closing takes the pin away as well, so it does not carry over to a tool that has none.
    EXPECT_FALSE(bar.fillPopup()->isPinVisible());

    // A gradient edited for the line tool reaches it as its first colour.
    hub->tools().activeTool = ToolId::Line;
    bar.showSegmentShapeOptions(false, true, false);
    bar.button(24)->click();
    EXPECT_FALSE(bar.strokePopup()->isPinVisible()) << "no pin for the line tool";
    emit bar.strokePopup()->gradientChanged(two, false);
    // The segment slot takes a single colour, so of yellow and black it receives the first stop,
    // yellow.
    EXPECT_EQ(hub->toolSettings().toolColorSlot(SegmentSlot).color, QColor(Qt::yellow));
    bar.closeColorPopups();
}

// ---- Onion-skin flyout -----------------------------------------------------------------------

namespace {
// A Qt message handler is a plain function and cannot capture, so the list it fills is reached
// through this pointer. While it is null, messages are dropped.
QStringList* flyoutWarnings = nullptr;
void collectFlyoutWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug output is ignored; warnings and all other kinds are kept and make the test fail.
    if (type != QtDebugMsg && flyoutWarnings)
        flyoutWarnings->append(text);
}
} // namespace

// The program's font is sized in pixels: the flyout's larger title is too,
// without a warning about a point size.
TEST_F(HubTest, OnionFlyoutTitleGrowsThePixelSizedFont) {
    const QFont previous = QApplication::font();
    QFont font = previous;
    // A font sized in pixels reports -1 as its point size. A title size worked out from points
    // would therefore be invalid and make Qt print a warning.
    font.setPixelSize(12);
    QApplication::setFont(font);
    QStringList warnings;
    flyoutWarnings = &warnings;
    const QtMessageHandler handler = qInstallMessageHandler(collectFlyoutWarning);
    {
        // Lives in an inner scope, so messages from its destruction are collected too, before the
        // handler is put back.
        OnionSkinFlyout flyout;
        const auto labels = flyout.findChildren<QLabel*>();
        const auto title = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text() == QStringLiteral("Onion Skin");
        });
        // Does not abort on failure: returning here would skip restoring the message handler and
        // the application font below.
        EXPECT_NE(title, labels.end());
        if (title != labels.end()) {
            // One pixel more than the application's 12.
            EXPECT_EQ((*title)->font().pixelSize(), 13);
        }
    }
    // The previous handler returns first and the pointer is cleared after it, as the warnings list
    // is local and must not be reached once the test is over.
    qInstallMessageHandler(handler);
    flyoutWarnings = nullptr;
    QApplication::setFont(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HubTest, OnionFlyoutLoadsQuietlyAndLinksItsSides) {
    DisplayService& display = hub->display();
    // Two earlier and no later frames: opacity sliders 1 and 2 of the previous side are shown, its
    // third is hidden, and so is the first of the next side.
    display.prevOnionCount = 2;
    display.nextOnionCount = 0;
    display.linkOnionCounts = false;
    display.linkOnionOpacities = true;
    OnionSkinFlyout flyout;
    QSignalSpy changed(hub, &Director::onionSkinSettingsChanged);
    flyout.syncFromDirector();
    EXPECT_EQ(changed.count(), 0) << "opening writes nothing";
    EXPECT_FALSE(flyout.opacitySlider(true, 1)->isHidden());
    EXPECT_FALSE(flyout.opacitySlider(true, 2)->isHidden());
    EXPECT_TRUE(flyout.opacitySlider(true, 3)->isHidden());
    EXPECT_TRUE(flyout.opacitySlider(false, 1)->isHidden());

    flyout.linkCountsButton()->click();
    EXPECT_TRUE(display.linkOnionCounts);
    // Linking copies the previous count, 2, over the next count, 0, and locks the next editor. The
    // second click unlocks it.
    EXPECT_EQ(display.nextOnionCount, 2);
    EXPECT_FALSE(flyout.nextCountEditor()->isEnabled());
    flyout.linkCountsButton()->click();
    EXPECT_TRUE(flyout.nextCountEditor()->isEnabled());

    // The link works for a hidden slider too. 40 on the slider is stored as 0.4 for both sides,
    // and the other side's slider moves along.
    flyout.opacitySlider(true, 3)->setValue(40);
    EXPECT_FLOAT_EQ(display.getOnionOpacity(true, 3), 0.4f);
    EXPECT_FLOAT_EQ(display.getOnionOpacity(false, 3), 0.4f);
    EXPECT_EQ(flyout.opacitySlider(false, 3)->value(), 40);

    flyout.tintSwatch(true)->click();
    // Checked after the click on the swatch and before the picker is used.
    ASSERT_NE(flyout.tintPicker(true), nullptr);
    // The alpha of 90 is replaced by 255, while red, green and blue are stored unchanged.
    emit flyout.tintPicker(true)->primaryColorChanged(QColor(10, 20, 30, 90));
    EXPECT_EQ(display.prevOnionColor, QColor(10, 20, 30, 255)) << "tints are stored opaque";
    flyout.tintPicker(true)->close();

    flyout.colorToggle()->setChecked(true);
    // The toggle selects mode 1, in which the tint row has no use and is hidden. The mode is set
    // back to 0 at the end.
    EXPECT_EQ(display.onionColorMode, 1);
    EXPECT_TRUE(flyout.tintRow()->isHidden());
    display.setOnionSkinColorMode(0);
}

// ---- Playback bar ----------------------------------------------------------------------------

TEST_F(HubTest, PlaybackBarShowsTweenControlsInAdvancedModeOnly) {
    Controls controls(hub);
    // The two modes swap controls: the mute button is shown in classic mode and hidden in advanced
    // mode, the reverse of the tween type box.
    controls.setAdvancedTimelineMode(false);
    EXPECT_FALSE(controls.muteButton()->isHidden());
    controls.onTweenStateUpdated(4, 2, 3);
    EXPECT_TRUE(controls.tweenTypeBox->isHidden()) << "classic mode shows none";
    controls.setAdvancedTimelineMode(true);
    EXPECT_TRUE(controls.muteButton()->isHidden());
    struct Case {
        int step;
        QString shown;
    };
    // Steps without a preset of their own fall to a nearby one: 11 shows "10" and 0 shows "1". 4
    // has its own entry.
    for (const Case& c : {Case{11, "10"}, Case{0, "1"}, Case{4, "4"}}) {
        controls.onTweenStateUpdated(4, 40, c.step);
        EXPECT_EQ(controls.stepBox->currentText(), c.shown) << c.step;
    }
    // The type value 40 from the loop lies beyond the presets and ends on index 16.
    EXPECT_EQ(controls.tweenTypeBox->currentIndex(), 16) << "the nearest end of the presets";
    EXPECT_FALSE(controls.tweenTypeBox->isHidden());
    EXPECT_FALSE(controls.stepBox->isHidden());
    // A prop tween has no step choice, so the step box goes while the type box stays.
    controls.onPropTweenStateUpdated(true, 1);
    EXPECT_TRUE(controls.stepBox->isHidden());
    EXPECT_FALSE(controls.tweenTypeBox->isHidden());
    // The first argument alone decides here: with 0 the type box is hidden, although type and step
    // are valid.
    controls.onTweenStateUpdated(0, 1, 1);
    EXPECT_TRUE(controls.tweenTypeBox->isHidden()) << "no in-betweens follow the key";
    EXPECT_EQ(controls.focusChain().size(), 21);
}

// ---- Status bar ------------------------------------------------------------------------------

TEST_F(HubTest, StatusBarHintsFollowTheToolAndTheFpsFieldClamps) {
    StatusBar bar;
    hub->tools().activeTool = ToolId::Bucket;
    bar.updateInfoText();
    // The bar and its tooltip carry the same hint in two layouts: one line with wide spaces here,
    // line breaks and tabs in the tooltip.
    EXPECT_EQ(bar.infoText(),
              QStringLiteral("Bucket Tool: Click enclosed areas to fill them.              Alt + "
                             "Click - Add fills to a drawing              Ctrl + Alt + Click - "
                             "Pick a color"));
    EXPECT_EQ(bar.infoToolTip(),
              QStringLiteral("Bucket Tool: Click enclosed areas to fill them.\n    Alt + "
                             "Click\t- Add fills to a drawing\n    Ctrl + Alt + Click\t- Pick a "
                             "color"));
    const StatusBar::HintTable hints =
        StatusBar::buildToolHints(QStringLiteral("|"), QStringLiteral(" - "));
    // The table is keyed by the tool number written as decimal text. Each tool from Move to Width
    // needs an entry.
    for (int tool = ToolId::Move; tool <= ToolId::Width; ++tool)
        EXPECT_TRUE(hints.contains(QByteArray::number(tool))) << tool;
    // Comes after the bucket tool, so empty texts show that the old hint is cleared and not merely
    // left without an update.
    hub->tools().activeTool = ToolId::Bind;
    bar.updateInfoText();
    EXPECT_TRUE(bar.infoText().isEmpty()) << "the bone tool has no hint";
    EXPECT_TRUE(bar.infoToolTip().isEmpty());

    hub->tools().activeTool = ToolId::Draw;
    // An active session replaces the draw tool's own hint. Clearing the flag brings the normal
    // hint back at the next update.
    hub->canvasInput().multiStrokeSession.active = true;
    bar.updateInfoText();
    EXPECT_EQ(bar.infoText(),
              QStringLiteral("Draw Connected — next strokes share a figure (Esc to finish)"));
    hub->canvasInput().multiStrokeSession.active = false;
    bar.updateInfoText();
    EXPECT_TRUE(bar.infoText().startsWith(QStringLiteral("Draw Tool:")));

    const int rate = hub->fps;
    bar.setFps(60);
    // The field holds 1 to 30: 60 is shown as 30, and 0 further down as 1.
    EXPECT_EQ(bar.fpsField()->value(), 30);
    EXPECT_EQ(hub->fps, rate) << "showing the rate does not set it";
    bar.setFps(0);
    EXPECT_EQ(bar.fpsField()->value(), 1);

    // The measured rate is rounded to one decimal, so 29.96 reads 30.0. With the last argument
    // false the text is emptied.
    bar.updatePlaybackFps(29.96, 30, true);
    EXPECT_EQ(bar.fpsText(), QStringLiteral("  Playback: 30.0 / 30 fps"));
    bar.updatePlaybackFps(0, 30, false);
    EXPECT_TRUE(bar.fpsText().isEmpty());
}
