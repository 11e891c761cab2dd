/*
 * Tests the properties panel alone, with no hub behind it: tabs and pages, which rows each section
 * shows, what signals edits send, and that loading values sends none. The section switches and
 * update methods stand in for the hub's refresh, while setting or clicking a control stands in for
 * the user. Modes set by a section, such as text or drawing stroke, also decide which signal a
 * later edit takes, so the order of calls within a test matters. Colour choices go through popups
 * or through a replaceable runner, so no modal dialog has to be answered.
 */
#include "panels/Properties.h"

#include "color/ColorPickerPopup.h"
#include "color/SwatchIcon.h"
#include "widgets/HeaderGroupBox.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Asks whether the widget would show if the panel did. The panel is not put on screen, so
// isVisible would be false throughout.
bool shown(const Properties& panel, const QWidget* widget) {
    return widget->isVisibleTo(&panel);
}

// Every signal of the panel, counted.
class SignalCounter {
public:
    // Starts at methodOffset to take the panel's own signals and leave out those inherited from
    // QWidget and QObject. Signals added to the class later are picked up without a change here.
    // The counter must be created after the panel and before the calls it watches.
    explicit SignalCounter(Properties& panel) {
        const QMetaObject* meta = panel.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.push_back(std::make_unique<QSignalSpy>(&panel, method));
        }
    }
    // Gives the signatures of the signals that were sent, so a failing check can name them instead
    // of just a number.
    QStringList fired() const {
        QStringList names;
        for (const auto& spy : m_spies) {
            if (spy->count() > 0)
                names.append(QString::fromLatin1(spy->signal()));
        }
        return names;
    }

private:
    // Held by pointer because a QSignalSpy is a QObject and cannot be copied or moved inside the
    // vector.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace

// A new panel describes the scene with nothing selected. There is a tab for the library from the
// start but no page, hence five tabs and four pages.
TEST(PropertiesFrame, StartsOnTheSceneWithFiveTabs) {
    Properties panel;
    EXPECT_EQ(panel.width(), 270);
    EXPECT_EQ(panel.objectName(), QStringLiteral("PropertiesPanel"));
    ASSERT_EQ(panel.tabBar->count(), 5);
    EXPECT_EQ(panel.tabBar->tabToolTip(2), QStringLiteral("FX"));
    EXPECT_EQ(panel.tabBar->tabData(4).toString(), QStringLiteral("Library"));
    EXPECT_TRUE(panel.tabBar->tabText(0).isEmpty()) << "icons only";
    EXPECT_EQ(panel.pageStack->count(), 4) << "the library page comes with its widget";

    // Only the background group, the tweening group and "New Clip".
    for (QWidget* widget : std::initializer_list<QWidget*>{
             panel.backgroundGroup, panel.backgroundColorButton, panel.chooseBackgroundButton,
             panel.tweeningGroup, panel.newClipButton})
        EXPECT_TRUE(shown(panel, widget)) << widget->metaObject()->className();
    EXPECT_FALSE(shown(panel, panel.clearBackgroundButton)) << "no image";
    // These belong to figures, segments or clips being edited, so none may show before something
    // is selected.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{panel.positionPanel,       panel.thicknessRow,
                                         panel.opacityRow,          panel.scaleRow,
                                         panel.figureButtonsRow,    panel.flipRow,
                                         panel.segmentColorGroup,   panel.textGroup,
                                         panel.poseGroup,           panel.deformGroup,
                                         panel.clippingGroup,       panel.dynamicsGroup,
                                         panel.filledGroup,         panel.polyfillOutlineGroup,
                                         panel.wobbleGroup,         panel.morphsGroup,
                                         panel.convertToClipButton, panel.editClipButton,
                                         panel.gradientGroup,       panel.morphPanelButton,
                                         panel.sceneContextCheck})
        EXPECT_FALSE(shown(panel, widget)) << widget->metaObject()->className();

    // The argument is the background image: 3 names one and brings up the clear button, while -1
    // stands for none.
    panel.showSceneProperties(3);
    EXPECT_TRUE(shown(panel, panel.clearBackgroundButton));
    panel.setAdvancedMode(true);
    EXPECT_FALSE(shown(panel, panel.tweeningGroup));
    panel.showSceneProperties(-1);
    EXPECT_FALSE(shown(panel, panel.tweeningGroup)) << "advanced mode keeps it hidden";
    // The wish to show the tweening group is kept apart from whether it shows. Advanced mode hides
    // the group without touching the wish, so it returns when the mode ends.
    EXPECT_TRUE(panel.tweeningWanted);
    panel.setAdvancedMode(false);
    EXPECT_TRUE(shown(panel, panel.tweeningGroup)) << "still wanted";
}

