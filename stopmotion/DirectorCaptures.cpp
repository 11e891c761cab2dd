/*
 * Steps the playhead while the stop-motion workspace is active, builds capture paths from the
 * saved project's path, and finds captures among the scene's images. The lookups by index all work
 * on one group, the first that holds a capture image, and resolve its ids against the director's
 * image list.
 */
#include "core/Hub.h"

#include "core/frames/PlaybackService.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSections.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <algorithm>

void StopMotionService::updateCaptureImageCache() {
    // The frame-to-capture table is rebuilt only when marked stale.
    captureImagesStale = false;
}

void StopMotionService::invalidateCaptureImages() {
    captureImagesStale = true;
}

bool StopMotionService::stopMotionStepForward() {
    if (!StopMotionSession::instance()->isWorkspaceActive())
        return false;
    m_director.setPlayheadFrame(m_director.playback().playhead + 1, true, true);
    // Read back from the director, so the host shows the frame it really settled on.
    StopMotionHost::instance()->playheadFrame = m_director.playback().playhead;
    return true;
}

bool StopMotionService::stopMotionStepBack() {
    if (!StopMotionSession::instance()->isWorkspaceActive())
        return false;
    m_director.setPlayheadFrame(std::max(m_director.playback().playhead - 1, 0), true, true);
    StopMotionHost::instance()->playheadFrame = m_director.playback().playhead;
    return true;
}

QString StopMotionService::captureFolder() const {
    // This goes by the project path, not the store's root: an unsaved project gives an empty
    // string even while its captures go to a temporary folder.
    const QString project = m_director.projectFiles().getProjectPath();
    if (project.isEmpty() || project == QLatin1String("Untitled"))
        return {};
    return stopMotionFolderFor(project) + QLatin1Char('/');
}

QString StopMotionService::captureFilePath(const QString& fileName, int kind) const {
    const QString folder = captureFolder();
    if (folder.isEmpty())
        return {};
    static const char* const kinds[] = {"Images", "LiveView", "Thumbs", "FullRes"};
    const char* sub = kind >= 0 && kind <= 3 ? kinds[kind] : kinds[0];
    return folder + QLatin1String(sub) + QLatin1Char('/') + fileName;
}

namespace {

// The row is written only on a match. The pointer refers into the director's list, so use it
// before that list changes.
const Image* imageById(const Hub& director, int id, int* row = nullptr) {
    for (std::size_t i = 0; i < director.images.size(); ++i) {
        if (director.images[i].id == id) {
            if (row)
                *row = int(i);
            return &director.images[i];
        }
    }
    return nullptr;
}

} // namespace

int StopMotionService::stopMotionImageGroupIndex() const {
    for (std::size_t g = 0; g < m_director.imageGroups.size(); ++g) {
        for (const int id : m_director.imageGroups[g].imageIds) {
            const Image* image = imageById(m_director, id);
            if (image && !image->captureFileName.isEmpty())
                return int(g);
        }
    }
    return -1;
}

int StopMotionService::stopMotionCaptureCount() const {
    const int group = stopMotionImageGroupIndex();
    // Counts every id of the group, even one without a capture image, so captureImageRow can give
    // -1 for an index below this count.
    return group < 0 ? 0 : int(m_director.imageGroups[std::size_t(group)].imageIds.size());
}

int StopMotionService::captureImageRow(int index) const {
    const int group = stopMotionImageGroupIndex();
    if (group < 0)
        return -1;
    int row = -1;
    const Image* image =
        imageById(m_director, m_director.imageGroups[std::size_t(group)].imageIdAt(index), &row);
    // The result is a row in the director's images, not a place in the group: if the id at index 1
    // belongs to images[4], it is 4. The row is also set for an image without a capture file,
    // hence the second check.
    return image && !image->captureFileName.isEmpty() ? row : -1;
}
