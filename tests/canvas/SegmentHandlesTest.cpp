// The handles a painted frame collects for a limb, an image segment and a
// clip segment, across tools, selection, Static, bendy and rigged segments.
#include "CanvasTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "rig/RigService.h"

#include <QLineF>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A root segment of the figure at the origin ending at `end`.
Segment rootSegment(int id, QPointF end) {
    Segment segment;
    segment.id = id;
    segment.dx = end.x();
    segment.dy = end.y();
    // The angle and length are derived from dx and dy, so this has to come after both are set.
    segment.updateAngleAndLength();
    return segment;
}

// Limb L ends at (100, 0), image I at (0, 100), clip C at (-100, 0); their
// bend handles (midpoints) are l, i and c.
Figure handleFigure() {
    // All three ends lie 100 from the origin in different directions, so no end or midpoint falls
    // on another. The letters that describe() gives depend on that; a new segment needs its own
    // end, midpoint and pair of letters.
    Segment limb = rootSegment(1, QPointF(100, 0));
    limb.thickness = 4;
    Segment image = rootSegment(2, QPointF(0, 100));
    // Index 0 of group 7 is image 3 in the scene that setScene builds. The ids here and there have
    // to agree.
    image.imageGroupId = 7;
    image.imageIndex = 0;
    Segment clip = rootSegment(3, QPointF(-100, 0));
    clip.segGroupId = 5;
    clip.segGroupFrame = 0;
    Figure figure;
    figure.id = 40;
    figure.segments = {limb, image, clip};
    // Shapes are built on the copies inside the figure, by reference, because segmentPath takes
    // the figure as well as the segment. Calling it on the locals above would leave the stored
    // segments without shapes.
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// The lists as letters: L, I, C for the ends, l, i, c for the midpoints.
std::string describe(const CanvasHandleLists& lists) {
    // Matches a point to a known place within half a unit, so (50, 0.2) still reads as l. A point
    // that matches nothing becomes a question mark, so a stray handle changes the text instead of
    // vanishing from it.
    const auto letter = [](QPointF p) {
        const std::pair<QPointF, char> names[] = {{{100, 0}, 'L'},  {{0, 100}, 'I'},
                                                  {{-100, 0}, 'C'}, {{50, 0}, 'l'},
                                                  {{0, 50}, 'i'},   {{-50, 0}, 'c'}};
        for (const auto& [point, name] : names)
            if (QLineF(point, p).length() < 0.5)
                return name;
        return '?';
    };
    std::string out;
    const auto add = [&](const char* name, const std::vector<QPointF>& points) {
        if (points.empty())
            return;
        out += std::string(out.empty() ? "" : " ") + name + "=";
        for (const QPointF& p : points)
            out += letter(p);
    };
    add("joints", lists.jointHandles);
    add("clipJoints", lists.clipJointHandles);
    add("figure", lists.selectedFigureJointHandles);
    add("segment", lists.selectedSegmentJointHandles);
    add("smart", lists.smartJointHandles);
    add("selectedClip", lists.selectedClipJointHandles);
    add("anchors", lists.anchorHandles);
    add("bend", lists.bendHandles);
    add("bendy", lists.bendyBendHandles);
    // Only the position of a counter label is compared; its other content is not checked here.
    std::vector<QPointF> labels;
    for (const FrameCounterLabel& label : lists.frameCounterLabels)
        labels.push_back(label.point);
    add("labels", labels);
    return out;
}

// Fixture whose TearDown undoes what the tests set on the hub, so that a test does not start with
// the tool, selection, drag or rig target of the one before it.
class SegmentHandlesTest : public QuietCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(320, 240)); }
    // The figure on the only key, with two pictures in its image group and
    // a clip of two frames.
    void setScene(const Figure& figure) {
        setUpLayers(*hub, {{{0, {figure}}}});
        QImage picture(10, 20, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        Image first, second;
        first.id = 3;
        second.id = 4;
        first.pixmap = second.pixmap = QPixmap::fromImage(picture);
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {3, 4};
        // The lists are assigned whole, not appended to, so calling setScene once per case leaves
        // two images and one group each time.
        hub->images = {first, second};
        hub->imageGroups = {group};
        hub->groups = {discClip(5, {Qt::red, Qt::blue})};
    }
    void TearDown() override {
        hub->groups.clear();
        hub->images.clear();
        hub->imageGroups.clear();
        hub->selection().selectedFigureIds.clear();
        // For the selected segment and for both rig targets, -1 stands for none.
        hub->selection().selectedSegment = -1;
        hub->tools().activeTool = ToolId::Move;
        hub->tools().editToolMode = 0;
        hub->canvasInput().canvasDragActive = false;
        hub->rig().rigTargetFigureId = -1;
        hub->rig().rigTargetSegmentId = -1;
    }
};

} // namespace

