/*
 * Edits a blur whose type is stored as three flags in FigureFx but shown as one four-way toggle. A
 * load turns the flags into a toggle index, a save turns the index back into flags, and
 * updateRows() derives the visible rows and key bars from that index. It runs after a user's
 * choice, after a load and whenever key bars are switched.
 */
#include "fx/BlurFxWidget.h"

#include "widgets/DeferredIcon.h"
#include "widgets/SegmentedToggle.h"

namespace {

// The values are the toggle's segment indexes, so their order must match the icon array and the
// tooltip lines in the constructor.
enum BlurType { Gaussian, Directional, Radial, Spin };

} // namespace

BlurFxWidget::BlurFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Blur, tr("Blur"), parent) {
    m_type = new SegmentedToggle(this);
    m_type->setSegmentCount(4);
    const char* icons[] = {":/Resources/blur_gaussian.svg", ":/Resources/blur_directional.svg",
                           ":/Resources/blur_radial.svg", ":/Resources/blur_spin.svg"};
    for (int i = 0; i < 4; ++i)
        m_type->setSegmentIcon(i, deferredIcon(QString::fromLatin1(icons[i])));
    m_type->setIconSize(QSize(18, 18));
    m_type->setEqualSegmentWidths(true);
    m_type->setHorizontalPadding(8);
    m_type->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_type->setToolTip(tr("Gaussian\nDirectional\nRadial\nSpin"));
    m_type->setAccessibleName(tr("Blur type"));
    grid()->addWidget(m_type, 0, 0, 1, 2);
    connect(m_type, &SegmentedToggle::currentIndexChanged, this, [this] {
        updateRows();
        emit changed();
    });
    m_fields.bind(
        [this](const FigureFx& fx) {
            // Blocks the toggle's signals, so a load can't reach the handler above and emit
            // changed() as if the user had edited.
            const QSignalBlocker blocker(m_type);
            // Should several flags be set, spin wins over zoom and zoom over directional; with
            // none set the type is Gaussian.
            m_type->setCurrentIndex(fx.blurSpin          ? Spin
                                    : fx.blurZoom        ? Radial
                                    : fx.blurDirectional ? Directional
                                                         : Gaussian);
        },
        [this](FigureFx& fx) {
            // At most one flag ends up true: index 2 gives zoom alone, index 0 clears all three.
            const int type = m_type->currentIndex();
            fx.blurDirectional = type == Directional;
            fx.blurZoom = type == Radial;
            fx.blurSpin = type == Spin;
        });

    m_fields.slider(1, tr("Radius"), {0, 128, 1, 10}, &FigureFx::blurRadius, "blurRadius");
    m_fields.angle(2, tr("Angle"), 0, &FigureFx::blurAngle, "blurAngle");
    // lastRow is overwritten by later rows, so it has to be read right after its own slider or
    // angle is added.
    m_angleRow = m_fields.lastRow;
    m_fields.slider(3, tr("Center X"), {0, 100, 1, 50, true}, &FigureFx::blurCenterX, "blurCenterX",
                    tr("Horizontal origin, as a percent of the figure"));
    m_centerXRow = m_fields.lastRow;
    m_fields.slider(4, tr("Center Y"), {0, 100, 1, 50, true}, &FigureFx::blurCenterY, "blurCenterY",
                    tr("Vertical origin, as a percent of the figure"));
    m_centerYRow = m_fields.lastRow;
    // Last, so a load shows the rows of the loaded type.
    m_fields.bind([this](const FigureFx&) { updateRows(); }, [](FigureFx&) {});
    updateRows();
}

void BlurFxWidget::setKeyBarsVisible(bool visible) {
    FieldFxWidget::setKeyBarsVisible(visible);
    // The base class knows nothing of the blur type, so the bars of unused rows are settled again
    // afterwards.
    updateRows();
}

void BlurFxWidget::updateRows() {
    const int type = m_type->currentIndex();
    const bool angle = type == Directional;
    const bool center = type == Radial || type == Spin;
    m_angleRow->setVisible(angle);
    m_centerXRow->setVisible(center);
    m_centerYRow->setVisible(center);
    const std::pair<const char*, bool> bars[] = {
        {"blurAngle", angle}, {"blurCenterX", center}, {"blurCenterY", center}};
    // A bar is looked up by its field id and skipped if no such child exists; it shows only when
    // key bars are on and its row is in use.
    for (const auto& [id, shown] : bars)
        if (auto* bar = findChild<QWidget*>(QString::fromLatin1(id)))
            bar->setVisible(keyBarsVisible() && shown);
}
