// The effects page as a user reaches it: a new stick figure gets a Glow from
// the figure effect picker, a drag of its Radius slider is one undo step and
// shows on the canvas; the scene picker adds Particles and the preset list
// makes them snow.
#include "DarkLook.h"
#include "FxPickerClicks.h"
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "canvas/handles/EffectHandles.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "fx/AuraChain.h"
#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxPickerRow.h"
#include "fx/FxPropertyKeyBar.h"
#include "fx/FxService.h"
#include "fx/GlowFxWidget.h"
#include "fx/LightSceneFxWidget.h"
#include "fx/ParticleSceneFxWidget.h"
#include "fx/SegmentAuraFxWidget.h"
#include "geometry/Utilities.h"
#include "model/SegmentShape.h"
#include "panels/FxStacksPage.h"
#include "panels/Properties.h"
#include "particles/ParticlePresetCombo.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineF>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

namespace {

// Paints until two paints in a row agree and returns the last.
QImage settledCanvas(Viewer& viewer) {
    QImage last;
    // Twenty rounds at most, so a canvas that keeps changing cannot hang the test: the caller then
    // gets the twentieth picture and no failure is raised here.
    for (int i = 0; i < 20; ++i) {
        paintCanvas(viewer);
        QCoreApplication::processEvents();
        QImage now = readCanvas(viewer);
        // Round 0 has nothing to compare with. For pictures A, B, B the loop ends at i = 2 and
        // returns B, so a canvas that is already still takes two paints.
        if (i > 0 && now == last)
            break;
        last = std::move(now);
    }
    return last;
}

// The slider of a card's row under that label.
SliderEdit* rowSlider(QWidget* card, const QString& label) {
    // The label and its slider meet two levels up, so the search climbs to the label's grandparent
    // and takes the first SliderEdit anywhere below it. The text must match exactly. Null means
    // that no such row was found, which callers check before use.
    for (QLabel* name : card->findChildren<QLabel*>())
        if (name->text() == label && name->parentWidget() && name->parentWidget()->parentWidget())
            return name->parentWidget()->parentWidget()->findChild<SliderEdit*>();
    return nullptr;
}

// Brings a control of the effects page into view.
void scrollTo(Properties* panel, QWidget* control) {
    // Scroll areas may be nested, so each one that holds the control is scrolled, not just the
    // first. isAncestorOf() is false for the widget itself, so an area's own content widget moves
    // nothing in that area.
    for (QScrollArea* scroll : panel->findChildren<QScrollArea*>())
        if (scroll->widget() && scroll->widget()->isAncestorOf(control))
            scroll->ensureWidgetVisible(control);
    // Lets events queued by the scrolling run before the caller clicks the control or takes a
    // picture.
    QCoreApplication::processEvents();
}

// Opens a closed section of a card by its header.
void openSection(Properties* panel, QWidget* card, const QString& title) {
    for (QPushButton* header : card->findChildren<QPushButton*>()) {
        // The title is compared with the end of the text, so a header may carry a prefix before
        // it. An open section is a checked header and is passed over, because a click would close
        // it again. A title that matches nothing changes nothing.
        if (header->isCheckable() && header->text().endsWith(title) && !header->isChecked()) {
            scrollTo(panel, header);
            QTest::mouseClick(header, Qt::LeftButton);
        }
    }
}

// Finds hidden labels too, which lets a test ask a row that should be out of sight for
// isVisible(). The text must match in full, colon included; otherwise the result is null.
QLabel* cardLabel(QWidget* card, const QString& text) {
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

int changedPixels(const QImage& a, const QImage& b) {
    // Pictures of different sizes count as wholly changed, so a "greater than" check on them
    // passes and a "less than" check fails.
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    // Looks at every second pixel of every second row, about a quarter of the picture. A 200 by
    // 100 picture gives 100 * 50 = 5000 samples, and a result of 100 stands for roughly 400
    // changed pixels. Thresholds in the tests are in samples.
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

} // namespace

// The helpers work on the base fixture's window and on the Director singleton. Tests act through
// the widgets and then read the resulting stacks from the Director, so both the controls and their
// link to the scene are exercised.
class EffectCardsPath : public MainWindowTest {
protected:
    // Looks the panel up by its object name; the result is null if the window has no such child,
    // so tests assert on it first.
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
    // A new stick figure with an Energy effect from the picker; its id.
    int newStickFigureWithEnergy(FxStacksPage* stacks) {
        QAction* newStickFigure = Commands::instance()->find(QStringLiteral("new_zelk"));
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here and -1 tells the caller to stop.
        EXPECT_TRUE(newStickFigure);
        if (!newStickFigure)
            return -1;
        newStickFigure->trigger();
        // The picker works on the selected figure, so this relies on the command leaving the new
        // figure selected. With a negative id the picker is not touched and the id is handed on
        // for the caller's check.
        const int figureId = Director::instance()->effects().firstSelectedFigureId();
        if (figureId >= 0)
            chooseInPicker(window.get(), stacks->figurePicker(), FigureFx::Energy);
        return figureId;
    }
    // The figure as the playhead shows it.
    static Figure shownFigure(int figureId) {
        // Reads the current layer at the playhead, so a figure on another layer is not found.
        // Without a match the result is a default-built Figure, not an error.
        Director* hub = Director::instance();
        for (const Figure& candidate :
             hub->frames().getFiguresAt(hub->playback().playhead, hub->currentLayer))
            if (candidate.id == figureId)
                return candidate;
        return Figure();
    }
};

TEST_F(EffectCardsPath, GlowFromThePickerAndSnowFromThePresetList) {
    Director* hub = Director::instance();
    // The picture comparisons below need effects to be drawn, so the preview and the scene effects
    // are on before the first picture is taken.
    window->toggleFxPreview(true);
    hub->display().showSceneFx = true;
    QAction* newStickFigure = Commands::instance()->find(QStringLiteral("new_zelk"));
    ASSERT_TRUE(newStickFigure);
    EXPECT_EQ(newStickFigure->text(), QStringLiteral("New Stick Figure"));
    newStickFigure->trigger();
    const int figureId = hub->effects().firstSelectedFigureId();
    ASSERT_GE(figureId, 0) << "the new figure is selected";

    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    panel->tabBar->setCurrentIndex(Properties::FxPage);
    ASSERT_EQ(panel->currentPage(), Properties::FxPage);
    Viewer* viewer = window->viewer();
    // Taken with the figure in place and the effects page already open. If opening the page
    // changed the canvas size, that could not be mistaken for the glow, since changedPixels()
    // counts a new size as a full change.
    const QImage plain = settledCanvas(*viewer);

    FxStacksPage* stacks = panel->fxStacks();
    chooseInPicker(window.get(), stacks->figurePicker(), FigureFx::Glow);
    // This vector is a copy of the stack, so later edits do not show in it; it is fetched again
    // after the drag.
    std::vector<FigureFx> stack = hub->effects().figureFxStackAtPlayhead(figureId);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().kind, FigureFx::Glow);
    auto* glow = stacks->figureStack()->findChild<GlowFxWidget*>();
    ASSERT_NE(glow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage glowing = settledCanvas(*viewer);
    EXPECT_GT(changedPixels(plain, glowing), 100) << "the glow shows";

    // Drag the Radius slider's handle to the left end: one undo step.
    SliderEdit* radius = rowSlider(glow, QStringLiteral("Radius"));
    ASSERT_NE(radius, nullptr);
    // The drag goes to the inner QSlider, the widget that owns the handle, and not to the
    // SliderEdit around it.
    QSlider* slider = radius->slider();
    for (QScrollArea* scroll : panel->findChildren<QScrollArea*>())
        if (scroll->widget() && scroll->widget()->isAncestorOf(slider))
            scroll->ensureWidgetVisible(slider);
    QCoreApplication::processEvents();
    slider->setFocus();
    // QSlider::initStyleOption() is protected, so the option is filled by hand with what the style
    // needs to place the handle: the range, the position and the orientation.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.orientation = slider->orientation();
    // The press has to land on the handle itself; on the groove it would not pick the handle up
    // for a drag.
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    // Counted just before the press, so that only what the drag adds is measured.
    const std::size_t steps = Undo::instance()->undoEntries().size();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    // Moves in steps of 6 pixels, so the value changes many times on the way. From a handle centre
    // at x = 40 the moves go to 40, 34, 28, 22, 16, 10 and 4, and the release follows at 1. All of
    // these together may add only one undo entry.
    for (int x = handle.center().x(); x > 0; x -= 6)
        QTest::mouseMove(slider, QPoint(x, handle.center().y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(1, handle.center().y()));
    stack = hub->effects().figureFxStackAtPlayhead(figureId);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_LT(stack.front().glowBlurRadius, 30) << "the drag reached the figure";
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step for the drag";
    const QImage tight = settledCanvas(*viewer);
    EXPECT_GT(changedPixels(glowing, tight), 100) << "a smaller glow shows";
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("effect-cards-glow.png")));

    // The scene's effects show with nothing selected.
    hub->selection().selectedFigureIds.clear();
    // The ids were cleared directly in the container, so the panel has to be told to follow the
    // empty selection before the scene picker is used.
    hub->updateProperties();
    chooseInPicker(window.get(), stacks->scenePicker(), SceneFx::Particles);
    auto* particles = stacks->sceneStack()->findChild<ParticleSceneFxWidget*>();
    ASSERT_NE(particles, nullptr);
    ParticlePresetCombo* presets = particles->presetCombo();
    int snow = -1;
    // Item texts are trimmed before the comparison, so padding round a preset's name does not
    // matter. The index stays -1 if there is no such preset, which the assertion below catches.
    for (int i = 0; i < presets->count(); ++i)
        if (presets->itemText(i).trimmed() == QStringLiteral("Snow"))
            snow = i;
    ASSERT_GE(snow, 0);
    // QComboBox sends activated() only when a user picks an item, not for setCurrentIndex(), so
    // the signal is emitted by hand to stand for the user's choice.
    emit presets->activated(snow);
    const std::vector<SceneFx> scene = hub->effects().sceneFxStackAtPlayhead();
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(scene.front().kind, SceneFx::Particles);
    EXPECT_GT(scene.front().particleSizeStart, 0);
    hub->setPlayheadFrame(12, true, false);
    const QImage snowing = settledCanvas(*viewer);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("effect-cards-snow.png")));
    hub->setPlayheadFrame(0, true, false);
    // `tight` is the last picture taken before the particles were added, which makes it the
    // baseline here.
    EXPECT_GT(changedPixels(tight, snowing), 50) << "snow falls on the canvas";
}

