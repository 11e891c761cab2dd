// The editing decorations over the frame: handle sizes, the look pad, the
// transform box, character part previews and their arrows.
#include "CanvasTestSupport.h"

#include "canvas/draw/HandleOverlays.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "geometry/Utilities.h"
#include "model/Group.h"
#include "model/Layer.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

StrokeTransformBox boxAt(QPointF centre, double angle, double halfWidth, double halfHeight) {
    StrokeTransformBox box;
    box.active = true;
    box.centre = centre;
    box.angle = angle;
    box.halfWidth = halfWidth;
    box.halfHeight = halfHeight;
    return box;
}

// The transform box's thin blue line passes within a pixel of the point.
bool boxBlueAround(const QImage& image, QPoint point) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (colourNear(image.pixel(point + QPoint(dx, dy)), QColor(0, 160, 255), 60))
                return true;
    return false;
}

QImage blank(QSize size = QSize(200, 200)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

class HandleOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, {{{0, {}}}});
        hub->tools().activeTool = ToolId::Move;
        hub->tools().handlesShown = true;
        hub->tools().handleSize = 0;
        hub->canvasInput().strokeBox = StrokeTransformBox();
    }
    void TearDown() override {
        hub->tools().activeTool = ToolId::Move;
        hub->tools().handlesShown = true;
        hub->tools().handleSize = 0;
        hub->canvasInput().strokeBox = StrokeTransformBox();
        hub->characterCommands().characterWorkspaceActive = false;
        hub->characters.clear();
        hub->activeCharacterId = -1;
        hub->activeCharacterPart = -1;
        hub->groups.clear();
    }
    QImage drawHandles() {
        QImage image = blank();
        QPainter painter(&image);
        viewer.drawHandles(painter);
        painter.end();
        return image;
    }

    Director* hub = nullptr;
    Viewer viewer;
};

} // namespace

TEST(HandleOverlayGeometry, handleRadiusLookPadAndPartArrows) {
    struct RadiusCase {
        double viewScale;
        int size;
        double radius;
    };
    for (const RadiusCase& c : {RadiusCase{1, 0, 7}, RadiusCase{2, 0, 3.5}, RadiusCase{1, 1, 3.5},
                                RadiusCase{1, 2, 1.75}, RadiusCase{0, 0, 7e6}})
        EXPECT_DOUBLE_EQ(handleRadius(c.viewScale, c.size), c.radius);

    LookPad pad;
    pad.centre = QPointF(100, 50);
    pad.radiusX = 28;
    pad.radiusY = 14;
    struct DotCase {
        QPointF offset;
        QPointF dot;
    };
    // Inside the ranges the dot scales; beyond them it stays on the rim.
    for (const DotCase& c :
         {DotCase{{60, 0}, {114, 50}}, DotCase{{0, -60}, {100, 43}}, DotCase{{240, 0}, {128, 50}},
          DotCase{{120, 120}, {100 + 28 / std::sqrt(2.0), 50 + 14 / std::sqrt(2.0)}}}) {
        const QPointF dot = lookPadDot(pad, c.offset);
        EXPECT_NEAR(dot.x(), c.dot.x(), 1e-9);
        EXPECT_NEAR(dot.y(), c.dot.y(), 1e-9);
    }

    // Handles less than 2 screen pixels apart get no arrow.
    EXPECT_TRUE(partArrow(QPointF(0, 0), QPointF(0, 1.9), 1.0).isEmpty());
    EXPECT_TRUE(partArrow(QPointF(0, 0), QPointF(0, 0.9), 2.0).isEmpty());
    const QPolygonF arrow = partArrow(QPointF(0, 0), QPointF(0, 100), 1.0);
    ASSERT_EQ(arrow.size(), 4);
    EXPECT_EQ(arrow[1], QPointF(-7, 12));
    EXPECT_EQ(arrow[2], QPointF(0, 100));
    EXPECT_EQ(arrow[3], QPointF(7, 12));
    // A short arrow narrows with its length.
    const QPolygonF shortArrow = partArrow(QPointF(0, 0), QPointF(20, 0), 1.0);
    ASSERT_EQ(shortArrow.size(), 4);
    EXPECT_EQ(shortArrow[1], QPointF(5, 4));
}

