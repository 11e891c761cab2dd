#include "core/ImportedContent.h"

#include "core/clips/ClipService.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include <QCoreApplication>
#include <QFileInfo>

QString readImportedContentProblem(const QString& path, ProjectLoadState& state) {
    const QString name = QFileInfo(path).fileName();
    if (!loadProjectFile(path, state)) {
        const QString why = state.error.isEmpty()
                                ? QCoreApplication::translate("ImportedContent", "Unknown error.")
                                : state.error;
        return QCoreApplication::translate("ImportedContent", "%1 could not be read.\n%2")
            .arg(name, why);
    }
    if (state.layers.empty() || state.layers.front().frames.empty())
        return QCoreApplication::translate("ImportedContent", "%1 holds no frame to bring in.")
            .arg(name);
    return QString();
}

bool readImportedContent(const QString& path, ProjectLoadState& state, const ClipService& clips) {
    const QString problem = readImportedContentProblem(path, state);
    if (!problem.isEmpty())
        clips.showMessage(problem);
    return problem.isEmpty();
}

void remapSegmentImageGroups(std::vector<Layer>& layers, const std::map<int, int>& groups) {
    forEachSegment(layers, [&groups](Segment& segment) {
        if (segment.imageGroupId == -1)
            return;
        const auto it = groups.find(segment.imageGroupId);
        segment.imageGroupId = it == groups.end() ? -1 : it->second;
    });
}

void remapGroupImageIds(ImageGroup& group, const std::map<int, int>& images) {
    for (int& id : group.imageIds) {
        const auto it = images.find(id);
        id = it == images.end() ? -1 : it->second;
    }
}
