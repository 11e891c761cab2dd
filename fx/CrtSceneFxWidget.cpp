/*
 * Edits the old television look of a frame. Sliders are bound straight to SceneFx fields, while
 * the line colour and the phase are kept in members and copied by a bound pair of functions.
 * Colour picks from the popup and loaded colours both pass through setLineColor(), but only picks
 * emit changed().
 */
#include "fx/CrtSceneFxWidget.h"

#include "color/ColorPickerPopup.h"
#include "model/FillPaintData.h"

#include <QPushButton>

CrtSceneFxWidget::CrtSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::Crt, tr("Old TV"), parent) {
    m_fields.slider(1, tr("Scanlines"), {0, 1, 0.01, 0.2}, &SceneFx::crtScanlines, "crtScanlines",
                    tr("How dark the horizontal TV lines are."));
    m_fields.slider(2, tr("Line spacing"), {1, 32, 0.5, 3}, &SceneFx::crtLineSpacing,
                    "crtLineSpacing", tr("Distance between scanlines, in pixels."));
    m_fields.slider(3, tr("Curvature"), {0, 0.4, 0.005, 0.06}, &SceneFx::crtCurvature,
                    "crtCurvature", tr("How much the picture bows like an old CRT tube."));
    m_fields.slider(4, tr("RGB fringe"), {0, 20, 0.5, 1}, &SceneFx::crtRgbFringe, "crtRgbFringe",
                    tr("How far red and blue shift apart, in pixels."));
    m_lineColorButton = new QPushButton(this);
    m_lineColorButton->setToolTip(tr("Color mixed into the dark scanlines."));
    initSwatchButton(m_lineColorButton, GradientData::fromColor(m_lineColor));
    m_fields.row(5, tr("Line color"), m_lineColorButton, "crtLineColor");
    // Both directions must handle the phase: the first function stores the loaded value and the
    // second writes it back, as no control holds it.
    m_fields.bind(
        [this](const SceneFx& fx) {
            setLineColor(fx.crtLineColor);
            m_phase = fx.crtPhase;
        },
        [this](SceneFx& fx) {
            fx.crtLineColor = m_lineColor;
            fx.crtPhase = m_phase;
        });
    m_fields.slider(6, tr("Effect strength"), {0, 1, 0.01, 1}, &SceneFx::crtStrength, "crtStrength",
                    tr("How strongly the CRT look is mixed over the original frame."));

    m_lineColorPopup = new ColorPickerPopup(this);
    m_lineColorPopup->setModeOptions({false, false, false, false, 0});
    // The popup is refilled at each click, since a load may have changed the colour since it was
    // last open. It opens 4 pixels below the button, at its left edge.
    connect(m_lineColorButton, &QPushButton::clicked, this, [this] {
        FillPaintData paint;
        paint.paint = GradientData::fromColor(m_lineColor);
        m_lineColorPopup->setFillPaint(paint);
        m_lineColorPopup->showAt(
            m_lineColorButton->mapToGlobal(QPoint(0, m_lineColorButton->height() + 4)));
    });
    connect(m_lineColorPopup, &ColorPickerPopup::primaryColorChanged, this, [this](QColor color) {
        // Store first, then notify, so a listener reading the card finds the new colour.
        setLineColor(color);
        emit changed();
    });
}

// Drops any transparency before storing, so the saved colour and the swatch are both opaque. It
// leaves signalling to the caller, which keeps loads silent.
void CrtSceneFxWidget::setLineColor(QColor color) {
    color.setAlpha(255);
    m_lineColor = color;
    m_lineColorButton->setIcon(makePaintSwatchIcon(GradientData::fromColor(color)));
}
