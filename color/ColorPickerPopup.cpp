#include "color/ColorPickerPopup.h"

#include "brushes/StrokeBrushPanelWidget.h"
#include "color/ScreenColorPick.h"
#include "widgets/SliderEdit.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

ColorPickerPopup::ColorPickerPopup(QWidget* parent, bool embedded)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Popup)
    , m_embedded(embedded) {
    m_fill.paint = GradientData::fromColor(Qt::black);
    // Panels make their popups with themselves, and most are never opened:
    // a popup's rows are made when it is first shown or asked for. An
    // embedded picker shows with its panel and is made at once.
    if (embedded)
        buildContent();
}

void ColorPickerPopup::buildContent() {
    if (m_contentBuilt)
        return;
    m_contentBuilt = true;
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addStretch(1);
    m_pin = new QToolButton(this);
    m_pin->setCheckable(true);
    m_pin->setText(tr("Pin"));
    m_pin->setToolTip(tr("Keep the picker open"));
    m_pin->setVisible(m_pinVisible);
    header->addWidget(m_pin);
    layout->addLayout(header);
    auto* channels = new QFormLayout;
    const char* names[4] = {QT_TR_NOOP("Hue"), QT_TR_NOOP("Saturation"), QT_TR_NOOP("Value"),
                            QT_TR_NOOP("Alpha")};
    for (int i = 0; i < 4; ++i) {
        auto* slider = new SliderEdit(this);
        slider->useIntegerInput();
        slider->setRange(0, i == 0 ? 359 : 255);
        slider->setDefaultValue(i == 0 ? 0 : 255);
        slider->setTotalWidth(200);
        connect(slider, &SliderEdit::valueChanged, this,
                [this](double, bool dragging) { channelEdited(dragging); });
        channels->addRow(tr(names[i]), slider);
        m_channels[i] = slider;
    }
    layout->addLayout(channels);
    m_strokeBrushPage = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(m_strokeBrushPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strokeBrushPage);
    showStopColor();
    fitStrokeBrushPage();
}

void ColorPickerPopup::setVisible(bool visible) {
    if (visible)
        buildContent();
    QWidget::setVisible(visible);
}

QSize ColorPickerPopup::sizeHint() const {
    const_cast<ColorPickerPopup*>(this)->buildContent();
    return QWidget::sizeHint();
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

void ColorPickerPopup::setModeOptions(const ColorPickerModeOptions& options) {
    m_options = options;
    fitStrokeBrushPage();
}

void ColorPickerPopup::setGradient(const GradientData& paint) {
    m_fill.paint = paint;
    setSelectedStopIndex(m_selectedStop);
}

void ColorPickerPopup::setFillPaint(const FillPaintData& paint) {
    m_fill = paint;
    setSelectedStopIndex(m_selectedStop);
}

void ColorPickerPopup::setSelectedStopIndex(int index) {
    const int last = std::max(0, int(m_fill.paint.stops.size()) - 1);
    m_selectedStop = std::clamp(index, 0, last);
    showStopColor();
}

SliderEdit* ColorPickerPopup::channelSlider(int channel) const {
    const_cast<ColorPickerPopup*>(this)->buildContent();
    return channel >= 0 && channel < 4 ? m_channels[channel] : nullptr;
}

void ColorPickerPopup::showAt(const QPoint& globalPosition) {
    move(globalPosition);
    show();
    raise();
}

void ColorPickerPopup::startDetachedEyeDropper() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    auto* pick = new ScreenColorPick(screen ? screen : QGuiApplication::primaryScreen());
    connect(pick, &ScreenColorPick::picked, this, [this](const QColor& color) {
        GradientData& paint = m_fill.paint;
        if (paint.stops.empty())
            paint = GradientData::fromColor(color);
        else
            paint.stops[std::size_t(m_selectedStop)].color = color;
        showStopColor();
        emit primaryColorChanged(color);
    });
    pick->show();
    pick->activateWindow();
    pick->grabKeyboard();
}

