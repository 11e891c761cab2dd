/*
 * Keeps a paint and its swatch link behind one button and a popup. load takes them from an effect
 * and write gives them back, while edits in the popup pass through takePaint, which redraws the
 * button and emits changed; loading emits nothing.
 */
#include "fx/FxPaintButton.h"

#include "color/ColorPickerPopup.h"
#include "core/ProjectPalette.h"
#include "fx/FxFieldRow.h"
#include "model/ColorPalette.h"

#include <QPushButton>

namespace {

// The popup's linked-colour target standing for the Director's active effect colour.
constexpr LinkedColorTarget activeFxColorSlot = 13;

} // namespace

FxPaintButton::FxPaintButton(QWidget* card, const QColor& defaultColour,
                             std::function<void()> announce)
    : QObject(card)
    , m_paint(GradientData::fromColor(defaultColour))
    , m_announce(std::move(announce)) {
    m_button = new QPushButton(card);
    initSwatchButton(m_button, m_paint);
    m_popup = new ColorPickerPopup(card);
    connect(m_button, &QPushButton::clicked, this, &FxPaintButton::open);
    connect(m_popup, &ColorPickerPopup::gradientChanged, this,
            [this](const GradientData& paint, bool) { takePaint(paint); });
}

void FxPaintButton::load(const GradientData& gradient, const SwatchLink& link,
                         const QColor& colour) {
    m_link = link;
    m_paint = gradient;
    // An empty gradient is replaced even when linked. A linked paint with stops keeps its own
    // first colour, which may differ from the solid one.
    if (m_paint.stops.empty() || (!m_link.linked && m_paint.firstColor() != colour))
        m_paint = GradientData::fromColor(colour);
    m_paint.normalize();
    updatePaintButtonIcon(m_button, m_paint, m_link);
}

void FxPaintButton::write(GradientData& gradient, SwatchLink& link, QColor& colour) const {
    link = m_link;
    gradient = m_paint;
    colour = resolveLinkedPaint(m_link, m_paint, &projectPalette()).firstColor();
}

void FxPaintButton::open() {
    // The slot below is the same for every button, so the owner must hear first which colour it
    // stands for.
    if (m_announce)
        m_announce();
    m_popup->setLinkedColorTarget(activeFxColorSlot);
    m_popup->setModeOptions({true, true, false, true, 0});
    m_popup->setGradient(m_paint);
    m_popup->setSelectedStopIndex(0);
    m_popup->showAt(m_button->mapToGlobal(QPoint(0, m_button->height() + 4)));
}

void FxPaintButton::takePaint(const GradientData& paint) {
    // Unlinked first, so the icon shows the edited paint and not the swatch.
    m_link.unlink();
    m_paint = paint;
    m_paint.normalize();
    updatePaintButtonIcon(m_button, m_paint, m_link);
    emit changed();
}
