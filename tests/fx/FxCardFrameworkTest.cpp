/*
 * Tests the shared frame of the effect cards: loading, the eye, collapsing, field rows, the
 * factories and reordering by drag. Figure cards and scene cards are driven through their common
 * base where they behave alike, and the checks split where they differ. The drag tests follow one
 * path in pieces: a pointer position picks a target card, the target shows a line on one side, and
 * the release reports target and side in a signal. The last test then plays that path with real
 * mouse events.
 */
#include "fx/FxCardFactory.h"
#include "fx/FxDropLine.h"
#include "fx/FxDropLineReset.h"
#include "fx/FxFieldRow.h"
#include "fx/FxGripHandle.h"
#include "fx/FxPropertyKeyBar.h"
#include "fx/FxWidget.h"
#include "fx/GrainSceneFxWidget.h"
#include "fx/SceneFxWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

FigureFx figureFx(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

SceneFx sceneFx(int kind) {
    SceneFx fx;
    fx.kind = kind;
    return fx;
}

// A column of cards, laid out as the panel lays them out.
struct CardStack {
    // Declared before the layout, whose initializer takes its address. The container is also the
    // Qt parent of the cards and deletes them, so the vector holds plain pointers that nobody else
    // may delete.
    QWidget container;
    QVBoxLayout* layout = new QVBoxLayout(&container);
    std::vector<FxWidget*> cards;

    explicit CardStack(std::initializer_list<int> kinds) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        int index = 0;
        for (int kind : kinds) {
            FxWidget* card = createFigureFxWidget(figureFx(kind), &container);
            card->setStackIndex(index++);
            layout->addWidget(card);
            cards.push_back(card);
        }
        container.resize(300, 1200);
        container.show();
        // Applies the layout at once, so that tests can read card positions without waiting for
        // the event loop.
        layout->activate();
    }
    // Returns a full screen position and not just a y: x is fixed at 10 inside the container, and
    // y counts from the container's top.
    QPoint globalY(int y) const { return container.mapToGlobal(QPoint(10, y)); }
    FxGripHandle* grip(int card) const {
        return cards[std::size_t(card)]->findChild<FxGripHandle*>();
    }
};

} // namespace

TEST(FxCards, LoadingEmitsNothingAndTheEyeEmitsOnce) {
    // No parent is given, so the unique_ptr is the sole owner and nothing is deleted twice.
    std::unique_ptr<FxWidget> figure(createFigureFxWidget(figureFx(FigureFx::Glow), nullptr));
    std::unique_ptr<SceneFxWidget> scene(createSceneFxWidget(sceneFx(SceneFx::Noise), nullptr));
    for (FxCard* card : {static_cast<FxCard*>(figure.get()), static_cast<FxCard*>(scene.get())}) {
        // The spy is created before loading, so a signal sent while the fields are being filled
        // would be counted.
        QSignalSpy changed(card, &FxCard::changed);
        EXPECT_TRUE(card->visibilityButton()->isChecked());
        EXPECT_FALSE(card->iconLabel()->pixmap().isNull()) << "the factory sets the icon";
        FigureFx hidden = figureFx(FigureFx::Glow);
        hidden.enabled = false;
        hidden.glowBlurRadius = 12;
        SceneFx hiddenScene = sceneFx(SceneFx::Noise);
        hiddenScene.enabled = false;
        hiddenScene.tweenType = 4;
        if (card == figure.get())
            figure->setFromFigureFx(hidden);
        else
            scene->setFromSceneFx(hiddenScene);
        EXPECT_EQ(changed.count(), 0) << "loading is silent";
        EXPECT_FALSE(card->isEffectEnabled());
        // The cache key identifies an icon's contents, so a different key after the click shows
        // that the eye was swapped for another picture.
        const qint64 closedEye = card->visibilityButton()->icon().cacheKey();
        card->visibilityButton()->click();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(card->isEffectEnabled());
        EXPECT_NE(card->visibilityButton()->icon().cacheKey(), closedEye);
    }
    // Reading back after the click shows that switching the eye left the loaded values alone.
    EXPECT_EQ(scene->toSceneFx().tweenType, 4);
    EXPECT_EQ(figure->toFigureFx().glowBlurRadius, 12);
    EXPECT_EQ(figure->toFigureFx().clipId, -1);
    // A card that was never placed in a stack reports -1.
    EXPECT_EQ(figure->stackIndex(), -1);
}

