#pragma once

#include "fx/FieldFxWidget.h"

// A soft coloured halo around the figure.
class GlowFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit GlowFxWidget(QWidget* parent = nullptr);
};
