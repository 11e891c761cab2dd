/*
 * Holds what scene effect cards share: the tween choice, the enabled state and the property key
 * bars. Cards start from baseSceneFx() when building an effect and call loadBase() when showing
 * one. Key bars act on the effect through FxService, and refreshKeyBars() brings them back in line
 * with the stack entry and the playhead.
 */
#include "fx/SceneFxWidget.h"

#include "core/Director.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxFieldRow.h"
#include "fx/FxGripAttach.h"
#include "fx/FxPropertyKeyBar.h"
#include "fx/FxService.h"

#include <QComboBox>
#include <QGridLayout>

SceneFxWidget::SceneFxWidget(const QString& title, QWidget* parent)
    : FxCard(title, parent) {
    attachFxGripHandle(this);
    setSelectsOnCollapse(true);
    m_tweenCombo = new QComboBox(this);
    fillInterpolationCombo(m_tweenCombo);
    // Set before the connection below, so the initial choice does not count as an edit.
    m_tweenCombo->setCurrentIndex(1);
    m_tweenRow = addFxFieldRow(grid(), 0, tr("Tween"), m_tweenCombo, nullptr);
    connect(m_tweenCombo, &QComboBox::currentIndexChanged, this, &FxCard::changed);
}

void SceneFxWidget::refreshKeyBars() {
    // Blocks the card's own signals, so a refresh cannot be mistaken for an edit.
    const QSignalBlocker blocker(this);
    Director* hub = Director::instance();
    const int frame = hub->playback().playhead;
    const FxService& effects = hub->effects();
    for (FxPropertyKeyBar* bar : findChildren<FxPropertyKeyBar*>())
        bar->setFromProperty(effects.sceneFxPropertyAt(m_stackIndex, bar->propertyId), frame);
    const int kind = toSceneFx().kind;
    // The card-wide tween gives way once the entry has property keys. Invert and emitter cards are
    // skipped, leaving their tween row as it was.
    if (kind != SceneFx::Invert && !SceneFx::isEmitterKind(kind))
        setTweenControlsVisible(!effects.sceneFxEntryUsesPropertyKeys(m_stackIndex));
}

void SceneFxWidget::setTweenControlsVisible(bool visible) {
    const QSignalBlocker blocker(m_tweenCombo);
    m_tweenRow->setVisible(visible);
    m_tweenCombo->setVisible(visible);
}

void SceneFxWidget::setTweenType(int type) {
    m_tweenCombo->setCurrentIndex(clampTweenType(type));
}

// Fills in only the shared members; the rest keep SceneFx's defaults until the caller sets them.
SceneFx SceneFxWidget::baseSceneFx(int kind) const {
    SceneFx fx;
    fx.kind = kind;
    fx.enabled = isEffectEnabled();
    fx.tweenType = clampTweenType(m_tweenCombo->currentIndex());
    return fx;
}

void SceneFxWidget::loadBase(const SceneFx& fx) {
    setEffectEnabled(fx.enabled);
    setTweenType(fx.tweenType);
}

FxPropertyKeyBar* addSceneKeyBar(SceneFxWidget* card, const QString& propertyId) {
    auto* bar = new FxPropertyKeyBar(card);
    bar->propertyId = propertyId;
    bar->setObjectName(propertyId);
    const auto effects = [] { return &Director::instance()->effects(); };
    // The stack index is read from the card at each click, so the bar still addresses the right
    // effect after the card's index changes. The card must outlive the bar, which its parenthood
    // ensures.
    bar->onToggleAnimated = [card, propertyId, effects] {
        effects()->toggleSceneFxPropertyAnimated(card->stackIndex(), propertyId);
    };
    bar->onToggleKey = [card, propertyId, effects] {
        effects()->toggleSceneFxPropertyKey(card->stackIndex(), propertyId);
    };
    bar->onPreviousKey = [card, propertyId, effects] {
        effects()->gotoSceneFxPropertyKey(card->stackIndex(), propertyId, -1);
    };
    bar->onNextKey = [card, propertyId, effects] {
        effects()->gotoSceneFxPropertyKey(card->stackIndex(), propertyId, 1);
    };
    return bar;
}
