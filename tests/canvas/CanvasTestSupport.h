#pragma once

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QImage>

#include <optional>

#include <gtest/gtest.h>

// A filled disc figure: one ellipse segment centred on the point.
Figure discFigure(int id, QPointF centre, double radius, QColor colour);
// A 100 x 100 clip with one key per entry: a disc of radius 20 on its origin,
// in the colour of that frame.
Group discClip(int id, const std::vector<QColor>& frames);
// The scene reset to 1920 x 1080 with one layer per list of keys; each key is a
// frame with its figures.
void setUpLayers(Director& hub, const std::vector<std::map<int, std::vector<Figure>>>& layers);
// Two layers over three keys: a disc moving beside a translucent one below; a
// glowing disc, whose effect runs through the figure passes, and `strokes` above.
void setUpMovingDiscsScene(Director& hub, const Figure& strokes);
// The canvas's widget picture as the last paint left it.
QImage readCanvas(Viewer& viewer);
// Runs one paint of the canvas now.
void paintCanvas(Viewer& viewer);
// A shown canvas of that size whose GL side is built.
bool showCanvas(Viewer& viewer, QSize size);
// Paints the canvas a few times from fresh onion skins (so that queued
// follow-ups settle) and reads it.
QImage paintSettled(Viewer& viewer, int paints = 3);
// The canvas picture's pixel under a scene point.
QRgb pixelAtScene(const Viewer& viewer, const QImage& image, QPointF scenePoint);
// Red, green and blue each within the tolerance of the colour's.
bool colourNear(QRgb pixel, QColor colour, int tolerance = 40);
// Pixels whose channels differ between the two pictures; sizes must agree.
int differingPixels(const QImage& a, const QImage& b);
// Where the picture shows a joint dot (blue, or red on the selected figure)
// within `reach` widget pixels of a widget point: the middle of its pixels,
// in widget coordinates; nothing when no dot is drawn there.
std::optional<QPointF> drawnJointDot(const Viewer& viewer, const QImage& image, QPointF near,
                                     int reach = 16);

// A shown canvas painting the Director's scene with overlays and onion skins
// off, so that pixel probes see only the figures.
class QuietCanvasTest : public ::testing::Test {
protected:
    void showQuietCanvas(QSize size) {
        hub = Director::instance();
        hub->display().showOverlays = false;
        hub->display().showPrevOnions = false;
        hub->display().showNextOnions = false;
        ready = showCanvas(viewer, size);
    }
    QRgb at(const QImage& image, QPointF scenePoint) {
        return pixelAtScene(viewer, image, scenePoint);
    }

    Director* hub = nullptr;
    Viewer viewer;
    bool ready = false;
};

// A quiet canvas whose scenes show the project's pictures and clips. A new
// scene drops them, so paint puts them back after laying out the layer.
class PictureCanvasTest : public QuietCanvasTest {
protected:
    void TearDown() override {
        hub->groups.clear();
        hub->images.clear();
        hub->imageGroups.clear();
    }
    // Image 3, the only one of image group 7, shows the picture.
    void usePicture(const QPixmap& picture) {
        Image image;
        image.id = 3;
        image.pixmap = picture;
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {3};
        images = {image};
        imageGroups = {group};
    }
    QImage paint(const std::vector<Figure>& figures) {
        setUpLayers(*hub, {{{0, figures}}});
        hub->groups = clips;
        hub->images = images;
        hub->imageGroups = imageGroups;
        return paintSettled(viewer);
    }

    std::vector<Group> clips;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
};
