#include "color/ColorPickerPopup.h"

#include "brushes/StrokeBrushPanelWidget.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

ColorPickerPopup::ColorPickerPopup(QWidget* parent, bool embedded)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Popup)
    , m_embedded(embedded) {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addStretch(1);
    m_pin = new QToolButton(this);
    m_pin->setCheckable(true);
    m_pin->setText(tr("Pin"));
    m_pin->setToolTip(tr("Keep the picker open"));
    m_pin->hide();
    header->addWidget(m_pin);
    layout->addLayout(header);

    m_editor = new QColorDialog(this);
    // Embedded as a plain widget: its own buttons would close it.
    m_editor->setWindowFlags(Qt::Widget);
    m_editor->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons |
                         QColorDialog::ShowAlphaChannel);
    layout->addWidget(m_editor);
    m_editor->setVisible(true);
    connect(m_editor, &QColorDialog::currentColorChanged, this, &ColorPickerPopup::stopColorEdited);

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

void ColorPickerPopup::setGradient(const GradientData& gradient) {
    FillPaintData paint;
    paint.paint = gradient;
    paint.paintMode = gradient.isGradient() ? FillPaintData::Gradient : FillPaintData::FirstColor;
    setFillPaint(paint);
}

void ColorPickerPopup::setFillPaint(const FillPaintData& paint) {
    m_paint = paint;
    if (m_paint.paint.stops.empty())
        m_paint.paint = GradientData::fromColor(Qt::white);
    setSelectedStopIndex(m_stop);
}

void ColorPickerPopup::setModeOptions(const ColorPickerModeOptions& options) {
    m_options = options;
    m_strokeBrushPage->setVisible(options.extraPage == 2);
    fitStrokeBrushPage();
}

void ColorPickerPopup::setLinkedColorTarget(LinkedColorTarget target) {
    m_target = target;
}

void ColorPickerPopup::setSelectedStopIndex(int index) {
    m_stop = std::clamp(index, 0, std::max(0, int(m_paint.paint.stops.size()) - 1));
    showStopColor();
}

void ColorPickerPopup::showStopColor() {
    if (m_paint.paint.stops.empty())
        return;
    const QSignalBlocker blocker(m_editor);
    m_editor->setCurrentColor(m_paint.paint.stops[std::size_t(m_stop)].color);
}

void ColorPickerPopup::stopColorEdited(const QColor& color) {
    if (!color.isValid() || m_paint.paint.stops.empty())
        return;
    m_paint.paint.stops[std::size_t(m_stop)].color = color;
    emit gradientChanged(m_paint.paint, false);
    emit fillPaintChanged(m_paint, false);
    emit primaryColorChanged(color);
}

void ColorPickerPopup::setPinVisible(bool visible) {
    m_pin->setVisible(visible);
    if (!visible)
        m_pin->setChecked(false);
}

bool ColorPickerPopup::isPinVisible() const {
    return m_pin->isVisibleTo(this);
}

bool ColorPickerPopup::isPinned() const {
    return m_pin->isChecked();
}

void ColorPickerPopup::closePopup() {
    m_pin->setChecked(false);
    close();
}

void ColorPickerPopup::showAt(const QPoint& globalPos) {
    adjustSize();
    QPoint position = globalPos;
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        position.setX(std::clamp(position.x(), area.left(),
                                 std::max(area.left(), area.right() - width() + 1)));
        position.setY(std::clamp(position.y(), area.top(),
                                 std::max(area.top(), area.bottom() - height() + 1)));
    }
    move(position);
    show();
    raise();
    activateWindow();
}

void ColorPickerPopup::fitStrokeBrushPage() {
    if (m_strokeBrushPage->isVisibleTo(this)) {
        const int width = m_brushPanel->preferredWidth();
        m_strokeBrushPage->setMinimumWidth(width);
        m_strokeBrushPage->setMaximumWidth(width);
    }
    if (layout())
        layout()->activate();
    adjustSize();
}
