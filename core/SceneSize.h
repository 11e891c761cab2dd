#pragma once

struct SceneDocument;

// The one place the scene's size changes. While a clip is edited the scene
// takes the clip's canvas size for a while; the scene's own is kept aside in
// the edit context. The views read the new size from the scene.
void setSceneSize(SceneDocument& scene, int width, int height);
