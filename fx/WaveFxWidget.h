#pragma once

#include "fx/FieldFxWidget.h"

// Ripples the figure with a travelling wave.
class WaveFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit WaveFxWidget(QWidget* parent = nullptr);
};
