// The stroke brush panel: widget tree, setting controls, categories and the
// persisted panel state. The strip of rows and the preset and stamp commands
// live in StrokeBrushPanelRows.cpp and StrokeBrushPanelCommands.cpp.

#include "color/StrokeBrushPanelWidget.h"

#include "assets/BrushCategories.h"
#include "assets/BrushCategoryIds.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "brushes/BrushIdKinds.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "color/BrushPanelServices.h"
#include "color/BrushStripRowWidget.h"
#include "model/BrushId.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCategoryColumnWidth = 64;
constexpr int kControlsColumnWidth = 210;
// The collapsed width plus the controls column and one layout gap: 362 + 210 + 6 = 578. The strip
// in the middle thus keeps its width of 292 when the controls open; a change to one of these
// numbers has to be carried to the others.
constexpr int kExpandedWidth = 578;
constexpr int kCollapsedWidth = 362;
// Dynamic property that holds a tab button's category key. Clicks and check marks are resolved
// through it and not through the translated label.
const char* const kTabKeyProperty = "panelTabKey";

// How a slider position maps onto its setting.
enum class SliderScale {
    PercentOfDefault, // v / 100 x the brush's default (or the base when that is 0)
    Whole,            // v as it is
    Hundredths,       // v / 100
};
// How the value label shows the effective value.
enum class ValueLabel {
    Decimals,    // with the row's number of decimals
    Degrees,     // shortest form, up to 6 significant digits, and "°"
    Percent,     // x 100 without decimals, and "%"
    SliderValue, // the slider's own value, with the row's suffix
};

// One rule drives both directions: sliderChanged turns a position into a setting, and
// syncControlsFromSettings turns the setting back into a position and a label. Rows with
// PercentOfDefault must have a defaultOf function, as it is called without a test; the others
// leave it null. The suffix is used by SliderValue labels.
struct SliderRule {
    BrushSetting setting;
    SliderScale scale;
    double (*defaultOf)(int brushIndex); // percent rows only
    double base;
    bool rounded; // else truncated
    ValueLabel label;
    int decimals;
    const char* suffix;
};

// In SliderRow order.
const SliderRule kSliderRules[] = {
    {BrushSetting::Spacing, SliderScale::PercentOfDefault, defaultSpacing, 2.0, true,
     ValueLabel::Decimals, 2, ""},
    {BrushSetting::AngleOffset, SliderScale::Whole, nullptr, 0.0, false, ValueLabel::Degrees, 0,
     ""},
    {BrushSetting::SizeMultiplier, SliderScale::PercentOfDefault, defaultSizeMultiplier, 3.0, true,
     ValueLabel::Decimals, 2, ""},
    {BrushSetting::ScatterAmount, SliderScale::PercentOfDefault, defaultScatterAmount, 1.0, true,
     ValueLabel::Decimals, 2, ""},
    {BrushSetting::AngleJitter, SliderScale::Whole, nullptr, 0.0, false, ValueLabel::Decimals, 0,
     ""},
    {BrushSetting::ScaleJitter, SliderScale::PercentOfDefault, defaultScaleJitter, 1.0, true,
     ValueLabel::Decimals, 2, ""},
    {BrushSetting::CountPerStep, SliderScale::Whole, nullptr, 0.0, false, ValueLabel::Decimals, 0,
     ""},
    {BrushSetting::HueJitter, SliderScale::PercentOfDefault, defaultHueJitter, 180.0, true,
     ValueLabel::Decimals, 0, ""},
    {BrushSetting::LightnessJitter, SliderScale::PercentOfDefault, defaultLightnessJitter, 100.0,
     true, ValueLabel::Decimals, 0, ""},
    {BrushSetting::SaturationJitter, SliderScale::PercentOfDefault, defaultSaturationJitter, 100.0,
     true, ValueLabel::Decimals, 0, ""},
    {BrushSetting::AlphaJitter, SliderScale::PercentOfDefault, defaultAlphaJitter, 1.0, true,
     ValueLabel::Decimals, 2, ""},
    {BrushSetting::AspectRatio, SliderScale::PercentOfDefault, defaultAspectRatio, 1.0, true,
     ValueLabel::Decimals, 2, ""},
    {BrushSetting::EndFade, SliderScale::Hundredths, nullptr, 0.0, true, ValueLabel::Percent, 0,
     ""},
    {BrushSetting::TileScale, SliderScale::Whole, nullptr, 0.0, false, ValueLabel::SliderValue, 0,
     ""},
    {BrushSetting::Rotation, SliderScale::Whole, nullptr, 0.0, false, ValueLabel::SliderValue, 0,
     "°"},
    {BrushSetting::WidthJitterAmount, SliderScale::Hundredths, nullptr, 0.0, true,
     ValueLabel::Percent, 0, ""},
    {BrushSetting::WidthJitterSpacing, SliderScale::Whole, nullptr, 0.0, true, ValueLabel::Decimals,
     0, ""},
};

