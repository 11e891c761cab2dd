#pragma once

#include "fx/FxDropLine.h"

#include <QLayout>
#include <QWidget>

// Puts every card of `Card` in the container's layout back into its resting
// drop state after a card drag moved on or ended: drop before, line hidden.
// Other widgets of the stack are skipped.
template <typename Card> void clearFxCardDropLines(QWidget* container) {
    QLayout* layout = container ? container->layout() : nullptr;
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        auto* card = item ? qobject_cast<Card*>(item->widget()) : nullptr;
        if (!card)
            continue;
        card->setDropBefore(true);
        if (FxDropLine* line = card->dropLine()) {
            line->setBefore(true);
            line->hide();
        }
    }
}
