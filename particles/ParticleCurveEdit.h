#pragma once

#include "particles/ParticleText.h"

#include <QWidget>

class ParticleCurveCanvas;
class QComboBox;

// Edits one life curve of a particle setting: the named shapes in a combo
// above a small graph where points are dragged, added (double-click, up to
// eight) and removed (right-click). The straight line is the empty curve.
class ParticleCurveEdit : public QWidget {
    Q_OBJECT

public:
    explicit ParticleCurveEdit(QWidget* parent = nullptr);

    // Reports nothing.
    void setPoints(const ParticleCurve& points);
    const ParticleCurve& points() const { return m_points; }
    QComboBox* presetCombo() const { return m_presets; }
    ParticleCurveCanvas* canvas() const { return m_canvas; }

    // Stores a changed curve and reports it; the diagonal is stored empty.
    void commitPoints(ParticleCurve points);

signals:
    void curveChanged();

private:
    void syncPresetIndex();

    ParticleCurve m_points;
    QComboBox* m_presets = nullptr;
    ParticleCurveCanvas* m_canvas = nullptr;
};
