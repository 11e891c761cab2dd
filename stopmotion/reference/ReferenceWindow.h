#pragma once

#include "widgets/VideoImportRangeDialog.h"

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

// The folder under the cache folder that holds every reference window's
// extracted frames, one folder per run of the program.
QString referenceCacheRoot();
// Deletes the folders of runs that have ended, with their content.
void removeEndedReferenceFolders();
// Deletes this run's folder with its content.
void removeThisRunsReferenceFolder();
// A new folder in this run's folder under the cache root for the frames of
// one file: its name tamed to letters, digits, dots and dashes, then the
// time. Empty when it cannot be made.
QString makeReferenceTempFolder(const QString& baseName);
// The frames of an animated GIF as PNG files named after it in a new
// folder (set in folder); empty, with no folder left, when none could be
// written.
QStringList extractGifToTempFolder(const QString& path, QString& folder, QWidget* parent);

// A floating "Reference" window beside the animation: a still image, or a
// sequence of images (also the frames of an animated GIF or a video,
// extracted into a folder the window owns) stepped, scrubbed and played at
// the scene's rate.
class ReferenceWindow : public QWidget {
    Q_OBJECT

public:
    explicit ReferenceWindow(QWidget* parent = nullptr);
    ~ReferenceWindow() override;

    // The "Load Reference" file choice and loading; false when nothing was loaded.
    bool loadReferenceFromDialog();
    // Shows the image files, in the order given; false for an empty list.
    bool loadFrames(const QStringList& paths);
    // The frames of a video's first 30 s (or of a range the user picks)
    // extracted at the scene's rate; false, after telling, when none came.
    bool loadVideoReference(const QString& path);
    // Stops playback, removes the extracted frames and empties the window.
    void reset();

    // The file choice, the messages and the range choice; null restores the
    // real dialogs. A message with a title is a warning.
    using MediaChooser = std::function<QStringList(QWidget* parent, const QString& startFolder)>;
    using NoticeRunner = std::function<void(QWidget* parent, const QString& text)>;
    static void setMediaChooser(MediaChooser chooser);
    static void setNoticeRunner(NoticeRunner runner);
    static void setRangeRunner(VideoRangeRunner runner);

    // 0 empty, 1 one image, 2 a sequence.
    int mode() const { return m_mode; }
    int currentFrame() const { return m_currentFrame; }
    int frameCount() const { return int(m_framePaths.size()); }
    const QStringList& framePaths() const { return m_framePaths; }
    bool isPlaying() const { return m_playing; }
    // The scene's frame rate, 12 without one: videos are extracted and
    // sequences play at it.
    static int playbackRate();
    int playInterval() const;
    QString tempFolder() const { return m_tempFolder; }
    QSlider* scrubSlider() const { return m_slider; }
    QLabel* imageLabel() const { return m_image; }
    QLabel* counterLabel() const { return m_counter; }
    QWidget* controlBar() const { return m_controls; }
    // The indexes of the decoded frames held.
    QList<int> cachedFrames() const { return m_frameCache.keys(); }

    void goToFrame(int frame, bool fromSlider = false);
    void togglePlay();

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeToolButton(const QString& icon, const QString& tooltip);
    void stopPlayback();
    void tick();
    void showCurrentFrame();
    void cacheFrame(int index);
    // Keeps the decoded frames near the current one only.
    void trimFrameCache();
    void refreshControls();
    void updateCounter();
    void removeTempFolder();
    // Shows extracted frames and takes their folder over; false, with the
    // folder gone, for none.
    bool adoptFrames(const QStringList& frames, const QString& folder);

    int m_mode = 0;
    QStringList m_framePaths;
    QString m_tempFolder;
    int m_currentFrame = 0;
    bool m_scrubbing = false;
    bool m_playing = false;
    QHash<int, QPixmap> m_frameCache;

    QLabel* m_image = nullptr;
    QWidget* m_controls = nullptr;
    QSlider* m_slider = nullptr;
    QToolButton* m_play = nullptr;
    QLabel* m_counter = nullptr;
    QTimer* m_timer = nullptr;
};