// The room a line edit's text has, as it lays its text out: the style's
// contents rectangle less the text margins and its own two pixels a side.
int textRoom(const QLineEdit& field) {
    // QLineEdit::initStyleOption() is protected, so the option is rebuilt from outside. It has to
    // match what the field itself hands to the style, or the contents rectangle would differ from
    // the one the text is laid out in.
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    // A line edit marks itself as sunken in its own style option, and a style may size its
    // contents by that.
    option.state |= QStyle::State_Sunken;
    const QRect contents = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
    // A contents rectangle 60 pixels wide after the margins leaves 56 for the text.
    return contents.width() - 2 * 2;
}

// Every number field of the Particles card shows its whole number ("1.00",
// not ".00") in a window 1280 and 1920 pixels wide, also at the far ends of
// its range.
TEST_F(EffectCardsPath, TheParticlesCardsNumberFieldsShowTheirWholeNumbers) {
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    panel->tabBar->setCurrentIndex(Properties::FxPage);
    FxStacksPage* stacks = panel->fxStacks();
    chooseInPicker(window.get(), stacks->scenePicker(), SceneFx::Particles);
    // In the program's own font, style and look, taken on after the card's
    // fields were made.
    const KeptStyleAndLook kept;
    applyProgramStyleAndLook(*qApp);
    for (const int width : {1280, 1920}) {
        window->resize(width, 800);
        // The resize reaches the card through layout events, so these run before any field is
        // measured.
        QCoreApplication::processEvents();
        auto* particles = stacks->sceneStack()->findChild<ParticleSceneFxWidget*>();
        ASSERT_NE(particles, nullptr);
        const QList<NumericLineEdit*> fields = particles->findChildren<NumericLineEdit*>();
        ASSERT_FALSE(fields.isEmpty());
        for (NumericLineEdit* field : fields) {
            double bottom = 0, top = 0;
            // Fills both ends of the range through its reference arguments.
            field->range(bottom, top);
            const double shown = field->value();
            // The longest text tends to sit at an end of the range: from -10 to 10 it is the lower
            // end, because of the minus sign. The three values are copied into the list up front,
            // so setting one does not alter the next.
            for (const double value : {shown, bottom, top}) {
                field->setValue(value);
                // Measures the text as the field formats it after setValue(), in the field's own
                // font, which the look applied above may have changed.
                const int needed = field->fontMetrics().horizontalAdvance(field->text());
                // EXPECT and not ASSERT, so one run reports every field that is too narrow, each
                // with its text, width and parent class.
                EXPECT_LE(needed, textRoom(*field))
                    << width << " px window: \"" << field->text().toStdString() << "\" in a field "
                    << field->width() << " px wide, in a "
                    << field->parentWidget()->metaObject()->className();
            }
            // Puts the first value back, so that the picture and the next window width start from
            // the card as it was.
            field->setValue(shown);
        }
        particles->grab().save(
            QDir(pictureFolder()).filePath(QStringLiteral("particles-card-%1.png").arg(width)));
    }
}

