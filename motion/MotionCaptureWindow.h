#pragma once

#include "motion/MotionLibrary.h"
#include "motion/PoseSketch.h"
#include "motion/TakeProcessing.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class QToolButton;

// Records a body action from the webcam: live view with the tracked stick
// figure, a countdown or the arm gesture to start and stop, then a review
// where the take is trimmed, previewed as a side-view action and saved to
// the user's actions or placed on the timeline.
class MotionCaptureWindow : public QWidget {
    Q_OBJECT

public:
    // The picture area: the camera with the tracked figure, the hold ring
    // and the countdown, or the rendered preview while reviewing.
    class Stage : public QWidget {
    public:
        explicit Stage(QWidget* parent = nullptr);

        QImage cameraImage;
        bool mirrored = false;
        TakeFrame liveFrame;
        bool hasLiveFrame = false;
        BodyPartSwitches partSwitches = allBodyParts;
        QImage previewImage;
        bool showPreview = false;
        int countdown = 0;
        float gestureProgress = 0.0f;

        // Sizes of the hold ring and the countdown circle for the stage.
        int holdRingSide() const;
        int countdownSide() const;

    protected:
        void paintEvent(QPaintEvent* event) override;
    };

    // The strip that trims the take and moves the playhead.
    class Timeline : public QWidget {
    public:
        explicit Timeline(QWidget* parent = nullptr);

        void setRange(int count, int start, int end);
        void setPlayhead(int frame);
        double frameX(int frame) const;

        std::function<void()> trimChanged;
        std::function<void(int)> playheadMoved;
        int frameCount = 0;
        int trimStart = 0;
        int trimEnd = 0;
        int dragMode = 0; // 1 start handle, 2 end handle, 3 playhead
        int playhead = 0;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;

    private:
        QRectF track() const;
        int topFrame() const;
    };

    explicit MotionCaptureWindow(QWidget* parent = nullptr);
    ~MotionCaptureWindow() override;

signals:
    // An action was saved, shipped or removed.
    void capturesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildUi();
    QToolButton* makeButton(const QString& text, bool checkable = true);
    void onRecordClicked();
    void startCountdown();
    void cancelCountdown();
    void startRecording();
    void stopRecording();
    void setReviewing(bool on);
    void clearTake();
    void onCameraTick();
    void onSampleReady();
    void openCamera();
    void releaseCamera();
    void updateStatus();
    void trimIn();
    void trimOut();
    void onPartToggled(QCheckBox* box, bool on);
    void placeOnTimeline();
    // Review: the trimmed and whole-take actions, the preview and saving.
    void rebuildAction();
    void rebuildFullTakeAction();
    void updatePreviewBounds();
    int previewView() const;
    void refreshPreview(bool advance);
    void setPlaying(bool on);
    void updatePlayButton();
    void applyBodyPreset(int preset);
    void applyPartChecks();
    void saveAction(bool ship);
    bool askShipDetails(QString& name, QString& group, QString& replaceId);
    bool confirmDiscard();
    double takeTime(int index) const;
    // The camera and the tracker can make a take.
    bool canRecord();

    Stage* stage = nullptr;
    Timeline* timeline = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* seamValueLabel = nullptr;
    QWidget* seamRow = nullptr;
    QSlider* seamSlider = nullptr;
    QLineEdit* nameEdit = nullptr;
    QWidget* saveRow = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* shipButton = nullptr;
    QWidget* cameraRow = nullptr;
    QComboBox* cameraCombo = nullptr;
    QCheckBox* mirrorCheck = nullptr;
    QToolButton* loopButton = nullptr;
    QToolButton* oneShotButton = nullptr;
    QToolButton* flipButton = nullptr;
    QWidget* transportRow = nullptr;
    QToolButton* playButton = nullptr;
    QToolButton* inButton = nullptr;
    QToolButton* outButton = nullptr;
    QToolButton* recordButton = nullptr;
    QToolButton* fullBodyButton = nullptr;
    QToolButton* upperBodyButton = nullptr;
    std::array<QCheckBox*, 6> partChecks{};

    QTimer* cameraTimer = nullptr;
    QTimer* playTimer = nullptr;
    Take take;
    BodyPartSwitches partSwitches = allBodyParts;
    MotionClip action;
    MotionClip fullTakeAction;
    PoseSketchBounds previewBounds{};
    struct FullTakeKey {
        bool facesLeft = true;
        BodyPartSwitches switches = allBodyParts;
        int count = -1;
    } fullTakeKey;
    float trimOriginZ = 0.0f;
    float trimOriginY = 0.0f;
    bool facesLeft = true;
    bool reviewing = false;
    bool recording = false;
    int countdown = 0;
    bool unsaved = false;
    bool ownsCamera = false;
    bool updatingControls = false;
    double playPosition = 0.0;
    qint64 gestureHoldStart = 0;
    bool gestureLatched = false;
    float gestureProgress = 0.0f;
    QElapsedTimer clock;
};
