/*
 * Loads a scene effect into its bound controls without emitting changed(), and reads it back by
 * writing those controls over what baseSceneFx gives for the kind.
 */
#include "fx/FieldSceneFxWidget.h"

FieldSceneFxWidget::FieldSceneFxWidget(int kind, const QString& title, QWidget* parent)
    : SceneFxWidget(title, parent)
    , m_fields(this, [this](const QString& id) { return addSceneKeyBar(this, id); })
    , m_kind(kind) {}

SceneFx FieldSceneFxWidget::toSceneFx() const {
    SceneFx fx = baseSceneFx(m_kind);
    m_fields.write(fx);
    return fx;
}

void FieldSceneFxWidget::setFromSceneFx(const SceneFx& fx) {
    const bool wasBlocked = blockSignals(true);
    loadBase(fx);
    m_fields.load(fx);
    blockSignals(wasBlocked);
}
