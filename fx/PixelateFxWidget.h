#pragma once

#include "fx/FieldFxWidget.h"

// Draws the figure in square blocks.
class PixelateFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit PixelateFxWidget(QWidget* parent = nullptr);
};
