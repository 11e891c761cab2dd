/*
 * Keeps a figure effect card and a FigureFx value in step through one list of bindings. Loading
 * fills the controls with changed() held back; reading back writes them over baseFigureFx for the
 * card's kind, so a field without a control comes from that base.
 */
#include "fx/FieldFxWidget.h"

#include "fx/FxPaintButton.h"

#include <QPushButton>

FieldFxWidget::FieldFxWidget(int kind, const QString& title, QWidget* parent)
    : FxWidget(title, parent)
    , m_fields(this, [this](const QString& id) { return addLayerKeyBar(this, id); })
    , m_kind(kind) {}

FigureFx FieldFxWidget::toFigureFx() const {
    FigureFx fx = baseFigureFx(m_kind);
    m_fields.write(fx);
    return fx;
}

void FieldFxWidget::setFromFigureFx(const FigureFx& fx) {
    // Restoring the earlier state, rather than simply unblocking, keeps the card silent for a
    // caller that had blocked it before.
    const bool wasBlocked = blockSignals(true);
    setEffectEnabled(fx.enabled);
    m_fields.load(fx);
    blockSignals(wasBlocked);
}

FxPaintButton* FieldFxWidget::addPaintRow(const QString& label, int slot, const QColor& initial,
                                          QColor FigureFx::*colour,
                                          GradientData FigureFx::*gradient,
                                          SwatchLink FigureFx::*link, const char* propertyId) {
    auto* paint = new FxPaintButton(this, initial, [this, slot] { announceColorTarget(slot); });
    connect(paint, &FxPaintButton::changed, this, &FxCard::changed);
    m_fields.bind([paint, colour, gradient,
                   link](const FigureFx& fx) { paint->load(fx.*gradient, fx.*link, fx.*colour); },
                  [paint, colour, gradient, link](FigureFx& fx) {
                      paint->write(fx.*gradient, fx.*link, fx.*colour);
                  });
    m_fields.row(0, label, paint->button(), propertyId);
    return paint;
}
