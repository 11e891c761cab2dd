#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include "assets/ProjectAssets.h"

#include <memory>

class QIODevice;
class SceneBodyDevice;

// An entry to be written into a container.
struct ProjectEntry {
    QString name;
    QByteArray bytes;
    bool compressed = false;
};

// An entry as the container's index states it.
struct ProjectIndexEntry {
    QString name;
    bool compressed = false;
    qint64 offset = 0;
    qint64 size = 0;

    friend bool operator==(const ProjectIndexEntry&, const ProjectIndexEntry&) = default;
};

// Limits a container must keep; they bound what a damaged or hostile file can
// make a reader allocate.
namespace ProjectContainerLimits {
// The scene body once inflated.
constexpr qint64 maxSceneBytes = qint64(1) << 30;
constexpr int maxEntryNameChars = 4096;
} // namespace ProjectContainerLimits

QByteArray writeProjectContainer(const QList<ProjectEntry>& entries);
// The scene body in the compressed form the container stores.
QByteArray compressSceneBody(const QByteArray& body);
// Inflates the compressed form, refusing a stated size above the limit or
// beyond what the compressed bytes can give; empty on any failure.
QByteArray inflateSceneBody(const QByteArray& compressed,
                            qint64 limit = ProjectContainerLimits::maxSceneBytes);

// Reads and checks the header and the index: every entry must lie inside the
// device. On failure the list is left as it was.
bool readProjectIndex(QIODevice& device, QList<ProjectIndexEntry>& entries);
// The entry's bytes, inflated when flagged; empty on failure.
QByteArray readProjectEntry(QIODevice& device, const ProjectIndexEntry& entry);

// The XML body of a container, of a plain XML file or of a compressed body,
// to be read as it is inflated; null when the file holds none. With
// `assets`, the container's asset entries go into it by key; entries whose
// names are neither "scene", "cover", "previewReel/<n>" nor "asset/<key>"
// with a key matching the bytes are left out.
std::unique_ptr<SceneBodyDevice> openProjectSceneBody(QIODevice& device,
                                                      AssetMap* assets = nullptr);
// The same body read whole; empty on failure.
QByteArray readProjectSceneBytes(const QString& path, AssetMap* assets = nullptr);
QByteArray readProjectSceneBytes(QIODevice& device, AssetMap* assets = nullptr);
QPixmap readProjectCover(const QString& path);
QList<QImage> readProjectPreviewReel(const QString& path, int count);
QByteArray readProjectAsset(const QString& path, const QString& key);
QString readProjectAssetBase64(const QString& path, const QString& key);
bool isValidProjectFile(const QString& path);