void ColorPickerPopup::showStopColor() {
    if (!m_channels[0])
        return;
    const auto& stops = m_fill.paint.stops;
    QColor color = stops.empty() ? QColor(Qt::black) : stops[std::size_t(m_selectedStop)].color;
    if (!color.isValid())
        color = Qt::black;
    const QColor hsv = color.toHsv();
    const int values[4] = {std::max(0, hsv.hsvHue()), hsv.hsvSaturation(), hsv.value(),
                           color.alpha()};
    for (int i = 0; i < 4; ++i)
        m_channels[i]->setValue(values[i]);
}

void ColorPickerPopup::channelEdited(bool dragging) {
    const QColor color =
        QColor::fromHsv(int(m_channels[0]->editValue()), int(m_channels[1]->editValue()),
                        int(m_channels[2]->editValue()), int(m_channels[3]->editValue()));
    GradientData& paint = m_fill.paint;
    if (paint.stops.empty())
        paint = GradientData::fromColor(color);
    else
        paint.stops[std::size_t(m_selectedStop)].color = color;
    emit gradientChanged(paint, dragging);
    emit fillPaintChanged(m_fill, dragging);
    emit primaryColorChanged(color);
}

void ColorPickerPopup::setPinVisible(bool visible) {
    m_pinVisible = visible;
    if (!m_pin)
        return;
    m_pin->setVisible(visible);
    if (!visible)
        m_pin->setChecked(false);
}

bool ColorPickerPopup::isPinVisible() const {
    return m_pin ? m_pin->isVisibleTo(this) : m_pinVisible;
}

bool ColorPickerPopup::isPinned() const {
    return m_pin && m_pin->isChecked();
}

void ColorPickerPopup::closePopup() {
    if (m_pin)
        m_pin->setChecked(false);
    close();
}

void ColorPickerPopup::setStrokeBrushSettings(const StrokeBrushSettings& settings) {
    m_strokeBrush = settings;
    m_strokeBrushGiven = true;
    if (m_brushPanel)
        m_brushPanel->setBrushSettings(settings);
}

StrokeBrushPanelWidget* ColorPickerPopup::strokeBrushPanel() {
    if (m_brushPanel)
        return m_brushPanel;
    buildContent();
    m_brushPanel = new StrokeBrushPanelWidget(m_strokeBrushPage);
    m_strokeBrushPage->layout()->addWidget(m_brushPanel);
    connect(m_brushPanel, &StrokeBrushPanelWidget::brushChanged, this,
            [this](const StrokeBrushSettings& settings, bool dragging) {
                m_strokeBrush = settings;
                emit strokeBrushChanged(settings, dragging);
            });
    connect(m_brushPanel, &StrokeBrushPanelWidget::layoutChanged, this,
            &ColorPickerPopup::fitStrokeBrushPage);
    if (m_strokeBrushGiven)
        m_brushPanel->setBrushSettings(m_strokeBrush);
    fitStrokeBrushPage();
    return m_brushPanel;
}

bool ColorPickerPopup::wantsStrokeBrushPage() const {
    return m_options.extraPage == 2 || m_embedded;
}

void ColorPickerPopup::showEvent(QShowEvent* event) {
    // Most pickers never show their brush page: it is built the first time
    // one that does is shown.
    if (wantsStrokeBrushPage() && !m_brushPanel)
        strokeBrushPanel();
    QWidget::showEvent(event);
}

void ColorPickerPopup::fitStrokeBrushPage() {
    if (!m_strokeBrushPage)
        return;
    m_strokeBrushPage->setVisible(wantsStrokeBrushPage() && m_brushPanel);
    if (m_brushPanel) {
        const int width = m_brushPanel->preferredWidth();
        m_strokeBrushPage->setMinimumWidth(width);
        m_strokeBrushPage->setMaximumWidth(width);
    }
    if (layout())
        layout()->activate();
    adjustSize();
}
