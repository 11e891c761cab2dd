#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QThreadPool>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class SegmentedToggle;
class StartupLabel;

// The start-up dialog: a new project of a preset size, a project to open
// (chosen or one of the recent scenes) and the timeline mode. It creates and
// opens nothing; the caller reads the choice after exec():
// 0 nothing chosen, 1 New Project (sceneWidth, sceneHeight), 2 open projectPath.
class StartupPopup : public QDialog {
    Q_OBJECT

public:
    explicit StartupPopup(QWidget* parent = nullptr);
    // Cancels waiting reel loads and waits for running ones.
    ~StartupPopup() override;

    static constexpr int maxRecentScenes = 9;
    static constexpr int recentColumns = 3;

    QString projectPath;
    int sceneWidth = 1920;
    int sceneHeight = 1080;
    QList<StartupLabel*> tiles;
    // The recent files as they were when the grid was built; tiles index it.
    QStringList recentPaths;

    bool isAdvancedMode() const;
    // Shows and stores the mode without emitting timelineModeChanged.
    void setTimelineModeSilently(bool advanced);
    void populateRecentScenes();

    QComboBox* presetCombo() const { return m_presetCombo; }
    SegmentedToggle* timelineToggle() const { return m_toggle; }
    QPushButton* newProjectButton() const { return m_newButton; }
    QPushButton* openProjectButton() const { return m_openButton; }
    QGridLayout* recentGrid() const { return m_grid; }
    QThreadPool* reelPool() { return &m_reelPool; }

    static bool readAdvancedTimelineSetting();
    static void writeAdvancedTimelineSetting(bool advanced);
    // The project file the user picks; empty, after saying why, when none.
    static QString chooseProjectFile();

public slots:
    void onRecentSceneClicked(int index);

signals:
    // The user changed the mode; it is already stored.
    void timelineModeChanged(bool advanced);

private:
    void onToggleChanged(int index);
    void onNewProject();
    void onOpenProject();

    QThreadPool m_reelPool;
    SegmentedToggle* m_toggle = nullptr;
    QComboBox* m_presetCombo = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QGroupBox* m_recentBox = nullptr;
    QGridLayout* m_grid = nullptr;
};
