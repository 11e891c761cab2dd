#pragma once

#include "fx/FieldFxWidget.h"

// Pushes the figure's pixels around by a moving noise field.
class TurbulentDisplaceFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit TurbulentDisplaceFxWidget(QWidget* parent = nullptr);
};