TEST(PropertiesFrame, UserTabsRefreshAndProgrammaticSwitchesDoNot) {
    Properties panel;
    auto* library = new QWidget;
    // The first widget becomes the fifth page, and the page stack then owns it.
    panel.setLibraryWidget(library);
    // This one is ignored, so it gets the panel as its parent in order to be deleted with it.
    panel.setLibraryWidget(new QWidget(&panel));
    ASSERT_EQ(panel.pageStack->count(), 5) << "a second library widget is ignored";
    QSignalSpy refreshes(&panel, &Properties::refreshRequested);

    // (tab, refreshes?)
    const std::pair<int, bool> picks[] = {{1, true}, {2, true}, {3, true}, {0, false}, {4, false}};
    for (const auto& [tab, refresh] : picks) {
        refreshes.clear();
        panel.tabBar->setCurrentIndex(tab);
        EXPECT_EQ(panel.currentPage(), tab);
        EXPECT_EQ(refreshes.count(), refresh ? 1 : 0) << tab;
    }
    refreshes.clear();
    // The methods below switch the page from code and must move the tab bar with it, but without
    // asking for a refresh as a user's click on these tabs would.
    panel.showFxFrameOnly();
    EXPECT_TRUE(panel.isFxOpen());
    EXPECT_EQ(panel.tabBar->currentIndex(), 2);
    panel.showPhysicsTab();
    EXPECT_TRUE(panel.isPhysicsTabOpen());
    panel.showLibraryTab();
    EXPECT_TRUE(panel.isLibraryTabOpen());
    EXPECT_EQ(refreshes.count(), 0);

    panel.tabBar->setCurrentIndex(1);
    // Toggling FX opens it just from the properties page. From Sound the first call returns to the
    // properties, and the second one opens FX.
    panel.toggleFx();
    EXPECT_EQ(panel.currentPage(), Properties::PropertiesPage) << "Sound goes back, not to FX";
    panel.toggleFx();
    EXPECT_TRUE(panel.isFxOpen());
    // The library toggle does open from another tab, here FX, and the second call goes back to the
    // properties page and not to FX.
    panel.toggleLibraryTab();
    EXPECT_TRUE(panel.isLibraryTabOpen());
    panel.toggleLibraryTab();
    EXPECT_EQ(panel.currentPage(), Properties::PropertiesPage);
}

// Removing the Sound tab while it is open has to move the panel to the properties page, or it
// would show a page without a tab. If another page is open, that page stays and just the tab
// disappears.
TEST(PropertiesFrame, SoundTabGoesAwayWithTheSceneLevel) {
    Properties panel;
    panel.tabBar->setCurrentIndex(1);
    ASSERT_TRUE(panel.isSoundTabOpen());
    panel.setSoundTabAvailable(false);
    EXPECT_EQ(panel.currentPage(), Properties::PropertiesPage);
    EXPECT_EQ(panel.tabBar->currentIndex(), 0);
    EXPECT_FALSE(panel.tabBar->isTabVisible(1));

    panel.setSoundTabAvailable(true);
    panel.tabBar->setCurrentIndex(2);
    // Below the scene level the panel edits a clip: the finish button and the scene context box
    // appear, and the Sound tab is hidden.
    panel.setSceneLevel(false);
    EXPECT_TRUE(panel.isFxOpen()) << "another page stays";
    EXPECT_FALSE(panel.tabBar->isTabVisible(1));
    EXPECT_TRUE(shown(panel, panel.finishClipEditButton));
    EXPECT_TRUE(shown(panel, panel.sceneContextCheck));
    panel.setSceneLevel(true);
    EXPECT_TRUE(panel.tabBar->isTabVisible(1));
    EXPECT_FALSE(shown(panel, panel.morphPanelButton));
}

