/*
 * Decides which files can show a capture, loads the first one that works, and names the captures
 * worth holding in memory. No pixmap is stored here: lookups run through candidatePaths, whose
 * order follows the LiveView preference, and cacheUpdated tells listeners when that preference or
 * the focus is reset.
 */
#include "stopmotion/CaptureImageCache.h"

#include "model/ImageReading.h"
#include "stopmotion/CaptureFileWriter.h"
#include "stopmotion/CaptureStore.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

CaptureImageCache::CaptureImageCache(const CaptureStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store) {}

QStringList CaptureImageCache::candidatePaths(const QString& fileName) const {
    if (!m_store || fileName.isEmpty())
        return {};
    const int first = preferredFolderKind();
    const int second =
        first == CaptureStore::LiveView ? CaptureStore::Images : CaptureStore::LiveView;
    return {m_store->capturePath(first, fileName), m_store->capturePath(second, fileName)};
}

bool CaptureImageCache::hasImageFile(const QString& fileName) const {
    const QStringList paths = candidatePaths(fileName);
    // A capture just shot may not be on disk yet, so a pending write counts as a file.
    return std::any_of(paths.begin(), paths.end(), [this](const QString& path) {
        return QFileInfo::exists(path) || (m_writer && m_writer->isPending(path));
    });
}

QPixmap CaptureImageCache::loadCapturePixmap(const QString& fileName, QString* loadedPath) const {
    if (loadedPath)
        loadedPath->clear();
    for (const QString& path : candidatePaths(fileName)) {
        QPixmap pixmap;
        if (m_writer)
            pixmap = QPixmap::fromImage(m_writer->pendingImage(path));
        // Bounded and turned upright, as the folder rebuild sizes it.
        if (pixmap.isNull() && QFileInfo::exists(path)) {
            QImageReader reader(path);
            pixmap = QPixmap::fromImage(readBoundedImage(reader));
        }
        // A file that exists but does not decode falls through to the other folder's copy.
        if (!pixmap.isNull()) {
            if (loadedPath)
                *loadedPath = path;
            return pixmap;
        }
    }
    return {};
}

std::set<int> CaptureImageCache::wantedCaptureIndices(int captureCount, bool playing) const {
    std::set<int> wanted;
    if (captureCount <= 0)
        return wanted;
    // With the default windows, 30 captures and focus 12 give 0 to 17 and 20 to 29; while playing,
    // only 12 to 17.
    if (!playing) {
        for (int i = 0; i < std::min(edgeWindow, captureCount); ++i)
            wanted.insert(i);
        for (int i = std::max(captureCount - edgeWindow, 0); i < captureCount; ++i)
            wanted.insert(i);
    }
    // The focus index is stored unchecked, so one past the end or below zero is pulled to the
    // nearest capture here.
    const int centre = std::max(std::min(captureCount - 1, m_focusIndex), 0);
    wanted.insert(centre);
    for (int j = 1; j <= neighbourWindow; ++j) {
        if (centre + j < captureCount)
            wanted.insert(centre + j);
        if (!playing && centre - j >= 0)
            wanted.insert(centre - j);
    }
    return wanted;
}

int CaptureImageCache::preferredFolderKind() const {
    return m_preferLiveView ? CaptureStore::LiveView : CaptureStore::Images;
}

void CaptureImageCache::setPreferLiveView(bool prefer) {
    if (m_preferLiveView == prefer)
        return;
    m_preferLiveView = prefer;
    emit cacheUpdated();
}

void CaptureImageCache::clear() {
    // The LiveView preference and the pending writer survive a clear.
    m_focusIndex = 0;
    emit cacheUpdated();
}
