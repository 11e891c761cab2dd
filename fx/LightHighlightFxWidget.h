#pragma once

#include "fx/FieldFxWidget.h"

// A lit rim on the side of the figure facing a light.
class LightHighlightFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit LightHighlightFxWidget(QWidget* parent = nullptr);
};
