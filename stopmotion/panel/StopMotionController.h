#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "devices/WebcamTypes.h"

class QProgressBar;
class ColorPickerPopup;
class IconicTabBar;
class MotionPathPanel;
class NumericLineEdit;
class OffsetScaleWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SliderEdit;
class StopMotion;
class StopMotionHost;
class ValueWheelWidget;

// The capture panel beside the canvas in the Stop Motion workspace: five
// pages (the camera and its frame, the camera's settings, capture options,
// screen lights, test shots) over the live-view switch. Every control writes
// its owner; the owner's change signal comes back with the control's signals
// blocked, so a value the program sets is never sent back.
class StopMotionController : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 550;
    // How often the attached ports are looked at for a new camera.
    static constexpr int kCameraWatchMs = 1500;
    explicit StopMotionController(QWidget* parent = nullptr);

    // The page in front; 0 is the camera controls.
    int currentPageIndex() const;
    void setPage(int page);
    void refreshMotionPathPanel();
    void refreshCameraList(const QString& activeCamera = QString());
    void onRefreshTests();

    // The capture sound: a WAV played at every capture. Choose Sound emits
    // captureSoundWanted; the window owns the audio library it opens and
    // hands the choice here. An existing WAV becomes the capture sound (true);
    // anything else clears it.
    bool soundChanged(const QString& path);
    QString captureSoundPath() const { return m_captureSoundPath; }
    QMediaPlayer* captureSoundPlayer() const { return m_captureSoundPlayer; }

