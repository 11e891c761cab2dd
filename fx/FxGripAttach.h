/*
 * Connects a grip to the card it moves, for any card type with the drop line members used here.
 * The grip's callbacks find the card under the pointer, move the single visible drop line to it
 * and turn a release into the card's dropMoveRequested signal.
 */
#pragma once

#include "fx/FxDropLine.h"
#include "fx/FxDropLineReset.h"
#include "fx/FxGripHandle.h"

#include <QLayout>

#include <climits>
#include <cstdlib>

// The card of `Card` under a point of the card's stack, else the nearest one
// (the earlier on a tie); null without a stack.
template <typename Card> Card* fxCardAt(QWidget* stack, const QPoint& global) {
    QLayout* layout = stack ? stack->layout() : nullptr;
    if (!layout)
        return nullptr;
    const int y = stack->mapFromGlobal(global).y();
    Card* nearest = nullptr;
    int nearestDistance = INT_MAX;
    for (int i = 0; i < layout->count(); ++i) {
        // Layout items without a widget, such as a stretch, and widgets of another type give null
        // and are skipped.
        auto* card = qobject_cast<Card*>(layout->itemAt(i)->widget());
        if (!card)
            continue;
        const QRect r = card->geometry();
        if (y >= r.top() && y <= r.bottom())
            return card;
        // With cards at 0 to 9 and 14 to 23, y = 11 is 2 from the first and 3 from the second, so
        // the first wins.
        const int distance = y < r.top() ? r.top() - y : y - r.bottom();
        if (distance < nearestDistance) {
            nearest = card;
            nearestDistance = distance;
        }
    }
    return nearest;
}

template <typename Card> void attachFxGripHandle(Card* card) {
    auto* grip = new FxGripHandle(card);
    grip->targetAt = [card](const QPoint& global) -> QWidget* {
        return fxCardAt<Card>(card->parentWidget(), global);
    };
    grip->clearDropIndicators = [card] { clearFxCardDropLines<Card>(card->parentWidget()); };
    grip->showDropIndicator = [card](QWidget* target, bool before) {
        // Cleared first, so hovering the dragged card itself shows no line.
        clearFxCardDropLines<Card>(card->parentWidget());
        auto* other = qobject_cast<Card*>(target);
        if (!other || other == card)
            return;
        other->setDropBefore(before);
        other->dropLine()->setBefore(before);
        other->dropLine()->reposition();
        other->dropLine()->raise();
        other->dropLine()->show();
    };
    grip->dropRequested = [card](QWidget* target, bool before) {
        auto* other = qobject_cast<Card*>(target);
        if (other && other != card)
            emit card->dropMoveRequested(card, other, before);
    };
    card->insertGripHandle(grip);
}
