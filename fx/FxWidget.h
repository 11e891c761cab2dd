#pragma once

#include "fx/FxCard.h"

// The card of one effect of a figure or layer effect stack.
class FxWidget : public FxCard {
    Q_OBJECT

public:
    explicit FxWidget(QWidget* parent = nullptr);
};
