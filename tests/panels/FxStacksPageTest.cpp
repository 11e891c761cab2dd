/*
 * Checks the effect stacks of figures, layers and the scene from both ends. One fixture drives the
 * page alone: it calls the page's slots and refresh methods, then reads the emitted signals and
 * the cards left in the layouts. The other puts the page inside the properties panel wired to the
 * Director, so an edit on a card travels to the figure's stored effects and returns as a refresh.
 * Tests of the layer or scene stack refresh the scene first where they need its page to be
 * current, since the figure page is current at the start. Card pointers stay good across a refresh
 * that keeps the same kinds in the same order.
 */
#include "panels/FxStacksPage.h"

#include "../core/HubTestSupport.h"
#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxGripHandle.h"
#include "fx/FxPickerButton.h"
#include "fx/FxService.h"
#include "fx/FxWidget.h"
#include "fx/SceneFxWidget.h"
#include "panels/PropertiesWiring.h"
#include "panels/Properties.h"
#include "widgets/IconicTabBar.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>

namespace {

// The slider of a card's row under that label.
SliderEdit* rowSlider(QWidget* card, const QString& label) {
    // Goes two parents up from the label, so the label must sit in a holder inside the row; the
    // search from there finds the row's slider and not one of another row.
    for (QLabel* name : card->findChildren<QLabel*>())
        if (name->text() == label && name->parentWidget() && name->parentWidget()->parentWidget())
            return name->parentWidget()->parentWidget()->findChild<SliderEdit*>();
    return nullptr;
}

// Walks the layout and not the child list, so the cards come in their order on screen. Spacers and
// other widgets fail the cast and are skipped.
template <typename Card> std::vector<Card*> cardsOf(QWidget* stack) {
    std::vector<Card*> found;
    QLayout* layout = stack->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* card = qobject_cast<Card*>(layout->itemAt(i)->widget()))
            found.push_back(card);
    return found;
}

// Sets the kind alone; the other fields keep the defaults of FigureFx.
FigureFx figureFx(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

std::vector<FigureFx> figureStack(std::initializer_list<int> kinds) {
    std::vector<FigureFx> stack;
    for (int kind : kinds)
        stack.push_back(figureFx(kind));
    return stack;
}

// Drops values and clip ids, so a comparison tests order and kinds and nothing else.
std::vector<int> kindsOf(const std::vector<FigureFx>& stack) {
    std::vector<int> kinds;
    for (const FigureFx& fx : stack)
        kinds.push_back(fx.kind);
    return kinds;
}

// Serves lights as well as particle systems, because both draw their ids from one numbering.
SceneFx emitter(int kind, int id, int startFrame = 0) {
    SceneFx fx;
    fx.kind = kind;
    fx.particleEmitterId = id;
    fx.particleStartFrame = startFrame;
    return fx;
}

// The page alone: what it emits, and what its refresh does to its cards.
class FxStacksPageUnit : public HubTest {
protected:
    // The page is a member and so is built before this runs; a test that needs true visibility has
    // to show it itself.
    void SetUp() override {
        HubTest::SetUp();
        page.resize(246, 1200);
    }
    FxStacksPage page;
};

// A figure with a Blur, Glow and Bloom, selected, in the real panel with
// its edits wired to the Director.
class FxStacksPageTest : public HubTest {
protected:
    // The order matters: the figure is in the scene and the panel is known to the hub before the
    // selection is refreshed, so the refresh finds a stack to turn into cards.
    void SetUp() override {
        HubTest::SetUp();
        Figure figure = makeFigure(1, {{1, -1}});
        figure.fxStack = figureStack({FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom});
        hub->layers.front().frames[0].figures = {figure};
        tellSceneFramesChanged();
        setProperties(*hub, &panel);
        hub->selection().selectedFigureIds = {1};
        // The page refreshes its stacks while it is shown.
        panel.tabBar->setCurrentIndex(Properties::FxPage);
        hub->updateProperties();
        panel.resize(270, 2000);
        panel.show();
        // Lets the pending show and layout events run before a test looks at the cards.
        QCoreApplication::processEvents();
    }
    // Reads the layout afresh on each call. A vector kept from an earlier call still has the old
    // order after a move, and its pointers may be stale after a rebuild.
    std::vector<FxWidget*> cards() const {
        return cardsOf<FxWidget>(panel.fxStacks()->figureStack());
    }
    // Asks the effect service and not the page, so it proves that an edit reached the figure.
    std::vector<int> kinds() const { return kindsOf(hub->effects().figureFxStackAtPlayhead(1)); }

    Properties panel;
};

} // namespace

