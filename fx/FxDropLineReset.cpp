/*
 * Puts the effect cards in a container's layout back to their resting drop state, with one
 * template serving both figure and scene cards.
 */
#include "fx/FxDropLineReset.h"

#include "fx/FxDropLine.h"
#include "fx/FxWidget.h"
#include "fx/SceneFxWidget.h"

#include <QLayout>

namespace {

template <typename Card> void clearDropLines(QWidget* container) {
    QLayout* layout = container ? container->layout() : nullptr;
    if (!layout)
        return;
    // Other widgets and spacers of the stack are skipped.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Spacers have no widget, and qobject_cast turns null or another widget type into null.
        auto* card = item ? qobject_cast<Card*>(item->widget()) : nullptr;
        if (!card)
            continue;
        // The card and its line each hold a before flag, so both are reset to stay in agreement.
        card->setDropBefore(true);
        if (FxDropLine* line = card->dropLine()) {
            line->setBefore(true);
            line->hide();
        }
    }
}

} // namespace

void clearFxDropLines(QWidget* container) {
    clearDropLines<FxWidget>(container);
}

void clearSceneFxDropLines(QWidget* container) {
    clearDropLines<SceneFxWidget>(container);
}