TEST(FxCards, ChevronSelectsOnlySceneCardsAndSelectionShowsTheBadge) {
    std::unique_ptr<FxWidget> figure(createFigureFxWidget(figureFx(FigureFx::Blur), nullptr));
    std::unique_ptr<SceneFxWidget> scene(createSceneFxWidget(sceneFx(SceneFx::Grain), nullptr));
    for (FxCard* card : {static_cast<FxCard*>(figure.get()), static_cast<FxCard*>(scene.get())}) {
        QSignalSpy selects(card, &FxCard::selectRequested);
        card->collapseButton()->click();
        // The cards are never shown, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the body would appear if its card did.
        EXPECT_FALSE(card->body()->isVisibleTo(card));
        card->collapseButton()->click();
        EXPECT_TRUE(card->body()->isVisibleTo(card));
        // Both clicks, the collapsing and the expanding one, count as a request on a scene card.
        EXPECT_EQ(selects.count(), card == scene.get() ? 2 : 0);

        card->setSelected(true);
        // Selecting twice must act like selecting once; a badge that toggled would be hidden again
        // here.
        card->setSelected(true);
        EXPECT_TRUE(card->editingBadge()->isVisibleTo(card));
        card->setSelected(false);
        EXPECT_FALSE(card->editingBadge()->isVisibleTo(card));
    }
    // Built directly and never loaded, so these checks see the constructor's own defaults.
    GrainSceneFxWidget fresh;
    EXPECT_TRUE(fresh.tweenRow()->isVisibleTo(&fresh));
    EXPECT_EQ(fresh.tweenCombo()->currentIndex(), 1) << "a new card tweens linearly";
}

TEST(FxCards, FieldRowsDropTheColonAndPutALoneControlInTheHeader) {
    QWidget card;
    auto* grid = new QGridLayout(&card);
    auto* edit = new QComboBox(&card);
    QWidget* named = addFxFieldRow(grid, 0, QStringLiteral("Amount:"), edit, nullptr);
    auto labels = named->findChildren<QLabel*>();
    // Exactly one label also rules out a second one made for the missing key bar.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Amount"));

    auto* box = new QCheckBox(QStringLiteral("Hard Alpha"), &card);
    auto* bar = new FxPropertyKeyBar(&card);
    QWidget* lone = addFxFieldRow(grid, 1, QString(), box, bar);
    QWidget* header = lone->layout()->itemAt(0)->widget();
    // The box was created as a child of the card, so the row has to move it into the header. With
    // an empty label there is no name to show, and the control takes that place.
    EXPECT_EQ(box->parentWidget(), header) << "the check box sits next to the key bar";
    EXPECT_EQ(bar->parentWidget(), header);
    EXPECT_EQ(lone->layout()->count(), 1) << "nothing below the header";
}

TEST(FxCards, FactoriesRefuseUnknownKinds) {
    // An unknown kind gives a null pointer and not an empty card, so callers with unchecked kinds
    // must test the result before using it.
    EXPECT_EQ(createFigureFxWidget(figureFx(13), nullptr), nullptr);
    EXPECT_EQ(createFigureFxWidget(figureFx(-1), nullptr), nullptr);
    EXPECT_EQ(createSceneFxWidget(sceneFx(10), nullptr), nullptr);
}

TEST(FxCardDrag, TargetsTheCardUnderOrNearestThePointer) {
    CardStack stack({FigureFx::Glow, FigureFx::Blur, FigureFx::Bloom});
    FxGripHandle* grip = stack.grip(0);
    ASSERT_NE(grip, nullptr);
    const QRect first = stack.cards[0]->geometry();
    const QRect second = stack.cards[1]->geometry();
    const QRect last = stack.cards[2]->geometry();
    EXPECT_EQ(grip->targetAt(stack.globalY(second.center().y())), stack.cards[1]);
    EXPECT_EQ(grip->targetAt(stack.globalY(-500)), stack.cards[0]) << "far above: the first";
    EXPECT_EQ(grip->targetAt(stack.globalY(last.bottom() + 500)), stack.cards[2]);
    // In the gap: the nearer card, the upper one exactly halfway.
    const int gapTop = first.bottom() + 1;
    // QRect::bottom() is the last row inside the card, so bottom + 1 is the first row of the gap,
    // one pixel from the upper card and many from the lower.
    EXPECT_EQ(grip->targetAt(stack.globalY(gapTop)), stack.cards[0]);
    EXPECT_EQ(grip->targetAt(stack.globalY(second.top() - 1)), stack.cards[1]);
    const int halfway = (first.bottom() + second.top()) / 2;
    // Only an even distance between the two edges has a row exactly in the middle, so the tie is
    // tested only when both halves are equal.
    if ((halfway - first.bottom()) == (second.top() - halfway)) {
        EXPECT_EQ(grip->targetAt(stack.globalY(halfway)), stack.cards[0]);
    }
}

TEST(FxCardDrag, DropLineShowsOnTheSideAndTheDropReportsIt) {
    CardStack stack({FigureFx::Glow, FigureFx::Blur, FigureFx::Bloom});
    FxGripHandle* grip = stack.grip(0);
    FxWidget* target = stack.cards[1];
    QSignalSpy drops(stack.cards[0], &FxWidget::dropMoveRequested);

    grip->showDropIndicator(target, false);
    ASSERT_TRUE(target->dropLine()->isVisible());
    // The line is 3 high and spans the card. For a drop after the card it starts at height - 3,
    // for a drop before it at 0.
    EXPECT_EQ(target->dropLine()->geometry(), QRect(0, target->height() - 3, target->width(), 3));
    EXPECT_FALSE(target->dropBefore());
    grip->showDropIndicator(target, true);
    EXPECT_EQ(target->dropLine()->y(), 0);

    // Over the dragged card itself: no line anywhere, and a drop there is nothing.
    grip->showDropIndicator(stack.cards[0], true);
    for (FxWidget* card : stack.cards)
        EXPECT_FALSE(card->dropLine()->isVisible());
    grip->dropRequested(stack.cards[0], true);
    EXPECT_EQ(drops.count(), 0);

    grip->showDropIndicator(stack.cards[2], false);
    grip->clearDropIndicators();
    EXPECT_FALSE(stack.cards[2]->dropLine()->isVisible());
    // Clearing does more than hide the line: the side goes back to "before", although it was
    // "after" a moment ago.
    EXPECT_TRUE(stack.cards[2]->dropBefore());

    grip->dropRequested(stack.cards[2], false);
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][1].value<FxWidget*>(), stack.cards[2]);
    // The reported side is the one passed with the drop. The target's own flag already says
    // "before" again, so reading it would give the wrong answer.
    EXPECT_FALSE(drops[0][2].toBool());
}