// The divisor of a percent-of-default row for a brush.
double percentDivisor(const SliderRule& rule, int brushIndex) {
    // A default of zero cannot be scaled by a percentage, so the base stands in. For a brush with
    // no scatter by default, position 50 writes 0.5 x 1.0 = 0.5; with a default of 0.4 it would
    // write 0.2.
    const double fallback = rule.defaultOf(brushIndex);
    return fallback > 1e-6 ? fallback : rule.base;
}

// The inverse of the percent-of-default rule: a value written from slider
// position v reads back as v.
int sliderPercent(double value, double fallback, double base, int minimum, int maximum) {
    // Uses the same threshold as percentDivisor; if the two differed, the slider would jump after
    // each edit. A value of 0.5 with default 0 and base 1.0 gives 50. The clamp comes before the
    // conversion to int, so a very large value ends at the maximum and cannot overflow.
    const double percent = value / (fallback > 1e-6 ? fallback : base) * 100.0;
    return int(std::lround(std::clamp(percent, double(minimum), double(maximum))));
}

// QSettings can be neither copied nor moved; the returned object is built directly in the caller's
// variable. Loading and saving both come through here, so they use the same file.
QSettings panelSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

// The resource image, with a faded copy for the disabled state, both made at
// the screen's pixel ratio.
QIcon makeDimmedDisabledIcon(const QString& resource, qreal ratio) {
    // Works in device pixels until the end: at a ratio of 1.5 the 16-unit icon becomes 24 x 24
    // pixels, requested with ratio 1.0 so that the size is not scaled a second time.
    const QIcon plain(resource);
    const QSize size(int(std::lround(16 * ratio)), int(std::lround(16 * ratio)));
    QPixmap normal = plain.pixmap(size, 1.0);
    // An image that cannot be loaded gives a null pixmap, which cannot be painted or scaled; the
    // plain icon is returned instead.
    if (normal.isNull())
        return plain;
    // QIcon may return a pixmap smaller than the one asked for, so the size is enforced here.
    if (normal.size() != size)
        normal = normal.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap disabled(size);
    disabled.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed again and handed to the icon.
        QPainter painter(&disabled);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, normal);
    }
    // Set after the painting, so both pixmaps had ratio 1 there and were copied pixel for pixel.
    // From here on 24 pixels at ratio 1.5 count as 16 units.
    normal.setDevicePixelRatio(ratio);
    disabled.setDevicePixelRatio(ratio);
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

// Made once a run for each picture and pixel ratio: every panel's buttons
// share them. Held to the end of the run, never freed after the application.
QIcon dimmedDisabledIcon(const QString& resource) {
    static auto* made = new QHash<QPair<QString, qreal>, QIcon>;
    // The ratio is part of the key, so a move to a screen setup with another ratio makes a new
    // icon and leaves the old one in place.
    const QPair<QString, qreal> key(resource, qApp->devicePixelRatio());
    const auto found = made->constFind(key);
    if (found != made->cend())
        return *found;
    return *made->insert(key, makeDimmedDisabledIcon(resource, key.second));
}

} // namespace

