/*
 * Holds the program's single project-files service in its FeatureInterface slot, where the setter
 * puts it.
 */
#include "core/SceneProjectFiles.h"

#include "core/FeatureInterface.h"

SceneProjectFiles& sceneProjectFiles() {
    return FeatureInterface<SceneProjectFiles>::get("the project's files");
}

void setSceneProjectFiles(SceneProjectFiles* files) {
    FeatureInterface<SceneProjectFiles>::set(files);
}
