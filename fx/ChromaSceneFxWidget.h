#pragma once

#include "fx/FieldSceneFxWidget.h"

// Red and blue pulled apart towards the frame's edges.
class ChromaSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit ChromaSceneFxWidget(QWidget* parent = nullptr);
};