TEST_F(EffectCardsPath, ParticleSectionsCanvasPickLightKindsAndEnergyPick) {
    Director* hub = Director::instance();
    window->toggleFxPreview(true);
    hub->display().showSceneFx = true;
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    panel->tabBar->setCurrentIndex(Properties::FxPage);
    FxStacksPage* stacks = panel->fxStacks();
    Viewer* viewer = window->viewer();

    // Particles: the draw order section, then the spawn position picked on the canvas.
    chooseInPicker(window.get(), stacks->scenePicker(), SceneFx::Particles);
    auto* particles = stacks->sceneStack()->findChild<ParticleSceneFxWidget*>();
    ASSERT_NE(particles, nullptr);
    // A button's text writes a plain ampersand as a double one, and text() returns it in that
    // form, so the title here has to be doubled too.
    openSection(panel, particles, QStringLiteral("Timing && Rendering"));
    QLabel* layerLabel = cardLabel(particles, QStringLiteral("Layer #:"));
    ASSERT_NE(layerLabel, nullptr);
    EXPECT_FALSE(layerLabel->isVisible());
    QComboBox* render = nullptr;
    // The card's combo boxes are told apart by their items: the one wanted is the one that offers
    // this entry.
    for (QComboBox* box : particles->findChildren<QComboBox*>())
        if (box->findText(QStringLiteral("Between Layers")) >= 0)
            render = box;
    ASSERT_NE(render, nullptr);
    render->setCurrentIndex(1);
    EXPECT_TRUE(layerLabel->isVisible());
    // The card is looked up again after an edit. A pointer kept from before would dangle if the
    // stack had replaced its cards.
    particles = stacks->sceneStack()->findChild<ParticleSceneFxWidget*>();
    EXPECT_EQ(hub->effects().sceneFxStackAtPlayhead().at(0).particleRenderPlacement, 1);

    scrollTo(panel, particles->pickButton());
    QTest::mouseClick(particles->pickButton(), Qt::LeftButton);
    EXPECT_TRUE(particles->pickButton()->isChecked());
    EXPECT_TRUE(viewer->locationPickActive);
    // Off the centre by different amounts in x and y, so a position left at the middle or with its
    // axes swapped would not pass.
    const QPoint click = viewer->rect().center() + QPoint(120, 70);
    // Worked out before the click, from the view as it is when the click lands: the view offset
    // comes off first, then the point is mapped to the canvas.
    const QPointF canvasPoint = viewer->mapToCanvas(QPointF(click) - viewer->viewOffset);
    QTest::mouseClick(viewer, Qt::LeftButton, {}, click);
    QCoreApplication::processEvents();
    const SceneFx picked = hub->effects().sceneFxStackAtPlayhead().at(0);
    // The position is stored as a fraction of half the scene's size. In a scene 1920 wide, a
    // canvas x of 480 gives 480 / 960 = 0.5.
    EXPECT_NEAR(picked.particlePosX, canvasPoint.x() / (viewer->frameView.sceneWidth / 2.0), 1e-6);
    EXPECT_NEAR(picked.particlePosY, canvasPoint.y() / (viewer->frameView.sceneHeight / 2.0), 1e-6);
    particles = stacks->sceneStack()->findChild<ParticleSceneFxWidget*>();
    // One click on the canvas ends the pick, so the button is up again without a second press.
    EXPECT_FALSE(particles->pickButton()->isChecked());
    scrollTo(panel, particles);
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("effect-cards-particle-sections.png")));

    // Light: the orb shows its own rows.
    chooseInPicker(window.get(), stacks->scenePicker(), SceneFx::Light);
    auto* light = stacks->sceneStack()->findChild<LightSceneFxWidget*>();
    ASSERT_NE(light, nullptr);
    scrollTo(panel, light->typeCombo());
    light->typeCombo()->setCurrentIndex(3);
    light = stacks->sceneStack()->findChild<LightSceneFxWidget*>();
    const std::vector<SceneFx> scene = hub->effects().sceneFxStackAtPlayhead();
    // The particles added earlier stay at index 0 and the light comes after them at index 1.
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_EQ(scene.at(1).lightMode, 3);
    EXPECT_TRUE(cardLabel(light, QStringLiteral("Orb Radius:"))->isVisible());
    EXPECT_FALSE(cardLabel(light, QStringLiteral("End:"))->isVisible());
    scrollTo(panel, light);
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("effect-cards-light-orb.png")));

    // Energy: Shoot pins the shot end; Pick takes the segment clicked on the canvas.
    const int figureId = newStickFigureWithEnergy(stacks);
    ASSERT_GE(figureId, 0);
    auto* energyCard = stacks->figureStack()->findChild<SegmentAuraFxWidget*>();
    ASSERT_NE(energyCard, nullptr);
    scrollTo(panel, energyCard->styleCombo());
    // Chosen by the data stored with the item, which is the mode the effect is expected to hold,
    // so the order of the list does not matter.
    energyCard->styleCombo()->setCurrentIndex(energyCard->styleCombo()->findData(2));
    std::vector<FigureFx> stack = hub->effects().figureFxStackAtPlayhead(figureId);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().auraMode, 2);
    EXPECT_TRUE(stack.front().auraTargetSet) << "Shoot pins where the shot ends";

    // Taken as shown at the playhead, so the chains built from it lie where the canvas draws the
    // figure.
    const Figure figure = shownFigure(figureId);
    const std::vector<AuraTarget> chains = figureSegmentChains(figure, false);
    ASSERT_FALSE(chains.empty());
    const AuraTarget& chain = chains.back();
    QPointF middle, direction;
    // Half the length, so 40 along a chain of 80, keeps the click away from the ends, where a
    // neighbouring segment could be just as near. The direction is filled in as well but not
    // needed here.
    chain.pointAndDirectionAt(chain.totalLength / 2, middle, direction);
    energyCard = stacks->figureStack()->findChild<SegmentAuraFxWidget*>();
    scrollTo(panel, energyCard->pickButton());
    QTest::mouseClick(energyCard->pickButton(), Qt::LeftButton);
    EXPECT_EQ(energyCard->pickButton()->text(), QStringLiteral("Picking…"));
    EXPECT_TRUE(EffectHandles::of(*viewer).auraPickActive);
    // screenToScenePoint() is used from scene to widget here: `middle` is a scene point and the
    // result is where the mouse clicks.
    QTest::mouseClick(viewer, Qt::LeftButton, {}, viewer->screenToScenePoint(middle).toPoint());
    QCoreApplication::processEvents();
    stack = hub->effects().figureFxStackAtPlayhead(figureId);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().auraSegmentId, chain.segmentId);
    energyCard = stacks->figureStack()->findChild<SegmentAuraFxWidget*>();
    EXPECT_EQ(energyCard->pickButton()->text(), QStringLiteral("Pick"));
    // The list has to follow a pick made on the canvas, not only the stored effect.
    EXPECT_EQ(energyCard->segmentCombo()->currentData().toInt(), chain.segmentId);
    scrollTo(panel, energyCard);
    // Called for its repaints alone, so that the window picture shows the picked segment; the
    // returned image is dropped.
    settledCanvas(*viewer);
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("effect-cards-energy-pick.png")));
}

