/*
 * Pins the tween type to 0 both on load and on save, whatever the given effect holds.
 */
#include "fx/InvertSceneFxWidget.h"

InvertSceneFxWidget::InvertSceneFxWidget(QWidget* parent)
    : SceneFxWidget(tr("Invert"), parent) {
    setTweenType(0);
    setTweenControlsVisible(false);
}

SceneFx InvertSceneFxWidget::toSceneFx() const {
    SceneFx fx = baseSceneFx(SceneFx::Invert);
    fx.tweenType = 0;
    return fx;
}

void InvertSceneFxWidget::setFromSceneFx(const SceneFx& fx) {
    // Loading must not look like an edit; the earlier block state is put back afterwards.
    const bool wasBlocked = blockSignals(true);
    setEffectEnabled(fx.enabled);
    setTweenType(0);
    blockSignals(wasBlocked);
}
