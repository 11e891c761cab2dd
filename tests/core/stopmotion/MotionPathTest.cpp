/*
 * Checks motion paths without a Director or a scene: how step marks are spread by a timing curve,
 * how paths are resized and moved, and how they are written to XML and read back. A path is filled
 * with its type, points, step count and curve, and rebuildGeometry then derives the outline and
 * the marks. The resizing cases call resizeByHandle and then finishResize, after which the points
 * are compared.
 */
#include "stopmotion/paths/MotionPath.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SpeedCurves.h"
#include "stopmotion/paths/MotionPathXml.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <gtest/gtest.h>

namespace {

// A horizontal line 900 long from (0, 0).
MotionPath line(int steps, const QList<QPointF>& curve) {
    MotionPath path;
    path.type = LineMotionPath;
    path.setPoints({QPointF(0, 0), QPointF(900, 0)});
    path.stepCount = steps;
    path.setInterpPoints(curve);
    // The marks are derived from everything set above, so the rebuild comes last.
    path.rebuildGeometry();
    return path;
}

std::vector<double> markXs(const MotionPath& path) {
    std::vector<double> xs;
    // Rounded to whole units, so that the positions can be compared exactly in spite of small
    // errors from the curve.
    for (const MotionPathStepMark& mark : path.stepMarks)
        xs.push_back(std::round(mark.position.x()));
    return xs;
}

TEST(MotionPath, StepMarksFollowTheTimingCurve) {
    struct Case {
        const char* name;
        int steps;
        QList<QPointF> curve;
        std::vector<double> xs;
    };
    // The curve's end points lie at index 3 and every third one after it, so a segment needs index
    // 6. Six points stop at index 5 and hold no segment.
    const QList<QPointF> sixPoints = timingCurveForPreset(Linear).mid(0, 6);
    // A path with n steps has n + 1 marks, and none at all for 0. Ten linear steps divide 900 by
    // 9, so mark 9 is already at the end and mark 10 repeats it. Without a usable curve the
    // division is by the steps themselves: 900 / 3 = 300.
    const Case cases[] = {
        {"linear: ninths, then the end again",
         10,
         timingCurveForPreset(Linear),
         {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 900}},
        {"hold: at the start until the last mark",
         4,
         timingCurveForPreset(Hold),
         {0, 0, 0, 0, 900}},
        {"one step: start and end", 1, timingCurveForPreset(EaseIn), {0, 900}},
        {"no steps, no marks", 0, timingCurveForPreset(Linear), {}},
        {"a curve without a segment spaces evenly", 3, sixPoints, {0, 300, 600, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markXs(line(c.steps, c.curve)), c.xs) << c.name;

    // Ease In: the gaps grow.
    const std::vector<double> eased = markXs(line(10, timingCurveForPreset(EaseIn)));
    // Each gap is compared with the one before it, hence the start at 2. The last mark is left
    // out: the linear case shows the end coming twice, and a final gap of 0 would not be growth.
    for (std::size_t i = 2; i + 1 < eased.size(); ++i)
        EXPECT_GE(eased[i] - eased[i - 1], eased[i - 1] - eased[i - 2]) << i;
    // Linear timing would put this mark at 100.
    EXPECT_LT(eased[1], 30.0);
    EXPECT_EQ(line(2, timingCurveForPreset(Linear)).stepMarks[1].angle, 0.0);

    // A file's huge count is held to the most marks a path has.
    MotionPath many = line(2000000000, timingCurveForPreset(Linear));
    // The limit applies to the steps, and the marks are one more than the steps.
    EXPECT_EQ(int(many.stepMarks.size()), maxMotionPathSteps + 1);
}

TEST(MotionPath, TimingPresetsRunFromStartToEnd) {
    // The range deliberately includes negative numbers; every number in it must give a usable
    // curve.
    for (int preset = -3; preset <= 20; ++preset) {
        const QList<QPointF> curve = timingCurveForPreset(preset);
        ASSERT_GE(curve.size(), 10) << preset;
        // Whole segments add three points each to the first one, so the count leaves 1 when
        // divided by 3: 10, 13, 16.
        ASSERT_EQ(curve.size() % 3, 1) << preset;
        // Time runs along x from 0 to 1000 between the first and the last end point; the outermost
        // three points on either side are not part of that span. The value on y ends at 1000, or
        // at 0 for Hold and the numbers below it.
        EXPECT_EQ(curve[3].x(), 0.0) << preset;
        EXPECT_EQ(curve[curve.size() - 4].x(), 1000.0) << preset;
        const double end = curve[curve.size() - 4].y();
        EXPECT_EQ(end, preset <= Hold ? 0.0 : 1000.0) << preset;
    }
    EXPECT_EQ(timingCurveForPreset(40), timingCurveForPreset(Linear));
    // Each control point has equal x and y, so the curve lies on the diagonal and time 250 must
    // give the value 250. The tolerance leaves room for an approximate search for the time.
    EXPECT_NEAR(
        evaluateTimingSegment(
            {QPointF(0, 0), QPointF(330, 330), QPointF(670, 670), QPointF(1000, 1000)}, 250),
        250.0, 0.01);
}

TEST(MotionPath, ResizingByHandles) {
    // A line whose ends share an x: the right edge moves end 1 only.
    MotionPath upright;
    upright.type = LineMotionPath;
    upright.setPoints({QPointF(100, 0), QPointF(100, 200)});
    // The flags are top, bottom, left and right, then the pointer, then Shift. With only the right
    // edge held, the pointer's y of 50 is ignored and end 1 goes from (100, 200) to (180, 200).
    upright.resizeByHandle(false, false, false, true, QPointF(180, 50), false);
    upright.finishResize();
    EXPECT_EQ(upright.points, (QList<QPointF>{QPointF(100, 0), QPointF(180, 200)}));

    // A rectangle by its bottom-right corner with Shift: the width follows
    // the pointer and the height keeps the proportions.
    MotionPath box;
    box.type = RectangleMotionPath;
    box.setPoints({QPointF(0, 0), QPointF(200, 100)});
    // The width grows from 200 to 300, a factor of 1.5, so the height becomes 150 whatever the
    // pointer's y says. The repeated call must not scale a second time.
    for (int i = 0; i < 2; ++i) // a move, then the release at the same place
        box.resizeByHandle(false, true, false, true, QPointF(300, 400), true);
    EXPECT_TRUE(box.resizing());
    MotionPath copy = box;
    EXPECT_FALSE(copy.resizing()) << "a copy starts idle";
    box.finishResize();
    EXPECT_FALSE(box.resizing());
    EXPECT_EQ(box.points, (QList<QPointF>{QPointF(0, 0), QPointF(300, 150)}));

    // Corners dragged past each other are put in order at the release.
    MotionPath flipped;
    flipped.type = EllipseMotionPath;
    flipped.setPoints({QPointF(0, 0), QPointF(100, 100)});
    // The top-left corner goes to (150, 160), beyond the other corner at (100, 100); the release
    // then stores the smaller coordinates first.
    flipped.resizeByHandle(true, false, true, false, QPointF(150, 160), false);
    flipped.finishResize();
    EXPECT_EQ(flipped.points, (QList<QPointF>{QPointF(100, 100), QPointF(150, 160)}));

    // A free path by its top edge: everything above the samples' bottom
    // scales, the bottom stays, a handle below it stays too.
    MotionPath free;
    free.rawPoints = {QPointF(0, 100), QPointF(50, 0), QPointF(100, 100)};
    free.setPoints({QPointF(0, 120), QPointF(0, 100), QPointF(20, 50), QPointF(80, 50),
                    QPointF(100, 100), QPointF(100, 120)});
    // The samples reach from y 0 to 100, and the top goes to 50, which halves distances from the
    // bottom. The handle at 50 becomes 100 - 50 * 0.5 = 75, while the one at 120 lies below the
    // bottom and stays.
    free.resizeByHandle(true, false, false, false, QPointF(50, 50), false);
    free.finishResize();
    EXPECT_EQ(free.rawPoints[1], QPointF(50, 50));
    EXPECT_EQ(free.rawPoints[0], QPointF(0, 100));
    EXPECT_EQ(free.points[2], QPointF(20, 75));
    EXPECT_EQ(free.points[0], QPointF(0, 120)) << "below the box: not moved";

    // Without samples, or flat, a free path keeps its shape.
    MotionPath flat;
    // All samples share y 10, so the box has no height to scale from and the drag to -40 must
    // change nothing.
    flat.rawPoints = {QPointF(0, 10), QPointF(100, 10)};
    flat.setPoints(
        {QPointF(0, 10), QPointF(0, 10), QPointF(50, 10), QPointF(50, 10), QPointF(100, 10)});
    flat.resizeByHandle(true, false, false, false, QPointF(0, -40), false);
    flat.finishResize();
    EXPECT_EQ(flat.rawPoints[0], QPointF(0, 10));
    MotionPath bare;
    bare.setPoints({QPointF(1, 1)});
    bare.resizeByHandle(true, false, true, false, QPointF(9, 9), false);
    bare.finishResize();
    EXPECT_EQ(bare.points, QList<QPointF>{QPointF(1, 1)});
}

TEST(MotionPath, FreePathsAreMarkedAlongTheirSamplesAndMoveWhole) {
    MotionPath free;
    free.rawPoints = {QPointF(0, 0), QPointF(300, 0), QPointF(300, 300)};
    free.setPoints({QPointF(0, 0), QPointF(0, 0), QPointF(100, 0), QPointF(200, 0),
                    QPointF(300, 300), QPointF(300, 300)});
    free.stepCount = 3;
    free.rebuildGeometry();
    EXPECT_FALSE(free.outline.isEmpty());
    // Three steps give four marks. The samples are 600 long and the spacing divides by steps minus
    // one, so mark 1 lies at 300, exactly on the corner. The curve through the points never passes
    // there, which shows that the samples are measured.
    ASSERT_EQ(free.stepMarks.size(), 4u);
    EXPECT_NEAR(free.stepMarks[1].position.x(), 300.0, 0.5) << "the corner of the samples";
    EXPECT_NEAR(free.stepMarks[1].position.y(), 0.0, 0.5);

    // The samples and the points have to move by the same offset, or the marks would part from the
    // drawn path.
    free.translate(QPointF(10, 20));
    EXPECT_EQ(free.rawPoints[0], QPointF(10, 20));
    EXPECT_EQ(free.points[1], QPointF(10, 20));

    MotionPath tooShort;
    // Four points are too few for one curve segment, so there is neither an outline nor a mark.
    tooShort.setPoints({QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)});
    tooShort.rebuildGeometry();
    EXPECT_TRUE(tooShort.outline.isEmpty());
    EXPECT_TRUE(tooShort.stepMarks.empty());
}

std::vector<MotionPath> readDrawings(const QByteArray& xml) {
    XmlReader reader(xml);
    // Moves on to the root element, where readMotionPathsXml expects the reader to be.
    reader.readNextStartElement();
    return readMotionPathsXml(reader);
}

TEST(MotionPathXml, RoundTripAndLenientReading) {
    std::vector<MotionPath> paths(3);
    for (int i = 0; i < 3; ++i) {
        paths[std::size_t(i)].type = i + 1;
        // Numbers are written with six significant digits, so 1234.5678 becomes 1234.57. The
        // points are therefore checked in the text and not compared after reading.
        paths[std::size_t(i)].setPoints({QPointF(i, 1234.5678), QPointF(0.000012345, 7)});
    }
    // Half transparent on purpose: the writer leaves the alpha out, although the reader accepts
    // one, as the lenient case below shows.
    paths[0].color = QColor(255, 0, 0, 128);
    // Holds characters that XML must escape, so a plain copy into the file would not survive the
    // reading.
    paths[1].text = QStringLiteral("a < b & \"c\"");
    paths[2].rawPoints = {QPointF(1, 2)};
    paths[2].stepCount = 4;
    QByteArray xml;
    XmlWriter writer(&xml);
    writeMotionPathsXml(writer, paths);
    writer.flush();
    EXPECT_TRUE(xml.contains(QByteArray("<Points>0,1234.57,1.2345e-05,7</Points>")));
    EXPECT_TRUE(xml.contains(QByteArray("<Color>#ff0000</Color>"))) << "no alpha";
    const std::vector<MotionPath> back = readDrawings(xml);
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back[std::size_t(i)].type, i + 1);
    EXPECT_EQ(back[1].text, paths[1].text);
    EXPECT_EQ(back[2].rawPoints, paths[2].rawPoints);
    EXPECT_EQ(back[2].stepCount, 4);
    EXPECT_EQ(back[0].interpPoints.size(), paths[0].interpPoints.size());

    QByteArray empty;
    XmlWriter emptyWriter(&empty);
    writeMotionPathsXml(emptyWriter, {});
    emptyWriter.flush();
    // An empty list still writes its root element, and reading that gives an empty list again.
    EXPECT_EQ(empty, QByteArray("<Drawings/>"));
    EXPECT_TRUE(readDrawings(empty).empty());

    // Path_7 has an odd number of values, and its unpaired 3 is dropped. "Other" is skipped for
    // its name, while Path_x is kept although no number follows. In Path_2 the missing value and
    // the word "wide" both read as 0, and the unknown element is passed over. Path_9 and Path_5
    // have no points and fall out, which leaves three paths in document order.
    const std::vector<MotionPath> lenient = readDrawings(QByteArray(
        "<Drawings><Path_7><Points>1,2,3</Points><Color>#80102030</Color></Path_7>"
        "<Other><Points>5,5</Points></Other>"
        "<Path_2><Junk>9</Junk><Points>1,,3,4</Points><Width>wide</Width></Path_2>"
        "<Path_9><Type>2</Type></Path_9><Path_5><Points></Points></Path_5>"
        "<Path_x><Points>8,8</Points><StepCount>99999999</StepCount></Path_x></Drawings>"));
    ASSERT_EQ(lenient.size(), 3u) << "paths without points are dropped";
    EXPECT_EQ(lenient[0].points, QList<QPointF>{QPointF(1, 2)});
    EXPECT_EQ(lenient[0].color.alpha(), 0x80);
    EXPECT_EQ(lenient[1].points, (QList<QPointF>{QPointF(1, 0), QPointF(3, 4)}));
    EXPECT_EQ(lenient[1].width, 0);
    EXPECT_EQ(lenient[2].points, QList<QPointF>{QPointF(8, 8)});
    EXPECT_EQ(lenient[2].stepCount, maxMotionPathSteps);

    // Broken XML keeps what was read.
    const std::vector<MotionPath> broken =
        readDrawings(QByteArray("<Drawings><Path_0><Points>1,1,2,2</Points><Type>1</Ty"));
    // The text breaks off inside the closing tag of Type, yet the path stays with both points that
    // were complete by then.
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].points.size(), 2);
}

} // namespace