// S makes a stick figure and selects it; on the FX tab the picker gives it a
// Glow that the canvas shows, and Ctrl+Z takes it away again. With nothing
// selected the tab shows the Scene, Layer and Wind pages under its toggle.
TEST_F(EffectCardsPath, AnEffectFromThePickerShowsAndCtrlZRemovesIt) {
    Director* hub = Director::instance();
    window->toggleFxPreview(true);
    // The key has to reach the main window, so it gets the focus before S is sent.
    window->takeFocus();
    keyClick(Qt::Key_S);
    const int figureId = hub->effects().firstSelectedFigureId();
    ASSERT_GE(figureId, 0);
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, {},
                      panel->tabBar->tabRect(Properties::FxPage).center());
    ASSERT_EQ(panel->currentPage(), Properties::FxPage);
    FxStacksPage* stacks = panel->fxStacks();
    EXPECT_TRUE(stacks->figurePage()->isVisible());
    EXPECT_FALSE(stacks->scopePage()->isVisible());
    Viewer* viewer = window->viewer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage plain = settledCanvas(*viewer);

    chooseInPicker(window.get(), stacks->figurePicker(), FigureFx::Glow);
    ASSERT_EQ(hub->effects().figureFxStackAtPlayhead(figureId).size(), 1u);
    EXPECT_NE(stacks->figureStack()->findChild<GlowFxWidget*>(), nullptr);
    EXPECT_GT(changedPixels(plain, settledCanvas(*viewer)), 100) << "the glow shows";
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("fx-tab-figure.png")));

    // The picker was worked with the mouse and may hold the focus, so the window takes it back
    // before the undo shortcut.
    window->takeFocus();
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(hub->effects().figureFxStackAtPlayhead(figureId).empty());
    // A few samples may differ, unlike in a strict comparison; 20 samples stand for about 80
    // pixels, far below what the glow had to change.
    EXPECT_LT(changedPixels(plain, settledCanvas(*viewer)), 20) << "the glow is gone";
    // Gives queued panel updates a turn before the card is looked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(stacks->figureStack()->findChild<GlowFxWidget*>(), nullptr);

    // Nothing selected: the scope pages, each with something on it.
    hub->selection().selectedFigureIds.clear();
    hub->updateProperties();
    ASSERT_TRUE(stacks->scopePage()->isVisible());
    SegmentedToggle* toggle = stacks->scopeToggle();
    // An ASSERT in a lambda leaves only the lambda. A failed pick is still recorded, but the test
    // goes on with the next line.
    const auto pick = [toggle](int index) {
        QTest::mouseClick(toggle, Qt::LeftButton, {},
                          toggle->segmentRect(index).center().toPoint());
        ASSERT_EQ(toggle->currentIndex(), index);
    };
    pick(0);
    chooseInPicker(window.get(), stacks->scenePicker(), SceneFx::Grain);
    EXPECT_EQ(hub->effects().sceneFxStackAtPlayhead().size(), 1u);
    // Leaves time for timers and repaints before the panel's picture is saved.
    QTest::qWait(50);
    panel->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("fx-tab-scene.png")));
    pick(1);
    EXPECT_TRUE(stacks->layerPage()->isVisible());
    chooseInPicker(window.get(), stacks->layerPicker(), FigureFx::Blur);
    EXPECT_EQ(hub->effects().layerFxStackAtPlayhead().size(), 1u);
    QTest::qWait(50);
    panel->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("fx-tab-layer.png")));
    pick(2);
    ASSERT_TRUE(panel->windGroup->isVisible());
    QTest::qWait(50);
    panel->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("fx-tab-wind.png")));
    // Every wind row fits the panel: no key bar over its slider's field.
    const QRect group = panel->windGroup->rect();
    for (FxPropertyKeyBar* bar : panel->windKeyBars()) {
        // A widget's position is relative to its own parent, so the bar's corner is mapped into
        // the group, the coordinates `group` is in.
        const QRect barRect(bar->mapTo(panel->windGroup, QPoint()), bar->size());
        EXPECT_TRUE(group.contains(barRect));
        // Each bar is checked against both sliders, so one that slips into the other row is caught
        // too.
        for (SliderEdit* slider : {panel->windStrengthSlider, panel->windTurbulenceSlider}) {
            const QRect sliderRect(slider->mapTo(panel->windGroup, QPoint()), slider->size());
            EXPECT_TRUE(group.contains(sliderRect));
            EXPECT_FALSE(barRect.intersects(sliderRect));
        }
    }
}

