#pragma once

#include "fx/SceneFxWidget.h"

// Inverts the frame's colours; nothing to set, and always held, never tweened.
class InvertSceneFxWidget : public SceneFxWidget {
    Q_OBJECT

public:
    explicit InvertSceneFxWidget(QWidget* parent = nullptr);

    SceneFx toSceneFx() const override;
    void setFromSceneFx(const SceneFx& fx) override;
};