TEST(PropertiesFrame, FocusLandsOnAUsefulEditorOfThePage) {
    Properties panel;
    EXPECT_EQ(panel.focusProxy(), panel.xEdit) << "hidden only through its panel";
    panel.showFigureSection();
    // A section switch does not by itself settle the focus here; the tests call this afterwards so
    // that the proxy fits the rows now showing.
    panel.updateFocusProxy();
    EXPECT_EQ(panel.focusProxy(), panel.xEdit);
    panel.showLimbSection();
    // A limb has its length field where a figure has x, so the proxy must leave the hidden x
    // field.
    panel.updateFocusProxy();
    EXPECT_EQ(panel.focusProxy(), panel.lengthEdit);

    auto* library = new QWidget;
    auto* search = new QWidget(library);
    // The library names its own search field, and the panel must follow that proxy instead of
    // giving the focus to the library widget itself.
    library->setFocusProxy(search);
    panel.setLibraryWidget(library);
    panel.showLibraryTab();
    EXPECT_EQ(panel.focusProxy(), search);
    panel.showPhysicsTab();
    EXPECT_EQ(panel.focusProxy(), panel.pageStack) << "the physics editors come later";
    // Called from the physics tab, this still returns to the properties page. The limb section was
    // left in place there, so its length field gets the focus again.
    panel.hideFx();
    EXPECT_TRUE(panel.currentPage() == Properties::PropertiesPage);
    EXPECT_EQ(panel.focusProxy(), panel.lengthEdit);
}

TEST(PropertiesFrame, PositionSettersAndCancel) {
    Properties panel;
    panel.showLengthAngle();
    // The field's limit applies to a value set from code: 400 becomes 360 and is not wrapped to
    // 40, although wrapAngle is set on the field.
    panel.setAngleValue(400);
    EXPECT_DOUBLE_EQ(panel.angleEdit->value(), 360.0) << "clamped to the field";
    // The field keeps one decimal, so 12.34 is stored as 12.3.
    panel.setXValue(12.34);
    EXPECT_DOUBLE_EQ(panel.xEdit->value(), 12.3);
    EXPECT_TRUE(shown(panel, panel.lengthEdit));
    EXPECT_FALSE(shown(panel, panel.xEdit));
    panel.hidePositionPanel();
    EXPECT_FALSE(shown(panel, panel.positionPanel));
    EXPECT_TRUE(panel.angleEdit->wrapAngle);
}

