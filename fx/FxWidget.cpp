/*
 * Ties an effect card to its entry in the effect stack of a figure or a layer. A key bar stores
 * just a property id; the card's scope and stack index are looked up at each refresh or button
 * press, so the panel can renumber a card without rebuilding its bars. Scope 1 leads to the layer
 * calls of FxService and any other value to the figure calls. Refreshing pulls the track's state
 * at the playhead into the bars, and the bars' callbacks send edits the other way.
 */
#include "fx/FxWidget.h"

#include "core/Director.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxGripAttach.h"
#include "fx/FxPropertyKeyBar.h"
#include "fx/FxService.h"

FxWidget::FxWidget(const QString& title, QWidget* parent)
    : FxCard(title, parent) {
    attachFxGripHandle(this);
}

void FxWidget::setKeyBarsVisible(bool visible) {
    m_keyBarsVisible = visible;
    // Finds the bars among the child widgets at call time, so one added later stays hidden until
    // the next call.
    for (FxPropertyKeyBar* bar : findChildren<FxPropertyKeyBar*>())
        bar->setVisible(visible);
    // Catches up on showing, since the playhead or the track may have moved while the bars were
    // hidden.
    if (visible)
        refreshKeyBars();
}

void FxWidget::refreshKeyBars() {
    // Blocks the card's own signals, not those of the bars, so a refresh is not taken for an edit
    // of the card.
    const QSignalBlocker blocker(this);
    Director* hub = Director::instance();
    const int frame = hub->playback().playhead;
    const FxService& effects = hub->effects();
    for (FxPropertyKeyBar* bar : findChildren<FxPropertyKeyBar*>()) {
        const FxProperty* track = m_scope == 1
                                      ? effects.layerFxPropertyAt(m_stackIndex, bar->propertyId)
                                      : effects.figureFxPropertyAt(m_stackIndex, bar->propertyId);
        bar->setFromProperty(track, frame);
    }
}

FigureFx FxWidget::baseFigureFx(int kind) const {
    FigureFx fx;
    fx.kind = kind;
    fx.enabled = isEffectEnabled();
    return fx;
}

void FxWidget::announceColorTarget(int slot) const {
    Director::instance()->effects().setActiveFxColorTarget({m_scope, m_stackIndex, slot});
}

FxPropertyKeyBar* addLayerKeyBar(FxWidget* card, const QString& propertyId) {
    auto* bar = new FxPropertyKeyBar(card);
    bar->propertyId = propertyId;
    bar->setObjectName(propertyId);
    // The card's index and scope are read when a button is pressed.
    const auto effects = [] { return &Director::instance()->effects(); };
    bar->onToggleAnimated = [card, propertyId, effects] {
        if (card->scope() == 1)
            effects()->toggleLayerFxPropertyAnimated(card->stackIndex(), propertyId);
        else
            effects()->toggleFigureFxPropertyAnimated(card->stackIndex(), propertyId);
    };
    bar->onToggleKey = [card, propertyId, effects] {
        if (card->scope() == 1)
            effects()->toggleLayerFxPropertyKey(card->stackIndex(), propertyId);
        else
            effects()->toggleFigureFxPropertyKey(card->stackIndex(), propertyId);
    };
    const auto gotoKey = [card, propertyId, effects](int direction) {
        if (card->scope() == 1)
            effects()->gotoLayerFxPropertyKey(card->stackIndex(), propertyId, direction);
        else
            effects()->gotoFigureFxPropertyKey(card->stackIndex(), propertyId, direction);
    };
    bar->onPreviousKey = [gotoKey] { gotoKey(-1); };
    bar->onNextKey = [gotoKey] { gotoKey(1); };
    bar->hide();
    return bar;
}
