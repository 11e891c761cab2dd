#pragma once

#include "fx/FieldFxWidget.h"

class SegmentedToggle;

// Gaussian, directional, radial or spin blur; each type shows only the rows
// it uses, the hidden ones keep their values.
class BlurFxWidget : public FieldFxWidget {
    Q_OBJECT

public:
    explicit BlurFxWidget(QWidget* parent = nullptr);

    void setKeyBarsVisible(bool visible) override;

private:
    void updateRows();

    SegmentedToggle* m_type = nullptr;
    QWidget* m_angleRow = nullptr;
    QWidget* m_centerXRow = nullptr;
    QWidget* m_centerYRow = nullptr;
};