// Each user edit leaves as the signal its row names, with the dragging flag.
TEST(PropertiesControls, EditsLeaveAsTheirSignals) {
    // One panel serves all rows of the table, and nothing is reset in between. A row that selects
    // an index must therefore pick one that differs from the control's state, as choosing the
    // current index sends no signal.
    Properties panel;
    panel.showTextSection();
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* signal;
        QVariantList arguments;
    };
    // Whole-number signals drop the fraction here and do not round: an opacity of 128.7 leaves as
    // 128 and a text width of 3.9 as 3. The look pad turns its vertical axis over, so 20 leaves as
    // -20, and clip index 0 means "Next" and leaves as -1.
    const std::vector<Case> cases = {
        {"opacity drag",
         [&] { emit panel.opacitySlider->valueChanged(128.7, true); },
         "opacityChangedSignal(int,bool)",
         {128, true}},
        {"thickness",
         [&] { emit panel.thicknessSlider->valueChanged(7, false); },
         "thicknessChanged(double,bool)",
         {7.0, false}},
        {"scale",
         [&] { emit panel.scaleSlider->valueChanged(2.5, true); },
         "scaleChanged(double,bool)",
         {2.5, true}},
        {"cap",
         [&] { panel.capStyleToggle->setCurrentIndex(2); },
         "capStyleChangedSignal(int)",
         {2}},
        {"bend curl",
         [&] { panel.bendModeToggle->setCurrentIndex(1); },
         "segmentBendyChangedSignal(bool)",
         {true}},
        {"taper middle",
         [&] { emit panel.taperMiddleSlider->valueChanged(-4.5, false); },
         "taperMiddleChangedSignal(double,bool)",
         {-4.5, false}},
        {"clip mask",
         [&] { panel.clipMaskToggle->setCurrentIndex(1); },
         "clipMaskModeChangedSignal(int)",
         {1}},
        {"order above",
         [&] { panel.drawOrderCombo->setCurrentIndex(1); },
         "polyfillOrderChangedSignal(int)",
         {1}},
        {"outline width",
         [&] { emit panel.polyfillOutlineWidthSlider->valueChanged(2.5, false); },
         "polyfillStrokeWidthChangedSignal(double,bool)",
         {2.5, false}},
        {"empty text",
         [&] {
             {
                 // The text is set to "x" with signals blocked, so that clearing it is a real
                 // change and the only one counted. An empty text leaves as the standard prompt.
                 const QSignalBlocker blocker(panel.textEdit);
                 panel.textEdit->setPlainText(QStringLiteral("x"));
             }
             panel.textEdit->clear();
         },
         "textChangedSignal(QString)",
         {QStringLiteral("Insert Text Here")}},
        {"text width",
         [&] { emit panel.textOutlineWidthSlider->valueChanged(3.9, true); },
         "strokeWidthChangedSignal(int,bool)",
         {3, true}},
        {"boil hold",
         [&] { emit panel.boilHoldSlider->valueChanged(4, false); },
         "wobbleBoilHoldFramesChangedSignal(int,bool)",
         {4, false}},
        {"interpolation",
         [&] { panel.interpolationCombo->setCurrentIndex(16); },
         "interpolationChangedSignal(int)",
         {16}},
        {"horizontal flipped",
         [&] { panel.textGradientCombo->setCurrentIndex(3); },
         "gradientDirectionChangedSignal(int)",
         {3}},
        {"first preset",
         [&] { panel.textGradientCombo->setCurrentIndex(6); },
         "gradientDirectionChangedSignal(int)",
         {6}},
        {"look pad",
         [&] { emit panel.lookPad->valueChanged(10, 20, true); },
         "lookOffsetChangedSignal(double,double,bool)",
         {10.0, -20.0, true}},
        {"clip index next",
         [&] { emit panel.clipIndexSlider->valueChanged(0, false); },
         "clipIndexChanged(int,bool)",
         {-1, false}},
    };
    for (const Case& c : cases) {
        // Looks the signal up by its normalised signature, without spaces or argument names. A
        // misspelt or changed one gives -1, and the ASSERT stops before it is used.
        const int index = panel.metaObject()->indexOfSignal(c.signal);
        ASSERT_GE(index, 0) << c.signal;
        // A new spy for each row, created before its edit, keeps the counts of the rows apart.
        QSignalSpy spy(&panel, panel.metaObject()->method(index));
        c.edit();
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(spy.first(), c.arguments) << c.name;
    }
}

// The same controls serve figures and drawn strokes, and the section shown last decides which
// signal an edit becomes. The rest checks controls that enable each other and values that wait for
// the release.
TEST(PropertiesControls, ModesRouteEditsAndSlidersWaitForRelease) {
    Properties panel;
    QSignalSpy figureThickness(&panel, &Properties::thicknessChanged);
    QSignalSpy strokeThickness(&panel, &Properties::drawingStrokeThicknessChangedSignal);
    QSignalSpy closed(&panel, &Properties::drawingStrokeClosedChangedSignal);
    QSignalSpy filled(&panel, &Properties::drawingStrokeFilledChangedSignal);
    QSignalSpy toggleFill(&panel, &Properties::toggleFill);
    // In figure mode the box changes but nothing is sent. It also leaves the box checked, so that
    // unchecking it below is a real change in stroke mode.
    panel.closedCheck->setChecked(true);
    EXPECT_EQ(closed.count(), 0) << "a figure has no closed stroke";
    // From here on the thickness, filled and closed controls speak for the stroke. The figure's
    // own thickness and fill signals must stay silent.
    panel.showDrawingStrokeSection();
    emit panel.thicknessSlider->valueChanged(4, true);
    panel.filledGroup->setChecked(false);
    panel.closedCheck->setChecked(false);
    EXPECT_EQ(figureThickness.count(), 0);
    EXPECT_EQ(strokeThickness.count(), 1);
    EXPECT_EQ(filled.count(), 1);
    EXPECT_EQ(toggleFill.count(), 0);
    EXPECT_EQ(closed.count(), 1);

    // Static then Smart: each disables the other.
    QSignalSpy statics(&panel, &Properties::staticChangedSignal);
    panel.staticCheck->setChecked(true);
    EXPECT_EQ(statics.count(), 1);
    EXPECT_FALSE(panel.smartCheck->isEnabled());
    panel.staticCheck->setChecked(false);
    EXPECT_TRUE(panel.smartCheck->isEnabled());
    panel.rubberCheck->setChecked(true);
    EXPECT_TRUE(panel.rubberBendSlider->isEnabled());
    // Switched on and off again, so that the slider is seen to be disabled by the box and not
    // merely by its starting state.
    panel.boilCheck->setChecked(true);
    panel.boilCheck->setChecked(false);
    EXPECT_FALSE(panel.boilHoldSlider->isEnabled());

    QSignalSpy frames(&panel, &Properties::tweenFramesChangedSignal);
    // Setting the value from code sends nothing. The drag report below it is silent too, and just
    // the one with false is passed on.
    panel.tweenFramesSlider->setValue(9);
    emit panel.tweenFramesSlider->valueChanged(9, true);
    EXPECT_EQ(frames.count(), 0) << "nothing while dragging";
    emit panel.tweenFramesSlider->valueChanged(9, false);
    ASSERT_EQ(frames.count(), 1);
    EXPECT_EQ(frames.first().first().toInt(), 9);

    QSignalSpy style(&panel, &Properties::fontStyleChangedSignal);
    // Checking the box from code is not a user's edit and sends nothing; the click on bold does.
    // Its value of 3 covers both buttons, so the signal carries the whole style and not the one
    // change.
    panel.italicButton->setChecked(true);
    panel.boldButton->click();
    ASSERT_EQ(style.count(), 1);
    EXPECT_EQ(style.first().first().toInt(), 3);
}

