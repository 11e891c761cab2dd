#pragma once

#include "particles/EmitterSceneFxWidget.h"

// The card of a light effect (lightning, arcs, pulses, orbs): its colours and
// strength; its id is the one of the effect it last loaded.
class LightSceneFxWidget : public EmitterSceneFxWidget {
    Q_OBJECT

public:
    explicit LightSceneFxWidget(QWidget* parent = nullptr);
};
