#pragma once

#include <vector>

class Image;
class QPainter;
struct ResolvedSceneState;

// The scene's background picture, the image of that id: as high as the
// scene and centred on its origin, its own proportions kept. Nothing when no
// image has the id.
void drawBackgroundImage(QPainter& painter, const std::vector<Image>& images, int imageId,
                         int sceneWidth, int sceneHeight);
// The scene's background paint over the scene rectangle, then its picture.
void drawSceneBackground(QPainter& painter, const ResolvedSceneState& scene,
                         const std::vector<Image>& images, int sceneWidth, int sceneHeight);
