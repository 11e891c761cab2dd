/*
 * Pairs a shape combo with the curve canvas and owns the points both show. A choice in the combo
 * or an edit on the canvas replaces the points and emits curveChanged; setPoints replaces them
 * silently. The combo follows the points: when they come from elsewhere, the matching shape or
 * Custom is selected.
 */
#include "particles/ParticleCurveEdit.h"

#include "particles/ParticleCurveCanvas.h"
#include "particles/ParticlePreset.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

constexpr int shapeCount = 6;
constexpr int customIndex = 6;

bool sameCurve(const ParticleCurve& a, const ParticleCurve& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) // QPointF compares fuzzily
            return false;
    return true;
}

} // namespace

ParticleCurveEdit::ParticleCurveEdit(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_presets = new QComboBox(this);
    m_presets->addItems({tr("Linear"), tr("Ease Out"), tr("Ease In"), tr("Fade In && Out"),
                         tr("Hold, Then Change"), tr("Pulse"), tr("Custom")});
    m_canvas = new ParticleCurveCanvas(this);
    layout->addWidget(m_presets);
    layout->addWidget(m_canvas);
    connect(m_presets, &QComboBox::activated, this, [this](int index) {
        // Choosing Custom leaves the points as they are.
        if (index < 0 || index >= shapeCount)
            return;
        m_points = particleCurveShape(index);
        m_canvas->update();
        emit curveChanged();
    });
}

void ParticleCurveEdit::setPoints(const ParticleCurve& points) {
    m_points = points;
    syncPresetIndex();
    m_canvas->update();
}

void ParticleCurveEdit::commitPoints(ParticleCurve points) {
    // The diagonal becomes the empty curve, which shape 0 also is, so it shows as Linear.
    if (points.size() == 2 && points[0] == QPointF(0, 0) && points[1] == QPointF(1, 1))
        points.clear();
    if (!sameCurve(points, m_points)) {
        m_points = std::move(points);
        syncPresetIndex();
        emit curveChanged();
    }
    m_canvas->update();
}

void ParticleCurveEdit::syncPresetIndex() {
    int match = customIndex;
    for (int i = 0; i < shapeCount && match == customIndex; ++i)
        if (sameCurve(particleCurveShape(i), m_points))
            match = i;
    // Keeps listeners on the combo, which presetCombo hands out, from hearing this as a change of
    // their own.
    const QSignalBlocker blocker(m_presets);
    m_presets->setCurrentIndex(match);
}
