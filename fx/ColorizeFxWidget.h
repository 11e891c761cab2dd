#pragma once

#include "fx/FieldFxWidget.h"

// Tints the figure towards one colour.
class ColorizeFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit ColorizeFxWidget(QWidget* parent = nullptr);
};