TEST(FxCardDrag, ALineOnALowCardStaysAtTheTopAndFollowsResizes) {
    QWidget top;
    QWidget card(&top);
    card.resize(100, 3);
    // Declared after its parent so that it is destroyed first; otherwise the card would try to
    // delete an object that lives on the stack.
    FxDropLine line(&card);
    line.setBefore(false);
    line.reposition();
    // At a height of 3 the bottom position is 3 - 3 = 0. A lower card would give a negative value
    // and push the line out of sight.
    EXPECT_EQ(line.y(), 0);
    // Qt holds back resize events for hidden widgets, so the card must be visible for the line to
    // follow right away.
    top.show();
    line.show();
    card.resize(120, 60);
    // Nobody calls reposition() this time: the line reacts to its parent's resize and moves to 60
    // - 3 = 57 at the new width.
    EXPECT_EQ(line.geometry(), QRect(0, 57, 120, 3));
}

TEST(FxCardDrag, ClearingResetsOnlyCardsOfItsKind) {
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    FxWidget* figure = createFigureFxWidget(figureFx(FigureFx::Glow), &container);
    SceneFxWidget* scene = createSceneFxWidget(sceneFx(SceneFx::Grain), &container);
    layout->addWidget(figure);
    layout->addWidget(new QLabel(QStringLiteral("not a card"), &container));
    layout->addWidget(scene);
    for (FxCard* card : {static_cast<FxCard*>(figure), static_cast<FxCard*>(scene)}) {
        // "Before" is the state that clearing restores, so both cards start from "after" to make a
        // reset visible.
        card->setDropBefore(false);
        card->dropLine()->setBefore(false);
    }
    // The template argument picks the cards to reset. The scene card keeps its state, and the
    // plain label in the same layout is passed over.
    clearFxCardDropLines<FxWidget>(&container);
    EXPECT_TRUE(figure->dropBefore());
    EXPECT_TRUE(figure->dropLine()->isBefore());
    EXPECT_FALSE(scene->dropBefore());
    clearFxCardDropLines<SceneFxWidget>(&container);
    EXPECT_TRUE(scene->dropBefore());
    // A null container is accepted and does nothing.
    clearFxCardDropLines<FxWidget>(nullptr);
}

TEST(FxCardDrag, AGripDragDropsAfterTheLowerHalfAndEscapeCancels) {
    CardStack stack({FigureFx::Glow, FigureFx::Blur, FigureFx::Bloom});
    FxGripHandle* grip = stack.grip(0);
    QSignalSpy drops(stack.cards[0], &FxWidget::dropMoveRequested);
    const QRect last = stack.cards[2]->geometry();
    // Mouse events are sent to the grip in its own coordinates, even while the pointer is over
    // another card, so the screen position is converted back. Five pixels above the bottom is in
    // the card's lower half.
    const QPoint lowerHalf = grip->mapFromGlobal(stack.globalY(last.bottom() - 5));

    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
    // One pixel of movement stays a click, so a slightly shaky press does not start a reorder.
    QTest::mouseMove(grip, QPoint(6, 5));
    EXPECT_FALSE(grip->isDragging()) << "below the start distance";
    QTest::mouseMove(grip, lowerHalf);
    ASSERT_TRUE(grip->isDragging());
    EXPECT_TRUE(stack.cards[2]->dropLine()->isVisible());
    EXPECT_FALSE(stack.cards[2]->dropLine()->isBefore());
    QTest::mouseRelease(grip, Qt::LeftButton, {}, lowerHalf);
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][1].value<FxWidget*>(), stack.cards[2]);
    EXPECT_FALSE(drops[0][2].toBool());
    // The release also clears the line, not just the drag state.
    EXPECT_FALSE(stack.cards[2]->dropLine()->isVisible());

    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(grip, lowerHalf);
    // Escape comes while the button is still down, so the release that follows must find no drag
    // left to finish. The count stays at the 1 from the first drag.
    QTest::keyClick(grip, Qt::Key_Escape);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, lowerHalf);
    EXPECT_EQ(drops.count(), 1) << "a cancelled drag drops nothing";
    for (FxWidget* card : stack.cards)
        EXPECT_FALSE(card->dropLine()->isVisible());
}