// Builds three columns (category tabs, strip with buttons, controls), connects them, and then
// loads the saved state and fills them. The loading comes last because the methods it leads to use
// the widgets without testing that they exist.
StrokeBrushPanelWidget::StrokeBrushPanelWidget(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    categoryColumn = new QWidget(this);
    categoryColumn->setFixedWidth(kCategoryColumnWidth);
    categoryLayout = new QVBoxLayout(categoryColumn);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->setSpacing(4);
    layout->addWidget(categoryColumn, 0);
    // Runs before the saved category is loaded, so the check marks set here are provisional and
    // are updated again near the end.
    rebuildCategoryTabs();

    auto* middle = new QWidget(this);
    middle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(6);
    strip = new QScrollArea(middle);
    strip->setWidgetResizable(true);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setMinimumHeight(120);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Created without a parent; setWidget below hands ownership to the scroll area.
    stripContent = new QWidget;
    stripContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    stripLayout = new QVBoxLayout(stripContent);
    stripLayout->setContentsMargins(0, 0, 2, 0);
    stripLayout->setSpacing(6);
    stripLayout->setAlignment(Qt::AlignTop);
    // This stretch must remain the last item: rebuildBrushRows inserts rows at count - 1, just
    // before it.
    stripLayout->addStretch(1);
    strip->setWidget(stripContent);
    // Paint and resize events of the scrolled area go to the viewport and not to the scroll area,
    // so the filter sits there.
    strip->viewport()->installEventFilter(this);
    previewTimer = new QTimer(this);
    // Each timeout draws one row, and drawNextPendingPreview starts the timer again while queued
    // rows are in view.
    previewTimer->setSingleShot(true);
    connect(previewTimer, &QTimer::timeout, this, &StrokeBrushPanelWidget::drawNextPendingPreview);
    // Rows that were out of view kept their place in the queue, and scrolling is what brings their
    // turn.
    connect(strip->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &StrokeBrushPanelWidget::schedulePendingPreviews);
    middleLayout->addWidget(strip);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    resetButton = makeToolButton(tr("Reset"), tr("Reset brush settings to defaults"),
                                 QStringLiteral(":/Resources/brush_reset.svg"));
    savePresetButton =
        makeToolButton(tr("Save preset"), tr("Save the current brush settings as a named preset"),
                       QStringLiteral(":/Resources/brush_save.svg"));
    imageStampButton =
        makeToolButton(tr("Image stamp"), tr("Import PNG images as a custom stamp brush"),
                       QStringLiteral(":/Resources/brush_stamp.svg"));
    importButton = makeToolButton(
        tr("Import"), tr("Import a brush preset or library pack (.vxbrush or Adobe .abr)"),
        QStringLiteral(":/Resources/brush_import.svg"));
    exportButton = makeToolButton(tr("Export"), tr("Export the current brush and its settings"),
                                  QStringLiteral(":/Resources/brush_export.svg"));
    adjustButton = makeToolButton(tr("Adjust brush"), tr("Show or hide brush adjustment controls"),
                                  QStringLiteral(":/Resources/properties_tab_properties.svg"));
    adjustButton->setCheckable(true);
    for (QToolButton* button :
         {resetButton, savePresetButton, imageStampButton, importButton, exportButton})
        buttonRow->addWidget(button);
    buttonRow->addStretch();
    buttonRow->addWidget(adjustButton);
    middleLayout->addLayout(buttonRow);
    layout->addWidget(middle, 1);

    controlsColumn = new QWidget(this);
    controlsColumn->setFixedWidth(kControlsColumnWidth);
    auto* controlsLayout = new QVBoxLayout(controlsColumn);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(0);
    // Needs the column's layout to be in place, since it adds the grid through column->layout().
    buildControls(controlsColumn);
    layout->addWidget(controlsColumn, 0);

    connect(adjustButton, &QToolButton::toggled, this,
            &StrokeBrushPanelWidget::toggleControlsExpanded);
    connect(resetButton, &QToolButton::clicked, this, &StrokeBrushPanelWidget::resetSettings);
    connect(savePresetButton, &QToolButton::clicked, this,
            &StrokeBrushPanelWidget::saveCurrentPreset);
    connect(importButton, &QToolButton::clicked, this, &StrokeBrushPanelWidget::importLibrary);
    connect(imageStampButton, &QToolButton::clicked, this, &StrokeBrushPanelWidget::importStamp);
    connect(exportButton, &QToolButton::clicked, this, &StrokeBrushPanelWidget::exportCurrentBrush);
    // Connected after buildControls has created and filled the combo box. The first addItem makes
    // index 0 current and emits the signal, which would otherwise be taken for an edit.
    connect(orientationCombo, &QComboBox::currentIndexChanged, this,
            &StrokeBrushPanelWidget::orientationModeChanged);

    loadPanelSettings();
    normalizeCategoryKey();
    // The tabs were made before the category was known, so their marks are set again before the
    // rows are built.
    updateCategoryTabChecks();
    rebuildBrushRows();
    syncControlsFromSettings();
    // Also fixes the panel's width, which depends on the loaded expansion state and on the brush.
    updateControlsExpansion();
}

StrokeBrushPanelWidget::~StrokeBrushPanelWidget() = default;

QToolButton* StrokeBrushPanelWidget::makeToolButton(const QString& accessibleName,
                                                    const QString& toolTip,
                                                    const QString& iconResource) {
    auto* button = new QToolButton(this);
    // The button shows an icon alone, so the accessible name is what a screen reader has to go by.
    button->setText(QString());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(28, 28);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    button->setIcon(dimmedDisabledIcon(iconResource));
    return button;
}