// The position in the name list is also the key for presetPaint. Index 5 is still a direction and
// gives no paint, and index 6 is the first preset with stops of its own.
TEST(PropertiesControls, GradientListAndSegmentGradientSwitch) {
    const QStringList names = Properties::gradientDirectionNames();
    EXPECT_EQ(names.size(), 174);
    EXPECT_EQ(names[3], QStringLiteral("Horizontal Flipped"));
    EXPECT_TRUE(names.contains(QStringLiteral("Youth")));
    EXPECT_FALSE(names.contains(QStringLiteral("YoungPassion")));
    EXPECT_FALSE(Properties::presetPaint(5)) << "directions carry no colours";
    const auto preset = Properties::presetPaint(6);
    ASSERT_TRUE(preset);
    EXPECT_GE(preset->stops.size(), 2u);

    // The type is registered before the spy exists, so that the spy can store the gradient it
    // receives.
    qRegisterMetaType<GradientData>();
    Properties panel;
    QSignalSpy paints(&panel, &Properties::segmentGradientChangedSignal);
    GradientData two = GradientData::fromColors(Qt::red, Qt::blue, GradientData::Radial);
    // Loads red to blue as the current gradient. Switching the gradient off then reduces it to its
    // first colour, a single red stop, and leaves the radial type in place for when it is switched
    // on again.
    panel.updateSegmentGradient(two);
    panel.segmentGradientChanged(false);
    ASSERT_EQ(paints.count(), 1);
    const auto solid = paints.first().first().value<GradientData>();
    ASSERT_EQ(solid.stops.size(), 1u);
    EXPECT_EQ(solid.firstColor(), QColor(Qt::red));
    EXPECT_EQ(solid.type, two.type) << "the shape is kept";
}

