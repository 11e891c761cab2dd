#include "color/ColorPickerPopup.h"

#include "brushes/StrokeBrushPanelWidget.h"

#include <QCloseEvent>
#include <QVBoxLayout>

ColorPickerPopup::ColorPickerPopup(QWidget* parent, bool embedded)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Popup)
    , m_embedded(embedded) {
    auto* layout = new QVBoxLayout(this);
    m_strokeBrushPage = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(m_strokeBrushPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_brushPanel = new StrokeBrushPanelWidget(m_strokeBrushPage);
    pageLayout->addWidget(m_brushPanel);
    layout->addWidget(m_strokeBrushPage);

    connect(m_brushPanel, &StrokeBrushPanelWidget::brushChanged, this,
            [this](const StrokeBrushSettings& settings, bool dragging) {
                m_strokeBrush = settings;
                emit strokeBrushChanged(settings, dragging);
            });
    connect(m_brushPanel, &StrokeBrushPanelWidget::layoutChanged, this,
            &ColorPickerPopup::fitStrokeBrushPage);
    fitStrokeBrushPage();
}

void ColorPickerPopup::beginCloseHold() {
    if (!m_embedded)
        ++m_closeHolds;
}

void ColorPickerPopup::endCloseHold() {
    if (!m_embedded && m_closeHolds > 0)
        --m_closeHolds;
}

void ColorPickerPopup::closeEvent(QCloseEvent* event) {
    // A dialog of the popup took the focus: the popup stays for its result.
    if (m_closeHolds > 0) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ColorPickerPopup::setStrokeBrushSettings(const StrokeBrushSettings& settings) {
    m_strokeBrush = settings;
    m_brushPanel->setBrushSettings(settings);
}

void ColorPickerPopup::fitStrokeBrushPage() {
    const int width = m_brushPanel->preferredWidth();
    m_strokeBrushPage->setMinimumWidth(width);
    m_strokeBrushPage->setMaximumWidth(width);
    if (layout())
        layout()->activate();
    adjustSize();
}
