#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class MotionCaptureWindow;
class MotionLibraryPage;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SliderEdit;

// The floating "Motion" window: drives the selected figure live from the
// camera, a controller or keys, and binds its segments to body and face
// parts. Every control makes one call on the motion service and shows what
// it reads back on refresh.
class MotionPanel : public QWidget {
    Q_OBJECT

public:
    explicit MotionPanel(QWidget* parent = nullptr);

    // Reads the motion state into every control.
    void refresh();
    // 0 the Camera page, 1 the Library page.
    void showPage(int page);
    int currentPage() const;
    // The window that records an action from the camera into the library.
    void captureAction();
    // The status and controller lines, the part rows and the camera window.
    void refreshCameraWindow();
    // Refills the microphone list from the system's audio inputs.
    void refreshMicrophones();

signals:
    void closeRequested();
    // The mouth button of a bound mouth asks for its lip-sync set-up.
    void mouthSetupRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A segment chip, its clear button and its input choice.
    struct PickerRow {
        QWidget* row = nullptr;
        QToolButton* chip = nullptr;
        QToolButton* clear = nullptr;
        QComboBox* input = nullptr;
    };
    // Blink, turn and nod: a picker, the morph it drives and, for turn and
    // nod, how fast a key or button eases it.
    struct MorphRow {
        PickerRow picker;
        QComboBox* morph = nullptr;
        QWidget* speedRow = nullptr;
        QSlider* speed = nullptr;
    };

    // The camera page: transport, options, status and the camera window.
    void buildCameraPage(QVBoxLayout* page);
    void refreshCameraStatus();
    void refreshCameraControls();
    QDialog* ensureCameraWindow();
    void showCameraWindowIfWanted();

    // The binding rows below it.
    void buildBindingRows(QVBoxLayout* rows);
    PickerRow makePickerRow(QWidget* parent, const QString& tooltip, int inputKind,
                            const QString& inputTooltip);
    QWidget* makeMorphLine(QWidget* parent, MorphRow& row, bool withSpeed);
    void refreshFaceRows();
    void refreshBlinkKeyItem(int stored);
    void refreshPartRows();
    void refreshTurnNodSpeedRows();
    void rebuildExpressionRows();
    void rebuildSegmentChoices();
    void refreshMorphList(QComboBox* combo, int segment, const QString& stored, int facePart);

    // A key typed next becomes the blink's (expression -1) or the
    // expression's input; Escape cancels.
    void armKeyCapture(bool blink, int expression);
    void disarmKeyCapture();
    bool isCapturingKey() const { return m_blinkKeyCapture || m_expressionKeyCapture >= 0; }

    bool m_updating = false;
    bool m_showLimbs = false;
    bool m_blinkKeyCapture = false;
    int m_expressionKeyCapture = -1;
    std::array<QString, 15> m_partLabels;
    std::array<QString, 15> m_partTooltips;

    QToolButton* m_cameraPageButton = nullptr;
    QToolButton* m_libraryPageButton = nullptr;
    QStackedWidget* m_pages = nullptr;
    MotionLibraryPage* m_libraryPage = nullptr;

    QLabel* m_status = nullptr;
    QComboBox* m_cameraChooser = nullptr;
    QLabel* m_controller = nullptr;
    QToolButton* m_camera = nullptr;
    QToolButton* m_follow = nullptr;
    QToolButton* m_record = nullptr;
    QCheckBox* m_countdown = nullptr;
    QComboBox* m_recordButton = nullptr;
    QLineEdit* m_stopFrame = nullptr;
    QCheckBox* m_mirror = nullptr;
    QCheckBox* m_voice = nullptr;
    QComboBox* m_microphone = nullptr;
    SliderEdit* m_voiceOffset = nullptr;
    QCheckBox* m_showCamera = nullptr;
    QCheckBox* m_moveFigure = nullptr;
    QSlider* m_strength = nullptr;
    QLabel* m_strengthValue = nullptr;
    QSlider* m_smoothing = nullptr;
    QLabel* m_smoothingValue = nullptr;

    std::array<PickerRow, 15> m_parts;
    PickerRow m_leftEye;
    PickerRow m_rightEye;
    MorphRow m_blink;
    QWidget* m_skewLine = nullptr;
    QSlider* m_skew = nullptr;
    MorphRow m_turn;
    MorphRow m_nod;
    QToolButton* m_mouthChip = nullptr;
    QToolButton* m_mouthClear = nullptr;
    QToolButton* m_addExpression = nullptr;
    QVBoxLayout* m_expressionLayout = nullptr;
    QWidget* m_showLimbsLine = nullptr;
    QWidget* m_bodyBlock = nullptr;
    QLabel* m_pickHint = nullptr;
    QWidget* m_choiceBlock = nullptr;
    QVBoxLayout* m_choiceLayout = nullptr;

    QDialog* m_cameraWindow = nullptr;
    MotionCaptureWindow* m_captureWindow = nullptr;
    QLabel* m_cameraImage = nullptr;
};
