#pragma once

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
// extracted frames.
QString referenceCacheRoot();
// Deletes that folder with its content; nothing when there is none.
void clearReferenceCacheRoot();

// A floating "Reference" window beside the animation: a still image, or a
// sequence of images (also the frames of an animated GIF, extracted into a
// folder the window owns) stepped, scrubbed and played at the scene's rate.
class ReferenceWindow : public QWidget {
    Q_OBJECT

public:
    explicit ReferenceWindow(QWidget* parent = nullptr);
    ~ReferenceWindow() override;

    // The "Load Reference" file choice and loading; false when nothing was loaded.
    bool chooseMedia();
    // Shows the image files, in the order given; false for an empty list.
    bool loadFrames(const QStringList& paths);
    // Stops playback, removes the extracted frames and empties the window.
    void clearMedia();

    // The file choice and the information boxes; null restores the real dialogs.
    using MediaChooser = std::function<QStringList(QWidget* parent, const QString& startFolder)>;
    using NoticeRunner = std::function<void(QWidget* parent, const QString& text)>;
    static void setMediaChooser(MediaChooser chooser);
    static void setNoticeRunner(NoticeRunner runner);

    // 0 empty, 1 one image, 2 a sequence.
    int mode() const { return m_mode; }
    int currentFrame() const { return m_currentFrame; }
    int frameCount() const { return int(m_framePaths.size()); }
    bool isPlaying() const { return m_playing; }
    QString tempFolder() const { return m_tempFolder; }
    QSlider* scrubSlider() const { return m_slider; }
    QLabel* imageLabel() const { return m_image; }

    void goToFrame(int frame);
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
    const QPixmap* cachedFrame(int index);
    // Keeps the decoded frames near the current one only.
    void trimFrameCache();
    void refreshControls();
    void removeTempFolder();
    // The frames of an animated GIF as PNG files in a new folder of the cache
    // root; empty when none could be written.
    QStringList extractGifFrames(const QString& path);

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
