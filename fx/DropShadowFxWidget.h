#pragma once

#include "fx/FieldFxWidget.h"

// A shadow cast beside or inside the figure.
class DropShadowFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit DropShadowFxWidget(QWidget* parent = nullptr);
};
