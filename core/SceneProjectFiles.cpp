#include "core/SceneProjectFiles.h"

#include <QtGlobal>

namespace {

SceneProjectFiles* registered = nullptr;

} // namespace

SceneProjectFiles& sceneProjectFiles() {
    if (!registered)
        qFatal("The scene asked for the project's files before the program's composition "
               "registered them");
    return *registered;
}

void setSceneProjectFiles(SceneProjectFiles* files) {
    registered = files;
}
