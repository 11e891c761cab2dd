#pragma once

#include "fx/FieldFxWidget.h"

// Light bleeding from the figure's bright parts.
class BloomFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit BloomFxWidget(QWidget* parent = nullptr);
};