// Every section switch shows its own rows whatever came before.
TEST(PropertiesSections, EachSwitchShowsItsRows) {
    Properties panel;
    using Switch = void (Properties::*)();
    // Each row names a switch as a pointer to a member function, with widgets that must show after
    // it and widgets that must not. The lists hold the telling rows and are not complete.
    struct Case {
        const char* name;
        Switch show;
        std::vector<QWidget*> visible;
        std::vector<QWidget*> hidden;
    };
    const std::vector<Case> cases = {
        {"figure",
         &Properties::showFigureSection,
         {panel.positionPanel, panel.xEdit, panel.scaleRow, panel.thicknessRow,
          panel.figureColorButton, panel.capStyleToggle, panel.wobbleGroup,
          panel.convertToClipButton, panel.figureButtonsRow},
         {panel.lengthEdit, panel.opacityRow, panel.poseGroup, panel.backgroundGroup,
          panel.newClipButton}},
        {"stroke",
         &Properties::showDrawingStrokeSection,
         {panel.filledGroup, panel.fillColorButton, panel.closedCheck, panel.joinStyleRow,
          panel.clippingGroup, panel.thicknessRow},
         {panel.positionPanel, panel.poseGroup, panel.drawOverCheck, panel.scaleRow}},
        {"text",
         &Properties::showTextSection,
         {panel.textGroup, panel.textGradientGroup, panel.textOutlineGroup, panel.scaleRow},
         {panel.gradientGroup, panel.thicknessRow, panel.positionPanel}},
        {"limb",
         &Properties::showLimbSection,
         {panel.lengthEdit, panel.segmentColorGroup, panel.squashStretchCheck,
          panel.dontRotateChildrenCheck, panel.poseGroup, panel.deformGroup, panel.dynamicsGroup,
          panel.clippingGroup, panel.bendModeRow},
         {panel.xEdit, panel.adjustHandlesButton, panel.flipRow, panel.opacityRow}},
        {"bendy",
         &Properties::showBendyLimbSection,
         {panel.poseGroup, panel.rubberCheck},
         {panel.squashStretchCheck, panel.dontRotateChildrenCheck}},
        {"image segment",
         &Properties::showImageSegmentSection,
         {panel.adjustHandlesButton, panel.flipRow, panel.opacityRow},
         {panel.segmentColorGroup}},
        {"shape",
         &Properties::showShapeSection,
         {panel.segmentColorGroup},
         {panel.adjustHandlesButton, panel.flipRow, panel.opacityRow}},
        {"drawing segment",
         &Properties::showDrawingSegmentSection,
         {panel.adjustHandlesButton, panel.flipRow},
         {panel.segmentColorGroup, panel.capStyleToggle}},
        {"polyfill",
         &Properties::showPolyfillSection,
         {panel.polyfillColorButton, panel.polyfillOutlineGroup},
         {panel.positionPanel, panel.thicknessRow}},
        {"clip segment",
         &Properties::showClipSegmentSection,
         {panel.editClipButton, panel.splitClipButton, panel.opacityRow},
         {panel.flipHButton, panel.segmentColorGroup}},
        {"none",
         &Properties::hideAllSections,
         {},
         {panel.positionPanel, panel.figureButtonsRow, panel.backgroundGroup, panel.newClipButton}},
    };
    // Brings up scene rows and then image segment rows before each switch, so that the section
    // under test has to hide what both left behind. Without this, a switch that forgets to hide a
    // row could pass.
    for (const Case& c : cases) {
        panel.showSceneProperties(1);
        panel.showImageSegmentSection();
        (panel.*c.show)();
        for (QWidget* widget : c.visible)
            EXPECT_TRUE(shown(panel, widget)) << c.name << " " << widget->metaObject()->className();
        for (QWidget* widget : c.hidden)
            EXPECT_FALSE(shown(panel, widget))
                << c.name << " " << widget->metaObject()->className();
        EXPECT_FALSE(shown(panel, panel.tweeningGroup)) << c.name;
    }
    // The stroke row above expects this box to be hidden; with a clip being edited the same
    // section shows it.
    panel.setEditingClip(true);
    panel.showDrawingStrokeSection();
    EXPECT_TRUE(shown(panel, panel.drawOverCheck)) << "only while a clip is edited";

    panel.showTextSection();
    EXPECT_TRUE(panel.textMode);
    // The colour popup's options follow the section: the extra page is 0 for text and 2 for
    // figures.
    EXPECT_EQ(panel.figureColorPopup->modeOptions().extraPage, 0);
    panel.showFigureSection();
    EXPECT_FALSE(panel.colorIsGradient);
    EXPECT_EQ(panel.figureColorPopup->modeOptions().extraPage, 2);
}

