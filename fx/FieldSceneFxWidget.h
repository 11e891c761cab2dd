#pragma once

#include "fx/FxCardFields.h"
#include "fx/SceneFxWidget.h"

// A scene effect card whose controls map one to one onto fields of its kind;
// rows start at 1, below the tween row.
class FieldSceneFxWidget : public SceneFxWidget {
    Q_OBJECT

public:
    FieldSceneFxWidget(int kind, const QString& title, QWidget* parent = nullptr);

    SceneFx toSceneFx() const override;
    void setFromSceneFx(const SceneFx& fx) override;

protected:
    FxCardFields<SceneFx> m_fields;

private:
    int m_kind;
};
