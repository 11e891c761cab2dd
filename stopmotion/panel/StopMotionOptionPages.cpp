// The Options, Light and Tests pages of the capture panel, and the capture
// sound of the Options page.
#include "stopmotion/panel/StopMotionController.h"

#include "audio/MediaPlayerBackend.h"
#include "color/ColorPickerPopup.h"
#include "color/ScreenColorPick.h"
#include "devices/Webcam.h"
#include "model/FillPaintData.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/TestShots.h"
#include "widgets/SliderEdit.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds three pages of the capture panel and ties their widgets to the capture engine, the light,
// the host and the shared session. The build methods create the widgets, and connectPages must run
// after them, since it connects those widgets and fills some of them from the session. An edit
// goes out to the object that owns the value, and that object's change signal comes back to a
// handler that writes the widget with its signals blocked, so an update does not return as a new
// edit. Test shots are held in parallel lists of paths, thumbnails and infos, which the grid and
// its click handler index alike. The capture sound has a media player that is made when the first
// sound is accepted and started when the session reports a committed capture.
SliderEdit* sliderEdit(QWidget* parent, bool integer, double minimum, double maximum, double step,
                       double value) {
    auto* slider = new SliderEdit(parent);
    if (integer) {
        slider->useIntegerInput();
    } else {
        slider->useDecimalInput();
        // Two decimals match the 0.01 step that the chroma key sliders pass.
        slider->setDecimals(2);
    }
    slider->setRange(minimum, maximum);
    slider->setStep(step);
    // The starting value also becomes the default, so the interval slider both starts at 10 and
    // has 10 as its default.
    slider->setDefaultValue(value);
    slider->setValue(value);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return slider;
}

// The button comes without a swatch. Callers paint it through updateScreenColorButton, which uses
// the same 30 by 20 size.
QPushButton* colorButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIconSize(QSize(30, 20));
    return button;
}

// A solid-colour picker opened under its button: no modes, no gradient.
ColorPickerPopup* solidPicker(QWidget* parent) {
    // Callers make a picker on first use and keep the pointer, so that later clicks reopen the
    // same popup.
    auto* picker = new ColorPickerPopup(parent);
    ColorPickerPopup::ModeOptions options;
    options.showModeBar = false;
    options.allowGradient = false;
    options.allowTexture = false;
    picker->setModeOptions(options);
    return picker;
}