// The update interface writes values and never emits.
TEST(PropertiesUpdates, SettersEmitNothing) {
    Properties panel;
    // Made before the first setter and checked once at the end, so it covers the whole run. A
    // setter added between the two is covered as well.
    SignalCounter counter(panel);
    // The flag picks the meaning of the slider: false shows the value as a factor, true as a
    // thickness.
    panel.updateThickness(3.5, false);
    EXPECT_EQ(panel.thicknessLabel->text(), QStringLiteral("Factor: "));
    EXPECT_DOUBLE_EQ(panel.thicknessSlider->editValue(), 3.5);
    // A value beyond the slider's range is cut to 1000 without a signal, which would otherwise
    // come back as an edit.
    panel.updateThickness(2000, true);
    EXPECT_EQ(panel.thicknessLabel->text(), QStringLiteral("Thickness: "));
    EXPECT_DOUBLE_EQ(panel.thicknessSlider->editValue(), 1000.0) << "clamped";
    panel.updateDrawingStrokeThickness(2.5);
    EXPECT_DOUBLE_EQ(panel.thicknessSlider->editValue(), 2.5);
    // The arguments are the stored index and the number of frames. The slider counts from one, so
    // index 2 reads "Index: 3", and -1 sits at 0 as "Next".
    panel.updateIndex(-1, 4);
    EXPECT_EQ(panel.clipIndexLabel->text(), QStringLiteral("Index: Next"));
    EXPECT_DOUBLE_EQ(panel.clipIndexSlider->editValue(), 0.0);
    panel.updateIndex(2, 4);
    EXPECT_EQ(panel.clipIndexLabel->text(), QStringLiteral("Index: 3"));
    panel.updateIndex(0, 1);
    // Checks the slider's own hidden flag, since its section is not open and it would not show in
    // either case.
    EXPECT_TRUE(panel.clipIndexSlider->isHidden()) << "one frame has no index";
    panel.updatePolyfillOrder(1);
    EXPECT_EQ(panel.drawOrderCombo->currentIndex(), 1);
    // An unknown draw order selects nothing, where the cap style and interpolation below are cut
    // to their last entry: 9 becomes 2 and 40 becomes 16.
    panel.updatePolyfillOrder(7);
    EXPECT_EQ(panel.drawOrderCombo->currentIndex(), -1);
    panel.updateCapStyle(9);
    EXPECT_EQ(panel.capStyleToggle->currentIndex(), 2);
    panel.updateInterpolation(40);
    EXPECT_EQ(panel.interpolationCombo->currentIndex(), 16);
    panel.updateStatic(true);
    EXPECT_FALSE(panel.smartCheck->isEnabled());
    panel.updateClipsChildren(true);
    EXPECT_FALSE(panel.maskOnlyCheck->isHidden());
    panel.updateText(QStringLiteral("Hi"));
    panel.updateFont(QStringLiteral("Sans"));
    panel.updateFontStyle(3);
    EXPECT_TRUE(panel.boldButton->isChecked());
    panel.updateGradientDirection(4);
    panel.updateUseGradient(true);
    panel.updateSegmentBendMode(true);
    panel.updateDrawingStrokeJoinStyle(1);
    panel.updateClipMaskMode(1);
    panel.updateDynamics(true, 1, 2, 3, false);
    panel.updateWobble(true);
    panel.updateFilled(false);
    panel.updateColor(Qt::red);
    panel.updateSegmentGradient(GradientData::fromColors(Qt::red, Qt::green, 2));
    panel.updateBackgroundGradient(GradientData::fromColor(Qt::blue));
    panel.updateLookTarget(true, true);
    panel.updateBlendFrames(true, true);
    EXPECT_TRUE(counter.fired().isEmpty()) << counter.fired().join(QLatin1Char(' ')).toStdString();
    // The group was checked by loading a gradient of two colours, so the check box follows the
    // data and still sent no signal.
    EXPECT_TRUE(panel.segmentGradientGroup->isChecked());
}

