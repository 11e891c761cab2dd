/*
 * Builds the light highlight card by binding controls to FigureFx fields. A binding is a pair of
 * functions, one loading the control from an effect and one writing the control back, so a value
 * without a control would not survive the round trip.
 */
#include "fx/LightHighlightFxWidget.h"

#include "widgets/XYPadWidget.h"

LightHighlightFxWidget::LightHighlightFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::LightHighlight, tr("Light Highlight"), parent) {
    addPaintRow(tr("Color"), 4, QColor(255, 255, 255), &FigureFx::lightColor,
                &FigureFx::lightGradient, &FigureFx::lightLink, "lightColor");
    auto* pad = new XYPadWidget(this);
    pad->setXRange(-1.5, 1.5);
    pad->setYRange(-1.5, 1.5);
    pad->setDefaultValue(-0.6, -0.5);
    pad->setValue(-0.6, -0.5);
    // Connected after the starting value is set, so setting up the pad announces no edit.
    connect(pad, &XYPadWidget::valueChanged, this, &FxCard::changed);
    // One pad serves two fields, which the single-field slider helper cannot express, so both
    // directions are written out here.
    m_fields.bind([pad](const FigureFx& fx) { pad->setValue(fx.lightPosX, fx.lightPosY); },
                  [pad](FigureFx& fx) {
                      fx.lightPosX = pad->x();
                      fx.lightPosY = pad->y();
                  });
    m_fields.row(1, tr("Position"), pad, nullptr);
    m_fields.slider(2, tr("Height"), {0.1, 5, 0.01, 0.85}, &FigureFx::lightHeight, "lightHeight");
    m_fields.slider(3, tr("Intensity"), {0, 3, 0.01, 3}, &FigureFx::lightIntensity,
                    "lightIntensity");
    m_fields.slider(4, tr("Rim Width"), {0.5, 16, 0.01, 3}, &FigureFx::lightBevelRadius,
                    "lightBevelRadius");
    m_fields.slider(5, tr("Coverage"), {0, 1, 0.01, 0.1}, &FigureFx::lightCoverage,
                    "lightCoverage");
    m_fields.slider(6, tr("Influence"), {0, 1, 0.01, 0}, &FigureFx::lightColorInfluence,
                    "lightColorInfluence");
    // Ambient and specular have no row: hidden controls carry them through.
    for (auto [member, initial] : {std::pair{&FigureFx::ambientStrength, 0.08},
                                   std::pair{&FigureFx::specularStrength, 0.55}}) {
        // A plain copy for the lambdas below, as C++17 does not let a lambda capture a structured
        // binding.
        const auto field = member;
        SliderEdit* hidden = m_fields.makeSlider({0, 1, 0.01, initial});
        hidden->hide();
        m_fields.bind([hidden, field](const FigureFx& fx) { hidden->setValue(fx.*field); },
                      [hidden, field](FigureFx& fx) { fx.*field = hidden->editValue(); });
    }
}