// Add, move, drop and remove in the figure and the layer stack: each emits
// the whole stack top to bottom and leaves every card's index at its place.
TEST_F(FxStacksPageUnit, StackEditsEmitTheWholeStackTopToBottom) {
    // The scene refresh has to come first, since a layer refresh is passed over while the figure
    // page is current. The 1 and 1.0 given to the layer are the values its signal must carry back
    // below.
    page.updateSceneFxStack({});
    page.updateLayerFxStack({}, 1, 1.0);
    // Lets one script of edits run on both stacks; the functions hide which slots of the page are
    // called.
    struct Case {
        const char* name;
        QWidget* column;
        std::function<void(int)> add;
        std::function<void(int, int)> move;
        std::function<void(FxWidget*, FxWidget*, bool)> drop;
        std::function<void(int)> remove;
    };
    const Case cases[] = {
        {"figure", page.figureStack(), [this](int kind) { page.onAddFigureFxClicked(kind); },
         [this](int at, int by) { page.onFxMoveRequested(at, by); },
         [this](FxWidget* s, FxWidget* t, bool b) { page.onFxDropRequested(s, t, b); },
         [this](int at) { page.onFxRemoveRequested(at); }},
        {"layer", page.layerStack(), [this](int kind) { page.onAddLayerFxClicked(kind); },
         [this](int at, int by) { page.onLayerFxMoveRequested(at, by); },
         [this](FxWidget* s, FxWidget* t, bool b) { page.onLayerFxDropRequested(s, t, b); },
         [this](int at) { page.onLayerFxRemoveRequested(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both signals write to this one list, so an edit that also emitted for the other stack
        // would upset the counts.
        std::vector<std::vector<FigureFx>> emitted;
        QMetaObject::Connection figure =
            QObject::connect(&page, &FxStacksPage::figureFxStackChanged,
                             [&](std::vector<FigureFx> stack) { emitted.push_back(stack); });
        QMetaObject::Connection layer =
            QObject::connect(&page, &FxStacksPage::layerFxStackChanged,
                             [&](std::vector<FigureFx> stack, int tween, double opacity) {
                                 EXPECT_EQ(tween, 1);
                                 EXPECT_EQ(opacity, 1.0) << "an Opacity of 100 is exactly 1";
                                 emitted.push_back(stack);
                             });
        // Needs at least one emission, as back() on an empty vector is undefined; the size
        // assertion after the adds comes before its first use.
        const auto last = [&] { return kindsOf(emitted.back()); };
        // The index on a card is what its later move or remove request refers to, so a stale one
        // after a reorder would edit the wrong entry.
        const auto indexesArePlaces = [&] {
            const std::vector<FxWidget*> cards = cardsOf<FxWidget>(c.column);
            for (std::size_t i = 0; i < cards.size(); ++i)
                EXPECT_EQ(cards[i]->stackIndex(), int(i));
        };
        for (int kind : {FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave})
            c.add(kind);
        ASSERT_EQ(emitted.size(), 4u);
        EXPECT_EQ(last(), (std::vector<int>{FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom,
                                            FigureFx::Wave}));
        // Requests that cannot be met must not emit the unchanged stack again. With four cards,
        // place 0 has nothing above it and place 3 nothing below.
        c.add(-1);
        c.move(0, -1);
        c.move(3, +1);
        EXPECT_EQ(emitted.size(), 4u) << "top up, bottom down and no kind do nothing";

        // Blur goes from place 0 to 1 and Glow takes its place, which makes the fifth emission.
        c.move(0, +1);
        EXPECT_EQ(last(), (std::vector<int>{FigureFx::Glow, FigureFx::Blur, FigureFx::Bloom,
                                            FigureFx::Wave}));
        indexesArePlaces();
        std::vector<FxWidget*> cards = cardsOf<FxWidget>(c.column);
        c.drop(cards[0], cards[0], true);
        EXPECT_EQ(emitted.size(), 5u) << "a card dropped onto itself stays";
        // The cards are now Glow, Blur, Bloom, Wave. Taking Glow out moves Bloom from place 2 to
        // 1, so inserting before Bloom means place 1; using the old place 2 would put Glow behind
        // Bloom.
        c.drop(cards[0], cards[2], true);
        EXPECT_EQ(last(), (std::vector<int>{FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom,
                                            FigureFx::Wave}))
            << "the first dropped before the third lands second";
        // Read again because the drop changed the order: the first card is now Blur.
        cards = cardsOf<FxWidget>(c.column);
        // With false the card lands behind its target. Without Blur, Wave stands at place 2, so
        // Blur goes in at 3, the bottom.
        c.drop(cards[0], cards[3], false);
        EXPECT_EQ(last(), (std::vector<int>{FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave,
                                            FigureFx::Blur}));
        indexesArePlaces();
        // Place 1 holds Bloom, so three cards remain and 7 below lies past the end.
        c.remove(1);
        EXPECT_EQ(last(), (std::vector<int>{FigureFx::Glow, FigureFx::Wave, FigureFx::Blur}));
        indexesArePlaces();
        c.remove(-1);
        c.remove(7);
        // Four adds, one move, two drops and one remove make eight; the two removals out of range
        // add nothing.
        EXPECT_EQ(emitted.size(), 8u);
        // The lambdas refer to locals of this pass. Left connected, they would write to a dead
        // vector when the next case emits.
        QObject::disconnect(figure);
        QObject::disconnect(layer);
    }
}

// The selected index is kept by the hub's effect service, not by the page, so the test reads it
// there. Blur goes in first, which puts Energy at index 1 and tells it apart from a default of 0.
TEST_F(FxStacksPageUnit, EnergyIsSelectedWhenAddedAndABlurCardClearsTheSelection) {
    hub->layers.front().frames[0].figures = {makeFigure(1, {{1, -1}})};
    hub->selection().selectedFigureIds = {1};
    page.updateFigureFxStack({}, true);
    page.onAddFigureFxClicked(FigureFx::Blur);
    page.onAddFigureFxClicked(FigureFx::Energy);
    EXPECT_EQ(hub->effects().selectedFigureFxIndex(), 1) << "at the bottom";
    // Emitting the card's own signal takes the place of a mouse press on the Blur card.
    emit cardsOf<FxWidget>(page.figureStack())[0]->selectRequested();
    EXPECT_EQ(hub->effects().selectedFigureFxIndex(), -1);
}

// Emitters take 0 in an empty scene, then 1 + the highest id on the cards or
// in any scene-effect key; adding emits only the new entry.
TEST_F(FxStacksPageUnit, SceneAddsNumberEmittersAndMovesEmitTheStack) {
    // Two spies tell the ways of reporting apart: an add sends one entry, a move sends the whole
    // stack.
    QSignalSpy added(&page, &FxStacksPage::sceneFxEntryAdded);
    QSignalSpy whole(&page, &FxStacksPage::sceneFxStackChanged);
    page.updateSceneFxStack({});
    // A new particle system takes the playhead as its start frame, hence the 4 expected below.
    hub->playback().playhead = 4;
    page.onAddSceneFxClicked(SceneFx::Particles);
    page.onAddSceneFxClicked(SceneFx::Grain);
    page.onAddSceneFxClicked(SceneFx::Light);
    // The key is written straight to the hub at frame 9, with no refresh and the playhead at 4.
    // The cards know no id above 1, so the next id of 8 can come only from searching the keys.
    hub->propKeyframes.sceneFxKeys[9] = {emitter(SceneFx::Light, 7)};
    page.onAddSceneFxClicked(SceneFx::Particles);
    page.onAddSceneFxClicked(-1);
    // Five requests give four entries, as the kind -1 is dropped.
    ASSERT_EQ(added.size(), 4);
    const auto addedAt = [&](int i) { return added.at(i).at(0).value<SceneFx>(); };
    EXPECT_EQ(addedAt(0).particleEmitterId, 0);
    EXPECT_EQ(addedAt(0).particleStartFrame, 4);
    EXPECT_EQ(addedAt(0).tweenType, 0) << "emitters hold";
    // Grain is no emitter, so it tweens where the particles hold.
    EXPECT_EQ(addedAt(1).tweenType, 1);
    // The first system took 0, so the light gets 1: Grain in between uses up no number.
    EXPECT_EQ(addedAt(2).particleEmitterId, 1);
    EXPECT_EQ(addedAt(3).particleEmitterId, 8);
    EXPECT_TRUE(whole.isEmpty());

    // The adds left four cards on the page although no refresh ran. Moving place 1 up swaps Grain
    // with the first particle system, and the signal carries all four entries.
    page.onSceneFxMoveRequested(1, -1);
    ASSERT_EQ(whole.size(), 1);
    const auto stack = whole.at(0).at(0).value<std::vector<SceneFx>>();
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_EQ(stack[0].kind, SceneFx::Grain);
    EXPECT_EQ(stack[1].kind, SceneFx::Particles);
}

// The question only comes off the frame the system was made at, names that
// frame counted from 1, and No keeps the card.
TEST_F(FxStacksPageUnit, RemovingAParticleSystemAsksOnlyOffItsCreationFrame) {
    // The system starts at frame 2, which the question has to call frame 3.
    hub->propKeyframes.sceneFxKeys[2] = {emitter(SceneFx::Particles, 3, 2)};
    QStringList asked;
    bool answer = false;
    // Replaces the question box, which would wait for a user. The answer is captured by reference,
    // so changing the variable later changes the next reply.
    page.setQuestionRunner([&](QWidget*, const QString& title, const QString& text) {
        asked << title + QLatin1Char('|') + text;
        return answer;
    });
    QSignalSpy removed(&page, &FxStacksPage::sceneFxEntryRemoved);
    // Looks the card up at each use, as a removal or refresh may have put another one there. It
    // needs a card in the stack, because front() on an empty vector is undefined.
    const auto card = [this] { return cardsOf<SceneFxWidget>(page.sceneStack()).front(); };

    // Frame 5 is off the start frame 2, so the question must come.
    hub->playback().playhead = 5;
    page.updateSceneFxStack({emitter(SceneFx::Particles, 3, 2)});
    emit card()->removeRequested();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Remove Particle System|")));
    EXPECT_TRUE(asked[0].contains(QStringLiteral("created at frame 3.")));
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(cardsOf<SceneFxWidget>(page.sceneStack()).size(), 1u);

    answer = true;
    emit card()->removeRequested();
    ASSERT_EQ(removed.size(), 1);
    // The signal carries the card's place in the stack, not the emitter id 3.
    EXPECT_EQ(removed.at(0).at(0).toInt(), 0);

    // The playhead is back on the start frame. Handing the stack over again makes sure there is a
    // card to remove; the count of questions stays at the two from before.
    hub->playback().playhead = 2;
    page.updateSceneFxStack({emitter(SceneFx::Particles, 3, 2)});
    emit card()->removeRequested();
    EXPECT_EQ(asked.size(), 2) << "at the creation frame nothing is asked";
    EXPECT_EQ(removed.size(), 2);
}

// Matching kinds reload the same cards; another kind or order rebuilds.
TEST_F(FxStacksPageUnit, RefreshReloadsMatchingCardsInPlaceAndRebuildsOthers) {
    // Made before the first refresh, so the check for silence further down covers all the figure
    // refreshes in between.
    QSignalSpy figureEdits(&page, &FxStacksPage::figureFxStackChanged);
    std::vector<FigureFx> stack = figureStack({FigureFx::Blur, FigureFx::Glow});
    page.updateFigureFxStack(stack, true);
    const std::vector<FxWidget*> first = cardsOf<FxWidget>(page.figureStack());
    ASSERT_EQ(first.size(), 2u);
    // Values and clip may change without a rebuild, since the kinds alone decide. Keeping the
    // widgets means that a slider in use survives the refresh its own edit causes.
    stack[1].glowStrength = 2.25;
    stack[1].clipId = 12;
    page.updateFigureFxStack(stack, true);
    EXPECT_EQ(cardsOf<FxWidget>(page.figureStack()), first) << "the same widgets";
    EXPECT_DOUBLE_EQ(first[1]->toFigureFx().glowStrength, 2.25);
    EXPECT_EQ(first[1]->clipId(), 12);
    // The page is never shown in this test, so isVisible() would be false for all of it;
    // isVisibleTo() tells what would show if the page did.
    EXPECT_TRUE(page.figurePage()->isVisibleTo(&page));
    EXPECT_FALSE(page.scopePage()->isVisibleTo(&page));

    // The first stack has the old kinds in another order, the second brings in Wave. Both cards
    // are replaced in either case, not just the one that differs.
    for (const auto& other : {figureStack({FigureFx::Glow, FigureFx::Blur}),
                              figureStack({FigureFx::Blur, FigureFx::Wave})}) {
        const std::vector<FxWidget*> before = cardsOf<FxWidget>(page.figureStack());
        // With false the cards are still built, but the picker for adding effects is switched off.
        page.updateFigureFxStack(other, false);
        const std::vector<FxWidget*> after = cardsOf<FxWidget>(page.figureStack());
        ASSERT_EQ(after.size(), 2u);
        EXPECT_NE(after[0], before[0]);
        EXPECT_NE(after[1], before[1]);
        EXPECT_EQ(after[1]->stackIndex(), 1);
        EXPECT_FALSE(page.figurePicker()->isEnabled());
    }
    EXPECT_TRUE(figureEdits.isEmpty()) << "a refresh never emits";

    // Scene cards of the same kinds reload in place, also after a figure
    // refresh; another kind rebuilds them.
    SceneFx grain;
    grain.kind = SceneFx::Grain;
    page.updateSceneFxStack({grain});
    const auto scene = cardsOf<SceneFxWidget>(page.sceneStack());
    page.updateSceneFxStack({grain});
    EXPECT_EQ(cardsOf<SceneFxWidget>(page.sceneStack()), scene);
    // The figure refresh turns the page away from the scene without dropping its cards, so the
    // next scene refresh finds them and reloads them.
    page.updateFigureFxStack({}, true);
    page.updateSceneFxStack({grain});
    EXPECT_EQ(cardsOf<SceneFxWidget>(page.sceneStack()), scene);
    SceneFx invert;
    invert.kind = SceneFx::Invert;
    page.updateSceneFxStack({invert});
    EXPECT_NE(cardsOf<SceneFxWidget>(page.sceneStack()), scene);
    page.updateSceneFxStack({grain});
    EXPECT_TRUE(page.scopePage()->isVisibleTo(&page));
    EXPECT_FALSE(page.figurePage()->isVisibleTo(&page));

    // A hidden scene card keeps its place.
    SceneFx hidden = grain;
    // An inactive entry still gets a card, only an invisible one. Without it, the cards below
    // would have smaller indexes than their entries in the scene's stack.
    hidden.active = false;
    page.updateSceneFxStack({grain, hidden});
    const auto two = cardsOf<SceneFxWidget>(page.sceneStack());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(two[1]->isVisibleTo(&page));
    EXPECT_EQ(two[1]->stackIndex(), 1);
}

TEST_F(FxStacksPageUnit, LayerRefreshWaitsForTheSceneAndShowsItsBlendAndOpacity) {
    QSignalSpy edits(&page, &FxStacksPage::layerFxStackChanged);
    QSignalSpy opacity(&page, &FxStacksPage::layerFxOpacityChanged);
    // The whole refresh is passed over: neither blend 4 nor opacity 0.5 reaches the controls,
    // which stay at 1 and 100.
    page.updateLayerFxStack(figureStack({FigureFx::Blur}), 4, 0.5);
    EXPECT_TRUE(cardsOf<FxWidget>(page.layerStack()).empty()) << "the figure page is current";
    EXPECT_EQ(page.stackBlendCombo()->currentIndex(), 1);
    EXPECT_EQ(page.layerOpacitySlider()->editValue(), 100);

    page.updateSceneFxStack({});
    // Blend 40 is brought down to 16. Opacity 0.735 is 73.5 percent and shows as 74.
    page.updateLayerFxStack(figureStack({FigureFx::Blur}), 40, 0.735);
    EXPECT_EQ(page.stackBlendCombo()->currentIndex(), 16);
    EXPECT_EQ(page.layerOpacitySlider()->editValue(), 74) << "halves away from zero";
    const auto cards = cardsOf<FxWidget>(page.layerStack());
    ASSERT_EQ(cards.size(), 1u);
    // Layer cards have scope 1 where figure cards have 0, though both are the same widget class.
    EXPECT_EQ(cards[0]->scope(), 1);
    // An opacity above 1 is held at 100 percent.
    page.updateLayerFxOpacity(1.7);
    EXPECT_EQ(page.layerOpacitySlider()->editValue(), 100);
    // Setting the combo box and the slider during a refresh must stay silent, or showing a layer
    // would count as editing it.
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_TRUE(opacity.isEmpty());

    // A change from outside a refresh does emit; the blend is the second argument, after the
    // stack.
    page.stackBlendCombo()->setCurrentIndex(3);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.at(0).at(1).toInt(), 3);
    // The slider already stands at 100, yet notifying still reports it. Opacity has its own
    // signal, and 100 arrives as exactly 1.0.
    page.layerOpacitySlider()->setValueAndNotify(100);
    ASSERT_EQ(opacity.size(), 1);
    EXPECT_EQ(opacity.at(0).at(0).toDouble(), 1.0);
}

TEST_F(FxStacksPageUnit, TheScopeToggleShowsOnePageAndClipEditsHideThemAll) {
    page.updateSceneFxStack({});
    // Unlike the refresh tests, this one asks isVisible(), which is true only when the page itself
    // is on screen.
    page.show();
    QWidget* pages[] = {page.scenePage(), page.layerPage(), page.windPage()};
    // Ends on 0, so the scene page is the current one for the checks that follow.
    for (int index : {1, 2, 0}) {
        page.scopeToggle()->setCurrentIndex(index);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[i]->isVisible(), i == index) << index;
    }
    EXPECT_EQ(page.firstControl(), page.scenePicker());
    page.setScenePagesOff(true);
    EXPECT_FALSE(page.scopeToggle()->isVisible());
    for (QWidget* shown : pages)
        EXPECT_FALSE(shown->isVisible());
    // Switching the pages back on returns to the one chosen last, not to all three.
    page.setScenePagesOff(false);
    EXPECT_TRUE(page.scenePage()->isVisible());
}

// The Energy card the canvas edits is marked only for the first selected
// figure; a canvas edit of a missing index or another kind is ignored.
TEST_F(FxStacksPageUnit, CanvasEditsMarkAndReloadOnlyTheirEnergyCard) {
    hub->layers.front().frames[0].figures = {makeFigure(1, {{1, -1}}), makeFigure(2, {{1, -1}})};
    hub->selection().selectedFigureIds = {1, 2};
    // The index is set before the refresh, which is what marks the new card.
    hub->effects().setSelectedFigureFx(1);
    page.updateFigureFxStack(figureStack({FigureFx::Blur, FigureFx::Energy}), true);
    const auto cards = cardsOf<FxWidget>(page.figureStack());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_FALSE(cards[0]->isSelected());
    EXPECT_TRUE(cards[1]->isSelected());
    // Only the order of the selection changes; index 1 stays selected in the hub. The stack shown
    // belongs to the first selected figure, so the mark has to go once that is figure 2.
    hub->selection().selectedFigureIds = {2, 1};
    page.markCanvasEditedFigureFx(false);
    EXPECT_FALSE(cards[1]->isSelected()) << "the effect belongs to figure 1";

    FigureFx energy = figureFx(FigureFx::Energy);
    energy.auraEnergy = 0.5;
    // Index 3 lies past the two cards, and index 0 is a Blur that an Energy effect must not
    // overwrite. Index 1 matches in place and kind, so its card takes the 0.5.
    page.applyCanvasEditedFigureFx(3, energy);
    page.applyCanvasEditedFigureFx(0, energy);
    EXPECT_EQ(cards[0]->toFigureFx().kind, FigureFx::Blur);
    page.applyCanvasEditedFigureFx(1, energy);
    EXPECT_DOUBLE_EQ(cards[1]->toFigureFx().auraEnergy, 0.5);

    // Scene cards are matched by emitter id and not by place: id 5 marks the second card.
    hub->selection().selectedEmitterId = 5;
    page.updateSceneFxStack({emitter(SceneFx::Light, 4), emitter(SceneFx::Particles, 5)});
    const auto scene = cardsOf<SceneFxWidget>(page.sceneStack());
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_FALSE(scene[0]->isSelected());
    EXPECT_TRUE(scene[1]->isSelected());
}

TEST_F(FxStacksPageTest, CardsFollowTheStackAndReloadInPlace) {
    ASSERT_EQ(cards().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cards()[i]->stackIndex(), int(i));
        EXPECT_EQ(cards()[i]->scope(), 0);
        EXPECT_TRUE(cards()[i]->keyBarsVisible());
    }
    // Kept to show by address that later refreshes and edits leave this card alive; the slider
    // found inside it depends on that too.
    FxWidget* glow = cards()[1];
    hub->updateProperties();
    EXPECT_EQ(cards()[1], glow) << "the same kinds in the same order reload in place";

    // An edit reaches the figure's effect, keeping the entry's own clip.
    const std::size_t steps = undo->undoEntries().size();
    SliderEdit* strength = rowSlider(glow, QStringLiteral("Strength"));
    ASSERT_NE(strength, nullptr);
    // Acts like a user's edit: the value goes from the card through the page and the wiring to
    // figure 1, and the refresh that follows writes back to the same card.
    strength->setValueAndNotify(2.5);
    std::vector<FigureFx> stack = hub->effects().figureFxStackAtPlayhead(1);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_DOUBLE_EQ(stack[1].glowStrength, 2.5);
    // A clip id of 0 or more shows that the entry has a clip of its own after the edit.
    EXPECT_GE(stack[1].clipId, 0);
    EXPECT_GT(undo->undoEntries().size(), steps);
    EXPECT_EQ(cards()[1], glow);
    EXPECT_EQ(glow->clipId(), stack[1].clipId) << "the refresh hands the card its clip";

    // A second edit goes to the entry's clip; the clips survive a move.
    strength->setValueAndNotify(3.0);
    stack = hub->effects().figureFxStackAtPlayhead(1);
    EXPECT_DOUBLE_EQ(stack[1].glowStrength, 3.0);
    // Remembered before the move, so the entry can be recognised by its clip at its new place.
    const int glowClip = stack[1].clipId;
    emit glow->moveUpRequested();
    // The local stack is a copy from before the move and has to be fetched again.
    stack = hub->effects().figureFxStackAtPlayhead(1);
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Glow, FigureFx::Blur, FigureFx::Bloom}));
    EXPECT_EQ(stack[0].clipId, glowClip);
    EXPECT_DOUBLE_EQ(stack[0].glowStrength, 3.0);
}

