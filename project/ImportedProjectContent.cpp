/*
 * Turns a failed or empty project load into a translated sentence that names the file, and returns
 * an empty string when the first layer holds at least one frame.
 */
#include "project/ImportedProjectContent.h"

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
    // The layer list is tested first, since front() needs a layer to exist.
    if (state.layers.empty() || state.layers.front().frames.empty())
        return QCoreApplication::translate("ImportedContent", "%1 holds no frame to bring in.")
            .arg(name);
    return QString();
}