// Creates the rows of all groups once; syncControlsFromSettings shows those that fit the brush.
// The orientation box takes grid row 7 and has no slider, so from hue jitter on the grid row is
// one more than the place in SliderRow: hue jitter is slider 7 in grid row 8.
void StrokeBrushPanelWidget::buildControls(QWidget* column) {
    auto* gridHolder = new QWidget(column);
    auto* grid = new QGridLayout(gridHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 86);
    grid->setColumnStretch(1, 1);
    column->layout()->addWidget(gridHolder);

    // The last two arguments are slider positions and not setting values; kSliderRules gives them
    // their meaning. Here 10 to 300 is a percentage of the brush's default spacing, while End
    // fade's 0 to 50 are hundredths, so 0 to 0.5.
    addSliderRow(grid, 0, SpacingRow, tr("Spacing"), 10, 300);
    addSliderRow(grid, 1, AngleOffsetRow, tr("Rotation"), -180, 180);
    addSliderRow(grid, 2, SizeRow, tr("Size"), 25, 400);
    addSliderRow(grid, 3, ScatterRow, tr("Scatter"), 0, 300);
    addSliderRow(grid, 4, AngleJitterRow, tr("Angle jitter"), 0, 360);
    addSliderRow(grid, 5, ScaleJitterRow, tr("Scale jitter"), 0, 300);
    addSliderRow(grid, 6, CountRow, tr("Count"), 1, 12);

    orientationLabel = new QLabel(tr("Orientation"), gridHolder);
    orientationLabel->setMinimumWidth(86);
    orientationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    orientationCombo = new QComboBox(gridHolder);
    orientationCombo->setObjectName(QStringLiteral("orientationModeCombo"));
    // The item data is the stored mode. Reading and writing go by data and not by index, so the
    // items can be reordered without changing what a saved brush means.
    orientationCombo->addItem(tr("Free"), 0);
    orientationCombo->addItem(tr("Follow stroke"), 1);
    orientationCombo->addItem(tr("Lock to stroke"), 2);
    grid->addWidget(orientationLabel, 7, 0);
    grid->addWidget(orientationCombo, 7, 1, 1, 2);

    addSliderRow(grid, 8, HueJitterRow, tr("Hue jitter"), 0, 300);
    addSliderRow(grid, 9, LightJitterRow, tr("Light jitter"), 0, 300);
    addSliderRow(grid, 10, SatJitterRow, tr("Sat jitter"), 0, 300);
    addSliderRow(grid, 11, AlphaJitterRow, tr("Alpha jitter"), 0, 300);
    addSliderRow(grid, 12, AspectRow, tr("Aspect"), 25, 400);
    addSliderRow(grid, 13, EndFadeRow, tr("End fade"), 0, 50);
    addSliderRow(grid, 14, TileScaleRow, tr("Scale"), 16, 512);
    addSliderRow(grid, 15, TileRotationRow, tr("Rotation"), 0, 360);
    addSliderRow(grid, 16, JitterStrengthRow, tr("Strength"), 0, 35);
    addSliderRow(grid, 17, JitterSpacingRow, tr("Spacing"), 2, 48);
}

// Fills one entry of settingRows. The row argument also picks the rule in kSliderRules, so the
// enum and that table must keep the same order.
void StrokeBrushPanelWidget::addSliderRow(QGridLayout* grid, int gridRow, SliderRow row,
                                          const QString& name, int minimum, int maximum) {
    QWidget* holder = grid->parentWidget();
    SettingRow& widgets = settingRows[row];
    widgets.name = new QLabel(name, holder);
    widgets.name->setMinimumWidth(86);
    widgets.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widgets.slider = new QSlider(Qt::Horizontal, holder);
    widgets.slider->setObjectName(
        QLatin1String(brushSettingInfo(kSliderRules[row].setting).jsonKey) +
        QStringLiteral("Slider"));
    // Comes before the signal is connected: a minimum above 0 moves the new slider from 0 to that
    // minimum, and this must not be written to the brush.
    widgets.slider->setRange(minimum, maximum);
    widgets.value = new QLabel(holder);
    // A fixed width keeps the sliders from changing length as the digits change.
    widgets.value->setFixedWidth(34);
    widgets.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(widgets.name, gridRow, 0);
    grid->addWidget(widgets.slider, gridRow, 1);
    grid->addWidget(widgets.value, gridRow, 2);

    // Fires for drags, keys and the wheel, and also for setValue during a sync, which
    // sliderChanged filters out through the updating flag.
    connect(widgets.slider, &QSlider::valueChanged, this,
            [this, row](int value) { sliderChanged(row, value); });
    // One press, drag and release is one edit: the release closes it.
    connect(widgets.slider, &QSlider::sliderPressed, this, [this] { sliderDragging = true; });
    connect(widgets.slider, &QSlider::sliderReleased, this,
            &StrokeBrushPanelWidget::sliderReleased);
}

// --- Settings ---------------------------------------------------------------

void StrokeBrushPanelWidget::sliderChanged(SliderRow row, int value) {
    // Without this test a sync would write the rounded and clamped slider position back over the
    // exact setting.
    if (updating)
        return;
    const SliderRule& rule = kSliderRules[row];
    // With Whole the position is the value. For a percentage row with a default of 2.0, position
    // 150 writes 1.5 x 2.0 = 3.0; in a Hundredths row position 25 writes 0.25.
    double written = value;
    if (rule.scale == SliderScale::PercentOfDefault)
        written = value / 100.0 * percentDivisor(rule, brush.brushIndex);
    else if (rule.scale == SliderScale::Hundredths)
        written = value / 100.0;
    brush.setOverride(rule.setting, written);
    settingEdited();
}

