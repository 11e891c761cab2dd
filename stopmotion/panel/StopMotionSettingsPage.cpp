// The Settings page of the capture panel: the chosen camera, the DSLR's
// exposure and picture settings and the webcam's image controls.
#include "stopmotion/panel/StopMotionController.h"

#include "devices/Canon.h"
#include "devices/DslrSdk.h"
#include "devices/Webcam.h"
#include "stopmotion/StopMotion.h"
#include "widgets/OffsetScaleWidget.h"
#include "widgets/ValueWheelWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the Settings page, which holds a prompt, the DSLR settings and the webcam controls, and
// shows the one that fits the selected camera. The DSLR widgets and the Canon singleton work both
// ways: an edit calls a setter, and the camera's signals reload the option lists or show a
// reported value, with the widget's signals blocked so that a report does not become a new
// setting. The webcam controls write straight to the Webcam object, whose state is read back when
// it is selected. buildSettingsPage must run before connectSettings, which connects the widgets it
// creates. Camera positions count from 1, because entry 0 of the list is the prompt.
QFont captionFont(QFont font) {
    font.setWeight(QFont::Bold);
    // pointSizeF returns -1 for a font sized in pixels, and such a font keeps its size. Otherwise
    // 8 points are raised to 9, while 11 stay 11.
    if (font.pointSizeF() > 0 && font.pointSizeF() < 9)
        font.setPointSizeF(9);
    return font;
}

// Measures the captions in the bold font that makeDslrSettingLabel also uses, brackets included,
// so that one width fits the caption column. Measured in the plain font, the captions could come
// out too narrow. Ten pixels are added to the widest.
int captionWidth(const QFont& font) {
    const QFontMetrics metrics(captionFont(font));
    int widest = 0;
    for (const char* text :
         {"[SHUTTER SPEED]", "[WHITE BALANCE]", "[PICTURE STYLE]", "[IMAGE QUALITY]",
          "[LIVE OFFSET]", "[APERTURE]", "[EXPOSURE]", "[ISO]"})
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(text)));
    return widest + 10;
}

QSlider* horizontalSlider(QWidget* parent, int minimum, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    return slider;
}

QPushButton* focusNudgeButton(QWidget* parent, const QString& icon, QSize iconSize, QSize size) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("FocusNudgeButton"));
    button->setIcon(QIcon(icon));
    button->setIconSize(iconSize);
    button->setFixedSize(size);
    return button;
}

} // namespace