// The current colour is loaded before the popup is shown, so it opens on what the button displays.
// The position is taken in the button's own coordinates and mapped to the screen: for a button 24
// pixels tall the popup's corner goes to (0, 28), which leaves a gap of 4 pixels below it.
void openPicker(ColorPickerPopup* picker, QWidget* button, const QColor& color) {
    FillPaintData paint;
    paint.paint = GradientData::fromColor(color);
    picker->setFillPaint(paint);
    picker->showAt(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

} // namespace

// Serves the chroma key button as well as the three screen buttons. A null button is ignored.
void StopMotionController::updateScreenColorButton(QPushButton* button, const QColor& color) {
    if (!button)
        return;
    // A new QPixmap has undefined contents until fill covers it.
    QPixmap swatch(30, 20);
    swatch.fill(color);
    button->setIcon(swatch);
    button->setIconSize(QSize(30, 20));
}

// Creates the page's widgets first and then lays them out from top to bottom. The engine must
// already be set, because the MJPG box reads its webcam here. Only the MJPG box, the two colour
// buttons and the sound group are connected while building; the sliders and the checkable groups
// wait for connectPages.
void StopMotionController::buildOptionsPage() {
    m_timeLapseGroup = new QGroupBox(tr("Time Lapse"), this);
    m_timeLapseGroup->setObjectName(QStringLiteral("CleanupSettingsFrame"));
    m_timeLapseGroup->setCheckable(true);
    m_timeLapseGroup->setChecked(false);
    m_intervalSlider = sliderEdit(this, true, 1, 60, 1, 10);
    // Matches the unchecked group above. Later onIntervalToggled and the timer's start and stop
    // signals decide whether the interval can be edited.
    m_intervalSlider->setEnabled(false);
    m_captureReviewSlider = sliderEdit(this, true, 0, 10, 1, 0);
    m_chromaKeyGroup = new QGroupBox(tr("Chroma Key"), this);
    m_chromaKeyGroup->setCheckable(true);
    m_chromaKeyGroup->setChecked(false);
    m_chromaKeyColorButton = colorButton(this);
    updateScreenColorButton(m_chromaKeyColorButton, m_chromaKeyColor);
    auto* eyeDropper = new QToolButton(this);
    eyeDropper->setAutoRaise(false);
    eyeDropper->setIcon(eyedropperIcon());
    eyeDropper->setIconSize(QSize(14, 14));
    eyeDropper->setFixedSize(22, 22);
    eyeDropper->setToolTip(tr("Pick key color from the viewer or UI."));
    eyeDropper->setAccessibleName(tr("Eyedropper"));
    eyeDropper->setProperty("NoPadding", true);
    m_chromaKeyToleranceSlider = sliderEdit(this, false, 0, 1, 0.01, 0.25);
    m_chromaKeySoftnessSlider = sliderEdit(this, false, 0, 1, 0.01, 0.08);

    // Widgets made with the panel as parent move under the page as they are added, because a Qt
    // layout reparents them to the widget it is installed on.
    auto* layout = new QVBoxLayout(m_optionsPage);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    auto* review = new QGroupBox(tr("Capture Review Time"), this);
    auto* reviewGrid = new QGridLayout(review);
    reviewGrid->addWidget(new QLabel(tr("Review Time: "), this), 0, 0, Qt::AlignRight);
    reviewGrid->addWidget(m_captureReviewSlider, 0, 1);
    // Column 0 has no stretch, so the spare width goes to the slider and the caption keeps its
    // natural size.
    reviewGrid->setColumnStretch(1, 30);
    layout->addWidget(review);
    m_useMjpgCheckBox = new QCheckBox(tr("Use MJPG with Webcam"), this);
    m_useMjpgCheckBox->setObjectName(QStringLiteral("UseMjpgCheckBox"));
    m_useMjpgCheckBox->setToolTip(
        tr("Compressed frames let a webcam deliver full HD at its full frame rate"));
    // Set before the toggled connection further down, so that showing the stored choice does not
    // write it back to the webcam.
    m_useMjpgCheckBox->setChecked(m_stopMotion->webcam().useMjpg);
    layout->addWidget(m_useMjpgCheckBox, 0, Qt::AlignLeft);
    // The layout's spacing is 0, so a label holding one blank serves as the gap between groups.
    layout->addWidget(new QLabel(QStringLiteral(" "), this));
    auto* keyRow = new QWidget(this);
    auto* keyLayout = new QHBoxLayout(keyRow);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->setSpacing(4);
    keyLayout->addWidget(m_chromaKeyColorButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    keyLayout->addWidget(eyeDropper, 0, Qt::AlignLeft | Qt::AlignVCenter);
    keyLayout->addStretch(1);
    auto* keyGrid = new QGridLayout(m_chromaKeyGroup);
    keyGrid->addWidget(new QLabel(tr("Key Color:"), this), 0, 0, Qt::AlignRight);
    keyGrid->addWidget(keyRow, 0, 1, Qt::AlignLeft);
    keyGrid->addWidget(new QLabel(tr("Tolerance:"), this), 1, 0, Qt::AlignRight);
    keyGrid->addWidget(m_chromaKeyToleranceSlider, 1, 1);
    keyGrid->addWidget(new QLabel(tr("Softness:"), this), 2, 0, Qt::AlignRight);
    keyGrid->addWidget(m_chromaKeySoftnessSlider, 2, 1);
    keyGrid->setColumnStretch(1, 30);
    layout->addWidget(m_chromaKeyGroup);
    layout->addWidget(new QLabel(QStringLiteral(" "), this));
    auto* lapseGrid = new QGridLayout(m_timeLapseGroup);
    lapseGrid->setContentsMargins(8, 8, 8, 8);
    lapseGrid->setHorizontalSpacing(3);
    lapseGrid->setVerticalSpacing(5);
    lapseGrid->addWidget(new QLabel(tr("Interval (sec): "), this), 0, 0, Qt::AlignRight);
    lapseGrid->addWidget(m_intervalSlider, 0, 1);
    lapseGrid->setColumnStretch(1, 1);
    layout->addWidget(m_timeLapseGroup);
    layout->addWidget(new QLabel(QStringLiteral(" "), this));
    layout->addWidget(buildCaptureSoundGroup());
    layout->addStretch();

    // The eyedropper and the colour button share one picker, made by whichever is clicked first.
    // It is loaded with the current key colour before the detached picking starts.
    connect(eyeDropper, &QToolButton::clicked, this, [this] {
        if (!m_chromaKeyColorPicker)
            makeChromaKeyPicker();
        FillPaintData paint;
        paint.paint = GradientData::fromColor(m_chromaKeyColor);
        m_chromaKeyColorPicker->setFillPaint(paint);
        m_chromaKeyColorPicker->startDetachedEyeDropper();
    });
    connect(m_useMjpgCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { m_stopMotion->webcam().setUseMjpg(on); });
    connect(m_chromaKeyColorButton, &QPushButton::clicked, this, [this] {
        if (!m_chromaKeyColorPicker)
            makeChromaKeyPicker();
        openPicker(m_chromaKeyColorPicker, m_chromaKeyColorButton, m_chromaKeyColor);
    });
}

// Meant to run once. A second call would replace the pointer while the earlier picker stayed
// connected, so both callers test for null first.
void StopMotionController::makeChromaKeyPicker() {
    m_chromaKeyColorPicker = solidPicker(this);
    connect(m_chromaKeyColorPicker, &ColorPickerPopup::primaryColorChanged, this,
            &StopMotionController::applyChromaKeyPickerColor);
}

// The colour goes to the session and not to the button. The swatch and m_chromaKeyColor follow in
// syncChromaKeyUiFromSession, once the session reports changed settings.
void StopMotionController::applyChromaKeyPickerColor(QColor color) {
    // The key colour is kept opaque: a pick of (255, 0, 0) with alpha 128 is stored with alpha
    // 255.
    color.setAlpha(255);
    StopMotionSession::instance()->setChromaKeyColor(color);
}

// Three screen groups are built whatever the number of screens, and the surplus ones are hidden.
// The handlers can therefore use indexes 0 to 2 without testing for missing widgets.
void StopMotionController::buildLightPage() {
    StopMotionLight& light = m_stopMotion->light();
    m_blackScreenCheckBox = new QCheckBox(tr("Blackout all Screens"), this);
    m_testLightsButton = new QPushButton(tr("Test"), this);
    m_testLightsButton->setMaximumWidth(150);
    m_testLightsButton->setFixedHeight(28);
    m_testLightsButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_testLightsButton->setStyleSheet(QStringLiteral("padding: 2px;"));
    // A press must give one timeout. A repeating timer would go on calling hideLights every two
    // seconds.
    m_testLightsTimer.setSingleShot(true);

    auto* layout = new QVBoxLayout(m_lightPage);
    auto* top = new QGridLayout;
    top->addWidget(m_blackScreenCheckBox, 0, 0, Qt::AlignRight);
    top->setColumnStretch(1, 30);
    layout->addLayout(top);
    // QT_TR_NOOP marks the literals for translation. The tr call in the loop receives a variable,
    // from which the extraction tool could not read them.
    const char* const titles[] = {QT_TR_NOOP("Screen 1"), QT_TR_NOOP("Screen 2"),
                                  QT_TR_NOOP("Screen 3")};
    for (int screen = 0; screen < 3; ++screen) {
        m_screenColorButtons[screen] = colorButton(this);
        updateScreenColorButton(m_screenColorButtons[screen], light.screenColor(screen));
        QGroupBox* group = new QGroupBox(tr(titles[screen]), this);
        group->setCheckable(true);
        // Set before the toggled signal is connected below, so the light is not told its own
        // state.
        group->setChecked(light.screenOverlay(screen));
        group->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
        auto* grid = new QGridLayout(group);
        grid->addWidget(m_screenColorButtons[screen], 0, 0, 1, 2, Qt::AlignLeft);
        grid->setColumnStretch(1, 30);
        layout->addWidget(group, 0, Qt::AlignHCenter);
        m_screenGroups[screen] = group;
        // The first group stays visible even when no screen is counted: a count of 0 is raised to
        // 1 and shows screen 0, while a count of 2 shows screens 0 and 1. The count is read here,
        // while the page is built.
        group->setVisible(screen < std::max(light.screenCount(), 1));

        // The lambdas copy the index, so each button and group keeps its own screen number after
        // the loop has moved on.
        connect(m_screenColorButtons[screen], &QPushButton::clicked, this,
                [this, screen] { setColor(screen); });
        connect(group, &QGroupBox::toggled, this,
                [this, screen](bool on) { onScreenOverlayToggled(screen, on); });
    }
    auto* testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(m_testLightsButton);
    testRow->addStretch();
    layout->addLayout(testRow);
    layout->addStretch();
}

// Each screen gets its own picker on the first click. The connection binds the screen number to
// it, so a later colour change reaches the right screen. The index is not checked here; the page's
// buttons pass 0 to 2.
void StopMotionController::setColor(int screen) {
    if (!m_screenColorPickers[screen]) {
        m_screenColorPickers[screen] = solidPicker(this);
        connect(m_screenColorPickers[screen], &ColorPickerPopup::primaryColorChanged, this,
                [this, screen](const QColor& color) { applyScreenPickerColor(screen, color); });
    }
    openPicker(m_screenColorPickers[screen], m_screenColorButtons[screen],
               m_stopMotion->light().screenColor(screen));
}

// Only the light is told. The button's swatch is repainted by onScreenColorChanged when the light
// reports the new colour. As with the key colour, transparency is dropped.
void StopMotionController::applyScreenPickerColor(int screen, QColor color) {
    color.setAlpha(255);
    m_stopMotion->light().setScreenColor(screen, color);
}

// The Test button is not updated here but in onScreenOverlayChanged, so a tick by the user and a
// change made elsewhere take the same path.
void StopMotionController::onScreenOverlayToggled(int screen, bool on) {
    m_stopMotion->light().setScreenOverlay(screen, on);
}

void StopMotionController::buildTestsPage() {
    m_testsTestShotButton = new QPushButton(tr("Test Shot"), this);
    m_testsTestShotButton->setObjectName(QStringLiteral("TestShotButton"));
    m_testsTestShotButton->setFixedHeight(28);
    m_testsPage->setContentsMargins(0, 0, 0, 0);
    m_testsPage->setStyleSheet(QStringLiteral("padding:0; margin:0;"));
    auto* pageLayout = new QVBoxLayout(m_testsPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto* buttonLayout = new QVBoxLayout;
    buttonLayout->setContentsMargins(0, 5, 0, 5);
    buttonLayout->setSpacing(0);
    buttonLayout->addWidget(m_testsTestShotButton);
    pageLayout->addLayout(buttonLayout);
    auto* list = new QFrame;
    list->setContentsMargins(0, 0, 0, 0);
    list->setStyleSheet(QStringLiteral("padding:0; margin:0;"));
    m_testsListLayout = new QVBoxLayout(list);
    m_testsListLayout->setContentsMargins(0, 0, 0, 0);
    m_testsListLayout->setSpacing(4);
    // This stretch has to stay the last item. buildTestShotGrid inserts its rows just before it,
    // which keeps them packed at the top.
    m_testsListLayout->addStretch();
    auto* area = new QScrollArea(m_testsPage);
    area->setContentsMargins(0, 0, 0, 0);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the list follow the width of the scroll area. The horizontal bar is off, so a wider
    // list could not be scrolled sideways.
    area->setWidgetResizable(true);
    // The scroll area takes ownership of the frame, which was made without a parent. The frame's
    // layout has to be installed before this call, as Qt requires.
    area->setWidget(list);
    // The closing stretch has factor 0, so the spare height goes to the scroll area.
    pageLayout->addWidget(area, 500);
    pageLayout->addStretch();
}

// Run this once, after the pages have been built: a second call would connect the signals again,
// and one click would then be handled twice.
void StopMotionController::connectPages() {
    StopMotionSession* session = StopMotionSession::instance();
    StopMotionLight& light = m_stopMotion->light();
    // The slider delivers a double and the engine takes whole seconds. Rounding turns 2.9999 into
    // 3, where a plain cast would give 2.
    connect(m_captureReviewSlider, &SliderEdit::valueChanged, this,
            [this](double value, bool) { m_stopMotion->setReviewTime(int(std::lround(value))); });
    // Without the blocker setValue would emit valueChanged and send the engine's own value back to
    // it.
    connect(m_stopMotion, &StopMotion::reviewTimeChangedSignal, this, [this](int seconds) {
        const QSignalBlocker blocker(m_captureReviewSlider);
        m_captureReviewSlider->setValue(seconds);
    });
    connect(m_chromaKeyGroup, &QGroupBox::toggled, session,
            &StopMotionSession::setChromaKeyEnabled);
    connect(m_chromaKeyToleranceSlider, &SliderEdit::valueChanged, this,
            [session](double value, bool) { session->setChromaKeyTolerance(value); });
    connect(m_chromaKeySoftnessSlider, &SliderEdit::valueChanged, this,
            [session](double value, bool) { session->setChromaKeySoftness(value); });
    connect(session, &StopMotionSession::chromaKeySettingsChanged, this,
            &StopMotionController::syncChromaKeyUiFromSession);
    // The session may already hold other values than the ones the sliders were built with, such as
    // 0.25 for the tolerance. No signal has announced them, so they are fetched once here.
    syncChromaKeyUiFromSession();

    connect(&light, &StopMotionLight::screenColorChanged, this,
            &StopMotionController::onScreenColorChanged);
    connect(&m_testLightsTimer, &QTimer::timeout, this, &StopMotionController::onTestLightsTimeout);
    connect(m_testLightsButton, &QPushButton::clicked, this,
            &StopMotionController::onTestLightsPressed);
    connect(&light, &StopMotionLight::screenOverlayChanged, this,
            &StopMotionController::onScreenOverlayChanged);
    // Qt::Unchecked is 0, so any other state counts as blackout on.
    connect(m_blackScreenCheckBox, &QCheckBox::stateChanged, this,
            [this](int state) { m_stopMotion->light().setBlackCapture(state != 0); });
    connect(&light, &StopMotionLight::blackCaptureSignal, this,
            &StopMotionController::onBlackCaptureSignal);

    connect(m_timeLapseGroup, &QGroupBox::toggled, m_stopMotion, &StopMotion::setIntervalMode);
    connect(m_intervalSlider, &SliderEdit::valueChanged, this, [this](double value, bool) {
        m_stopMotion->setIntervalAmount(int(std::lround(value)));
    });
    connect(m_stopMotion, &StopMotion::intervalAmountChanged, this, [this](int seconds) {
        const QSignalBlocker blocker(m_intervalSlider);
        m_intervalSlider->setValue(seconds);
    });
    connect(m_stopMotion, &StopMotion::intervalToggled, this,
            &StopMotionController::onIntervalToggled);
    // The running timer keeps its mode and length.
    connect(m_stopMotion, &StopMotion::intervalStarted, this, [this] {
        m_timeLapseGroup->setEnabled(false);
        m_intervalSlider->setEnabled(false);
    });
    // The group always becomes usable again, but the slider only if the engine is still in
    // interval mode, which may have ended with the timer.
    connect(m_stopMotion, &StopMotion::intervalStopped, this, [this] {
        m_timeLapseGroup->setEnabled(true);
        m_intervalSlider->setEnabled(m_stopMotion->intervalMode);
    });
    connect(m_testsTestShotButton, &QPushButton::clicked, this,
            &StopMotionController::onTakeTestButtonClicked);
    // The engine's signal reloads the list and then opens its last entry: with five shots, index
    // 4. The host's signal of the same name, connected below, reloads the list without opening a
    // shot.
    connect(m_stopMotion, &StopMotion::updateTestShots, this, [this] {
        onRefreshTests();
        if (!m_testImagePaths.isEmpty())
            onTestThumbnailClicked(int(m_testImagePaths.size()) - 1);
    });
    connect(m_host, &StopMotionHost::updateTestShots, this, &StopMotionController::onRefreshTests);
}

// The three blockers keep these writes from calling the session's setters, which could signal
// again and lead back here. They last until the method returns.
void StopMotionController::syncChromaKeyUiFromSession() {
    StopMotionSession* session = StopMotionSession::instance();
    const QSignalBlocker group(m_chromaKeyGroup);
    const QSignalBlocker tolerance(m_chromaKeyToleranceSlider);
    const QSignalBlocker softness(m_chromaKeySoftnessSlider);
    m_chromaKeyGroup->setChecked(session->chromaKeyEnabled());
    // This copy is what the picker and the eyedropper start from, so it has to change together
    // with the swatch.
    m_chromaKeyColor = session->chromaKeyColor();
    updateScreenColorButton(m_chromaKeyColorButton, m_chromaKeyColor);
    m_chromaKeyToleranceSlider->setValue(session->chromaKeyTolerance());
    m_chromaKeySoftnessSlider->setValue(session->chromaKeySoftness());
}

// Shows the mode the engine reports. The inner scope ends the blocking as soon as the group has
// been set, and the slider then follows the mode.
void StopMotionController::onIntervalToggled(bool on) {
    {
        const QSignalBlocker blocker(m_timeLapseGroup);
        m_timeLapseGroup->setChecked(on);
    }
    m_intervalSlider->setEnabled(on);
}

// The index comes from the light's signal and is checked here, because the page holds just three
// buttons.
void StopMotionController::onScreenColorChanged(int screen, const QColor& color) {
    if (screen >= 0 && screen < 3)
        updateScreenColorButton(m_screenColorButtons[screen], color);
}

// The tick is set silently, so onScreenOverlayToggled does not run and hand the value back to the
// light. The Test button depends on the ticks and is worked out again afterwards.
void StopMotionController::onScreenOverlayChanged(int screen, bool on) {
    if (screen < 0 || screen >= 3)
        return;
    {
        const QSignalBlocker blocker(m_screenGroups[screen]);
        m_screenGroups[screen]->setChecked(on);
    }
    updateLightsEnabled();
}

void StopMotionController::onTestLightsPressed() {
    m_stopMotion->light().showLights(false);
    // Pressing Test again before the two seconds are over restarts the countdown, as QTimer::start
    // does on a running timer.
    m_testLightsTimer.start(2000);
}

void StopMotionController::onTestLightsTimeout() {
    m_stopMotion->light().hideLights();
}

// The box has to be set before updateLightsEnabled runs, since that method reads the blackout
// state from it.
void StopMotionController::onBlackCaptureSignal(bool on) {
    {
        const QSignalBlocker blocker(m_blackScreenCheckBox);
        m_blackScreenCheckBox->setChecked(on);
    }
    updateLightsEnabled();
}

// Blackout overrides the single screens: their groups are disabled but keep their ticks for when
// it ends. Test needs something to show, so with blackout off and only screen 2 ticked it is
// enabled, and with nothing ticked it is not.
void StopMotionController::updateLightsEnabled() {
    const bool blackout = m_blackScreenCheckBox->isChecked();
    bool anyScreen = false;
    for (QGroupBox* group : m_screenGroups) {
        group->setEnabled(!blackout);
        anyScreen = anyScreen || group->isChecked();
    }
    m_testLightsButton->setEnabled(blackout || anyScreen);
}

// ---- Test shots ----

void StopMotionController::onTakeTestButtonClicked() {
    // In any live view state other than 2 the click does nothing. The Test Shot button of the DSLR
    // settings uses this slot too, so the rule holds for both.
    if (m_stopMotion->liveViewState != 2)
        return;
    // The folder is asked for before the shot is taken.
    StopMotionSession::instance()->ensureCaptureFolder();
    m_stopMotion->takeTestShot();
}

// Reloads everything. The old buttons go first, since their click handlers hold indexes into the
// lists that are refilled here. The three lists grow together, so index i means the same shot in
// each of them.
void StopMotionController::onRefreshTests() {
    clearTests();
    const QList<TestShot> shots =
        listTestShots(m_stopMotion->captureRoot, m_stopMotion->filePrefix);
    m_testImagePaths.clear();
    m_testThumbnails.clear();
    m_testInfos.clear();
    for (const TestShot& shot : shots) {
        m_testImagePaths.append(shot.imagePath);
        m_testThumbnails.append(shot.thumbnail);
        m_testInfos.append(shot.settings);
    }
    // The first thumbnail stands for the width of all. The width test prevents a division by zero
    // when that pixmap is null, and the former column count then stays.
    if (!m_testThumbnails.isEmpty() && m_testThumbnails.first().width() > 0)
        m_testColumns = width() / m_testThumbnails.first().width();
    buildTestShotGrid();
}

// Removes the rows but leaves the lists of shots alone, so the grid can be rebuilt from them after
// a resize. Deleting a layout item does not delete its widget, which is why the button is deleted
// first.
void StopMotionController::clearTests() {
    for (QHBoxLayout* row : m_testRows) {
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // removeItem only detaches the row from the list; the row itself still has to be deleted.
        m_testsListLayout->removeItem(row);
        delete row;
    }
    m_testRows.clear();
}

// Fills rows from left to right and closes a row once it holds m_testColumns buttons; a partly
// filled last row is added after the loop. Seven shots in three columns give rows of 3, 3 and 1. A
// column count of 0 still works, as a row then closes after its first button.
void StopMotionController::buildTestShotGrid() {
    clearTests();
    if (m_testThumbnails.isEmpty())
        return;
    const QSize size = m_testThumbnails.first().size();
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < m_testThumbnails.size(); ++i) {
        if (!row)
            row = new QHBoxLayout;
        auto* button = new QPushButton(m_testsListLayout->parentWidget());
        button->setObjectName(QStringLiteral("TestShotThumbnail"));
        button->setIcon(m_testThumbnails[i]);
        button->setFixedSize(size + QSize(15, 15));
        button->setIconSize(size);
        button->setToolTip(m_testInfos[i]);
        // The index is copied into the handler. It stays valid because a refill of the lists also
        // rebuilds the buttons.
        connect(button, &QPushButton::clicked, this, [this, i] { onTestThumbnailClicked(i); });
        row->addWidget(button);
        if (row->count() >= m_testColumns) {
            m_testRows.append(row);
            row = nullptr;
        }
    }
    if (row)
        m_testRows.append(row);
    for (QHBoxLayout* kept : m_testRows) {
        // Inserts before the trailing stretch. At first the list holds just the stretch, so the
        // first row goes to position 0 and the second to position 1.
        m_testsListLayout->insertLayout(m_testsListLayout->count() - 1, kept);
        // Rows put into a shown list do not show their buttons by themselves.
        for (int i = 0; i < kept->count(); ++i)
            kept->itemAt(i)->widget()->show();
    }
}

// The full image is read from disk at the click; the grid keeps only thumbnails. If the file
// cannot be loaded the image is null and the host goes on showing what it had.
void StopMotionController::onTestThumbnailClicked(int index) {
    if (index < 0 || index >= m_testImagePaths.size())
        return;
    const QImage image(m_testImagePaths[index]);
    if (!image.isNull())
        m_host->setTestShot(image, m_testInfos.value(index));
}

// The grid is rebuilt only when the number of columns changes, not at every step of a drag. A shot
// is given its thumbnail's width plus 20 pixels: at 160 pixels that is 180, so a panel 700 wide
// holds 3 columns and one 720 wide holds 4.
void StopMotionController::resizeEvent(QResizeEvent* event) {
    if (!m_testThumbnails.isEmpty()) {
        const int columns = event->size().width() / (m_testThumbnails.first().width() + 20);
        if (columns != m_testColumns) {
            m_testColumns = columns;
            buildTestShotGrid();
        }
    }
    QWidget::resizeEvent(event);
}

// ---- Capture sound -----------------------------------------------------------------------------

QGroupBox* StopMotionController::buildCaptureSoundGroup() {
    // The name, the Clear button and the volume sit in a widget of their own, so soundChanged can
    // show or hide them together. They stay hidden until a sound has been accepted.
    auto* group = new QGroupBox(tr("Capture Sound"), this);
    auto* choose = new QPushButton(tr("Choose Sound..."), group);
    choose->setObjectName(QStringLiteral("CaptureSoundChooseButton"));
    choose->setToolTip(tr("Pick a sound from the audio library to play at every capture."));
    m_captureSoundControls = new QWidget(group);
    m_captureSoundLabel = new QLabel(m_captureSoundControls);
    auto* clear = new QPushButton(tr("Clear"), m_captureSoundControls);
    m_captureSoundVolume = sliderEdit(m_captureSoundControls, true, 0, 100, 1, 80);
    auto* controls = new QGridLayout(m_captureSoundControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_captureSoundLabel, 0, 0, 1, 2);
    controls->addWidget(clear, 0, 2);
    controls->addWidget(new QLabel(tr("Volume:"), m_captureSoundControls), 1, 0, Qt::AlignRight);
    controls->addWidget(m_captureSoundVolume, 1, 1, 1, 2);
    controls->setColumnStretch(1, 30);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(choose, 0, Qt::AlignLeft);
    layout->addWidget(m_captureSoundControls);
    m_captureSoundControls->hide();

    connect(choose, &QPushButton::clicked, this, &StopMotionController::captureSoundWanted);
    // Clearing is a call with an empty path, which takes the rejecting branch of soundChanged and
    // resets everything there.
    connect(clear, &QPushButton::clicked, this, [this] { soundChanged(QString()); });
    // The output exists only once a sound has been accepted. Until then a moved slider changes
    // nothing but its own value, which soundChanged reads later. The slider's 80 becomes a volume
    // of 0.8.
    connect(m_captureSoundVolume, &SliderEdit::valueChanged, this, [this](double volume, bool) {
        if (m_captureSoundOutput)
            m_captureSoundOutput->setVolume(float(volume / 100.0));
    });
    connect(StopMotionSession::instance(), &StopMotionSession::captureCommitted, this,
            &StopMotionController::playCaptureSound);
    return group;
}

// Takes a new sound, or drops the present one when the path is empty or names no existing file.
// The signal is emitted in both cases, with an empty text after a drop, and the result tells
// whether the sound was accepted.
bool StopMotionController::soundChanged(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !path.contains(QLatin1String(".wav"))) {
        m_captureSoundControls->hide();
        m_captureSoundPath.clear();
        // An empty URL makes the player let go of the file it had loaded.
        if (m_captureSoundPlayer)
            m_captureSoundPlayer->setSource(QUrl());
        emit soundChangedSignal(QString());
        return false;
    }
    m_captureSoundPath = path;
    m_captureSoundLabel->setText(file.baseName());
    m_captureSoundControls->show();
    // The assignment inside the condition creates the player and tests it at once. If none can be
    // made, no output is created either, and the next accepted sound tries again.
    if (!m_captureSoundPlayer && (m_captureSoundPlayer = createMediaPlayer(this))) {
        m_captureSoundOutput = new QAudioOutput(this);
        m_captureSoundPlayer->setAudioOutput(m_captureSoundOutput);
    }
    // Without a player the sound is still accepted and shown, but playCaptureSound stays silent. A
    // player implies an output, since the two are made together.
    if (m_captureSoundPlayer) {
        m_captureSoundOutput->setVolume(float(m_captureSoundVolume->editValue() / 100.0));
        m_captureSoundPlayer->setSource(QUrl::fromLocalFile(path));
    }
    emit soundChangedSignal(path);
    return true;
}

// Stopping first puts the sound back to its beginning. Calling play on a player that is still
// playing would not restart it, so quick captures in a row would share one sound.
void StopMotionController::playCaptureSound() {
    if (m_captureSoundPath.isEmpty() || !m_captureSoundPlayer)
        return;
    m_captureSoundPlayer->stop();
    m_captureSoundPlayer->play();
}
