/*
 * Builds the scene wind controls and loads them with the wind at the playhead. Each of the three
 * rows has a control and a key bar, but the bars share one set of wind keys: a key holds
 * direction, strength and turbulence together. User edits leave as the panel's wind signals, while
 * the key bars call the services directly through the Hub. updateWindControls writes back with
 * signals blocked, so a refresh does not count as an edit.
 */
#include "panels/Properties.h"

#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxFieldRow.h"
#include "fx/FxPropertyKeyBar.h"
#include "physics/PhysicsService.h"
#include "widgets/AngleWheelWidget.h"
#include "widgets/SliderEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The group belongs to parent; the caller gets it back to place it. The change signals are
// connected at the end, after the sliders have their start values, so building sends no edits.
QGroupBox* Properties::buildWindGroup(QWidget* parent) {
    windGroup = new QGroupBox(tr("Wind Dynamics"), parent);
    windGroup->setToolTip(
        tr("Scene wind for bones with Dynamics enabled. Does not affect rigid-body physics."));
    auto* layout = new QVBoxLayout(windGroup);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    // Each bar is remembered in m_windKeyBars, which is how updateWindControls later gives them
    // their common state.
    const auto makeKeyBar = [this](QWidget* row) {
        auto* bar = new FxPropertyKeyBar(row);
        bar->onToggleAnimated = [] { Hub::instance()->physics().toggleWindAnimated(); };
        bar->onToggleKey = [] { Hub::instance()->physics().toggleWindKey(); };
        bar->onPreviousKey = [] { Hub::instance()->timelineCells().stepWindKey(-1); };
        bar->onNextKey = [] { Hub::instance()->timelineCells().stepWindKey(+1); };
        m_windKeyBars.push_back(bar);
        return bar;
    };
    // The effect cards' row form, label and key bar over the control: the
    // three side by side do not fit the panel's width.
    auto* rows = new QWidget(windGroup);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    layout->addWidget(rows);
    windDial = new AngleWheelWidget(rows);
    QWidget* direction = addFxFieldRow(grid, 0, tr("Direction"), windDial, makeKeyBar(rows));
    if (auto* header = direction->findChild<QLabel*>())
        header->setToolTip(tr("Base wind direction (0 = right, 90 = down). Turbulence wanders "
                              "around this."));
    // slider is a reference to the member pointer, so the call fills in windStrengthSlider or
    // windTurbulenceSlider. rowCount() gives the next free row, so rows stack in the order of the
    // calls.
    const auto sliderRow = [&](const QString& text, const QString& tooltip, SliderEdit*& slider,
                               double value) {
        slider = new SliderEdit(rows);
        slider->useDecimalInput();
        slider->setRange(0, 10);
        slider->setStep(0.05);
        slider->setDefaultValue(value);
        slider->setValue(value);
        QWidget* row = addFxFieldRow(grid, grid->rowCount(), text, slider, makeKeyBar(rows));
        if (auto* header = row->findChild<QLabel*>())
            header->setToolTip(tooltip);
    };
    sliderRow(tr("Strength"),
              tr("How hard the wind blows. Dynamic bones lean into this; 0 is off."),
              windStrengthSlider, 0);
    sliderRow(tr("Turbulence"), tr("How much the wind gusts and wanders around the set direction."),
              windTurbulenceSlider, 3);
    connect(windDial, &AngleWheelWidget::angleChanged, this, &Properties::windAngleChanged);
    connect(windStrengthSlider, &SliderEdit::valueChanged, this, &Properties::windStrengthChanged);
    connect(windTurbulenceSlider, &SliderEdit::valueChanged, this,
            &Properties::windTurbulenceChanged);
    return windGroup;
}

// Returns early while the wind group has not been built. The values shown are the resolved ones
// for the playhead, so they also follow it between keys.
void Properties::updateWindControls() {
    if (!windGroup)
        return;
    Hub* hub = Hub::instance();
    const int playhead = hub->playback().playhead;
    const WindState wind = hub->physics().resolveWindAt(playhead);
    const auto quietly = [](QObject* control, auto write) {
        const bool wasBlocked = control->blockSignals(true);
        write();
        control->blockSignals(wasBlocked);
    };
    quietly(windDial, [&] { windDial->setAngle(wind.angle); });
    quietly(windStrengthSlider, [&] { windStrengthSlider->setValue(wind.strength); });
    quietly(windTurbulenceSlider, [&] { windTurbulenceSlider->setValue(wind.turbulence); });
    const std::map<int, WindKeyframe>& keys = hub->propKeyframes.windKeys;
    const bool animated = !keys.empty();
    const bool keyHere = animated && hub->propKeyframes.hasWindKey(playhead);
    // With keys at 10 and 20 and the playhead at 15, both bounds point to 20, so there is a key
    // before and one after. At 5 lower_bound is the first key, so none lies before. At 20
    // upper_bound reaches the end, so none lies after. With no keys both flags are false.
    const bool keyBefore = keys.lower_bound(playhead) != keys.begin() || keyHere;
    const bool keyAfter = keys.upper_bound(playhead) != keys.end();
    for (FxPropertyKeyBar* bar : m_windKeyBars)
        bar->setState(animated, keyHere, keyBefore, keyAfter);
}