TEST_F(FxStacksPageTest, PickerRemoveAndDropEditTheStack) {
    panel.onAddFigureFxClicked(FigureFx::Wave);
    EXPECT_EQ(kinds(),
              (std::vector<int>{FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave}));
    ASSERT_EQ(cards().size(), 4u);

    // Blur is the first card, so the other three close up and keep their order.
    emit cards()[0]->removeRequested();
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave}));

    // The Wave card dropped before the Glow card.
    std::vector<FxWidget*> now = cards();
    ASSERT_EQ(now.size(), 3u);
    // The grip handle of the dragged card sends the request; its arguments are the target card and
    // whether to land before it. Wave goes from place 2 to 0.
    now[2]->findChild<FxGripHandle*>()->dropRequested(now[0], true);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Wave, FigureFx::Glow, FigureFx::Bloom}));
    // The Wave card dropped after the Bloom card.
    now = cards();
    // Wave leaves place 0, Bloom moves up to 1, and landing behind it gives place 2.
    now[0]->findChild<FxGripHandle*>()->dropRequested(now[2], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave}));

    // With no figure selected the refresh turns to the scene, so the two adds go to the scene's
    // stack at the playhead.
    hub->selection().selectedFigureIds.clear();
    hub->updateProperties();
    panel.onAddSceneFxClicked(SceneFx::Grain);
    panel.onAddSceneFxClicked(SceneFx::Particles);
    const std::vector<SceneFx> scene = hub->effects().sceneFxStackAtPlayhead();
    ASSERT_EQ(scene.size(), 2u);
    // Stored entries and cards must agree in number, so an add shows up once and not twice.
    EXPECT_EQ(cardsOf<SceneFxWidget>(panel.fxStacks()->sceneStack()).size(), 2u);
}
