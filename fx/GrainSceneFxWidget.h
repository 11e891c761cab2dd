#pragma once

#include "fx/FieldSceneFxWidget.h"

// Film grain over the whole frame.
class GrainSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit GrainSceneFxWidget(QWidget* parent = nullptr);
};