void StrokeBrushPanelWidget::orientationModeChanged(int index) {
    // Qt reports index -1 when the combo box has no current item, and there is no mode to read
    // then.
    if (updating || index < 0)
        return;
    brush.setOverride(BrushSetting::OrientationMode, orientationCombo->itemData(index).toInt());
    settingEdited();
}

// The common end of each control's edit: redraw the current row, bring labels and the reset button
// up to date, store the brush, then tell the owner. The signal carries sliderDragging, so a
// listener can tell the steps of a drag from a finished edit. A loaded preset's library entry is
// not changed by this.
void StrokeBrushPanelWidget::settingEdited() {
    refreshCurrentRowPreview();
    syncControlsFromSettings();
    brushPanelServices().setStrokeBrushPreset(brush);
    emit brushChanged(brush, sliderDragging);
}

// The flag is cleared first, and the signal goes out with false even if the last position has been
// reported already. That last signal marks the end of the drag.
void StrokeBrushPanelWidget::sliderReleased() {
    sliderDragging = false;
    brushPanelServices().setStrokeBrushPreset(brush);
    emit brushChanged(brush, false);
}

// Decides which brushes a row is shown for. A new slider row lands in the stamp group unless it is
// named here.
StrokeBrushPanelWidget::Group StrokeBrushPanelWidget::rowGroup(SliderRow row) const {
    if (row == TileScaleRow || row == TileRotationRow)
        return Group::Texture;
    if (row == JitterStrengthRow || row == JitterSpacingRow)
        return Group::LivelyInk;
    return Group::Stamp;
}

bool StrokeBrushPanelWidget::groupApplies(Group group) const {
    const int i = brush.brushIndex;
    switch (group) {
    case Group::Texture:
        return isTextureBrushId(i);
    case Group::Stamp:
        return isStampBrushId(i);
    case Group::LivelyInk:
        return i == BrushId::LivelyInk;
    }
    return false;
}

// Decides whether the adjust button is enabled, whether the column can open, and how wide the
// panel is.
bool StrokeBrushPanelWidget::hasAdjustableSettings() const {
    return groupApplies(Group::Texture) || groupApplies(Group::Stamp) ||
           groupApplies(Group::LivelyInk);
}

// Brings the controls in line with the brush: visibility by group first, then positions and
// labels, then the buttons. It writes nothing to the brush and can be called at any time after
// construction of the controls.
void StrokeBrushPanelWidget::syncControlsFromSettings() {
    const int i = brush.brushIndex;
    for (int row = 0; row < SliderRowCount; ++row) {
        const bool shown = groupApplies(rowGroup(SliderRow(row)));
        settingRows[row].name->setVisible(shown);
        settingRows[row].slider->setVisible(shown);
        settingRows[row].value->setVisible(shown);
    }
    const bool stamp = groupApplies(Group::Stamp);
    orientationLabel->setVisible(stamp);
    orientationCombo->setVisible(stamp);

    // The old flag is restored at the end, not set to false: setBrushSettings calls this with the
    // flag already set and relies on it staying so.
    const bool wasUpdating = updating;
    updating = true;
    for (int row = 0; row < SliderRowCount; ++row) {
        const SliderRule& rule = kSliderRules[row];
        QSlider* slider = settingRows[row].slider;
        // Also kept for the label, so a value beyond the slider's range is still shown as it is
        // while the slider rests at its end.
        const double effective = effectiveValue(brush, rule.setting);
        int position = 0;
        if (rule.scale == SliderScale::PercentOfDefault) {
            position = sliderPercent(effective, rule.defaultOf(i), rule.base, slider->minimum(),
                                     slider->maximum());
        } else {
            const double scaled =
                rule.scale == SliderScale::Hundredths ? effective * 100.0 : effective;
            const double clamped =
                std::clamp(scaled, double(slider->minimum()), double(slider->maximum()));
            // Hundredths need the rounding: 0.29 x 100 is a little below 29 in floating point, and
            // truncation would move the slider to 28. Rows with rounded off drop the fraction, so
            // an angle of 45.7 sits at 45.
            position = int(rule.rounded ? std::lround(clamped) : std::trunc(clamped));
        }
        // Emits valueChanged if the position differs; sliderChanged ignores it because updating is
        // set.
        slider->setValue(position);

        const QString suffix = QString::fromUtf8(rule.suffix);
        QString text;
        switch (rule.label) {
        case ValueLabel::Decimals:
            text = QString::number(effective, 'f', rule.decimals);
            break;
        case ValueLabel::Degrees:
            text = QString::number(effective, 'g', 6) + QStringLiteral("°");
            break;
        case ValueLabel::Percent:
            text = QString::number(effective * 100.0, 'f', 0) + QStringLiteral("%");
            break;
        case ValueLabel::SliderValue:
            // Reads the slider and not the setting, so this label shows the clamped position: a
            // tile scale of 600 reads 512. The slider therefore has to be set before the text.
            text = QString::number(slider->value()) + suffix;
            break;
        }
        settingRows[row].value->setText(text);
    }
    const int orientation = orientationCombo->findData(effectiveOrientationMode(brush));
    // A mode without an item gives -1, and the combo box then keeps its selection and is not
    // blanked.
    if (orientation >= 0)
        orientationCombo->setCurrentIndex(orientation);
    updating = wasUpdating;

    // Reset needs something to undo, so a brush without overrides keeps it disabled, as does a
    // brush index of 0 or less.
    resetButton->setEnabled(hasAdjustableSettings() && i > 0 && brush.hasOverrides());
    savePresetButton->setEnabled(i > 0);
}