TEST_F(EffectCardsPath, EnergyPickTakesAHeadClickedOnItsOutline) {
    Director* hub = Director::instance();
    window->toggleFxPreview(true);
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    panel->tabBar->setCurrentIndex(Properties::FxPage);
    FxStacksPage* stacks = panel->fxStacks();
    Viewer* viewer = window->viewer();
    const int figureId = newStickFigureWithEnergy(stacks);
    ASSERT_GE(figureId, 0);
    ASSERT_EQ(hub->effects().figureFxStackAtPlayhead(figureId).size(), 1u);

    const Figure figure = shownFigure(figureId);
    // The iterator points into the local `figure`, which has to live as long as `head` is used,
    // down to the end of the test.
    const auto head = std::find_if(figure.segments.begin(), figure.segments.end(),
                                   [](const Segment& s) { return s.type == Segment::Ellipse; });
    ASSERT_NE(head, figure.segments.end()) << "the stick figure has a round head";
    // The top of the head: the outline point farthest from the neck.
    const SegmentShape shape = Utilities::instance().shapeSegmentPath(figure, *head);
    // The path is mapped by the shape's placement, and the neck is then compared with it as it
    // stands, so both have to be in the same coordinates.
    const QPainterPath outline = shape.placement().map(shape.path);
    const QPointF neck = shape.start;
    QPointF top = outline.pointAtPercent(0);
    // Samples the outline at 64 even steps, the start being the first candidate. On a circle of
    // radius 30 they lie about 188.5 / 64 = 2.9 apart, close enough to find the top. The step at
    // 100 percent is left out, as it repeats the start of a closed outline.
    for (int i = 1; i < 64; ++i) {
        const QPointF p = outline.pointAtPercent(i / 64.0);
        if (QLineF(p, neck).length() > QLineF(top, neck).length())
            top = p;
    }

    auto* energyCard = stacks->figureStack()->findChild<SegmentAuraFxWidget*>();
    ASSERT_NE(energyCard, nullptr);
    scrollTo(panel, energyCard->pickButton());
    QTest::mouseClick(energyCard->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(EffectHandles::of(*viewer).auraPickActive);
    // The click lands on the rim, not inside the disc, so the pick has to go by the outline.
    QTest::mouseClick(viewer, Qt::LeftButton, {}, viewer->screenToScenePoint(top).toPoint());
    QCoreApplication::processEvents();
    const std::vector<FigureFx> stack = hub->effects().figureFxStackAtPlayhead(figureId);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().auraSegmentId, head->id);

    // The head's chain runs round it, closed, over points of its outline.
    const std::vector<AuraTarget> chains = figureSegmentChains(figure, false);
    const auto round = std::find_if(chains.begin(), chains.end(),
                                    [&](const AuraTarget& c) { return c.segmentId == head->id; });
    ASSERT_NE(round, chains.end());
    EXPECT_TRUE(round->closed);
    // Five percent leaves room for a chain that follows the curve through separate points: an
    // outline 200 long accepts 190 to 210.
    EXPECT_NEAR(round->totalLength, outline.length(), 0.05 * outline.length());
}
