/*
 * Stores both dimensions before announcing the change, so listeners read the new size.
 */
#include "core/SceneSize.h"

#include "core/SceneDocument.h"
#include "core/SceneNotices.h"

void setSceneSize(SceneDocument& scene, int width, int height) {
    scene.sceneWidth = width;
    scene.sceneHeight = height;
    tellSceneChange({SceneChange::SceneSize, -1});
}