TEST_F(SegmentHandlesTest, limbsPicturesAndClipsFollowOneHandleMatrix) {
    ASSERT_TRUE(ready);
    // selectedSegment holds a segment id: 1 for the limb, 2 for the image, 3 for the clip, -1 for
    // none. change edits the figure before it enters the scene.
    struct Case {
        const char* name;
        int tool;
        int editMode;
        bool dragging;
        bool selected;
        int selectedSegment;
        std::function<void(Figure&)> change;
        const char* expected;
    };
    const auto none = [](Figure&) {};
    // In the rows with handles, the clip's counter appears whenever the figure is selected, the
    // image's only when the image itself is. Bend handles show for a selected segment under the
    // line tool but not under the pointing tool.
    const Case cases[] = {
        {"pointing tool: limbs, pictures and clips show their far ends", ToolId::Move, 0, false,
         false, -1, none, "joints=LI clipJoints=C"},
        {"line tool: joints, diamonds for clips", ToolId::Line, 0, false, false, -1, none,
         "joints=LI clipJoints=C"},
        {"selected figure: its joints, the clip's counter", ToolId::Line, 0, false, true, -1, none,
         "figure=LI selectedClip=C labels=C"},
        {"selected limb: its bend", ToolId::Line, 0, false, true, 1, none,
         "figure=I segment=L selectedClip=C bend=l labels=C"},
        {"selected image: its bend and counter", ToolId::Line, 0, false, true, 2, none,
         "figure=L segment=I selectedClip=C bend=i labels=IC"},
        {"selected clip: its bend", ToolId::Line, 0, false, true, 3, none,
         "figure=LI selectedClip=C bend=c labels=C"},
        {"pointing tool, selected image: its end and counter, no bend", ToolId::Move, 0, false,
         true, 2, none, "figure=L segment=I selectedClip=C labels=IC"},
        {"pointing tool, selected clip: its end and counter, no bend", ToolId::Move, 0, false, true,
         3, none, "figure=LI selectedClip=C labels=C"},
        {"hidden handles of the edit tool while dragging", ToolId::Edit, 2, true, true, 1, none,
         ""},
        {"bendy segments use the bendy list", ToolId::Line, 0, false, true, 1,
         [](Figure& f) { f.segments[0].bendy = true; },
         "figure=I segment=L selectedClip=C bendy=l labels=C"},
        {"a limb that bones the image offers no bend", ToolId::Line, 0, false, true, 1,
         [](Figure& f) {
             // The bone is stored on the image, at index 1, and names the limb by its id, which is
             // also 1. The selected limb then keeps its end handle and loses only the l of the
             // bend list.
             SegmentSkinBone bone;
             bone.segmentId = 1;
             bone.included = true;
             f.segments[1].setSkinBones({bone});
             // With its picture record the rig is drawn as it stands, not migrated first.
             f.segments[1].editPicture().vector = QPointF(f.segments[1].dx, f.segments[1].dy);
             f.segments[1].hasPicture = true;
         },
         "figure=I segment=L selectedClip=C labels=C"},
        {"smart and anchor segments", ToolId::Line, 0, false, true, -1,
         [](Figure& f) {
             // The two flags act differently: the smart limb leaves the figure list for its own,
             // while the anchored image is listed among the anchors and still in the figure list.
             f.segments[0].smart = true;
             f.segments[1].anchor = true;
         },
         "figure=I smart=L selectedClip=C anchors=I labels=C"},
        {"Static segments keep handles under the drawing tools", ToolId::Circle, 0, false, false,
         -1,
         [](Figure& f) {
             for (Segment& s : f.segments)
                 s.isStatic = true;
         },
         "joints=LI clipJoints=C"},
        {"Static segments lose them under other tools", ToolId::ClipHandles, 0, false, false, -1,
         [](Figure& f) {
             // The figure is the same as in the row above and only the tool differs, so the empty
             // text comes from the tool.
             for (Segment& s : f.segments)
                 s.isStatic = true;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new figure, so one row's change cannot reach the next.
        Figure figure = handleFigure();
        c.change(figure);
        // The scene receives a copy of the figure, so the change has to be made before this call.
        setScene(figure);
        // Every state field of the row is written, also where it holds the default, so nothing is
        // left over from the previous row.
        hub->tools().activeTool = c.tool;
        hub->tools().editToolMode = c.editMode;
        hub->canvasInput().canvasDragActive = c.dragging;
        hub->selection().selectedFigureIds =
            c.selected ? std::vector<int>{figure.id} : std::vector<int>{};
        hub->selection().selectedSegment = c.selectedSegment;
        // The lists are collected while a frame is painted, so they can be read only after this.
        paintSettled(viewer, 1);
        EXPECT_EQ(describe(viewer.frameRenderer.handleLists), c.expected);
    }
}

// The rig target is the image, segment 2, yet the clip keeps its handle too and only the plain
// limb loses its own. What counts is the kind of segment within the target figure, not whether it
// is the target segment.
TEST_F(SegmentHandlesTest, theFigureTheBoneToolRigsKeepsOnlyItsPicturesAndClips) {
    ASSERT_TRUE(ready);
    const Figure figure = handleFigure();
    setScene(figure);
    hub->tools().activeTool = ToolId::Bind;
    hub->rig().rigTargetFigureId = figure.id;
    hub->rig().rigTargetSegmentId = 2;
    paintSettled(viewer, 1);
    EXPECT_EQ(describe(viewer.frameRenderer.handleLists), "joints=I clipJoints=C");
    // Only the figure id is cleared; the bone tool stays active and the target segment stays 2.
    // That L returns shows that the figure id alone decides.
    hub->rig().rigTargetFigureId = -1;
    paintSettled(viewer, 1);
    EXPECT_EQ(describe(viewer.frameRenderer.handleLists), "joints=LI clipJoints=C");
}
