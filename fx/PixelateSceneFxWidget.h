#pragma once

#include "fx/FieldSceneFxWidget.h"

// Draws the whole frame in square blocks.
class PixelateSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit PixelateSceneFxWidget(QWidget* parent = nullptr);
};