TEST_F(HandleOverlaysTest, jointsFollowTheHandleSizeAndTheShowHandlesSwitch) {
    viewer.frameRenderer.handleLists.jointHandles = {QPointF(50, 50)};
    viewer.frameRenderer.handleLists.clipJointHandles = {QPointF(150, 50)};
    viewer.frameRenderer.handleLists.figureOriginHandles = {QPointF(50, 150)};
    QImage image = drawHandles();
    EXPECT_TRUE(colourNear(image.pixel(50, 50), Qt::blue));
    EXPECT_TRUE(colourNear(image.pixel(54, 50), Qt::blue));
    EXPECT_TRUE(colourNear(image.pixel(150, 54), Qt::blue));  // inside the diamond
    EXPECT_TRUE(colourNear(image.pixel(56, 156), Qt::white)); // outside a circle, inside its box
    EXPECT_TRUE(colourNear(image.pixel(50, 150), QColor(255, 127, 0)));

    // Quarter size: radius 1.75.
    hub->tools().handleSize = 2;
    image = drawHandles();
    EXPECT_FALSE(colourNear(image.pixel(50, 50), Qt::white));
    EXPECT_TRUE(colourNear(image.pixel(54, 50), Qt::white));

    // Handles off: nothing but the transform box.
    hub->tools().handlesShown = false;
    hub->tools().activeTool = ToolId::Edit;
    hub->canvasInput().strokeBox = boxAt(QPointF(100, 100), 0.0, 40, 20);
    image = drawHandles();
    EXPECT_TRUE(colourNear(image.pixel(50, 50), Qt::white));
    EXPECT_TRUE(colourNear(image.pixel(50, 150), Qt::white));
    EXPECT_TRUE(boxBlueAround(image, QPoint(80, 80)));         // the top edge
    EXPECT_TRUE(boxBlueAround(image, QPoint(60, 92)));         // the left edge
    EXPECT_TRUE(boxBlueAround(image, QPoint(100, 66)));        // the line to the rotation knob
    EXPECT_TRUE(colourNear(image.pixel(100, 100), Qt::white)); // the inside stays clear
}

TEST_F(HandleOverlaysTest, temporaryRootsGetMarkersForPosingTools) {
    // Segment 2 ends at (100, 60).
    Figure figure = discFigure(1, QPointF(100, 140), 20, Qt::black);
    Segment tip = figure.segments.front();
    tip.id = 2;
    tip.parent = 1;
    tip.dy = -60;
    tip.updateAngleAndLength();
    figure.segments.push_back(tip);
    const QPointF marker = Utilities::instance().segmentPosition(figure, tip);
    const QColor blue(0, 120, 255);
    struct Case {
        const char* name;
        int tool;
        int tempRoot;
        bool shown;
    };
    const Case cases[] = {{"no tool", ToolId::Move, 2, true},
                          {"IK tool", ToolId::IK, 2, true},
                          {"edit tool", ToolId::Edit, 2, false},
                          {"no temporary root", ToolId::Move, -1, false},
                          {"a root that is gone", ToolId::Move, 7, false}};
    for (const Case& c : cases) {
        figure.tempRootSegmentId = c.tempRoot;
        setUpLayers(*hub, {{{0, {figure}}}});
        hub->tools().activeTool = c.tool;
        const QImage image = drawHandles();
        EXPECT_EQ(colourNear(image.pixel(marker.toPoint()), blue), c.shown) << c.name;
        // Half-diagonal 3 + 7: inside the diamond, outside a joint dot's reach.
        EXPECT_EQ(colourNear(image.pixel((marker + QPointF(8.5, 0)).toPoint()), blue, 60), c.shown)
            << c.name;
    }
}

TEST_F(HandleOverlaysTest, transformBoxCornersAndHandles) {
    EXPECT_TRUE(hub->canvasInput().strokeBoxCorners().empty());
    EXPECT_TRUE(hub->canvasInput().strokeBoxHandles().empty());
    hub->canvasInput().strokeBox = boxAt(QPointF(10, 20), M_PI / 2, 4, 2);
    const std::vector<QPointF> corners = hub->canvasInput().strokeBoxCorners();
    ASSERT_EQ(corners.size(), 4u);
    // A quarter turn: (-w, -h) goes to (h, -w).
    EXPECT_NEAR(corners[0].x(), 12, 1e-9);
    EXPECT_NEAR(corners[0].y(), 16, 1e-9);
    const std::vector<QPointF> handles = hub->canvasInput().strokeBoxHandles();
    ASSERT_EQ(handles.size(), 9u);
    EXPECT_NEAR(handles[4].x(), 12, 1e-9); // the top middle
    EXPECT_NEAR(handles[4].y(), 20, 1e-9);
    EXPECT_NEAR(handles[8].x(), 38, 1e-9); // 26 beyond it, away from the centre
    EXPECT_NEAR(handles[8].y(), 20, 1e-9);

    // Not the edit tool, or the edit tool's second mode: no box.
    hub->canvasInput().strokeBox = boxAt(QPointF(100, 100), 0.0, 40, 20);
    for (const auto& [tool, mode] : {std::pair{ToolId::Move, 0}, std::pair{ToolId::Edit, 1}}) {
        hub->tools().activeTool = tool;
        hub->tools().editToolMode = mode;
        EXPECT_FALSE(boxBlueAround(drawHandles(), QPoint(80, 80)));
    }
    hub->tools().editToolMode = 0;
}

