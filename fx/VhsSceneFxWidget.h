#pragma once

#include "fx/FieldSceneFxWidget.h"

// Tape tracking, snow, smear and fade of a worn video tape.
class VhsSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit VhsSceneFxWidget(QWidget* parent = nullptr);
};
