#pragma once

#include "fx/FxCardFields.h"
#include "fx/FxWidget.h"

class FxPaintButton;

// A figure or layer effect card whose controls map one to one onto fields of
// its kind: loading sets them, reading back writes them over a default value.
class FieldFxWidget : public FxWidget {
    Q_OBJECT

public:
    FieldFxWidget(int kind, const QString& title, QWidget* parent = nullptr);

    FigureFx toFigureFx() const override;
    void setFromFigureFx(const FigureFx& fx) override;

protected:
    // The linkable colour of the kind at row 0, editing colour slot `slot`.
    FxPaintButton* addPaintRow(const QString& label, int slot, const QColor& initial,
                               QColor FigureFx::*colour, GradientData FigureFx::*gradient,
                               SwatchLink FigureFx::*link, const char* propertyId);

    FxCardFields<FigureFx> m_fields;

private:
    int m_kind;
};