// Applies the expansion state to the widgets. controlsExpanded is the user's wish and is left
// alone here: a brush without settings closes the column, and the next adjustable brush opens it
// again.
void StrokeBrushPanelWidget::updateControlsExpansion() {
    const bool adjustable = hasAdjustableSettings();
    {
        // Unchecking the button for a brush without settings would otherwise emit toggled, and
        // toggleControlsExpanded would save that as the user's choice.
        const QSignalBlocker blocker(adjustButton);
        adjustButton->setVisible(true);
        adjustButton->setEnabled(adjustable);
        adjustButton->setChecked(adjustable && controlsExpanded);
        adjustButton->setText(QString());
    }
    controlsColumn->setVisible(adjustable && controlsExpanded);
    resetButton->setVisible(true);
    resetButton->setEnabled(adjustable && brush.brushIndex > 0 && brush.hasOverrides());
    // The width changes together with the column's visibility, so the strip is not squeezed or
    // stretched.
    setFixedWidth(preferredWidth());
}

int StrokeBrushPanelWidget::preferredWidth() const {
    return controlsExpanded && hasAdjustableSettings() ? kExpandedWidth : kCollapsedWidth;
}

// Connected to the button's toggled signal. The state is saved before the layout is changed, and
// the owner is told last, when the new width is in place.
void StrokeBrushPanelWidget::toggleControlsExpanded() {
    controlsExpanded = adjustButton->isChecked();
    savePanelSettings();
    updateControlsExpansion();
    emit layoutChanged();
}

void StrokeBrushPanelWidget::resetSettings() {
    const int i = brush.brushIndex;
    BrushPanelServices& services = brushPanelServices();
    // The stored settings go first, because the read on the next line asks the same services for
    // this brush's settings. currentPresetId is kept, so a loaded preset's row stays marked and
    // shows the reset brush.
    services.clearStrokeBrushPreset(i);
    brush = brushSettingsForId(i);
    refreshCurrentRowPreview();
    syncControlsFromSettings();
    services.setStrokeBrushPreset(brush);
    emit brushChanged(brush, sliderDragging);
}

StrokeBrushSettings StrokeBrushPanelWidget::brushSettingsForId(int brushIndex) const {
    return brushPanelServices().strokeBrushForId(brushIndex);
}

// Keyed by the brush's own index. Methods that switch brushes call it before replacing the member,
// so that each brush keeps its edits.
void StrokeBrushPanelWidget::storeBrush() {
    brushPanelServices().setStrokeBrushPreset(brush);
}

// The owner's way to set the brush. It emits no brushChanged, so the owner does not get its own
// push back as an edit, and updating stays set throughout so that the controls cannot cause one
// either.
void StrokeBrushPanelWidget::setBrushSettings(const StrokeBrushSettings& settings) {
    updating = true;
    if (settings.hasOverrides())
        brushPanelServices().setStrokeBrushPreset(settings);
    // Read back from the services and not taken from the argument. A push without overrides stores
    // nothing, so it shows whatever settings are stored for that brush.
    StrokeBrushSettings shown = brushSettingsForId(settings.brushIndex);
    // The index asked for is enforced, so that row marks and the category agree with the owner's
    // brush.
    shown.brushIndex = settings.brushIndex;
    const QString category = brushCategoryId(settings.brushIndex);
    // Owners push their brush again on every refresh, a frame change among
    // them: when it is the brush already shown, the rows stay as they are.
    if (!rows.isEmpty() && shown == brush && currentPresetId.isEmpty() && category == categoryKey) {
        updating = false;
        return;
    }
    brush = shown;
    // A pushed brush does not say which preset it came from, so the preset mark is dropped and the
    // plain row of the brush becomes current.
    currentPresetId.clear();
    // Must come before the tab marks and the rows, which both read categoryKey. The new category
    // is not saved here.
    setCategoryKey(category);
    updateCategoryTabChecks();
    rebuildBrushRows();
    syncControlsFromSettings();
    updateControlsExpansion();
    // Cleared before the signal, so a listener that calls back into the panel is not ignored.
    updating = false;
    emit layoutChanged();
}

