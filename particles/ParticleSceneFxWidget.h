#pragma once

#include "particles/EmitterSceneFxWidget.h"

// The card of a particle emitter: its colours, sizes, timing and motion.
class ParticleSceneFxWidget : public EmitterSceneFxWidget {
    Q_OBJECT

public:
    explicit ParticleSceneFxWidget(QWidget* parent = nullptr);

private:
    // Start and end size with their animate row: keyed sizes key the edit frame.
    void addSizeRows(int row);
};

// The emitter id a new particles card takes: one above every particle or
// light card beside it (in any layout up its parents), 0 for the first.
int nextEmitterId(const SceneFxWidget* card);