// Clip 4: a round face of the diameter, with an eye (the look target)
// whose pupil sits at the face's centre.
Group eyeClip(double diameter) {
    Segment head;
    head.id = 1;
    head.type = Segment::Ellipse;
    head.setVector(QPointF(diameter, 0));
    head.updateAngleAndLength();
    head.thickness = diameter;
    Segment eye;
    eye.id = 2;
    eye.parent = 1;
    eye.setVector(QPointF(-diameter / 2, 0));
    eye.updateAngleAndLength();
    Segment pupil;
    pupil.id = 3;
    pupil.parent = 2;
    pupil.type = Segment::Ellipse;
    pupil.setVector(QPointF(4, 0));
    pupil.updateAngleAndLength();
    pupil.thickness = 4;
    Figure figure;
    figure.id = 1;
    figure.segments = {head, eye, pupil};
    Group clip;
    clip.id = 4;
    clip.clipLayers.emplace_back();
    clip.clipLayers.front().frames[0].figures = {figure};
    clip.lookTargets = {2};
    return clip;
}

TEST_F(HandleOverlaysTest, lookPadSizesFollowTheLookRangeAndTheZoom) {
    // A face 40 across lets the pupil move 20 each way.
    hub->groups = {eyeClip(40)};
    Figure figure;
    figure.id = 2;
    Segment segment;
    segment.id = 3;
    segment.segGroupId = 4;
    viewer.frameRenderer.clipSegments.placeLookPad(figure, segment, QPointF(10, 10));
    const LookPad& pad = viewer.frameRenderer.handleLists.lookPad;
    EXPECT_TRUE(pad.shown);
    EXPECT_DOUBLE_EQ(pad.radiusX, 28);
    EXPECT_DOUBLE_EQ(pad.radiusY, 28);
    EXPECT_DOUBLE_EQ(pad.centre.x(), 10 + 61.6);
    EXPECT_NEAR(pad.rangeX, 20, 1e-9) << "the rim stands for the largest offset";
    EXPECT_NEAR(pad.rangeY, 20, 1e-9);
    EXPECT_EQ(pad.figureId, 2);
    EXPECT_EQ(pad.segmentId, 3);

    // Far zoomed in the pad keeps its least size on screen.
    viewer.frameView.zoom = 4;
    viewer.frameRenderer.clipSegments.placeLookPad(figure, segment, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(pad.radiusX, 8);
    EXPECT_DOUBLE_EQ(pad.radiusY, 8);
    viewer.frameView.zoom = 1;

    // Without look targets the rim stands for 120 each way.
    hub->groups.front().lookTargets.clear();
    viewer.frameRenderer.clipSegments.placeLookPad(figure, segment, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(pad.radiusX, 28);
    EXPECT_DOUBLE_EQ(pad.rangeX, 120);
    EXPECT_DOUBLE_EQ(pad.rangeY, 120);
}

TEST_F(HandleOverlaysTest, characterPartsDrawOnTheirSideOfTheActivePart) {
    // Two parts showing one clip with a red disc, 100 apart.
    Group clip;
    clip.id = 9;
    clip.width = 40;
    clip.length = 40;
    Layer layer;
    Frame key;
    key.figures = {discFigure(1, QPointF(0, 0), 15, Qt::red)};
    layer.frames[0] = key;
    clip.clipLayers = {layer};
    hub->groups = {clip};
    Character character;
    character.id = 1;
    for (const QPointF offset : {QPointF(50, 100), QPointF(150, 100)}) {
        CharacterPart part;
        part.clipId = 9;
        part.offset = offset;
        character.parts.push_back(part);
    }
    hub->characters = {character};
    hub->activeCharacterId = 1;
    hub->characterCommands().characterWorkspaceActive = true;
    // The view maps scene units onto image pixels.
    viewer.frameView.viewCenter = QPointF(0, 0);
    viewer.frameView.targetOrigin = QPointF(0, 0);
    viewer.frameView.effectiveZoom = 1;

    const auto draw = [&](bool after) {
        QImage image = blank();
        QPainter painter(&image);
        viewer.drawCharacterParts(painter, after);
        painter.end();
        return image;
    };
    const auto redAt = [](const QImage& image, QPointF point) {
        return colourNear(image.pixel(point.toPoint()), Qt::red);
    };

    // No active part: every visible part comes after it.
    hub->activeCharacterPart = -1;
    const QImage before = draw(false);
    const QImage after = draw(true);
    EXPECT_FALSE(redAt(before, QPointF(50, 100)));
    EXPECT_TRUE(redAt(after, QPointF(50, 100)));
    EXPECT_TRUE(redAt(after, QPointF(150, 100)));

    // Part 0 active: part 1 after it, nothing before; hidden parts stay hidden.
    hub->activeCharacterPart = 0;
    EXPECT_FALSE(redAt(draw(true), QPointF(50, 100)));
    EXPECT_TRUE(redAt(draw(true), QPointF(150, 100)));
    EXPECT_FALSE(redAt(draw(false), QPointF(150, 100)));
    hub->characters[0].parts[1].visible = false;
    EXPECT_FALSE(redAt(draw(true), QPointF(150, 100)));
    // The Viewer's clip state is as it was.
    EXPECT_FALSE(viewer.drawingCharacterParts);
    EXPECT_EQ(viewer.clipDrawing().clip, nullptr);
}
