/*
 * Checks the workspace in which one character part at a time is edited as if it were the stage.
 * Entering puts the animation aside and fills hub->layers with the active part's clip, shifted by
 * the part's offset; committing takes the offset off again and writes the figures back to the
 * clip, and leaving restores the animation. Many tests therefore edit hub->layers and then read
 * hub->groups. The others call the geometry helpers directly: art bounds, re-centring, handle
 * placement, rotation and offsetting.
 */
#include "ClipTestSupport.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipArtBounds.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"

#include <cmath>

namespace {

// A figure at the origin whose one segment holds a drawing through the points
// (control points on a straight line from `from` to `to`).
Figure drawingFigure(int id, QPointF from, QPointF to) {
    Figure figure = makeFigure(id, {{1, -1}});
    DrawingStroke stroke;
    // Both inner control points lie on the end points, so the box of the control points is exactly
    // the box from one end to the other.
    stroke.cubics.push_back(ThickCubic{from, from, to, to});
    figure.segments[0].drawingStrokes.push_back(stroke);
    return figure;
}

class CharacterWorkspaceTest : public HubTest {
protected:
    ClipService& clips() { return hub->clips(); }
    CharacterService& characters() { return hub->characterCommands(); }
    // Takes an index into hub->groups, not a clip id.
    Group& clipAt(int index) { return hub->groups[std::size_t(index)]; }
    // One character (id 1) whose parts show the clips at the offsets.
    void setCharacter(std::vector<std::pair<int, QPointF>> parts, int active) {
        Character character;
        character.id = 1;
        for (const auto& [clipId, offset] : parts) {
            CharacterPart part;
            part.clipId = clipId;
            part.name = QStringLiteral("p%1").arg(clipId);
            part.offset = offset;
            character.parts.push_back(part);
        }
        // The active index is stored unchecked in the character and in the hub, so a test can
        // start from one that is out of range.
        character.activePart = active;
        hub->characters = {character};
        hub->activeCharacterId = 1;
        hub->activeCharacterPart = active;
    }
    const CharacterPart& part(int index) {
        // Looked up anew on each call, so the result reflects the last command; there must be an
        // active character.
        return characters().activeCharacter()->parts[std::size_t(index)];
    }
};

TEST_F(CharacterWorkspaceTest, ArtBoundsComeFromTheDrawingsControlPoints) {
    const Figure figure = drawingFigure(1, {10, 10}, {30, 50});
    EXPECT_EQ(figureArtBounds(figure, nullptr), QRectF(10, 10, 20, 40));
    // Too small to count: the figure's own bounds when it has a plain segment.
    Figure small = drawingFigure(1, {10, 10}, {13, 13});
    // The drawing is 3 x 3 px, too small to count, and the figure has no plain segment to measure
    // instead, so the result is null.
    EXPECT_TRUE(figureArtBounds(small, hub->utilities).isNull());
    small.segments.push_back(makeFigure(1, {{2, 1}}).segments[0]);
    EXPECT_FALSE(figureArtBounds(small, hub->utilities).isNull());
    // Measuring a plain segment needs the utilities; without them the fallback gives null as well.
    EXPECT_TRUE(figureArtBounds(small, nullptr).isNull());
}

TEST_F(CharacterWorkspaceTest, RecentringMovesContentOriginAndPart) {
    Group clip = makeClip(10, 1);
    hub->groups = {clip};
    setCharacter({{10, QPointF(5, 5)}}, 0);
    const QPointF before = clipAt(0).clipLayers[0].frames.at(0).figures[0].location;
    // The art's centre is (20 + 20, 30 + 30) = (40, 60). The figures move back by it while the
    // clip's origin and the part's offset move forward by it, (5, 5) to (45, 65), so the art stays
    // in the same place on the board.
    characters().recentreClipOnArt(clipAt(0), QRectF(20, 30, 40, 60));
    EXPECT_EQ(clipAt(0).clipLayers[0].frames.at(0).figures[0].location, before - QPointF(40, 60));
    EXPECT_EQ(clipAt(0).origin, QPointF(40, 60));
    EXPECT_EQ(part(0).offset, QPointF(45, 65));
    EXPECT_EQ(clipAt(0).width, 40);
    EXPECT_EQ(clipAt(0).length, 60);
    EXPECT_EQ(clipAt(0).handleStart, QPointF(0.5, 0));
    EXPECT_EQ(clipAt(0).handleEnd, QPointF(0.5, 1));
}

TEST_F(CharacterWorkspaceTest, RecentringKeepsHandlesAndPlacementsOnTheArt) {
    Group clip = makeClip(10, 1);
    clip.width = clip.length = 100;
    clip.handleStart = {0.5, 0.2};
    clip.handleEnd = {0.5, 0.8};
    Group host = makeClip(20, 1);
    Figure shows = makeHost(300, 10);
    host.clipLayers[0].frames[0].figures = {shows};
    hub->groups = {clip, host};
    // The art's centre is (10, 0) and the box stays 100 px. A handle at x 0.5 lies at 0 px;
    // measured from the new centre that is -10 px, which gives -10 / 100 + 0.5 = 0.4. The y values
    // do not change.
    characters().recentreClipOnArt(clipAt(0), QRectF(-40, -50, 100, 100));
    EXPECT_EQ(clipAt(0).handleStart, QPointF(0.4, 0.2));
    EXPECT_EQ(clipAt(0).handleEnd, QPointF(0.4, 0.8));
    // Another clip's segment shows this clip, so its image points need the same shift of 0.1, or
    // the art would jump there.
    const Segment& placed = clipAt(1).clipLayers[0].frames.at(0).figures[0].segments[0];
    EXPECT_EQ(placed.imageStart(), QPointF(0.4, 0));
    EXPECT_EQ(placed.imageEnd(), QPointF(0.4, 1));
    // A shift under 0.001 at the same size changes nothing.
    characters().recentreClipOnArt(clipAt(0), QRectF(-50.0005, -50, 100, 100));
    // Without the cut-off the handle would creep to about 0.400005, and repeated commits could add
    // up such steps.
    EXPECT_EQ(clipAt(0).handleStart, QPointF(0.4, 0.2));
}

TEST_F(CharacterWorkspaceTest, HandlesNeedPlacingUntilTheyFitTheArt) {
    Group clip;
    CharacterPart part;
    const QRectF art(-20, -50, 40, 100);
    EXPECT_TRUE(handlesLookUnplaced(clip, part, art)) << "a 10 x 10 box";
    clip.width = 40;
    clip.length = 100;
    // The box now has the art's size and the part sits at the art's centre, (0, 0), so the handles
    // count as placed.
    EXPECT_FALSE(handlesLookUnplaced(clip, part, art));
    part.offset = QPointF(20, 0);
    EXPECT_TRUE(handlesLookUnplaced(clip, part, art)) << "20 px beside the art's centre";
    part.offset = QPointF();
    // On a 100 px side these handles lie at -1 and 5 px, just 6 px apart and next to the origin.
    clip.handleStart = {0.5, 0.49};
    clip.handleEnd = {0.5, 0.55};
    EXPECT_TRUE(handlesLookUnplaced(clip, part, art)) << "collapsed at the origin";
    part.offset = QPointF(30, 0);
    EXPECT_FALSE(handlesLookUnplaced(clip, part, art));
}

TEST_F(CharacterWorkspaceTest, EnteringAndLeavingKeepTheAnimation) {
    setKeys(hub->layers[0], {0, 29});
    hub->layers[0].frames[29].figures.push_back(makeFigure(7, {{1, -1}}));
    const std::vector<Layer> animation = hub->layers;
    characters().enterCharacterWorkspace();
    ASSERT_EQ(hub->characters.size(), 1u) << "a first character with a blank part";
    EXPECT_EQ(hub->characters[0].parts.size(), 1u);
    EXPECT_EQ(hub->activeCharacterPart, 0);
    EXPECT_EQ(hub->layers.size(), 1u);
    EXPECT_TRUE(undo->undoEntries().empty());
    // A playhead beyond the last key, 29, has to be brought back to it on leaving.
    characters().savedPlayheadFrame = 50;
    characters().leaveCharacterWorkspace();
    EXPECT_FALSE(characters().characterWorkspaceActive);
    ASSERT_EQ(hub->layers.size(), animation.size());
    EXPECT_EQ(hub->layers[0].frames.size(), 2u);
    EXPECT_EQ(hub->layers[0].frames.at(29).figureIds(), std::vector<int>{7});
    EXPECT_EQ(hub->playback().playhead, 29);
    EXPECT_EQ(hub->activeCharacterPart, -1);
}

TEST_F(CharacterWorkspaceTest, EnteringClampsTheActivePart) {
    hub->groups = {makeClip(1, 1), makeClip(2, 1), makeClip(3, 1)};
    setCharacter({{1, {}}, {2, {}}, {3, {}}}, 7);
    characters().enterCharacterWorkspace();
    // Index 7 is limited to the last of the three parts, and the clip opened for editing is that
    // part's clip, 3.
    EXPECT_EQ(hub->activeCharacterPart, 2);
    EXPECT_EQ(clips().editedClipId, 3);
    characters().leaveCharacterWorkspace();
}

TEST_F(CharacterWorkspaceTest, ThePartViewShowsTheClipAtTheOffset) {
    Group clip = makeClip(10, 1);
    // With the figure at the clip's origin, its place in the view equals the part's offset.
    clip.clipLayers[0].frames[0].figures[0].location = QPointF();
    hub->groups = {clip};
    setCharacter({{10, QPointF(100, 50)}}, 0);
    characters().enterCharacterWorkspace();
    Figure& shown = hub->layers[0].frames.at(0).figures[0];
    EXPECT_EQ(shown.location, QPointF(100, 50));
    EXPECT_EQ(hub->layers[0].name, QStringLiteral("p10"));
    shown.location = QPointF(110, 50);
    // The commit takes the offset off again: (110, 50) - (100, 50) = (10, 0). The false argument
    // skips the re-centring, so the box keeps its size.
    characters().commitActiveCharacterPart(false);
    EXPECT_EQ(clipAt(0).clipLayers[0].frames.at(0).figures[0].location, QPointF(10, 0));
    EXPECT_EQ(clipAt(0).width, 10) << "no re-centring asked";
    characters().leaveCharacterWorkspace();
}

TEST_F(CharacterWorkspaceTest, RemovingAnotherPartKeepsTheEditsOfTheActiveOne) {
    hub->groups = {makeClip(1, 1), makeClip(2, 1), makeClip(3, 1)};
    setCharacter({{1, {}}, {2, {}}, {3, {}}}, 0);
    characters().enterCharacterWorkspace();
    // This edit exists only in the view. Removing a part has to commit it first, or it would be
    // lost when the view is rebuilt.
    hub->layers[0].frames.at(0).figures[0].location = QPointF(77, 0);
    characters().removeCharacterPart(2);
    // Where the board shows it: the clip's content at the part's offset.
    const QPointF shown = clipAt(0).clipLayers[0].frames.at(0).figures[0].location + part(0).offset;
    EXPECT_NEAR(shown.x(), 77, 1e-9);
    EXPECT_NEAR(shown.y(), 0, 1e-9);
    characters().leaveCharacterWorkspace();
}

TEST_F(CharacterWorkspaceTest, CommitRecentresAClipWhoseArtOutgrewItsBox) {
    Group clip;
    clip.id = 10;
    clip.clipLayers.emplace_back();
    // The drawing spans 80 x 40 px around the origin, far more than a new clip's 10 x 10 box.
    clip.clipLayers[0].frames[0].figures.push_back(drawingFigure(5, {-40, -20}, {40, 20}));
    hub->groups = {clip};
    setCharacter({{10, {}}}, 0);
    characters().enterCharacterWorkspace();
    characters().commitActiveCharacterPart(true);
    EXPECT_NEAR(clipAt(0).width, 80, 1e-9);
    EXPECT_NEAR(clipAt(0).length, 40, 1e-9);
    EXPECT_EQ(part(0).artBounds, QRectF(-40, -20, 80, 40));
    // A copy and not a reference, so that the second commit is compared with the values of the
    // first. Committing art that already fits must change nothing, or the clip would drift with
    // each commit.
    const Group fitted = clipAt(0);
    characters().rebuildCharacterPartView();
    characters().commitActiveCharacterPart(true);
    EXPECT_EQ(clipAt(0).origin, fitted.origin);
    EXPECT_EQ(clipAt(0).width, fitted.width);
    characters().leaveCharacterWorkspace();
}

TEST_F(CharacterWorkspaceTest, PickingTriesLaterPartsFirstAndSkipsHiddenAndLocked) {
    // Clips 1 and 2 hold a one-segment figure spanning (0,0)..(10,0).
    hub->groups = {makeClip(1, 1), makeClip(2, 1), makeClip(3, 1)};
    // Parts 0 and 1 lie on top of each other, while the active part 2 is out of the way at (500,
    // 500).
    setCharacter({{1, {}}, {2, {}}, {3, QPointF(500, 500)}}, 2);
    characters().enterCharacterWorkspace();
    // Measured as the picking measures: on the shaped first frame.
    Frame shown = clipAt(0).firstFrame();
    // Works on a copy of the frame, so the clip itself keeps its figures as they were.
    shapeClipFrame(shown);
    const QRectF bounds = hub->utilities->figureBoundingRect(shown.figures[0], true).rectangle;
    EXPECT_EQ(characters().characterPartAt(bounds.center()), 1);
    hub->characters[0].parts[1].locked = true;
    EXPECT_EQ(characters().characterPartAt(bounds.center()), 0);
    hub->characters[0].parts[1].locked = false;
    hub->characters[0].parts[1].visible = false;
    EXPECT_EQ(characters().characterPartAt(bounds.center()), 0);
    const QPointF right(bounds.right(), bounds.center().y());
    // Part 1 is still hidden, so part 0 answers. A point 7 px outside its bounds still hits and
    // one 9 px outside misses, so the picking has a margin between the two.
    EXPECT_EQ(characters().characterPartAt(right + QPointF(7, 0)), 0);
    EXPECT_EQ(characters().characterPartAt(right + QPointF(9, 0)), -1);
    clipAt(0).clipLayers.clear();
    EXPECT_EQ(characters().characterPartAt(bounds.center()), -1) << "a clip without frames";
    characters().leaveCharacterWorkspace();
}

TEST_F(CharacterWorkspaceTest, TheEditToolPicksAnotherPartBesideThePartView) {
    hub->groups = {makeClip(1, 1), makeClip(2, 1)};
    setCharacter({{1, {}}, {2, QPointF(500, 500)}}, 0);
    characters().enterCharacterWorkspace();
    hub->tools().setActiveTool(ToolId::Edit);
    const QRectF bounds =
        hub->utilities->figureBoundingRect(clipAt(1).firstFrame().figures[0], true).rectangle;
    // The point is clip 2's centre moved by its part's offset, where the board shows part 1
    // although the view holds part 0. Press and release together count as the click.
    hub->canvasInput().canvasMousePress(bounds.center() + QPointF(500, 500), false, false, false,
                                        false, false, false, false, false, false);
    hub->canvasInput().canvasMouseRelease(bounds.center() + QPointF(500, 500), false, false, false,
                                          false);
    EXPECT_EQ(hub->activeCharacterPart, 1);
    hub->tools().setActiveTool(ToolId::Move);
    characters().leaveCharacterWorkspace();
}

TEST_F(CharacterWorkspaceTest, NormalisingFitsANewClipAndPlacesItsHandles) {
    struct Case {
        QPointF from;
        QPointF to;
        QPointF start;
        QPointF end;
    };
    // The character centre lies above (the other part's art at the origin).
    for (const Case& c : {Case{{-10, 0}, {10, 100}, {0.5, 0}, {0.5, 1}},
                          Case{{-10.4, 0}, {10.4, 20}, {0.5, 0.0192}, {0.5, 0.9808}},
                          Case{{0, -10}, {100, 10}, {0, 0.5}, {1, 0.5}}}) {
        Group clip;
        clip.id = 10;
        clip.clipLayers.emplace_back();
        clip.clipLayers[0].frames[0].figures.push_back(drawingFigure(5, c.from, c.to));
        Group anchor;
        anchor.id = 11;
        anchor.clipLayers.emplace_back();
        anchor.clipLayers[0].frames[0].figures.push_back(drawingFigure(6, {-50, -100}, {-30, -80}));
        hub->groups = {clip, anchor};
        // Part 1 is active and the clip to be fitted belongs to part 0, so normalising has to
        // reach parts other than the one in the view and must leave part 1 active.
        setCharacter({{10, {}}, {11, {}}}, 1);
        characters().enterCharacterWorkspace();
        characters().normalizeCharacterParts();
        const Group& fitted = clipAt(0);
        EXPECT_NEAR(fitted.width, std::abs(c.to.x() - c.from.x()), 1e-9);
        EXPECT_NEAR(fitted.length, std::abs(c.to.y() - c.from.y()), 1e-9);
        // The fractions refer to a square with the longer side. In the second case the art is 20.8
        // x 20 px, so the handles lie at 0.5 - 10 / 20.8 = 0.0192 and 0.9808; slightly wider art
        // still gets vertical handles. The clearly wide 100 x 20 art gets horizontal ones,
        // starting at the left end, which is nearer to the other part.
        EXPECT_NEAR(fitted.handleStart.x(), c.start.x(), 1e-3);
        EXPECT_NEAR(fitted.handleStart.y(), c.start.y(), 1e-3);
        EXPECT_NEAR(fitted.handleEnd.x(), c.end.x(), 1e-3);
        EXPECT_NEAR(fitted.handleEnd.y(), c.end.y(), 1e-3);
        EXPECT_EQ(hub->activeCharacterPart, 1);
        characters().leaveCharacterWorkspace();
    }
}

TEST_F(CharacterWorkspaceTest, RotatingFrameFiguresTurnsLocationSegmentsAndText) {
    Frame frame;
    Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
    figure.location = QPointF(10, 0);
    figure.segments[0].dx = 0;
    figure.segments[0].dy = 50;
    figure.segments[1].dx = 10;
    figure.segments[1].dy = 0;
    figure.segments[1].length = 10;
    Figure text;
    text.id = 2;
    text.setText(QStringLiteral("hi"));
    frame.figures = {figure, text};
    // A quarter turn maps (x, y) to (-y, x): the location (10, 0) goes to (0, 10) and the vector
    // (0, 50) to (-50, 0). The segments' vectors must turn too, or the figure would move round the
    // pivot without turning itself.
    characters().rotateFrameFigures(frame, QPointF(), M_PI / 2);
    const Figure& turned = frame.figures[0];
    EXPECT_NEAR(turned.location.x(), 0, 1e-9);
    EXPECT_NEAR(turned.location.y(), 10, 1e-9);
    EXPECT_NEAR(turned.segments[0].dx, -50, 1e-9);
    EXPECT_NEAR(turned.segments[0].dy, 0, 1e-9);
    EXPECT_NEAR(turned.segments[1].dx, 0, 1e-9);
    EXPECT_NEAR(turned.segments[1].dy, 10, 1e-9);
    // The angle is passed in radians, but a text's rotation is kept in degrees.
    EXPECT_NEAR(frame.figures[1].rotation, 90, 1e-6);
}

TEST_F(CharacterWorkspaceTest, OffsettingByNothingLeavesTheFrame) {
    Frame frame = makeFrame({makeFigure(1, {{1, -1}})});
    frame.figures[0].location = QPointF(3, 4);
    const Frame before = frame;
    characters().offsetFrameFigures(frame, QPointF(), true);
    EXPECT_EQ(frame.figures[0].location, before.figures[0].location);
    characters().offsetFrameFigures(frame, QPointF(2, 1), true);
    EXPECT_EQ(frame.figures[0].location, QPointF(5, 5));
}

} // namespace
