#pragma once

#include "fx/FieldFxWidget.h"

// A coloured line around the figure's edge.
class OutlineFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit OutlineFxWidget(QWidget* parent = nullptr);
};
