#pragma once

#include <QWidget>

#include <array>

class LibraryGallery;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class SliderEdit;

// Frames one cycle of a looping action takes at the frame rate and speed;
// 0 for an action that does not loop or is not in the list.
int actionFramesPerCycle(int actionId, int frameRate, int speed);

// The motion panel's "Library" page: galleries of the library's poses and
// actions, the view and playback options, and Apply, which writes the
// chosen one onto the selected figure through the motion service.
class MotionLibraryPage : public QWidget {
    Q_OBJECT

public:
    explicit MotionLibraryPage(QWidget* parent = nullptr);

    void setLibraryMode(bool poses);
    void reloadLibraryItems();
    // Items again, thumbnails redrawn and the state read anew.
    void reloadLibrary();
    void refreshLibraryState();
    void refreshThumbnails();
    void refreshLoopEnd();
    // Shows the mode's gallery selection on the figure while Preview is on.
    void previewSelection(bool poses);

    LibraryGallery* posesGallery() const { return m_poses; }
    LibraryGallery* actionsGallery() const { return m_actions; }

signals:
    // The page's Capture button.
    void captureRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildDialRow(QSlider*& slider, const QString& leftText, const QString& leftTip,
                          const QString& rightText, const QString& rightTip,
                          const QString& tooltip);
    void apply();
    void removeSelected();
    int selection() const;
    bool capturedSelected() const;
    void onSideChanged(int value);
    void onAngleChanged(int value);

    bool m_updating = false;
    bool m_poseMode = false;
    std::array<int, 2> m_sideMemory{0, 0};
    std::array<int, 2> m_angleMemory{90, 90};
    int m_sideView = 0;
    bool m_loaded = false;
    int m_rememberedAction = -1;
    int m_startAction = -2;
    bool m_startEdited = false;
    bool m_autoPreview = true;
    int m_badgeFrameRate = -1;
    int m_badgeSpeed = -1;
    long long m_thumbnailKey = -1;

    QToolButton* m_actionsButton = nullptr;
    QToolButton* m_posesButton = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    LibraryGallery* m_actions = nullptr;
    LibraryGallery* m_poses = nullptr;
    QWidget* m_sideRow = nullptr;
    QSlider* m_side = nullptr;
    QWidget* m_angleRow = nullptr;
    QSlider* m_angle = nullptr;
    QCheckBox* m_foreshorten = nullptr;
    QWidget* m_sideButtons = nullptr;
    QButtonGroup* m_sideGroup = nullptr;
    QCheckBox* m_moveFigure = nullptr;
    QWidget* m_speedRow = nullptr;
    SliderEdit* m_speed = nullptr;
    QWidget* m_loopRow = nullptr;
    QSpinBox* m_start = nullptr;
    QSpinBox* m_cycles = nullptr;
    QLabel* m_loopEnd = nullptr;
    std::array<QCheckBox*, 6> m_groups{};
    QToolButton* m_preview = nullptr;
    QToolButton* m_apply = nullptr;
    QToolButton* m_remove = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_animation = nullptr;
    QTimer* m_thumbnailTimer = nullptr;
};
