/*
 * Checks that resetting drop lines returns the cards in a container's layout to "before" and hides
 * their lines. One function handles figure cards and the other scene cards; both find them through
 * the layout, so each test needs a container with cards added to it.
 */
#include "fx/FxDropLineReset.h"

#include "fx/FxDropLine.h"
#include "fx/FxWidget.h"
#include "fx/SceneFxWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Puts the card and its line in the opposite of the reset state, so that a reset is noticeable.
// The container must already have a layout; it owns card and line as their parent.
template <typename Card> Card* draggedOverCard(QWidget* container, bool withLine) {
    auto* card = new Card(container);
    card->setDropBefore(false);
    if (withLine) {
        auto* line = new FxDropLine(container);
        line->setBefore(false);
        line->show();
        card->setDropLine(line);
    }
    container->layout()->addWidget(card);
    return card;
}

} // namespace

TEST(FxDropLineReset, MissingContainerLayoutOrItemsChangeNothing) {
    clearFxDropLines(nullptr);
    clearSceneFxDropLines(nullptr);

    QWidget bare;
    auto* orphan = new FxWidget(&bare);
    orphan->setDropBefore(false);
    clearFxDropLines(&bare);
    EXPECT_FALSE(orphan->dropBefore()) << "a card outside any layout is not reached";

    QWidget empty;
    new QVBoxLayout(&empty);
    clearFxDropLines(&empty);
    clearSceneFxDropLines(&empty);
}

TEST(FxDropLineReset, EachFunctionResetsOnlyItsOwnCards) {
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    container.show();
    auto* figureCard = draggedOverCard<FxWidget>(&container, true);
    // The label and the stretch stand between the cards: one is a widget of another type, the
    // other a layout item without a widget. The walk has to pass over both.
    layout->addWidget(new QLabel(QStringLiteral("not a card"), &container));
    layout->addStretch();
    auto* sceneCard = draggedOverCard<SceneFxWidget>(&container, true);

    clearFxDropLines(&container);
    EXPECT_TRUE(figureCard->dropBefore());
    EXPECT_TRUE(figureCard->dropLine()->isBefore());
    EXPECT_TRUE(figureCard->dropLine()->isHidden());
    EXPECT_FALSE(sceneCard->dropBefore());
    EXPECT_FALSE(sceneCard->dropLine()->isHidden());

    clearSceneFxDropLines(&container);
    EXPECT_TRUE(sceneCard->dropBefore());
    EXPECT_TRUE(sceneCard->dropLine()->isBefore());
    EXPECT_TRUE(sceneCard->dropLine()->isHidden());
}

TEST(FxDropLineReset, CardWithoutLineGetsOnlyItsFlag) {
    QWidget container;
    new QVBoxLayout(&container);
    auto* card = draggedOverCard<SceneFxWidget>(&container, false);
    clearSceneFxDropLines(&container);
    EXPECT_TRUE(card->dropBefore());
    EXPECT_EQ(card->dropLine(), nullptr);
}

TEST(FxDropLineReset, NewLineRestsBeforeAndHidden) {
    QWidget parent;
    // Declared after its parent and so destroyed first, which keeps the parent from deleting an
    // object on the stack.
    FxDropLine line(&parent);
    EXPECT_TRUE(line.isBefore());
    EXPECT_TRUE(line.isHidden());
}
