#pragma once

#include "fx/FxCard.h"

// The card of one effect of a scene effect stack.
class SceneFxWidget : public FxCard {
    Q_OBJECT

public:
    explicit SceneFxWidget(QWidget* parent = nullptr);
};
