#pragma once

#include "fx/FieldSceneFxWidget.h"

// Coloured or grey noise blobs over the frame.
class NoiseSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit NoiseSceneFxWidget(QWidget* parent = nullptr);
};