// Makes a brush current from a row click or from code. Choosing the brush already shown keeps its
// live settings and just leaves the preset. With notify off the panel updates itself silently.
void StrokeBrushPanelWidget::selectBrush(int brushIndex, bool notify) {
    currentPresetId.clear();
    if (brushIndex != brush.brushIndex) {
        // Stores the outgoing brush while the member still holds it; after the next line its edits
        // would be gone.
        storeBrush();
        brush = brushSettingsForId(brushIndex);
        brush.brushIndex = brushIndex;
    }
    refreshRowPreviews();
    syncControlsFromSettings();
    updateControlsExpansion();
    if (notify) {
        storeBrush();
        emit brushChanged(brush, sliderDragging);
        emit layoutChanged();
    }
}

void StrokeBrushPanelWidget::setPreviewColor(const QColor& colour) {
    // An invalid colour becomes a dark grey. The colour is part of the cache key, so a new one
    // makes the rows look up or draw new pictures, and returning to an earlier colour can find the
    // old ones again.
    previewColor = colour.isValid() ? colour : QColor(30, 30, 30, 255);
    // Drawn now they would be drawn again at the width the rows get.
    if (isVisible())
        refreshRowPreviews();
}

// For changes in the set of brushes. Tabs are rebuilt if their keys differ, while the rows are
// rebuilt each time, since a category's content can change without its key.
void StrokeBrushPanelWidget::refreshBrushes() {
    syncCategoryTabs();
    rebuildBrushRows();
}

// --- Categories -------------------------------------------------------------

