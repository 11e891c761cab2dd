/*
 * Lays out the VHS scene card as sliders, each bound to one SceneFx field through m_fields, with
 * no state or handlers of its own.
 */
#include "fx/VhsSceneFxWidget.h"

VhsSceneFxWidget::VhsSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::Vhs, tr("VHS"), parent) {
    // Numbering starts at 1 because row 0 of a scene card's grid is the Tween row; a slider placed
    // at 0 would collide with it.
    m_fields.slider(1, tr("Tracking"), {0, 80, 1, 14}, &SceneFx::vhsTracking, "vhsTracking",
                    tr("How solid the rolling snow bar is. Higher values fill it with static."));
    // One value sets two things, the bar's height and that of the staggered sections, so they
    // cannot be sized separately here.
    m_fields.slider(2, tr("Band"), {8, 400, 1, 120}, &SceneFx::vhsBand, "vhsBand",
                    tr("Height of the snow bar and of each staggered section, in pixels."));
    m_fields.slider(
        3, tr("Stagger"), {0, 80, 1, 14}, &SceneFx::vhsStagger, "vhsStagger",
        tr("How far each horizontal section slips sideways. Zero keeps the sections aligned."));
    m_fields.slider(4, tr("Chroma"), {0, 30, 0.5, 4}, &SceneFx::vhsChroma, "vhsChroma",
                    tr("How far the color smears sideways, in pixels."));
    m_fields.slider(5, tr("Noise"), {0, 1, 0.01, 0.22}, &SceneFx::vhsNoise, "vhsNoise",
                    tr("Fine grain of the tape."));
    m_fields.slider(
        6, tr("Dropouts"), {0, 1, 0.01, 0.55}, &SceneFx::vhsDropouts, "vhsDropouts",
        tr("Thin white (occasionally dark) lines across the full width. They pop on and off."));
    m_fields.slider(7, tr("Fade"), {0, 1, 0.01, 0.45}, &SceneFx::vhsFade, "vhsFade",
                    tr("Washes the picture toward a faded magenta cast."));
    // The range is signed: negative values are allowed, and zero sits in the middle as the still
    // picture.
    m_fields.slider(8, tr("Speed"), {-8, 8, 0.05, 1}, &SceneFx::vhsSpeed, "vhsSpeed",
                    tr("How fast the tracking crawls. Zero holds the tears still."));
    m_fields.slider(9, tr("Strength"), {0, 1, 0.01, 1}, &SceneFx::vhsStrength, "vhsStrength",
                    tr("How strongly the VHS look is mixed over the frame."));
}
