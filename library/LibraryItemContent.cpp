/*
 * Reads a library file into a plain content struct, trying the cheap pictures first when the
 * caller prefers a cover and parsing the whole project otherwise. Failures come back as text in
 * the problem field, with path and name still filled in.
 */
#include "library/LibraryItemContent.h"

#include "project/ImportedProjectContent.h"
#include "library/LibraryThumbnail.h"
#include "project/ProjectContainer.h"
#include "project/ProjectLoadState.h"

#include <QCoreApplication>
#include <QFileInfo>

LibraryItemContent loadItem(const QString& path, bool preferCover) {
    LibraryItemContent item;
    item.path = path;
    item.name = QFileInfo(path).completeBaseName();
    // The suffix test is case-sensitive, so "a.VXLIB" is refused.
    if (!path.endsWith(QLatin1String(".vxlib")) || !QFileInfo(path).isFile()) {
        item.problem =
            QCoreApplication::translate("LibraryItemContent", "%1 is not a library item.")
                .arg(QFileInfo(path).fileName());
        return item;
    }
    if (preferCover) {
        item.icon = readProjectCover(path);
        if (item.icon.width() <= 0)
            item.icon = readLibraryItemThumbnail(path);
        // Either picture ends the reading here, leaving images, clips and motion bindings empty.
        if (item.icon.width() > 0) {
            item.frames.emplace_back();
            return item;
        }
        item.icon = QPixmap();
    }
    ProjectLoadState state(path);
    state.libraryItem = true;
    item.problem = readImportedContentProblem(path, state);
    if (!item.problem.isEmpty())
        return item;
    // Only the order of the keys survives: frames at keys 0, 5 and 12 become entries 0, 1 and 2.
    for (auto& [key, frame] : state.layers.front().frames)
        item.frames.push_back(std::move(frame));
    item.images = std::move(state.images);
    item.imageGroups = std::move(state.imageGroups);
    item.clips = std::move(state.clips);
    item.motionBindings = std::move(state.motionBindings);
    if (const auto first = state.thumbnails.find(0);
        first != state.thumbnails.end() && first->second.width() > 0)
        item.icon = QPixmap::fromImage(first->second);
    return item;
}