// m_captionWidth must have been measured before, or the label gets a wrong fixed width.
// buildSettingsPage does that first.
QLabel* StopMotionController::makeDslrSettingLabel(const QString& text) {
    auto* label = new QLabel(QStringLiteral("[%1]").arg(text), this);
    label->setObjectName(QStringLiteral("CanonSettingLabel"));
    label->setFont(captionFont(font()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedWidth(m_captionWidth);
    return label;
}

// The caption width comes first because the DSLR frame's labels and grid column are sized from it.
// The three frames share one layout. The DSLR and webcam frames hide themselves at the end of
// their build methods, so the prompt is what shows at the start.
void StopMotionController::buildSettingsPage() {
    m_captionWidth = captionWidth(font());
    auto* page = new QVBoxLayout(m_settingsPage);
    // Made without a parent; adding it to the page's layout below gives it one.
    m_noCameraFrame = new QFrame;
    auto* noCamera = new QHBoxLayout(m_noCameraFrame);
    noCamera->addStretch();
    noCamera->addWidget(new QLabel(tr("Select a camera to change settings."), m_noCameraFrame));
    noCamera->addStretch();
    page->addWidget(m_noCameraFrame);
    buildDslrFrame(page);
    buildWebcamFrame(page);
    page->addStretch();
}

// Creates the DSLR widgets and lays them out. The wheels, the lists and the exposure scale stay
// empty here, since their entries depend on the connected camera and are filled by the refresh
// methods.
void StopMotionController::buildDslrFrame(QVBoxLayout* page) {
    m_shutterSpeedWheel = new ValueWheelWidget(this);
    m_shutterSpeedWheel->setLabel(tr("SHUTTER SPEED"));
    m_apertureWheel = new ValueWheelWidget(this);
    m_apertureWheel->setLabel(tr("APERTURE"));
    m_isoWheel = new ValueWheelWidget(this);
    m_isoWheel->setLabel(tr("ISO"));
    m_exposureScale = new OffsetScaleWidget(this);
    m_exposureScale->setLabel(tr("EXPOSURE"));
    m_exposureScale->setTickMode(0, 3);
    m_liveViewOffsetScale = new OffsetScaleWidget(this);
    m_liveViewOffsetScale->setLabel(tr("LIVE OFFSET"));
    m_liveViewOffsetScale->setToolTip(tr("Live View Offset"));
    m_liveViewOffsetScale->setIntegerRange(-15, 12);
    m_liveViewOffsetScale->setTickMode(1, 3);
    m_liveViewOffsetScale->setValue(0);
    m_kelvinValueLabel = new QLabel(this);
    m_kelvinValueLabel->setObjectName(QStringLiteral("CanonSettingLabel"));
    m_kelvinValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for five digits is reserved, so the slider beside the label does not change its length
    // when the temperature goes from 9900 to 10000.
    m_kelvinValueLabel->setMinimumWidth(
        m_kelvinValueLabel->fontMetrics().horizontalAdvance(QStringLiteral("10000")));
    // The slider's positions are indexes into the camera's list of temperatures, not kelvins. The
    // range 0 to 10 lasts until refreshColorTemperatureList sets the real one.
    m_kelvinSlider = horizontalSlider(this, 0, 10);
    m_kelvinSlider->setObjectName(QStringLiteral("KelvinSlider"));
    m_kelvinSlider->setTickInterval(1);
    m_kelvinSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_whiteBalanceCombo = new QComboBox(this);
    m_imageQualityCombo = new QComboBox(this);
    m_pictureStyleCombo = new QComboBox(this);
    for (QComboBox* list : {m_whiteBalanceCombo, m_imageQualityCombo, m_pictureStyleCombo}) {
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // 16777215 is Qt's largest widget size, so the lists have no upper limit and can fill
        // their column.
        list->setMaximumWidth(16777215);
    }
    m_cameraModelLabel = new QLabel(tr("Camera Model"), this);
    m_cameraModeLabel = new QLabel(tr("Camera Mode"), this);
    m_kelvinLabel = makeDslrSettingLabel(tr("KELVIN"));

    // Pairs each button's icon with the code it passes to driveLens, ordered from near 3 on the
    // left to far 3 on the right. The far codes are the near ones with bit 15 set: 0x8000 | 2
    // gives 0x8002.
    const struct {
        const char* icon;
        int step;
    } lensSteps[] = {{":/Resources/near3.svg", 3},     {":/Resources/near2.svg", 2},
                     {":/Resources/near1.svg", 1},     {":/Resources/far1.svg", 0x8001},
                     {":/Resources/far2.svg", 0x8002}, {":/Resources/far3.svg", 0x8003}};
    auto* nudgeRow = new QHBoxLayout;
    nudgeRow->setSpacing(3);
    nudgeRow->addStretch();
    for (const auto& lens : lensSteps) {
        QPushButton* button =
            focusNudgeButton(this, QString::fromLatin1(lens.icon), QSize(16, 16), QSize(32, 28));
        // Copied into a plain int, so the click handler does not refer to the local table, which
        // is gone once this method returns.
        const int step = lens.step;
        connect(button, &QPushButton::clicked, this, [this, step] { driveLens(step); });
        // 0x8001 is the first far step, so the wider gap falls between the near and the far
        // buttons. Reordering the table would move the gap.
        if (step == 0x8001)
            nudgeRow->addSpacing(14);
        nudgeRow->addWidget(button, 0, Qt::AlignCenter);
    }
    nudgeRow->addStretch();
    m_zoomButton = focusNudgeButton(this, QStringLiteral(":/Resources/focus.svg"), QSize(18, 18),
                                    QSize(36, 28));
    m_zoomButton->setToolTip(tr("Zoom in to check focus"));
    m_zoomButton->setCheckable(true);
    m_pickZoomButton = focusNudgeButton(this, QStringLiteral(":/Resources/pick.svg"), QSize(18, 18),
                                        QSize(36, 28));
    m_pickZoomButton->setToolTip(tr("Set focus check location"));
    m_pickZoomButton->setCheckable(true);
    m_dslrTestShotButton = new QPushButton(tr("Test Shot"), this);
    m_dslrTestShotButton->setObjectName(QStringLiteral("TestShotButton"));
    m_dslrTestShotButton->setFixedHeight(28);

    m_dslrSettingsFrame = new QFrame;
    m_dslrSettingsFrame->setObjectName(QStringLiteral("StopMotionDslrSettings"));
    auto* layout = new QVBoxLayout(m_dslrSettingsFrame);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    grid->setColumnStretch(0, 0);
    // Rows with a caption and rows with a wheel share this grid; the minimum width lines the lists
    // up behind the widest caption.
    grid->setColumnMinimumWidth(0, m_captionWidth);
    grid->setColumnStretch(1, 1);
    // Labels holding a single blank serve as empty rows between the blocks of settings.
    const auto blank = [this] { return new QLabel(QStringLiteral(" "), this); };
    grid->addWidget(m_cameraModelLabel, 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_cameraModeLabel, 1, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(blank(), 2, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_shutterSpeedWheel, 3, 0, 1, 2);
    grid->addWidget(m_apertureWheel, 4, 0, 1, 2);
    grid->addWidget(m_isoWheel, 5, 0, 1, 2);
    grid->addWidget(m_exposureScale, 6, 0, 1, 2);
    grid->addWidget(m_liveViewOffsetScale, 7, 0, 1, 2);
    grid->addWidget(blank(), 8, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(makeDslrSettingLabel(tr("WHITE BALANCE")), 9, 0,
                    Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_whiteBalanceCombo, 9, 1);
    // The slider and its number share one widget, so refreshColorTemperatureList can hide both
    // with one call.
    m_kelvinRow = new QWidget(this);
    auto* kelvin = new QHBoxLayout(m_kelvinRow);
    kelvin->setContentsMargins(0, 0, 0, 0);
    kelvin->setSpacing(8);
    kelvin->addWidget(m_kelvinSlider, 1);
    kelvin->addWidget(m_kelvinValueLabel, 0, Qt::AlignVCenter);
    grid->addWidget(m_kelvinLabel, 10, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_kelvinRow, 10, 1);
    grid->addWidget(blank(), 11, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(makeDslrSettingLabel(tr("PICTURE STYLE")), 12, 0);
    grid->addWidget(m_pictureStyleCombo, 12, 1);
    grid->addWidget(makeDslrSettingLabel(tr("IMAGE QUALITY")), 13, 0);
    grid->addWidget(m_imageQualityCombo, 13, 1);
    grid->addWidget(blank(), 14, 0, 1, 2, Qt::AlignCenter);
    layout->addLayout(grid);
    layout->addLayout(nudgeRow);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(m_zoomButton);
    buttons->addWidget(m_pickZoomButton);
    buttons->addWidget(m_dslrTestShotButton, 1);
    layout->addLayout(buttons);
    layout->addStretch();
    page->addWidget(m_dslrSettingsFrame);
    // Stays hidden until onNewCameraSelected is told of a DSLR.
    m_dslrSettingsFrame->hide();
}

// Works through its references: the new label is stored in the caller's member, so the visibility
// update can hide it with its control, and row is moved on for the next call. Starting from 0, the
// five calls from exposure to saturation use rows 0 to 4, the white balance group takes row 5 and
// sharpness row 6.
void StopMotionController::addWebcamControlRow(QGridLayout* grid, int& row, const QString& text,
                                               QWidget* control, QLabel*& label) {
    label = new QLabel(text, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    ++row;
}

// The slider ranges given here are starting values. getWebcamStatus replaces them with what the
// camera reports, and a control without a usable report keeps the range set here.
void StopMotionController::buildWebcamFrame(QVBoxLayout* page) {
    // This text is replaced by the camera's name when onNewCameraSelected shows the webcam frame.
    m_webcamNameLabel = new QLabel(QStringLiteral("insert webcam name here"), this);
    m_colorTypeCombo = new QComboBox(this);
    // The order matters, because the index of the chosen entry is stored as the webcam's
    // colorMode.
    m_colorTypeCombo->addItems({tr("Color"), tr("Grayscale"), tr("Black & White")});
    m_webcamControlsWidget = new QWidget(this);
    m_webcamManualFocusGroup = new QGroupBox(tr("Manual Focus"), this);
    m_webcamManualFocusGroup->setCheckable(true);
    m_webcamFocusSlider = horizontalSlider(this, 0, 255);
    m_webcamFocusSlider->setTickInterval(5);
    m_webcamExposureSlider = horizontalSlider(this, -13, -1);
    m_webcamExposureSlider->setTickInterval(1);
    m_webcamManualExposureGroup = new QGroupBox(tr("Manual Exposure"), this);
    m_webcamManualExposureGroup->setCheckable(true);
    (new QVBoxLayout(m_webcamManualExposureGroup))->setContentsMargins(0, 0, 0, 0);
    m_webcamBrightnessSlider = horizontalSlider(this, 0, 255);
    m_webcamContrastSlider = horizontalSlider(this, 0, 255);
    m_webcamGainSlider = horizontalSlider(this, 0, 255);
    m_webcamSaturationSlider = horizontalSlider(this, 0, 255);
    auto* gridHost = new QWidget(this);
    m_webcamManualWhiteBalanceGroup = new QGroupBox(tr("Manual White Balance"), gridHost);
    m_webcamManualWhiteBalanceGroup->setCheckable(true);
    m_webcamWhiteBalanceSlider = horizontalSlider(this, 2800, 6500);
    m_webcamWhiteBalanceLabel = new QLabel(tr("Temp: "), this);
    m_webcamSharpnessSlider = horizontalSlider(this, 0, 100);
    m_webcamBacklightCheckBox = new QCheckBox(tr("Backlight Compensation"), m_webcamControlsWidget);

    m_webcamSettingsFrame = new QFrame;
    m_webcamSettingsFrame->setObjectName(QStringLiteral("StopMotionWebcamSettings"));
    m_webcamSettingsFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(m_webcamSettingsFrame);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->addStretch();
    nameRow->addWidget(m_webcamNameLabel);
    nameRow->addStretch();
    layout->addLayout(nameRow);
    layout->addSpacing(10);

    auto* controls = new QVBoxLayout(m_webcamControlsWidget);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(5);
    auto* focus = new QHBoxLayout(m_webcamManualFocusGroup);
    focus->addWidget(new QLabel(tr("Focus: "), this));
    focus->addWidget(m_webcamFocusSlider, 1);
    controls->addWidget(m_webcamManualFocusGroup);
    controls->addWidget(m_webcamManualExposureGroup);
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    int row = 0;
    addWebcamControlRow(grid, row, tr("Exposure: "), m_webcamExposureSlider, m_webcamExposureLabel);
    addWebcamControlRow(grid, row, tr("Brightness: "), m_webcamBrightnessSlider,
                        m_webcamBrightnessLabel);
    addWebcamControlRow(grid, row, tr("Contrast: "), m_webcamContrastSlider, m_webcamContrastLabel);
    addWebcamControlRow(grid, row, tr("Gain: "), m_webcamGainSlider, m_webcamGainLabel);
    addWebcamControlRow(grid, row, tr("Saturation: "), m_webcamSaturationSlider,
                        m_webcamSaturationLabel);
    auto* whiteBalance = new QHBoxLayout(m_webcamManualWhiteBalanceGroup);
    whiteBalance->addWidget(m_webcamWhiteBalanceLabel);
    whiteBalance->addWidget(m_webcamWhiteBalanceSlider, 1);
    // This group spans both columns and does not go through addWebcamControlRow, so row has to be
    // advanced here. Otherwise sharpness would land in the same row.
    grid->addWidget(m_webcamManualWhiteBalanceGroup, row++, 0, 1, 2);
    addWebcamControlRow(grid, row, tr("Sharpness: "), m_webcamSharpnessSlider,
                        m_webcamSharpnessLabel);
    controls->addWidget(gridHost);
    controls->addWidget(m_webcamBacklightCheckBox);
    layout->addWidget(m_webcamControlsWidget);

    auto* adjust = new QGroupBox(tr("Image adjust"), this);
    adjust->setObjectName(QStringLiteral("CleanupSettingsFrame"));
    auto* adjustGrid = new QGridLayout(adjust);
    adjustGrid->setContentsMargins(8, 8, 8, 8);
    adjustGrid->setHorizontalSpacing(3);
    adjustGrid->setVerticalSpacing(5);
    adjustGrid->addWidget(new QLabel(tr("Color type:"), this), 0, 0, Qt::AlignRight);
    adjustGrid->addWidget(m_colorTypeCombo, 0, 1);
    adjustGrid->setColumnStretch(2, 1);
    layout->addWidget(adjust);
    layout->addStretch();
    page->addWidget(m_webcamSettingsFrame);
    m_webcamSettingsFrame->hide();
}

// Meant to run once, after the page has been built. Reports from the camera are connected first,
// then the setters behind the widgets, then the reloading of option lists, and last the webcam.
void StopMotionController::connectSettings() {
    Canon& canon = Canon::instance();
    // The lambdas below keep this pointer, so the engine's Webcam object must live as long as
    // these connections do.
    Webcam* webcam = &m_stopMotion->webcam();
    connect(m_zoomButton, &QPushButton::clicked, this,
            [] { Canon::instance().toggleFocusCheck(); });
    connect(m_pickZoomButton, &QPushButton::clicked, this,
            [] { Canon::instance().togglePickFocusCheck(); });
    connect(&canon, &Canon::apertureChangedSignal, this, [this](const QString&) {
        showCanonValue(m_apertureWheel, Canon::instance().apertureOptions,
                       Canon::instance().getAperture());
    });
    connect(&canon, &Canon::isoChangedSignal, this, [this](const QString&) {
        showCanonValue(m_isoWheel, Canon::instance().isoOptions, Canon::instance().getIso());
    });
    connect(&canon, &Canon::shutterSpeedChangedSignal, this, [this](const QString& text) {
        showCanonValue(m_shutterSpeedWheel, Canon::instance().shutterSpeedOptions, text);
    });
    connect(&canon, &Canon::exposureChangedSignal, this, [this](const QString&) {
        const QSignalBlocker blocker(m_exposureScale);
        m_exposureScale->setCurrentIndex(
            int(m_exposureScale->items().lastIndexOf(Canon::instance().getExposureCompensation())));
    });
    // White balance decides whether a colour temperature applies, so the kelvin row is worked out
    // again with every reported change.
    connect(&canon, &Canon::whiteBalanceChangedSignal, this, [this](const QString&) {
        showCanonText(m_whiteBalanceCombo, Canon::instance().getWhiteBalance());
        refreshColorTemperatureList();
    });
    connect(&canon, &Canon::imageQualityChangedSignal, this, [this](const QString&) {
        showCanonText(m_imageQualityCombo, Canon::instance().getImageQuality());
    });
    connect(&canon, &Canon::pictureStyleChangedSignal, this, [this](const QString&) {
        showCanonText(m_pictureStyleCombo, Canon::instance().getPictureStyle());
    });
    connect(&canon, &Canon::colorTemperatureChangedSignal, this,
            [this](const QString&) { refreshColorTemperatureList(); });
    // The blocker keeps the reported offset from reaching onLiveViewCompensationChanged, which
    // would set it again and also send the shutter speed.
    connect(&canon, &Canon::liveViewOffsetChangedSignal, this, [this](int value) {
        const QSignalBlocker blocker(m_liveViewOffsetScale);
        m_liveViewOffsetScale->setValue(value);
    });
    // A wheel reports an index, while the camera is set by text. The member pointer makes the
    // handler read the camera's list at the moment of the change and not a copy from connection
    // time. The range test also covers the lone "Auto" entry of an empty list: its index 0 is not
    // below a size of 0, so nothing is sent.
    const auto wheelSetter = [this](ValueWheelWidget* wheel, QStringList Canon::*options,
                                    auto setter) {
        connect(wheel, &ValueWheelWidget::valueChanged, this, [options, setter](int index) {
            Canon& camera = Canon::instance();
            const QStringList& list = camera.*options;
            if (index >= 0 && index < list.size())
                setter(camera, list[index]);
        });
    };
    wheelSetter(m_apertureWheel, &Canon::apertureOptions,
                [](Canon& camera, const QString& text) { camera.setAperture(text); });
    wheelSetter(m_shutterSpeedWheel, &Canon::shutterSpeedOptions,
                [](Canon& camera, const QString& text) { camera.setShutterSpeed(text, true); });
    wheelSetter(m_isoWheel, &Canon::isoOptions,
                [](Canon& camera, const QString& text) { camera.setIso(text); });
    connect(m_liveViewOffsetScale, &OffsetScaleWidget::valueChanged, this,
            &StopMotionController::onLiveViewCompensationChanged);
    // The scale is silent while the camera is being set, so a change of the scale caused by that
    // call does not run this handler again.
    connect(m_exposureScale, &OffsetScaleWidget::valueChanged, this, [this](int) {
        const QSignalBlocker blocker(m_exposureScale);
        Canon::instance().setExposureCompensation(m_exposureScale->currentText());
    });
    // Does for the lists what wheelSetter does for the wheels, but sends the entry's own text. The
    // "Disabled" entry is not sent when refreshList adds it, because the list is blocked at that
    // time.
    const auto listSetter = [this](QComboBox* list, auto setter) {
        connect(list, &QComboBox::currentIndexChanged, this, [list, setter](int) {
            const QSignalBlocker blocker(list);
            setter(Canon::instance(), list->currentText());
        });
    };
    // The kelvin row is updated directly after the setter, without waiting for the camera's
    // report.
    listSetter(m_whiteBalanceCombo, [this](Canon& camera, const QString& text) {
        camera.setWhiteBalance(text);
        refreshColorTemperatureList();
    });
    listSetter(m_imageQualityCombo,
               [](Canon& camera, const QString& text) { camera.setImageQuality(text); });
    listSetter(m_pictureStyleCombo,
               [](Canon& camera, const QString& text) { camera.setPictureStyle(text); });
    connect(m_kelvinSlider, &QSlider::valueChanged, this,
            &StopMotionController::onColorTemperatureChanged);
    // The signal and the handler are passed as auto because each Canon signal is a member pointer
    // of its own.
    const auto reload = [this](auto signal, auto refresh) {
        connect(&Canon::instance(), signal, this, refresh);
    };
    // The load call has to come first: it brings the camera object's list up to date, and the
    // wheel is then filled from that list. The handlers below keep the same order.
    reload(&Canon::apertureOptionsChanged, [this] {
        Canon& camera = Canon::instance();
        camera.loadApertureOptions();
        refreshWheel(m_apertureWheel, camera.apertureOptions, camera.getAperture());
    });
    reload(&Canon::shutterSpeedOptionsChanged, [this] {
        Canon& camera = Canon::instance();
        camera.loadShutterSpeedOptions();
        refreshWheel(m_shutterSpeedWheel, camera.shutterSpeedOptions, camera.getShutterSpeed());
    });
    reload(&Canon::isoOptionsChanged, [this] {
        Canon& camera = Canon::instance();
        camera.loadIsoOptions();
        refreshWheel(m_isoWheel, camera.isoOptions, camera.getIso());
    });
    reload(&Canon::exposureOptionsChanged, [this] { refreshExposureList(); });
    reload(&Canon::whiteBalanceOptionsChanged, [this] { refreshWhiteBalanceList(); });
    reload(&Canon::imageQualityOptionsChanged, [this] {
        Canon& camera = Canon::instance();
        camera.loadImageQualityOptions();
        refreshList(m_imageQualityCombo, camera.imageQualityOptions, camera.getImageQuality());
    });
    reload(&Canon::pictureStyleOptionsChanged, [this] {
        Canon& camera = Canon::instance();
        camera.loadPictureStyleOptions();
        refreshList(m_pictureStyleCombo, camera.pictureStyleOptions, camera.getPictureStyle());
    });
    connect(&canon, &Canon::modeChanged, this, &StopMotionController::refreshMode);
    // Once the camera's settings have been read, the option lists and the mode text are both
    // brought up to date.
    connect(&canon, &Canon::settingsRead, this, [this] {
        refreshOptionsLists();
        refreshMode();
    });
    // The button follows the camera's real state. It may have been ticked by a click on which the
    // camera did not act, or the state may have changed elsewhere.
    connect(&canon, &Canon::focusCheckToggled, this, [this](bool on) {
        const QSignalBlocker blocker(m_zoomButton);
        m_zoomButton->setChecked(on);
    });
    connect(&canon, &Canon::pickFocusCheckToggled, this, [this](bool on) {
        const QSignalBlocker blocker(m_pickZoomButton);
        m_pickZoomButton->setChecked(on);
    });
    connect(m_dslrTestShotButton, &QPushButton::clicked, this,
            &StopMotionController::onTakeTestButtonClicked);

    // The webcam's controls go straight to the camera.
    connect(m_webcamFocusSlider, &QSlider::valueChanged, this, [webcam](int value) {
        // Autofocus goes off before the position is set; left on, it could move the lens away from
        // the chosen value again.
        webcam->setAutoFocus(false);
        webcam->setFocus(value);
    });
    // The group stands for manual focus and the webcam takes the automatic flag, hence the
    // negation.
    connect(m_webcamManualFocusGroup, &QGroupBox::toggled, this,
            [webcam](bool on) { webcam->setAutoFocus(!on); });
    connect(m_webcamExposureSlider, &QSlider::valueChanged, this,
            [webcam](int value) { webcam->setExposure(value); });
    connect(m_webcamBrightnessSlider, &QSlider::valueChanged, this,
            [webcam](int value) { webcam->setBrightness(value); });
    connect(m_webcamContrastSlider, &QSlider::valueChanged, this,
            [webcam](int value) { webcam->setContrast(value); });
    connect(m_webcamGainSlider, &QSlider::valueChanged, this,
            [webcam](int value) { webcam->setGain(value); });
    connect(m_webcamSaturationSlider, &QSlider::valueChanged, this,
            [webcam](int value) { webcam->setSaturation(value); });
    connect(m_webcamManualWhiteBalanceGroup, &QGroupBox::toggled, this, [this, webcam](bool on) {
        webcam->setAutoWhiteBalance(!on);
        m_webcamWhiteBalanceSlider->setEnabled(on);
    });
    connect(m_webcamWhiteBalanceSlider, &QSlider::valueChanged, this, [webcam](int value) {
        // As with focus, the automatic mode is switched off before the manual value is sent.
        webcam->setAutoWhiteBalance(false);
        webcam->setWhiteBalance(value);
    });
    connect(m_webcamSharpnessSlider, &QSlider::valueChanged, this,
            [webcam](int value) { webcam->setSharpness(value); });
    connect(m_webcamBacklightCheckBox, &QCheckBox::toggled, this,
            [webcam](bool on) { webcam->setBacklightCompensation(on); });
    // Stores the list's index directly: 0 for colour, 1 for grayscale and 2 for black and white.
    connect(m_colorTypeCombo, &QComboBox::currentIndexChanged, this,
            [webcam](int index) { webcam->colorMode = index; });
}

// ---- Camera choice ----

void StopMotionController::refreshCameraList(const QString& activeCamera) {
    // A call that arrives during a refresh does not start a second one inside it. It only leaves a
    // mark, so that several such calls lead to a single further refresh after this one.
    if (m_refreshingCameraList) {
        m_cameraListRefreshPending = true;
        return;
    }
    m_refreshingCameraList = true;
    m_cameraListRefreshPending = false;
    {
        // Clearing and refilling moves the current index, which listeners could take for a choice
        // by the user.
        const QSignalBlocker blocker(m_cameraListCombo);
        m_cameraListCombo->clear();
        m_cameraStatusLabel->hide();
        const QStringList names = m_stopMotion->cameraNames();
        if (!names.isEmpty()) {
            m_cameraListCombo->addItem(tr("- Select camera -"));
            int widest = fontMetrics().horizontalAdvance(m_cameraListCombo->itemText(0));
            // names[i] becomes entry i + 1, behind the prompt, and cameraKey is asked with the
            // same number: the first camera is entry 1 and has key position 1.
            for (int i = 0; i < names.size(); ++i) {
                m_cameraListCombo->addItem(names[i]);
                // Where it is attached: two cameras of one model differ there.
                m_cameraListCombo->setItemData(i + 1, m_stopMotion->cameraKey(i + 1),
                                               Qt::ToolTipRole);
                widest = std::max(widest, fontMetrics().horizontalAdvance(names[i]));
            }
            if (!m_stopMotion->dslrName().isEmpty())
                m_cameraModelLabel->setText(m_stopMotion->dslrName());
            // The list may grow to the widest text plus 40 pixels, so a widest name of 180 pixels
            // allows 220.
            m_cameraListCombo->setMaximumWidth(widest + 40);
            m_cameraListCombo->setEnabled(true);
            m_cameraListCombo->setCurrentIndex(0);
            m_liveViewToggleButton->setEnabled(true);
        } else {
            m_cameraListCombo->addItem(tr("No camera detected."));
            m_cameraModelLabel->setText(tr("No camera detected"));
            m_cameraModeLabel->clear();
            m_cameraListCombo->setEnabled(false);
            m_liveViewToggleButton->setEnabled(false);
            m_liveViewToggleButton->setText(tr("Start Live View"));
        }
        // Names may repeat (two cameras of one model): the engine's place
        // decides.
        const int chosen = m_stopMotion->selectedPosition();
        // The engine's position is used if the entry there carries the active name. If it does
        // not, the first entry with that name is taken, and if there is none the prompt stays
        // selected. Without an active name nothing is selected beyond the prompt.
        if (!activeCamera.isEmpty() && m_cameraListCombo->itemText(chosen) == activeCamera)
            m_cameraListCombo->setCurrentIndex(chosen);
        else if (!activeCamera.isEmpty())
            m_cameraListCombo->setCurrentText(activeCamera);
    }
    // The DSLR widgets are settled along with the list, since a camera may have come or gone. With
    // no open connection they are disabled instead.
    if (Canon::instance().connectionOpen) {
        refreshOptionsLists();
        refreshMode();
    } else {
        disableDslrSettings();
    }
    m_refreshingCameraList = false;
    if (m_cameraListRefreshPending) {
        m_cameraListRefreshPending = false;
        // The repeat is queued, so it runs from the event loop after this call has returned and
        // does not recurse.
        QMetaObject::invokeMethod(
            this, [this] { refreshCameraList(); }, Qt::QueuedConnection);
    }
}

// With two cameras the list holds three entries. If the engine has found a third camera in the
// meantime, 3 is compared with 4 and the click is dropped, since the index could mean another
// camera. Otherwise the index is passed on unchanged, and 0 stands for no camera.
void StopMotionController::onCameraListComboActivated(int index) {
    // Entries follow the engine's list, one behind for the "select" entry;
    // a list out of step with the engine's chooses nothing.
    if (m_cameraListCombo->count() != m_stopMotion->cameraNames().size() + 1)
        return;
    m_stopMotion->selectCameraAt(index);
}

// Switches the page to the engine's choice, where index 0 means no camera. Each branch sets all
// three frames, so the result does not depend on what was shown before. The list is moved
// silently, because this reports a selection and does not make one. An index past its end leaves
// it as it is.
void StopMotionController::onNewCameraSelected(int index, bool useWebcam) {
    if (index < m_cameraListCombo->count()) {
        const QSignalBlocker blocker(m_cameraListCombo);
        m_cameraListCombo->setCurrentIndex(index);
    }
    if (index == 0) {
        m_resolutionCombo->hide();
        m_resolutionLabel->hide();
        m_cameraStatusLabel->hide();
        // The two buttons are connected by clicked, which setChecked does not emit, so unticking
        // them here sends nothing to the camera.
        m_pickZoomButton->setChecked(false);
        m_zoomButton->setChecked(false);
        m_dslrSettingsFrame->hide();
        m_webcamSettingsFrame->hide();
        m_noCameraFrame->show();
    } else if (!useWebcam) {
        m_resolutionCombo->hide();
        m_resolutionLabel->hide();
        m_cameraStatusLabel->show();
        m_dslrSettingsFrame->show();
        m_webcamSettingsFrame->hide();
        m_noCameraFrame->hide();
        // Another DSLR can offer other values, so the lists are loaded again at every selection.
        refreshOptionsLists();
        refreshMode();
    } else {
        m_resolutionCombo->show();
        m_resolutionCombo->setEnabled(true);
        m_resolutionLabel->show();
        m_cameraStatusLabel->hide();
        m_webcamSettingsFrame->show();
        m_dslrSettingsFrame->hide();
        m_noCameraFrame->hide();
        // The webcam frame has to be shown before this call. getWebcamStatus asks isVisibleTo for
        // the white balance slider, and that is false while a parent frame is hidden.
        getWebcamStatus();
        // Takes the name from the list, which was moved to the new camera at the top of this
        // method.
        m_webcamNameLabel->setText(m_cameraListCombo->currentText());
    }
}

// ---- DSLR settings ----

void StopMotionController::disableDslrSettings() {
    // Covers the settings whose values come from the camera's option lists. The lens, focus check
    // and test shot buttons are left as they are. refreshOptionsLists enables the controls again
    // when it finds options for them.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_shutterSpeedWheel, m_isoWheel, m_apertureWheel, m_exposureScale, m_whiteBalanceCombo,
             m_kelvinSlider, m_imageQualityCombo, m_pictureStyleCombo})
        widget->setEnabled(false);
    // Emptying the scale could change its value, and its handler would then send an exposure
    // compensation to the camera.
    const QSignalBlocker blocker(m_exposureScale);
    m_exposureScale->setItems({});
    m_cameraModeLabel->clear();
}

// Can be called at any time: without a camera or an open connection it disables the controls and
// loads nothing. Otherwise each list is loaded into the camera object before the widget is filled
// from it.
void StopMotionController::refreshOptionsLists() {
    Canon& camera = Canon::instance();
    if (camera.getCameraCount() == 0 || !camera.connectionOpen) {
        disableDslrSettings();
        return;
    }
    camera.loadApertureOptions();
    refreshWheel(m_apertureWheel, camera.apertureOptions, camera.getAperture());
    camera.loadShutterSpeedOptions();
    refreshWheel(m_shutterSpeedWheel, camera.shutterSpeedOptions, camera.getShutterSpeed());
    camera.loadIsoOptions();
    refreshWheel(m_isoWheel, camera.isoOptions, camera.getIso());
    refreshExposureList();
    refreshWhiteBalanceList();
    camera.loadImageQualityOptions();
    refreshList(m_imageQualityCombo, camera.imageQualityOptions, camera.getImageQuality());
    camera.loadPictureStyleOptions();
    refreshList(m_pictureStyleCombo, camera.pictureStyleOptions, camera.getPictureStyle());
}

// An empty list leaves a single disabled "Auto" entry. Otherwise the current value is looked up by
// text: in 100, 200, 400 the value 400 gives index 2. A value that is not listed gives -1, which
// is raised to 0 so that the wheel stands on a real entry.
void StopMotionController::refreshWheel(ValueWheelWidget* wheel, const QStringList& options,
                                        const QString& current) {
    const QSignalBlocker blocker(wheel);
    if (options.isEmpty()) {
        wheel->setItems({tr("Auto")});
        wheel->setEnabled(false);
        return;
    }
    wheel->setEnabled(true);
    wheel->setItems(options);
    wheel->setCurrentIndex(std::max(int(options.lastIndexOf(current)), 0));
}

// The counterpart of refreshWheel for the drop-down lists, with "Disabled" as the entry for an
// empty list. If the current text is not among the options, setCurrentText changes nothing and the
// first entry stays selected.
void StopMotionController::refreshList(QComboBox* list, const QStringList& options,
                                       const QString& current) {
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(options);
    if (options.isEmpty()) {
        list->addItem(tr("Disabled"));
        list->setEnabled(false);
        return;
    }
    list->setEnabled(true);
    list->setCurrentText(current);
}

// Shows one reported value. Unlike refreshWheel it neither loads options nor changes whether the
// wheel is enabled. The test needs the pointer over the wheel and a pressed button, so merely
// hovering does not hold back a report.
void StopMotionController::showCanonValue(ValueWheelWidget* wheel, const QStringList& options,
                                          const QString& text) {
    // A value the camera reports never moves the wheel under the user's hand.
    if (wheel->underMouse() && QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QSignalBlocker blocker(wheel);
    wheel->setItems(options);
    wheel->setCurrentIndex(std::max(int(options.lastIndexOf(text)), 0));
}

// Blocked, because the handler made by listSetter would otherwise send the reported text back to
// the camera as a new setting.
void StopMotionController::showCanonText(QComboBox* list, const QString& text) {
    const QSignalBlocker blocker(list);
    list->setCurrentText(text);
}

void StopMotionController::refreshExposureList() {
    Canon& camera = Canon::instance();
    const QSignalBlocker blocker(m_exposureScale);
    camera.loadExposureOptions();
    m_exposureScale->setItems(camera.exposureOptions);
    // A scale needs at least two entries to offer a choice. With none or one it is disabled and
    // its index is left alone.
    const bool usable = camera.exposureOptions.size() >= 2;
    m_exposureScale->setEnabled(usable);
    if (usable)
        m_exposureScale->setCurrentIndex(
            int(camera.exposureOptions.lastIndexOf(camera.getExposureCompensation())));
}

void StopMotionController::refreshWhiteBalanceList() {
    Canon& camera = Canon::instance();
    camera.loadWhiteBalanceOptions();
    refreshList(m_whiteBalanceCombo, camera.whiteBalanceOptions, camera.getWhiteBalance());
    // Comes last, because the kelvin row depends on the white balance in force.
    refreshColorTemperatureList();
}

// The kelvin row is shown if the camera lists temperatures and its white balance reads exactly
// "Color Temperature". In any other case the row is hidden, its slider disabled, and the method
// ends before touching the range.
void StopMotionController::refreshColorTemperatureList() {
    Canon& camera = Canon::instance();
    const QSignalBlocker blocker(m_kelvinSlider);
    const bool shown = !camera.colorTemperatureOptions.isEmpty() &&
                       camera.getWhiteBalance() == QLatin1String("Color Temperature");
    m_kelvinLabel->setVisible(shown);
    m_kelvinRow->setVisible(shown);
    m_kelvinSlider->setEnabled(shown);
    if (!shown)
        return;
    // The range has to be set before the value, because QSlider clamps a value to its range: with
    // the starting range of 0 to 10, index 42 would end up as 10. A list of 76 temperatures gives
    // 0 to 75.
    m_kelvinSlider->setRange(0, int(camera.colorTemperatureOptions.size()) - 1);
    const QString current = camera.getColorTemperature();
    m_kelvinSlider->setValue(std::max(int(camera.colorTemperatureOptions.lastIndexOf(current)), 0));
    // The label shows the camera's own text. If that text is not in the list, the slider stands at
    // 0 while the label still tells the reported value.
    m_kelvinValueLabel->setText(current);
}

// The index is a place in the camera's list, so 3 sets the fourth temperature. It is checked
// because that list can change apart from the slider. Afterwards the row is refreshed from the
// camera, and the blocker there keeps this handler from being called again.
void StopMotionController::onColorTemperatureChanged(int index) {
    Canon& camera = Canon::instance();
    if (index < 0 || index >= camera.colorTemperatureOptions.size())
        return;
    camera.setColorTemperature(camera.colorTemperatureOptions[index]);
    refreshColorTemperatureList();
}

// The offset is read from the scale itself, so the signal's argument is not needed. The scale is
// kept silent in case the camera reports the new offset while the call is still running.
void StopMotionController::onLiveViewCompensationChanged(int) {
    Canon& camera = Canon::instance();
    const QSignalBlocker blocker(m_liveViewOffsetScale);
    camera.setLiveViewOffset(m_liveViewOffsetScale->value());
    // The new offset takes effect at once.
    const int index = m_shutterSpeedWheel->currentIndex();
    // Sending the present shutter speed once more is what applies the offset. The test skips this
    // when the wheel has no real entry, as with the single "Auto" entry of an empty list.
    if (index >= 0 && index < camera.shutterSpeedOptions.size())
        camera.setShutterSpeed(camera.shutterSpeedOptions[index], true);
}

// Writes the mode to the page and, with the battery level, to the status label. It can hide that
// label but does not show it; onNewCameraSelected does so for a DSLR.
void StopMotionController::refreshMode() {
    Canon& camera = Canon::instance();
    if (camera.getCameraCount() > 0 && camera.connectionOpen) {
        const QString mode = camera.getMode();
        m_cameraModeLabel->setText(tr("Mode: ") + mode);
        m_cameraStatusLabel->setText(QStringLiteral("Mode: ") + mode +
                                     QStringLiteral(" - Battery: ") + camera.getBatteryLevel());
    } else {
        m_cameraModeLabel->clear();
        m_cameraStatusLabel->hide();
    }
}

void StopMotionController::keyPressEvent(QKeyEvent* event) {
    // While the focus point is picked or checked the arrows move it.
    Canon& camera = Canon::instance();
    // The event starts out ignored, so the early returns and unknown keys leave it to the parent
    // widget. Only a key that was acted on reaches the accept at the end.
    event->ignore();
    if (!camera.pickFocusCheck && !camera.focusCheckOn)
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        // One press moves the location by 10 units; left and up are the negative directions.
        camera.moveFocusCheckLocation(-10, 0);
        break;
    case Qt::Key_Right:
        camera.moveFocusCheckLocation(10, 0);
        break;
    case Qt::Key_Up:
        camera.moveFocusCheckLocation(0, -10);
        break;
    case Qt::Key_Down:
        camera.moveFocusCheckLocation(0, 10);
        break;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Escape and Enter end the picking. When the focus check is on without picking they have
        // nothing to end here, and the key goes on to the parent.
        if (!camera.pickFocusCheck)
            return;
        camera.togglePickFocusCheck();
        break;
    default:
        return;
    }
    event->accept();
}

// The button codes arrive as int. The largest, 0x8003 or 32771, is positive, so the conversion to
// unsigned keeps its value.
void StopMotionController::driveLens(int step) {
    Canon& camera = Canon::instance();
    camera.driveLens(std::uint32_t(step));
}

// ---- Webcam ----

void StopMotionController::getWebcamStatus() {
    // Reads the webcam's state into the controls in three steps: what is visible, then the ranges,
    // then the values. The ranges come before the values because a slider clamps a value to its
    // range. The visibility comes first because the white balance slider is enabled only if it can
    // be seen.
    updateWebcamControlsVisibility();
    const std::pair<QSlider*, WebcamProp> ranges[] = {
        {m_webcamFocusSlider, WebcamProp::Focus},
        {m_webcamExposureSlider, WebcamProp::Exposure},
        {m_webcamBrightnessSlider, WebcamProp::Brightness},
        {m_webcamContrastSlider, WebcamProp::Contrast},
        {m_webcamGainSlider, WebcamProp::Gain},
        {m_webcamSaturationSlider, WebcamProp::Saturation},
        {m_webcamWhiteBalanceSlider, WebcamProp::WhiteBalance},
        {m_webcamSharpnessSlider, WebcamProp::Sharpness}};
    for (const auto& [slider, prop] : ranges)
        applyWebcamSliderRange(slider, prop);
    // These widgets are muted while the values are written. Their handlers would otherwise send
    // the values back, and those of the focus and white balance sliders would also switch off the
    // automatic modes that are just being read.
    QObject* const blocked[] = {
        m_webcamManualFocusGroup,   m_webcamFocusSlider,      m_webcamManualExposureGroup,
        m_webcamExposureSlider,     m_webcamBrightnessSlider, m_webcamContrastSlider,
        m_webcamGainSlider,         m_webcamSaturationSlider, m_webcamManualWhiteBalanceGroup,
        m_webcamWhiteBalanceSlider, m_webcamSharpnessSlider,  m_webcamBacklightCheckBox};
    for (QObject* object : blocked)
        object->blockSignals(true);
    Webcam& webcam = m_stopMotion->webcam();
    // The group stands for manual focus, so it shows the opposite of the camera's automatic flag.
    m_webcamManualFocusGroup->setChecked(!webcam.getAutoFocus());
    m_webcamFocusSlider->setValue(webcam.getFocus());
    // The camera always reports automatic exposure.
    m_webcamManualExposureGroup->setChecked(false);
    m_webcamExposureSlider->setValue(webcam.getExposure());
    m_webcamBrightnessSlider->setValue(webcam.getBrightness());
    m_webcamContrastSlider->setValue(webcam.getContrast());
    m_webcamGainSlider->setValue(webcam.getGain());
    m_webcamSaturationSlider->setValue(webcam.getSaturation());
    const bool autoWhiteBalance = webcam.getAutoWhiteBalance();
    m_webcamManualWhiteBalanceGroup->setChecked(!autoWhiteBalance);
    // The group's toggled handler normally enables this slider, but it is muted here, so that has
    // to be done by hand. The slider is enabled if white balance is manual and the slider has not
    // been hidden.
    m_webcamWhiteBalanceSlider->setEnabled(!autoWhiteBalance &&
                                           m_webcamWhiteBalanceSlider->isVisibleTo(this));
    m_webcamWhiteBalanceSlider->setValue(webcam.getWhiteBalance());
    m_webcamSharpnessSlider->setValue(webcam.getSharpness());
    m_webcamBacklightCheckBox->setChecked(webcam.getBacklightCompensation());
    // Signals are switched on again one by one, with no guard object to do it. A return added
    // between the two loops would leave the controls dead.
    for (QObject* object : blocked)
        object->blockSignals(false);
}

// Fits a slider to what the webcam reports for one property. If the control is not supported, or
// its maximum lies below its minimum, the slider keeps the range it had.
void StopMotionController::applyWebcamSliderRange(QSlider* slider, WebcamProp prop) {
    if (!slider)
        return;
    const WebcamControlRange range = m_stopMotion->webcam().getControlRange(int(prop));
    if (!range.supported || range.maximum < range.minimum)
        return;
    // A narrower range can clamp the slider's present value and emit valueChanged, which would
    // write that value to the webcam.
    const QSignalBlocker blocker(slider);
    // A reported step of 0 or less is treated as 1, so the keys still move the slider.
    const int step = std::max(range.step, 1);
    slider->setRange(range.minimum, range.maximum);
    slider->setSingleStep(step);
    slider->setPageStep(std::max(step * 4, 1));
    // Aims at about twenty ticks. A range of 0 to 255 gives 255 / 20 = 12; a range of 0 to 10
    // gives 0 in whole numbers, which is raised to 1.
    slider->setTickInterval(std::max(std::max(range.maximum - range.minimum, 1) / 20, 1));
}

// Shows the controls the webcam reports as present and hides the others, so the page does not
// offer settings without effect. It sets visibility but no values; getWebcamStatus calls it before
// filling the controls.
void StopMotionController::updateWebcamControlsVisibility() {
    const WebcamControlsVisibility shown = m_stopMotion->webcam().controlsVisibility();
    m_webcamManualFocusGroup->setVisible(shown.autoFocus || shown.focus);
    m_webcamFocusSlider->setVisible(shown.focus);
    m_webcamFocusSlider->setEnabled(shown.focus);
    m_webcamManualExposureGroup->setVisible(shown.autoExposure);
    // A camera with automatic exposure gets the exposure group in place of the slider. The slider
    // appears only where exposure can be set and there is no automatic mode.
    const bool exposure = shown.exposure && !shown.autoExposure;
    m_webcamExposureLabel->setVisible(exposure);
    m_webcamExposureSlider->setVisible(exposure);
    // A caption and its slider are hidden together, since a caption left behind would keep its
    // grid row open.
    const std::tuple<QLabel*, QSlider*, bool> rows[] = {
        {m_webcamBrightnessLabel, m_webcamBrightnessSlider, shown.brightness},
        {m_webcamContrastLabel, m_webcamContrastSlider, shown.contrast},
        {m_webcamGainLabel, m_webcamGainSlider, shown.gain},
        {m_webcamSaturationLabel, m_webcamSaturationSlider, shown.saturation},
        {m_webcamSharpnessLabel, m_webcamSharpnessSlider, shown.sharpness}};
    for (const auto& [label, slider, visible] : rows) {
        label->setVisible(visible);
        slider->setVisible(visible);
    }
    m_webcamManualWhiteBalanceGroup->setVisible(shown.autoWhiteBalance || shown.whiteBalance);
    // The group appears if either white balance flag is set. The slider inside needs more: an
    // automatic mode that can be switched off, and a range the webcam reports as supported.
    const bool whiteBalance =
        shown.autoWhiteBalance &&
        m_stopMotion->webcam().getControlRange(int(WebcamProp::WhiteBalance)).supported;
    m_webcamWhiteBalanceLabel->setVisible(whiteBalance);
    m_webcamWhiteBalanceSlider->setVisible(whiteBalance);
    m_webcamBacklightCheckBox->setVisible(shown.backlight);
    // If the webcam offers none of these controls the whole block goes, and the name and the image
    // adjustment below remain.
    m_webcamControlsWidget->setVisible(
        shown.focus || shown.autoFocus || shown.exposure || shown.autoExposure ||
        shown.brightness || shown.contrast || shown.gain || shown.saturation ||
        shown.whiteBalance || shown.autoWhiteBalance || shown.sharpness || shown.backlight);
}

// The entries keep the order of the webcam's list, so entry i of the combo belongs to
// resolutions[i]. A size of 1920 by 1080 reads "1920 x 1080".
void StopMotionController::onWebcamResolutionsChanged() {
    m_resolutionCombo->clear();
    for (const QSize& size : m_stopMotion->webcam().resolutions)
        m_resolutionCombo->addItem(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
}

// Shows a resolution that has already been selected. The blocker keeps the combo from announcing
// it as another choice.
void StopMotionController::onNewWebcamResolutionSelected(int index) {
    const QSignalBlocker blocker(m_resolutionCombo);
    m_resolutionCombo->setCurrentIndex(index);
}