signals:
    void controlsTabChanged(int index);
    void soundChangedSignal(const QString& path);
    void captureSoundWanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- Building ----
    void buildControlsPage();
    void buildSettingsPage();
    void buildDslrFrame(QVBoxLayout* page);
    void buildWebcamFrame(QVBoxLayout* page);
    void buildOptionsPage();
    void buildLightPage();
    void buildTestsPage();
    void connectControls();
    void connectSettings();
    void connectPages();
    QToolButton* makeCameraFrameButton(const QString& icon, const QString& toolTip);
    QLabel* makeDslrSettingLabel(const QString& text);
    void addWebcamControlRow(class QGridLayout* grid, int& row, const QString& text,
                             QWidget* control, QLabel*& label);

    // ---- Camera choice and live view ----
    void onCameraListComboActivated(int index);
    void onNewCameraSelected(int index, bool useWebcam);
    void onLiveViewToggleClicked();
    void onLiveViewChanged(bool on);

    // ---- DSLR settings ----
    void refreshOptionsLists();
    void disableDslrSettings();
    void refreshWheel(ValueWheelWidget* wheel, const QStringList& options, const QString& current);
    void refreshList(QComboBox* list, const QStringList& options, const QString& current);
    void refreshExposureList();
    void refreshWhiteBalanceList();
    void refreshColorTemperatureList();
    void refreshMode();
    void showCameraCall(const QString& call);
    void onColorTemperatureChanged(int index);
    void onLiveViewCompensationChanged(int index);
    void showCanonValue(ValueWheelWidget* wheel, const QStringList& options, const QString& text);
    void showCanonText(QComboBox* list, const QString& text);
    // Lens focus steps: near 1..3 as negative sizes, far as positive.
    void driveLens(int step);

    // ---- Webcam ----
    void getWebcamStatus();
    void applyWebcamSliderRange(QSlider* slider, WebcamProp prop);
    void updateWebcamControlsVisibility();
    void onWebcamResolutionsChanged();
    void onNewWebcamResolutionSelected(int index);

    // ---- Options, light, tests ----
    void syncChromaKeyUiFromSession();
    void makeChromaKeyPicker();
    void applyChromaKeyPickerColor(QColor color);
    void onIntervalToggled(bool on);
    void onBlackCaptureSignal(bool on);
    // The screen light: one handler serves the three screens (0 to 2);
    // setColor opens the screen's colour picker under its button.
    void setColor(int screen);
    void applyScreenPickerColor(int screen, QColor color);
    void onScreenOverlayToggled(int screen, bool on);
    void onScreenOverlayChanged(int screen, bool on);
    void onScreenColorChanged(int screen, const QColor& color);
    void onTestLightsPressed();
    void onTestLightsTimeout();
    void updateLightsEnabled();
    void updateScreenColorButton(QPushButton* button, const QColor& color);
    void onTestThumbnailClicked(int index);
    void onTakeTestButtonClicked();
    void clearTests();
    void buildTestShotGrid();

    // ---- Capture sound ----
    QGroupBox* buildCaptureSoundGroup();
    void playCaptureSound();

    // ---- Camera position ----
    void onCameraFrameEditChanged(double value, bool dragging);
    void refreshCameraFrameEdit();

    StopMotion* m_stopMotion = nullptr;
    StopMotionHost* m_host = nullptr;
    bool m_refreshingCameraList = false;
    bool m_cameraListRefreshPending = false;
    // The first showing searches for cameras.
    bool m_listed = false;
    // While the panel shows, a camera plugged in appears without Refresh.
    QTimer m_cameraWatch;

    QString m_captureSoundPath;
    QLabel* m_captureSoundLabel = nullptr;
    QWidget* m_captureSoundControls = nullptr;
    SliderEdit* m_captureSoundVolume = nullptr;
    // Made with the first sound; null where no player can be built.
    QMediaPlayer* m_captureSoundPlayer = nullptr;
    QAudioOutput* m_captureSoundOutput = nullptr;

    IconicTabBar* m_tabBar = nullptr;
    QWidget* m_tabBarHost = nullptr;
    QFrame* m_controlsPage = nullptr;
    QFrame* m_settingsPage = nullptr;
    QFrame* m_optionsPage = nullptr;
    QFrame* m_lightPage = nullptr;
    QFrame* m_testsPage = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QPushButton* m_liveViewToggleButton = nullptr;
    MotionPathPanel* m_motionPathPanel = nullptr;

    // Controls page.
    QComboBox* m_cameraListCombo = nullptr;
    QComboBox* m_resolutionCombo = nullptr;
    QLabel* m_resolutionLabel = nullptr;
    QLabel* m_cameraStatusLabel = nullptr;
    QWidget* m_cameraChoice = nullptr;
    QWidget* m_liveViewHost = nullptr;
    QLabel* m_cameraCallLabel = nullptr;
    QProgressBar* m_cameraCallBar = nullptr;
    QComboBox* m_captureFramesCombo = nullptr;
    QToolButton* m_cameraFrameBackButton = nullptr;
    QToolButton* m_cameraFrameForwardButton = nullptr;
    QToolButton* m_cameraFrameJumpEndButton = nullptr;
    NumericLineEdit* m_cameraFrameEdit = nullptr;

    // Settings page.
    QFrame* m_noCameraFrame = nullptr;
    QFrame* m_dslrSettingsFrame = nullptr;
    QFrame* m_webcamSettingsFrame = nullptr;
    ValueWheelWidget* m_shutterSpeedWheel = nullptr;
    ValueWheelWidget* m_apertureWheel = nullptr;
    ValueWheelWidget* m_isoWheel = nullptr;
    OffsetScaleWidget* m_exposureScale = nullptr;
    OffsetScaleWidget* m_liveViewOffsetScale = nullptr;
    QLabel* m_kelvinValueLabel = nullptr;
    QSlider* m_kelvinSlider = nullptr;
    QWidget* m_kelvinRow = nullptr;
    QComboBox* m_whiteBalanceCombo = nullptr;
    QComboBox* m_imageQualityCombo = nullptr;
    QComboBox* m_pictureStyleCombo = nullptr;
    QLabel* m_cameraModelLabel = nullptr;
    QLabel* m_cameraModeLabel = nullptr;
    QLabel* m_kelvinLabel = nullptr;
    QPushButton* m_zoomButton = nullptr;
    QPushButton* m_pickZoomButton = nullptr;
    QPushButton* m_dslrTestShotButton = nullptr;
    int m_captionWidth = 0;

    QLabel* m_webcamNameLabel = nullptr;
    QComboBox* m_colorTypeCombo = nullptr;
    QWidget* m_webcamControlsWidget = nullptr;
    QGroupBox* m_webcamManualFocusGroup = nullptr;
    QSlider* m_webcamFocusSlider = nullptr;
    QSlider* m_webcamExposureSlider = nullptr;
    QGroupBox* m_webcamManualExposureGroup = nullptr;
    QSlider* m_webcamBrightnessSlider = nullptr;
    QSlider* m_webcamContrastSlider = nullptr;
    QSlider* m_webcamGainSlider = nullptr;
    QSlider* m_webcamSaturationSlider = nullptr;
    QGroupBox* m_webcamManualWhiteBalanceGroup = nullptr;
    QSlider* m_webcamWhiteBalanceSlider = nullptr;
    QLabel* m_webcamWhiteBalanceLabel = nullptr;
    QSlider* m_webcamSharpnessSlider = nullptr;
    QCheckBox* m_webcamBacklightCheckBox = nullptr;
    QLabel* m_webcamExposureLabel = nullptr;
    QLabel* m_webcamBrightnessLabel = nullptr;
    QLabel* m_webcamContrastLabel = nullptr;
    QLabel* m_webcamGainLabel = nullptr;
    QLabel* m_webcamSaturationLabel = nullptr;
    QLabel* m_webcamSharpnessLabel = nullptr;

    // Options page.
    QGroupBox* m_timeLapseGroup = nullptr;
    QCheckBox* m_useMjpgCheckBox = nullptr;
    SliderEdit* m_intervalSlider = nullptr;
    SliderEdit* m_captureReviewSlider = nullptr;
    QGroupBox* m_chromaKeyGroup = nullptr;
    QPushButton* m_chromaKeyColorButton = nullptr;
    SliderEdit* m_chromaKeyToleranceSlider = nullptr;
    SliderEdit* m_chromaKeySoftnessSlider = nullptr;
    QColor m_chromaKeyColor{0, 180, 0};
    ColorPickerPopup* m_chromaKeyColorPicker = nullptr;

    // Light page.
    QCheckBox* m_blackScreenCheckBox = nullptr;
    QPushButton* m_testLightsButton = nullptr;
    QTimer m_testLightsTimer;
    QPushButton* m_screenColorButtons[3] = {};
    QGroupBox* m_screenGroups[3] = {};
    ColorPickerPopup* m_screenColorPickers[3] = {};

    // Tests page.
    QPushButton* m_testsTestShotButton = nullptr;
    QVBoxLayout* m_testsListLayout = nullptr;
    QList<QPixmap> m_testThumbnails;
    QStringList m_testImagePaths;
    QStringList m_testInfos;
    QList<QHBoxLayout*> m_testRows;
    int m_testColumns = 0;
};
