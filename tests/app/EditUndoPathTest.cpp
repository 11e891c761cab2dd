/*
 * Drives the real window with mouse, keys and commands, and checks how many undo steps each edit
 * leaves and what they bring back. The project is written out as text, so that its state before an
 * edit, after it and after Ctrl+Z or Ctrl+Y can be compared whole. One test walks a drawn stroke
 * through two edits and back again; the other two make gestures that end at their starting point.
 * The step count or the undo revision is read just before a gesture and compared just after it, so
 * anything done in between would be counted as the gesture's.
 */
#include "CanvasPathTest.h"

#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/StyleService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "panels/Properties.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QSlider>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>

namespace {

// What undo must bring back: every key's figures and the image tables.
std::string describeProject(const Director& hub) {
    // The stream writes numbers to six significant digits, so the rounding left by a drag there
    // and back does not make two states differ: 100.0000001 reads as 100.
    std::ostringstream out;
    for (const Layer& layer : hub.layers)
        for (const auto& [frame, key] : layer.frames) {
            out << "key " << frame << ':';
            for (const Figure& figure : key.figures) {
                out << " figure " << figure.id << " (" << figure.location.x() << ','
                    << figure.location.y() << ')';
                for (const Segment& segment : figure.segments) {
                    out << " segment " << segment.id << " group " << segment.imageGroupId;
                    // Thickness and colour are what the slider test changes. The stroke's points
                    // are not written, so equal texts say nothing about its shape.
                    for (const DrawingStroke& stroke : segment.drawingStrokes)
                        out << " stroke " << stroke.thickness << ' '
                            << stroke.color.name().toStdString() << ' ' << stroke.hasColor;
                }
            }
            out << '\n';
        }
    // A picture is told by its id and the size of its data, not by its bytes.
    for (const Image& image : hub.images)
        out << "image " << image.id << ' ' << image.encodedData.size() << '\n';
    for (const ImageGroup& group : hub.imageGroups)
        out << "group " << group.groupId << ' ' << group.imageIds.size() << '\n';
    return out.str();
}

using EditUndoPath = CanvasPathTest;

// A drawn stroke thickened on the Properties panel with a colour picked in
// the middle of the drag, then turned into the project's first picture: two
// undo steps, and Ctrl+Z and Ctrl+Y walk the project back and forth through
// exactly the states between them.
TEST_F(EditUndoPath, ADragWithAColourAndAPictureAreOneStepEach) {
    window->takeFocus();
    Director* hub = Director::instance();
    // With no picture at the start, the single one counted after the conversion must be the one it
    // made.
    ASSERT_TRUE(hub->images.empty());
    keyClick(Qt::Key_B);
    std::vector<QPointF> line;
    for (int x = -200; x <= 0; x += 10)
        line.emplace_back(x, -100);
    dragThrough(line);
    ASSERT_FALSE(currentKey().figures.empty());
    keyClick(Qt::Key_V);
    // A quarter along: the middle and the ends hold the segment's dots.
    dragThrough({{-150, -100}});
    ASSERT_GE(hub->canvasInput().activeDrawingStrokeIndex, 0) << "the click took the stroke";
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->drawingStrokeMode);

    // The index is the number of steps done: 0 before the edits, 1 after the drag, 2 after the
    // conversion.
    std::vector<std::string> states(3);
    states[0] = describeProject(*hub);
    const std::size_t start = steps();
    auto* slider = panel->thicknessSlider->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // Holding the slider down makes Qt report a press, and letting it go a release, so the changes
    // between them come as one drag.
    slider->setSliderDown(true);
    // The colour arrives after the second of four changes, so the thickness goes on changing after
    // it within the same drag.
    for (int step = 1; step <= 4; ++step) {
        slider->setValue(slider->value() + 5);
        if (step == 2)
            emit panel->figureColorPopup->gradientChanged(GradientData::fromColor(Qt::red), false);
    }
    slider->setSliderDown(false);
    EXPECT_EQ(steps(), start + 1) << "the colour joins the drag's step";
    states[1] = describeProject(*hub);
    // Were the two states alike, the walk below would pass without undo doing anything.
    ASSERT_NE(states[1], states[0]);

    Commands::instance()->find(QStringLiteral("convert_selection_to_image"))->trigger();
    EXPECT_EQ(steps(), start + 2);
    ASSERT_EQ(hub->images.size(), 1u);
    states[2] = describeProject(*hub);

