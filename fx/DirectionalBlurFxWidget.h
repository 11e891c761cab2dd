#pragma once

#include "fx/FieldFxWidget.h"

// Smears the figure along one direction.
class DirectionalBlurFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit DirectionalBlurFxWidget(QWidget* parent = nullptr);
};
