/*
 * Lays out the Wave card, binding each row to one FigureFx field through m_fields and keeping no
 * state of its own.
 */
#include "fx/WaveFxWidget.h"

WaveFxWidget::WaveFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Wave, tr("Wave"), parent) {
    m_fields.slider(0, tr("Height"), {-400, 400, 1, 30}, &FigureFx::waveHeight, "waveHeight",
                    tr("Peak shift off the wave, in pixels. Negative flips the hump."));
    // Starts at 8 pixels, so the slider cannot make the crest distance zero.
    m_fields.slider(1, tr("Width"), {8, 800, 1, 90}, &FigureFx::waveWidth, "waveWidth",
                    tr("Distance from one crest to the next, in pixels."));
    // In degrees, 3600 is ten full cycles, which leaves room to tween the phase over several
    // turns.
    m_fields.slider(2, tr("Phase"), {-3600, 3600, 1, 0}, &FigureFx::wavePhase, "wavePhase",
                    tr("Slides the wave along its length, in degrees."));
    m_fields.slider(3, tr("Speed"), {-8, 8, 0.01, 0}, &FigureFx::waveSpeed, "waveSpeed",
                    tr("How fast the wave travels, in cycles per second."));
    m_fields.angle(4, tr("Angle"), 0, &FigureFx::waveAngle, "waveAngle",
                   tr("Direction the wave travels. 0° ripples the figure up and down."));
}
