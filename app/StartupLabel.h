#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <functional>

class QThreadPool;

// The icon of a recent-scene tile: the picture cropped into a rounded
// 140 by 76 thumbnail, grey without a picture.
QPixmap makeSceneTileIcon(const QPixmap& source);

// A recent scene of the start-up dialog: its cover and name; resting the
// mouse on it plays the project's preview reel.
class StartupLabel : public QToolButton {
    Q_OBJECT

public:
    // Reads up to `count` preview frames of a project; runs off the GUI thread.
    using ReelReader = std::function<QList<QImage>(const QString& path, int count)>;

    StartupLabel(const QString& name, QWidget* parent, int index);

    QString sceneName() const { return m_name; }
    void setCover(const QPixmap& cover);
    // Where reels are read; the global pool until the dialog gives its own.
    void setReelPool(QThreadPool* pool) { m_reelPool = pool; }
    // The preview-reel reader of the project files unless a test gives another.
    void setReelReader(ReelReader reader) { m_reelReader = std::move(reader); }
    bool reelLoading() const { return m_reelLoading; }

    const int index;
    QString projectPath;
    QPixmap cover;
    QList<QPixmap> previewFrames;
    int previewIndex = 0;
    int hoverGeneration = 0;
    bool previewsLoaded = false;
    QTimer hoverTimer;
    QTimer frameTimer;

    // The frames of a finished load, asked for at `generation`.
    void applyPreviewFrames(const QList<QImage>& images, int generation);

signals:
    void wasClicked(int index);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void onHoverDelay();
    void loadPreviewsInBackground();
    void advancePreviewFrame();
    void showPreviewFrame(int frame);

    QString m_name;
    bool m_pointerInside = false;
    bool m_reelLoading = false;
    QThreadPool* m_reelPool = nullptr;
    ReelReader m_reelReader;
};