void StrokeBrushPanelWidget::rebuildCategoryTabs() {
    // Empties the layout item by item. The item is deleted at once, but its button waits for the
    // event loop, as the call may come from a signal of that button. The stretch has no widget and
    // just loses its item.
    while (QLayoutItem* item = categoryLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    categoryButtons.clear();
    // The old group is a child of the column and not in the layout, so the loop above misses it;
    // without this line groups would pile up with each rebuild.
    qDeleteAll(categoryColumn->findChildren<QButtonGroup*>(Qt::FindDirectChildrenOnly));
    auto* group = new QButtonGroup(categoryColumn);
    group->setExclusive(true);
    for (const QString& key : brushPanelCategoryIds()) {
        auto* button = new QToolButton(categoryColumn);
        button->setCheckable(true);
        button->setAutoRaise(true);
        const QString label = brushCategoryDisplayName(key);
        button->setText(label);
        button->setToolTip(label);
        button->setProperty(kTabKeyProperty, key);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(32);
        categoryLayout->addWidget(button);
        categoryButtons.append(button);
        group->addButton(button);
        // Uses clicked and not toggled: setChecked in updateCategoryTabChecks does not emit
        // clicked, so setting marks from code does not switch the category.
        connect(button, &QToolButton::clicked, this, &StrokeBrushPanelWidget::onCategoryClicked);
    }
    categoryLayout->addStretch(0);
    updateCategoryTabChecks();
}

// Keeps the buttons when keys and order are unchanged, which spares a rebuild on each show. The
// sizes are compared first, and the loop stops at the first difference, so the index stays in
// range.
void StrokeBrushPanelWidget::syncCategoryTabs() {
    const QStringList keys = brushPanelCategoryIds();
    bool same = keys.size() == categoryButtons.size();
    for (qsizetype i = 0; same && i < keys.size(); ++i)
        same = categoryButtons[i]->property(kTabKeyProperty).toString() == keys[i];
    if (!same)
        rebuildCategoryTabs();
}

void StrokeBrushPanelWidget::updateCategoryTabChecks() {
    const bool wasUpdating = updating;
    updating = true;
    // An exclusive group keeps its checked button; a key without a tab must
    // leave every tab unchecked.
    QButtonGroup* group = categoryButtons.isEmpty() ? nullptr : categoryButtons.first()->group();
    if (group)
        group->setExclusive(false);
    for (QToolButton* button : categoryButtons)
        button->setChecked(button->property(kTabKeyProperty).toString() == categoryKey);
    // Turning exclusivity on again does not check a button by itself, so the strip of tabs can
    // stay without a mark until the next click.
    if (group)
        group->setExclusive(true);
    updating = wasUpdating;
}

void StrokeBrushPanelWidget::normalizeCategoryKey() {
    // Built-in category 3 is replaced by 4 wherever a key may come from saved state. Other keys
    // pass unchanged.
    if (isBuiltinCategoryId(categoryKey) && builtinCategoryIndex(categoryKey) == 3) {
        categoryKey = builtinCategoryId(4);
        updateCategoryTabChecks();
    }
}

// Leaving favourites or custom ends the selection made there, so a later delete cannot reach rows
// that are out of sight. Setting the same key again keeps it. Rows and tab marks are left to the
// caller.
void StrokeBrushPanelWidget::setCategoryKey(const QString& key) {
    if (key != categoryKey) {
        if (categoryKey == QLatin1String("favorites"))
            clearPresetSelection();
        if (categoryKey == QLatin1String("custom")) {
            selectedStampIds.clear();
            stampSelectionAnchor = -1;
        }
    }
    categoryKey = key;
}

// The anchor goes too, or a later Shift click would extend from a row of the old selection. Row
// marks are not touched.
void StrokeBrushPanelWidget::clearPresetSelection() {
    selectedPresetIds.clear();
    presetSelectionAnchor.clear();
}

void StrokeBrushPanelWidget::onCategoryClicked() {
    if (updating)
        return;
    // sender() is null when the slot is called directly and not through a signal, and the call
    // then has no effect.
    const auto* button = qobject_cast<const QToolButton*>(sender());
    if (!button)
        return;
    // The exclusive group has already moved the check mark, so no call to updateCategoryTabChecks
    // is needed.
    setCategoryKey(button->property(kTabKeyProperty).toString());
    savePanelSettings();
    rebuildBrushRows();
    updateControlsExpansion();
    emit layoutChanged();
}

// Three keys are tried for the category: a text key, a numeric index, and the stamp category.
// savePanelSettings writes the text key, so after the first save the other two are no longer
// consulted.
void StrokeBrushPanelWidget::loadPanelSettings() {
    QSettings settings = panelSettings();
    settings.beginGroup(QStringLiteral("ColorPicker"));
    controlsExpanded =
        settings.value(QStringLiteral("StrokeBrushControlsExpanded"), false).toBool();
    if (settings.contains(QStringLiteral("BrushPanelTabKey"))) {
        categoryKey = settings.value(QStringLiteral("BrushPanelTabKey")).toString();
    } else if (settings.contains(QStringLiteral("BrushPanelCategory"))) {
        const int index = settings.value(QStringLiteral("BrushPanelCategory")).toInt();
        // The clamp keeps a damaged index usable: 9 becomes 5 and -1 becomes 0. Text that is not a
        // number reads as 0.
        categoryKey = builtinCategoryId(std::clamp(index, 0, 5));
    } else {
        // The numbers here are not built-in indexes: 1 maps to index 2, 2 to 3, and 3 to 4. Since
        // normalizeCategoryKey then turns 3 into 4, stored values 2 and 3 end in the same
        // category. A missing or unknown value gives index 0.
        switch (settings.value(QStringLiteral("StampBrushCategory"), 0).toInt()) {
        case 1:
            categoryKey = builtinCategoryId(2);
            break;
        case 2:
            categoryKey = builtinCategoryId(3);
            break;
        case 3:
            categoryKey = builtinCategoryId(4);
            break;
        default:
            categoryKey = builtinCategoryId(0);
            break;
        }
    }
    settings.endGroup();
    normalizeCategoryKey();
}

// Writes both values each time, so saving the expansion state also stores the category shown at
// that moment.
void StrokeBrushPanelWidget::savePanelSettings() const {
    QSettings settings = panelSettings();
    settings.beginGroup(QStringLiteral("ColorPicker"));
    settings.setValue(QStringLiteral("StrokeBrushControlsExpanded"), controlsExpanded);
    settings.setValue(QStringLiteral("BrushPanelTabKey"), categoryKey);
    settings.endGroup();
}

// --- Events -----------------------------------------------------------------

void StrokeBrushPanelWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The category list may have changed while the panel was hidden, so the tabs are compared
    // again on each show.
    syncCategoryTabs();
    normalizeCategoryKey();
    // Catches up on what was skipped while hidden: setPreviewColor does not refresh then, and
    // queued previews get no timer.
    scheduleRowPreviews();
}

void StrokeBrushPanelWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The next show counts as a first paint again, so previews wait for the window to appear
    // before they take up time.
    stripPainted = false;
}

bool StrokeBrushPanelWidget::eventFilter(QObject* watched, QEvent* event) {
    // A new width changes the preview size and with it the cache key, so the rows have to look up
    // their pictures again.
    if (strip && watched == strip->viewport() && event->type() == QEvent::Resize)
        scheduleRowPreviews();
    if (strip && watched == strip->viewport() && event->type() == QEvent::Paint && !stripPainted) {
        // The filter sees the event before the viewport does, so nothing is drawn here; the timer
        // is restarted with 0 and the previews follow once this paint is done.
        stripPainted = true;
        schedulePendingPreviews();
    }
    // The event is watched and not consumed; the viewport still has to handle its own paint and
    // resize.
    return QWidget::eventFilter(watched, event);
}