TEST(PropertiesColors, PopupsPassTheDragOnAndFillOnlySendsOneColour) {
    Properties panel;
    panel.updateColor(Qt::red);
    QSignalSpy colors(&panel, &Properties::colorChanged);
    panel.showFigureSection();
    panel.showFigureColorPopup();
    EXPECT_EQ(panel.figureColorPopup->linkedColorTarget(), 0);
    QSlider* alpha = panel.figureColorPopup->alphaSlider();
    // Emitted by hand to mark the start of a drag. The change of value that follows is then
    // reported with the dragging flag set, and the alpha of 100 arrives within the colour.
    emit alpha->sliderPressed();
    alpha->setValue(100);
    ASSERT_EQ(colors.count(), 1);
    EXPECT_TRUE(colors.first().at(1).toBool()) << "the drag goes on";
    EXPECT_EQ(colors.first().at(0).value<QColor>().alpha(), 100);
    panel.figureColorPopup->close();

    panel.showFilledShapeSection();
    QSignalSpy fills(&panel, &Properties::fillColorChanged);
    QSignalSpy paints(&panel, &Properties::fillPaintChangedSignal);
    FillPaintData gradient;
    gradient.paint = GradientData::fromColors(Qt::green, Qt::blue, 0);
    gradient.paintMode = FillPaintData::Gradient;
    // With a filled shape, a gradient edit is reduced to its first colour, green, and sent as a
    // plain fill colour. The paint signal stays silent, so the receiver gets one message and not
    // two.
    panel.figureFillPaintEdited(gradient, false);
    ASSERT_EQ(fills.count(), 1);
    EXPECT_EQ(fills.first().first().value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(paints.count(), 0);

    // Text figures open on their gradient with the text target.
    panel.showTextSection();
    // In text mode the popup opens with this gradient and both of its stops. Its link target is 9,
    // where it was 0 for a figure.
    panel.updateFigureColorGradient(GradientData::fromColors(Qt::red, Qt::blue, 0));
    panel.showFigureColorPopup();
    EXPECT_EQ(panel.figureColorPopup->linkedColorTarget(), 9);
    EXPECT_EQ(panel.figureColorPopup->gradient().stops.size(), 2u);
    panel.figureColorPopup->close();

    QSignalSpy outline(&panel, &Properties::polyfillStrokeColorChangedSignal);
    QSignalSpy outlinePaint(&panel, &Properties::polyfillStrokeGradientChangedSignal);
    // The number of stops picks the signal: a single black stop is sent as a colour, black to
    // white as a gradient, and neither edit sends both.
    panel.polyfillStrokeColorEdited(GradientData::fromColor(Qt::black), false);
    panel.polyfillStrokeColorEdited(GradientData::fromColors(Qt::black, Qt::white, 0), false);
    EXPECT_EQ(outline.count(), 1);
    EXPECT_EQ(outlinePaint.count(), 1);

    // A cancelled "Select Color" changes nothing.
    QSignalSpy gradientColors(&panel, &Properties::gradientColorChangedSignal);
    // The runner takes the place of the modal colour dialog, which would wait for a user. An empty
    // optional is a cancel, a value is the colour chosen.
    panel.setColorRunner([](QWidget*, QColor) { return std::optional<QColor>(); });
    panel.setGradientColor();
    EXPECT_EQ(gradientColors.count(), 0);
    panel.setColorRunner([](QWidget*, QColor) { return std::optional<QColor>(Qt::yellow); });
    panel.setGradientColor();
    EXPECT_EQ(gradientColors.count(), 1);
    EXPECT_EQ(panel.gradientColor, QColor(Qt::yellow));
}

TEST(PropertiesColors, ASwatchIsSetOnlyWhenItsPictureChanges) {
    Properties panel;
    // Draws the button's icon at the swatch size so that it can be compared pixel by pixel with
    // one made directly for the same colour.
    const auto shownImage = [&panel] {
        return panel.backgroundColorButton->icon().pixmap(QSize(42, 20)).toImage();
    };
    const auto swatchImage = [](const QColor& color) {
        return makeSwatchIcon(QSize(42, 20), GradientData::fromColor(color), false)
            .pixmap(QSize(42, 20))
            .toImage();
    };
    panel.updateBackgroundGradient(GradientData::fromColor(Qt::blue));
    // The cache key identifies the icon's contents. Setting a newly made icon would change it even
    // if the picture were equal, so an unchanged key shows that no icon was set.
    const qint64 blue = panel.backgroundColorButton->icon().cacheKey();
    EXPECT_EQ(shownImage(), swatchImage(Qt::blue));
    // Setting an icon repaints the button: the same swatch is not set again.
    panel.updateBackgroundGradient(GradientData::fromColor(Qt::blue));
    // The preview refresh goes through the same comparison and must also leave the icon alone.
    panel.updateBackgroundColorPreview();
    EXPECT_EQ(panel.backgroundColorButton->icon().cacheKey(), blue);
    // A different colour must still get through: the key changes and the picture is the red
    // swatch, so the comparison does not hold back real changes.
    panel.updateBackgroundGradient(GradientData::fromColor(Qt::red));
    EXPECT_NE(panel.backgroundColorButton->icon().cacheKey(), blue);
    EXPECT_EQ(shownImage(), swatchImage(Qt::red));
}