    // The project stands at state 2 here, so the first undo must give 1 and the second 0. The redo
    // loop then starts from 0 and climbs through 1 to 2.
    for (int state = 1; state >= 0; --state) {
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(describeProject(*hub), states[std::size_t(state)]) << "undo to " << state;
    }
    for (int state = 1; state <= 2; ++state) {
        keyClick(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(describeProject(*hub), states[std::size_t(state)]) << "redo to " << state;
    }
}

// A drag of the move, IK or text tool released where it started changes
// nothing and leaves no step for Ctrl+Z to spend; released elsewhere it
// leaves one.
TEST_F(EditUndoPath, AGestureReleasedWhereItStartedLeavesNoStep) {
    window->takeFocus();
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    // The newest figure is the last one, so its place is read before the text figure is added and
    // takes that position.
    const QPointF body = currentKey().figures.back().location;
    hub->styles().createTextFigure(QPointF(-300, 200), QStringLiteral("Hi"));
    const QPointF text = currentKey().figures.back().location;
    struct Case {
        const char* tool;
        std::vector<QPointF> there; // after the press
        std::vector<QPointF> back;
    };
    const QPointF away(37.5, 21.25);
    const std::vector<Case> cases = {
        {"move_tool", {body, body + away}, {body, body + away, body}},
        {"ik_tool", {body, body + away}, {body, body + away, body}},
        {"text_tool", {text, text + away}, {text, text + away, text}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Commands::instance()->find(QString::fromLatin1(c.tool))->trigger();
        // Read after the tool is chosen, so that only the drag can account for a difference.
        const std::string before = describeProject(*hub);
        const std::size_t start = steps();
        dragThrough(c.back);
        EXPECT_EQ(describeProject(*hub), before);
        EXPECT_EQ(steps(), start) << "nothing changed";

        const std::size_t kept = steps();
        dragThrough(c.there);
        // Fatal, because without a step of its own the Ctrl+Z below would take back something
        // older, such as the text figure.
        ASSERT_EQ(steps(), kept + 1);
        // The undo also puts the figure back for the next case, whose path starts from the points
        // read at the top.
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(describeProject(*hub), before) << "one Ctrl+Z takes the drag back";
    }
}

// Gestures that end where they started change nothing a user can see, and
// leave no step: an end dragged away and back and released with a tool
// switched meanwhile or at the press, an IK press released where it was, and
// a hundred drags of the figure back to the point it was pressed at.
TEST_F(EditUndoPath, GesturesEndingWhereTheyStartedLeaveNoStep) {
    window->takeFocus();
    Director* hub = Director::instance();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    // Looks the figure up afresh at each call, so no reference is kept across a gesture that may
    // change the key.
    const auto figure = [this]() -> const Figure& { return currentKey().figures.back(); };
    // The id must belong to the figure, since the index found for it is used unchecked.
    const auto endOf = [&figure](int segmentId) {
        const Figure& stick = figure();
        return Utilities::instance().segmentPosition(
            stick, stick.segments[std::size_t(stick.segmentIndex(segmentId))]);
    };
    // A limb with a limb hanging on it, and an end no limb hangs on.
    int elbow = -1;
    int hand = -1;
    for (const Segment& segment : figure().segments) {
        // The root, whose parent is -1, is never picked. The first carrying limb becomes the elbow
        // and the last bare one the hand: of limbs 1, 2 and 3, with parents -1, 1 and 2, these are
        // 2 and 3.
        const bool carries =
            std::any_of(figure().segments.begin(), figure().segments.end(),
                        [&segment](const Segment& child) { return child.parent == segment.id; });
        if (carries && segment.parent != -1 && elbow < 0)
            elbow = segment.id;
        if (!carries && segment.parent != -1)
            hand = segment.id;
    }
    ASSERT_GE(elbow, 0);
    ASSERT_GE(hand, 0);
    const auto use = [](const char* tool) {
        Commands::instance()->find(QString::fromLatin1(tool))->trigger();
    };
    const QPointF away(41.3, -17.7);
    struct Case {
        const char* name;
        std::function<void()> gesture;
    };
    // Each gesture works out its end point when it runs, not when the list is built, so it starts
    // from where the limb is by then.
    const std::vector<Case> cases = {
        {"an end moved and back, the tool switched before the release",
         [&] {
             use("move_tool");
             const QPointF end = endOf(elbow);
             mouse(QEvent::MouseButtonPress, end, Qt::LeftButton);
             mouse(QEvent::MouseMove, end + away, Qt::LeftButton);
             mouse(QEvent::MouseMove, end, Qt::LeftButton);
             // The key comes while the button is still held, so the release arrives after the tool
             // has been switched.
             keyClick(Qt::Key_B);
             mouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
         }},
        {"an end moved and back, released at the press",
         [&] {
             use("move_tool");
             const QPointF end = endOf(elbow);
             dragThrough({end, end + away, end + away * 0.5, end});
         }},
        {"an IK press on a hand released where it was",
         [&] {
             use("ik_tool");
             const QPointF end = endOf(hand);
             // Moves that cover no distance must not count as a change either.
             dragThrough({end, end, end});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, since a reference would follow the gesture and compare the figure with itself.
        const Frame before = currentKey();
        const std::uint64_t revision = Undo::instance()->revision();
        c.gesture();
        EXPECT_EQ(Undo::instance()->revision(), revision) << "nothing changed";
        // An unchanged revision is not enough: a step left open could still be recorded by a later
        // edit.
        EXPECT_FALSE(Undo::instance()->isPending());
        // The ends are computed from angles and lengths or the like, so they are compared by
        // distance with a tiny allowance instead of for equality.
        for (const Segment& segment : before.figures.back().segments)
            EXPECT_LT(QLineF(endOf(segment.id),
                             Utilities::instance().segmentPosition(before.figures.back(), segment))
                          .length(),
                      1e-6)
                << segment.id;
    }

    use("move_tool");
    // The fixed seed repeats the same random sequence on each run, so a failing drag can be found
    // again by its number.
    std::mt19937 random(136);
    std::uniform_real_distribution<double> offset(-120.0, 120.0);
    int recorded = 0;
    for (int drag = 0; drag < 100; ++drag) {
        // Read anew for each drag, so that each is measured against its own press point. The path
        // has six points: this one, four within 120 of it on either axis, and this one again.
        const QPointF body = figure().location;
        std::vector<QPointF> path{body};
        for (int step = 0; step < 4; ++step)
            path.push_back(body + QPointF(offset(random), offset(random)));
        path.push_back(body);
        const std::uint64_t revision = Undo::instance()->revision();
        dragThrough(path);
        // Adds one for a drag that changed the revision, and lets the loop go on, so the final
        // check tells how many of the hundred did.
        recorded += Undo::instance()->revision() != revision;
        EXPECT_LT(QLineF(figure().location, body).length(), 1e-6) << "drag " << drag;
    }
    EXPECT_EQ(recorded, 0) << "of 100 drags back to the press point";
    EXPECT_EQ(hub->tools().activeTool, ToolId::Move);
}

} // namespace
