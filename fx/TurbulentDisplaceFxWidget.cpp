/*
 * Lays out the Turbulent Displace card as a plain list of rows, each bound straight to one
 * FigureFx field through m_fields. The card keeps no state of its own and adds no handlers, so
 * loading and storing rest entirely on those bindings.
 */
#include "fx/TurbulentDisplaceFxWidget.h"

TurbulentDisplaceFxWidget::TurbulentDisplaceFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::TurbulentDisplace, tr("Turbulent Displace"), parent) {
    // The second value of each pair is what turbType stores, so entries may be reordered but not
    // renumbered. This row is given no property id, unlike the ones below.
    m_fields.combo(0, tr("Displacement"),
                   {{tr("Turbulent"), 0},
                    {tr("Horizontal"), 1},
                    {tr("Vertical"), 2},
                    {tr("Twist"), 3},
                    {tr("Bulge"), 4}},
                   &FigureFx::turbType);
    m_fields.slider(1, tr("Amount"), {0, 400, 1, 50}, &FigureFx::turbAmount, "turbAmount");
    // The range starts at 4, so the slider cannot bring the size to zero.
    m_fields.slider(2, tr("Size"), {4, 400, 1, 80}, &FigureFx::turbSize, "turbSize");
    m_fields.slider(3, tr("Offset X"), {-400, 400, 1, 0}, &FigureFx::turbOffsetX, "turbOffsetX");
    m_fields.slider(4, tr("Offset Y"), {-400, 400, 1, 0}, &FigureFx::turbOffsetY, "turbOffsetY");
    m_fields.slider(5, tr("Speed X"), {-400, 400, 1, 0}, &FigureFx::turbSpeedX, "turbSpeedX");
    m_fields.slider(6, tr("Speed Y"), {-400, 400, 1, 0}, &FigureFx::turbSpeedY, "turbSpeedY");
    m_fields.slider(7, tr("Complexity"), {1, 6, 1, 3, true}, &FigureFx::turbComplexity,
                    "turbComplexity");
    m_fields.slider(8, tr("Evolution"), {-3600, 3600, 1, 0}, &FigureFx::turbEvolution,
                    "turbEvolution");
    m_fields.slider(9, tr("Evolution Speed"), {-8, 8, 0.01, 0}, &FigureFx::turbEvolutionSpeed,
                    "turbEvolutionSpeed");
    m_fields.slider(10, tr("Seed"), {0, 9999, 1, 0, true}, &FigureFx::turbSeed, "turbSeed");
    m_fields.check(11, tr("Pin Edges"), &FigureFx::turbPinEdges, "turbPinEdges", true);
}
