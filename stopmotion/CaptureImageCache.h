#pragma once

#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <set>

class CaptureFileWriter;
class CaptureStore;

// Which files may show a capture and in which order, and which captures the
// Director keeps in memory around the playhead.
class CaptureImageCache : public QObject {
    Q_OBJECT

public:
    CaptureImageCache(const CaptureStore* store, QObject* parent = nullptr);

    // The LiveView then the Images copy, or the other way round; the
    // thumbnails and the camera's own files never show on the canvas.
    QStringList candidatePaths(const QString& fileName) const;
    // A candidate on disk or still being written counts.
    bool hasImageFile(const QString& fileName) const;
    // The first candidate that decodes (one still being written is taken
    // from memory), and its path; null when none does.
    QPixmap loadCapturePixmap(const QString& fileName, QString* loadedPath = nullptr) const;
    // The first and last edgeWindow captures (not while playing) and the
    // focus index with neighbourWindow captures after it (and before it, not
    // while playing).
    std::set<int> wantedCaptureIndices(int captureCount, bool playing) const;

    int preferredFolderKind() const;
    bool preferLiveView() const { return m_preferLiveView; }
    void setPreferLiveView(bool prefer);
    void setHighestCaptureIndex(int index) { m_focusIndex = index; }
    int focusIndex() const { return m_focusIndex; }
    void clear();
    // The copies written behind the capture press; none by default.
    void setPendingWrites(const CaptureFileWriter* writer) { m_writer = writer; }
    void notifyUpdated() { emit cacheUpdated(); }

    int neighbourWindow = 5;
    int edgeWindow = 10;

signals:
    void cacheUpdated();

private:
    const CaptureStore* m_store;
    const CaptureFileWriter* m_writer = nullptr;
    bool m_preferLiveView = true;
    int m_focusIndex = 0;
};
