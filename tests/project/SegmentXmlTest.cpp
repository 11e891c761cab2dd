/*
 * Checks how a figure's segments are written as numbered elements and read back, down to strokes,
 * skin bones and out-of-line records. The helpers turn a figure into text and text into segments,
 * so a test can compare either side. Reading works like a running state: children fill a working
 * segment, and each Angle appends a copy of it to the figure. Tables cover clamping and conversion
 * of single values, and the last test respells one written text in many ways and expects the same
 * segments every time.
 */
#include "ProjectFixture.h"
#include "XmlTestSupport.h"

#include "model/Figure.h"
#include "project/SegmentXml.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString segmentsXml(const Figure& figure) {
    return writtenXml([&](XmlWriter& w) { writeFigureSegmentsXml(w, figure); });
}

// The segments one element appends.
std::vector<Segment> readSegments(const QString& xml) {
    // The reader is called without advancing first, because XmlAt already stands on the root's
    // start element.
    Figure figure;
    XmlAt at(xml);
    readSegmentXml(at.reader, figure);
    return figure.segments;
}

// The segments of a figure's children, read as the figure reads them.
std::vector<Segment> readFigureSegments(const QString& segmentsXml) {
    // One figure and one reader serve all the children, so segments gather in document order, and
    // whatever a segment leaves unread would upset the next.
    Figure figure;
    XmlAt at("<Figure>" + segmentsXml + "</Figure>");
    while (at.reader.readNextStartElement())
        readSegmentXml(at.reader, figure);
    // The loop also ends on malformed XML, which would otherwise look like a figure with fewer
    // segments.
    EXPECT_FALSE(at.reader.hasError()) << at.reader.errorString().toStdString();
    return figure.segments;
}

// Length and Angle follow the children under test because a segment is appended only when its
// angle is read. If the children hold an Angle of their own, the result is the segment as it stood
// at that first one. When nothing was appended a default segment is returned, so a case fails in
// its predicate and not on an empty vector.
Segment readOne(const QString& children) {
    const std::vector<Segment> read =
        readSegments("<Segment0>" + children + "<Length>1</Length><Angle>0</Angle></Segment0>");
    return read.empty() ? Segment() : read.front();
}

} // namespace

TEST(SegmentXml, DefaultSegmentWritesOnlyWhatIsAlwaysWritten) {
    Figure figure;
    figure.segments.push_back(Segment());
    EXPECT_EQ(segmentsXml(figure),
              "<Segment0><Id>-1</Id><Parent>-1</Parent><Type>0</Type>"
              "<ImageStartPointX>0.5</ImageStartPointX><ImageStartPointY>0</ImageStartPointY>"
              "<ImageEndPointX>0.5</ImageEndPointX><ImageEndPointY>1</ImageEndPointY>"
              "<Length>-1</Length><Angle>0</Angle></Segment0>");
}

// The anchors every segment writes, read back at their defaults, leave the
// out-of-line records unmade: the segment reads the shared defaults.
TEST(SegmentXml, AReadDefaultSegmentKeepsItsRarelySetFieldsOutOfLine) {
    Figure figure;
    figure.segments.push_back(Segment());
    const std::vector<Segment> read = readSegments(segmentsXml(figure));
    ASSERT_EQ(read.size(), 1u);
    const Segment& s = read[0];
    // Addresses are compared, not values: a record made for this segment with default contents
    // would be equal and still fail. A setter that makes its record even when given the default
    // value would break this.
    EXPECT_EQ(&s.colorLink(), &lazyRecordDefault<SwatchLink>());
    EXPECT_EQ(&s.fillLink(), &lazyRecordDefault<SwatchLink>());
    EXPECT_EQ(&s.gradientLink(), &lazyRecordDefault<SwatchLink>());
    EXPECT_EQ(&s.bezierHandles(), &lazyRecordDefault<SegmentBezierHandles>());
    EXPECT_EQ(&s.dynamicsTuning(), &lazyRecordDefault<SegmentDynamicsTuning>());
    EXPECT_EQ(&s.skinBones(), &lazyRecordDefault<std::vector<SegmentSkinBone>>());
    EXPECT_EQ(&s.picture(), &lazyRecordDefault<SegmentPicture>());
    EXPECT_EQ(&s.rigidity(), &lazyRecordDefault<std::vector<std::uint8_t>>());
    // The ink anchors are a member of a larger record, so their shared default is the address
    // inside that record's default.
    EXPECT_EQ(&s.inkAnchors(), &lazyRecordDefault<SegmentRareRecords>().inkAnchors);
    EXPECT_EQ(&s.taper(), &lazyRecordDefault<SegmentTaper>());
    EXPECT_EQ(&s.extras(), &lazyRecordDefault<SegmentExtras>());
}

TEST(SegmentXml, EverySavedFieldSurvivesARoundTrip) {
    Figure figure;
    figure.segments = {richSegment(4, -1)};
    const std::vector<Segment> read = readSegments(segmentsXml(figure));
    ASSERT_EQ(read.size(), 1u);
    // The comparison is exact, so it also needs the fixture's numbers to survive the writer's
    // rounding. A fixture value with more digits than are printed would fail here without any
    // fault in the reader.
    EXPECT_EQ(read[0], figure.segments[0]);
}

// A value that prints as its default is left out as the default is: the
// opened file's next save writes what the first one did.
TEST(SegmentXml, ValuesThatPrintAsTheirDefaultWriteAlikeAfterAReopen) {
    Figure plain;
    plain.segments = {richSegment(4, -1)};
    plain.segments[0].thickness = 1.0;
    plain.segments[0].ratio = 1.0;
    Figure figure = plain;
    // Both numbers print as 1 at the writer's precision. If the writer compared the raw numbers
    // with the default it would add elements here, and a reopened file, which holds a plain 1,
    // would then save differently.
    figure.segments[0].thickness = 0.99999999;
    figure.segments[0].ratio = 1.00000001;
    const QString written = segmentsXml(figure);
    EXPECT_EQ(written, segmentsXml(plain));
    Figure read;
    read.segments = readSegments(written);
    EXPECT_EQ(segmentsXml(read).toStdString(), written.toStdString());
}

TEST(SegmentXml, OnlyAnAngleAppendsTheSegment) {
    // The id and length were read, but without an angle the working segment is never handed over.
    EXPECT_TRUE(readSegments("<Segment0><Id>3</Id><Length>10</Length></Segment0>").empty());
    // Id 3, length 10 and the stroke are in place at the first Angle, which appends segment 3.
    // Only the id and the angle change before the second Angle, which appends segment 4. The last
    // Id, 5, has no angle after it and is lost.
    const std::vector<Segment> twice =
        readSegments("<Segment0><Id>3</Id><Length>10</Length>"
                     "<DrawingStroke0><Cubic0><P3X>1</P3X></Cubic0></DrawingStroke0>"
                     "<Angle>1.5707963</Angle><Id>4</Id><Angle>0</Angle><Id>5</Id></Segment0>");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].id, 3);
    // The vector is worked out from length and angle: about 10 times cos(1.5707963), or 2.7e-7,
    // and 10 times sin(1.5707963), or 10. The angle is a rounded quarter turn, so dx is only near
    // zero and needs the tolerance.
    EXPECT_NEAR(twice[0].dx, 0.0, 1e-6);
    EXPECT_NEAR(twice[0].dy, 10.0, 1e-6);
    EXPECT_EQ(twice[1].id, 4);
    // The second holds all the first held, its stroke too.
    EXPECT_EQ(twice[1].length, 10.0);
    EXPECT_EQ(twice[1].drawingStrokes, twice[0].drawingStrokes);
    EXPECT_EQ(twice[1].drawingStrokes.size(), 1u);

    // A number right after the angle is the next segment's, read in turn or
    // as expected (the second time).
    for (int time = 0; time < 2; ++time) {
        const std::vector<Segment> split = readSegments(
            "<Segment0><Length>10</Length><Angle>0</Angle><DynamicsSpring>6</DynamicsSpring>"
            "<Angle>0</Angle></Segment0>");
        // The spring value stands between the two angles, so it must reach the second segment
        // only. Changing the first one after it was appended would give both a tension of 6.
        ASSERT_EQ(split.size(), 2u);
        EXPECT_NE(split[0].dynamicsTuning().tension, 6.0);
        EXPECT_EQ(split[1].dynamicsTuning().tension, 6.0);
    }

    Figure figure;
    // Writing shows the loss of digits that reading does not have: the angle was kept as read and
    // is cut to six significant digits only here.
    figure.segments = {twice[0]};
    EXPECT_TRUE(segmentsXml(figure).contains("<Angle>1.5708</Angle>"));
}

struct SegmentValueCase {
    const char* children;
    std::function<bool(const Segment&)> holds;
    const char* what;
};

class SegmentXmlRead : public testing::TestWithParam<SegmentValueCase> {};

// Each case goes through readOne(), so its predicate sees a segment with length 1 and angle 0
// unless the children gave an angle themselves. The text in what is printed only when the
// predicate fails.
TEST_P(SegmentXmlRead, ClampsAndConvertsAsTheFormatSays) {
    EXPECT_TRUE(GetParam().holds(readOne(QString::fromLatin1(GetParam().children))))
        << GetParam().what;
}

// A non-finite thickness is ignored and the earlier 2 stays. Mesh edges are held to 10 through 32,
// so 5 gives 10 and 40 gives 32; curve geometry 9 becomes 2 and handle mode -1 becomes 0. The clip
// mask takes the word fillonly or the number 1, and 2 falls back to 0. Anchor counts by its mere
// presence, even with the text false, while Filled and Smart are off only for exactly that
// lower-case word. In the nested case a reader that stepped into the unknown element would take
// its angle of 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentXmlRead,
    testing::Values(
        SegmentValueCase{"<Thickness>2</Thickness><Thickness>nan</Thickness>"
                         "<Thickness>inf</Thickness>",
                         [](const Segment& s) { return s.thickness == 2; }, "non-finite kept out"},
        // Twice, so that the second round is read as expected from the first:
        // a number in one pass with its tags only where toInt() or toReal()
        // would read the same.
        SegmentValueCase{"<Id>3</Id><Parent>1.5</Parent><Type>99999999999</Type>"
                         "<ImageEndPointX>1e400</ImageEndPointX><Angle> 0.5 </Angle>"
                         "<Id>3</Id><Parent>1.5</Parent><Type>99999999999</Type>"
                         "<ImageEndPointX>1e400</ImageEndPointX><Angle> 0.5 </Angle>",
                         [](const Segment& s) {
                             // Refused numbers become 0 and do not fall back to the defaults,
                             // which are -1 for the parent and 0.5 for the end point's x. 1.5 is
                             // no integer, 99999999999 does not fit an int and 1e400 does not fit
                             // a double.
                             return s.id == 3 && s.parent == 0 && s.type == 0 &&
                                    s.imageEnd().x() == 0;
                         },
                         "numbers the plain readings refuse"},
        // One coordinate of an anchor changes it alone; a -0 is kept as written.
        SegmentValueCase{
            "<ImageStartPointY>-0</ImageStartPointY><ImageEndPointX>0.5</ImageEndPointX>"
            "<ImageEndPointY>0.25</ImageEndPointY>",
            [](const Segment& s) {
                // The sign bit is tested because -0 == 0 is true, so a plain comparison could not
                // tell the written -0 from the default 0. The start's x was not given and keeps
                // its default of 0.5.
                return s.imageStart().x() == 0.5 && std::signbit(s.imageStart().y()) &&
                       s.imageEnd().x() == 0.5 && s.imageEnd().y() == 0.25;
            },
            "anchor coordinates one by one"},
        SegmentValueCase{"<DrawingStroke0><StrokeId>a</StrokeId></DrawingStroke0>"
                         "<DrawingStroke1><Cubic0><P3X>1</P3X></Cubic0></DrawingStroke1>",
                         [](const Segment& s) {
                             // The first stroke has an id but no cubics and is dropped, so index 0
                             // holds what DrawingStroke1 gave. Its empty id shows that the dropped
                             // stroke's "a" does not carry over.
                             return s.drawingStrokes.size() == 1 &&
                                    s.drawingStrokes[0].strokeId.isEmpty() &&
                                    s.drawingStrokes[0].cubics.size() == 1 &&
                                    s.drawingStrokes[0].cubics[0].p3.x() == 1;
                         },
                         "a stroke without cubics dropped"},
        SegmentValueCase{"<MeshEdge>5</MeshEdge>",
                         [](const Segment& s) { return s.meshEdge() == 10; }, "mesh edge 5"},
        SegmentValueCase{"<MeshEdge>40</MeshEdge>",
                         [](const Segment& s) { return s.meshEdge() == 32; }, "mesh edge 40"},
        SegmentValueCase{"<ClipMaskMode>fillonly</ClipMaskMode>",
                         [](const Segment& s) { return s.clipMaskMode == 1; }, "fillonly"},
        SegmentValueCase{"<ClipMaskMode>1</ClipMaskMode>",
                         [](const Segment& s) { return s.clipMaskMode == 1; }, "mode 1"},
        SegmentValueCase{"<ClipMaskMode>2</ClipMaskMode>",
                         [](const Segment& s) { return s.clipMaskMode == 0; }, "mode 2"},
        SegmentValueCase{"<Anchor>false</Anchor>", [](const Segment& s) { return s.anchor; },
                         "anchor by presence"},
        SegmentValueCase{"<Filled>False</Filled><Smart></Smart>",
                         [](const Segment& s) { return s.filled && s.smart; },
                         "flags true unless exactly false"},
        SegmentValueCase{"<DynamicsTorque>3</DynamicsTorque><DynamicsSpring>6</DynamicsSpring>",
                         [](const Segment& s) {
                             // The torque is converted on the way in, 3 arriving as a weight of 7,
                             // while the spring value goes into the tension unchanged.
                             return s.dynamicsTuning().weight == 7 &&
                                    s.dynamicsTuning().tension == 6;
                         },
                         "older dynamics names"},
        SegmentValueCase{"<SkinBones><SkinSolver>legacy</SkinSolver><Bone/></SkinBones>",
                         [](const Segment& s) {
                             // An empty Bone element is kept and filled with defaults: no segment
                             // (-1), a line from (0.5, 0) to (0.5, 1), included, strength 0. It is
                             // not treated as a missing bone.
                             return s.flexiSolver && s.skinBones().size() == 1 &&
                                    s.skinBones()[0].segmentId == -1 &&
                                    s.skinBones()[0].start == QPointF(0.5, 0) &&
                                    s.skinBones()[0].end == QPointF(0.5, 1) &&
                                    s.skinBones()[0].included && s.skinBones()[0].strength == 0;
                         },
                         "legacy solver, bone defaults"},
        SegmentValueCase{"<SkinBones><SkinSolver>other</SkinSolver></SkinBones>",
                         [](const Segment& s) { return !s.flexiSolver && !s.hasPicture; },
                         "other solver"},
        SegmentValueCase{
            "<CurveGeometry>9</CurveGeometry><BezierHandleMode>-1</BezierHandleMode>",
            [](const Segment& s) { return s.curveGeometry == 2 && s.bezierHandleMode == 0; },
            "curve codes clamped"},
        SegmentValueCase{"<SegmentGradient type=\"0\" angle=\"0\"><Stop position=\"0\" "
                         "color=\"#ff0000\"/><Stop position=\"1\" color=\"#0000ff\"/>"
                         "</SegmentGradient>",
                         [](const Segment& s) {
                             // The first stop becomes the segment's own colour and the last one
                             // the gradient's end colour. No other element asks for the own
                             // colour, so the gradient has to switch it on.
                             return s.useSegmentColor && s.color == QColor(255, 0, 0) &&
                                    s.gradientEndColor() == QColor(0, 0, 255);
                         },
                         "a gradient turns the own colour on"},
        SegmentValueCase{"<Nested><Angle>5</Angle></Nested>",
                         [](const Segment& s) { return s.angle == 0; },
                         "unknown children skipped whole"}));

TEST(SegmentXml, RigidityMapNeedsItsExactSize) {
    // The sizes lie one byte either side of 2304, so a reader that padded or cut the map to fit
    // would leave a non-empty one and fail.
    for (int size : {2303, 2305}) {
        const QByteArray bytes(size, char(7));
        const Segment read =
            readOne("<SkinBones><Rigidity>" + QString::fromLatin1(bytes.toBase64()) +
                    "</Rigidity></SkinBones>");
        EXPECT_TRUE(read.rigidity().empty()) << size;
    }
    Figure figure;
    Segment zeros;
    zeros.setSkinBones({SegmentSkinBone{2, {0, 0}, {1, 1}, true, 0}});
    // The map exists and has its full size, so it is left out of the XML because every byte is 0,
    // not because it is missing.
    zeros.editRigidity().assign(Segment::RigiditySize, 0);
    figure.segments = {zeros};
    const QString xml = segmentsXml(figure);
    EXPECT_FALSE(xml.contains("Rigidity"));
    // An included bone of strength 0 carries neither flag nor strength.
    EXPECT_FALSE(xml.contains("Included"));
    EXPECT_FALSE(xml.contains("Strength"));
}

TEST(SegmentXml, ANewBoneHasNoStrengthOfItsOwn) {
    Segment host = readOne("");
    // Only the target and the end are set; the start, the included flag and the strength stay as
    // the struct makes them. The test thus ties the struct's own defaults to those the writer
    // omits and the reader fills in, and all three have to change together.
    SegmentSkinBone bone;
    bone.segmentId = 2;
    bone.end = QPointF(0.5, 1);
    host.setSkinBones({bone});
    Figure figure;
    figure.segments = {host};
    const QString xml = segmentsXml(figure);
    EXPECT_FALSE(xml.contains("Strength")) << xml.toStdString();
    const std::vector<Segment> read = readSegments(xml);
    ASSERT_EQ(read.size(), 1u);
    // Equality shows that the strength left out of the text is read back as the one a new bone
    // has.
    EXPECT_EQ(read[0].skinBones(), host.skinBones());
}

TEST(SegmentXml, SkinBonesReadAreFiniteAndBounded) {
    // A bone or picture given a number that is not finite is refused whole;
    // its neighbours stay.
    const Segment mixed = readOne(
        "<SkinBones><Bone><Id>2</Id><StartX>nan</StartX></Bone><Bone><Id>3</Id></Bone>"
        "<Bone><Id>4</Id><Strength>inf</Strength></Bone><Bone><Id>5</Id><EndY>-inf</EndY></Bone>"
        "<Bone><Id>6</Id><EndX>12</EndX></Bone>"
        "<PictureX>inf</PictureX><PictureY>1</PictureY></SkinBones>");
    // Bones 2, 4 and 5 each hold one non-finite number and go; 3 and 6 stay in their order.
    ASSERT_EQ(mixed.skinBones().size(), 2u);
    EXPECT_EQ(mixed.skinBones()[0].segmentId, 3);
    EXPECT_EQ(mixed.skinBones()[1].segmentId, 6);
    // Finite coordinates are not held to the 0 to 1 span that the defaults lie in.
    EXPECT_EQ(mixed.skinBones()[1].end.x(), 12);
    // The y is a good number, but the infinite x alone is enough to refuse the picture.
    EXPECT_FALSE(mixed.hasPicture);

    QString many = QStringLiteral("<SkinBones>");
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("<Bone><Id>%1</Id></Bone>").arg(i);
    const Segment crowded = readOne(many + QStringLiteral("</SkinBones>"));
    // The limit keeps the first 256 bones read, ids 0 through 255, and drops the other 44 without
    // failing the segment.
    ASSERT_EQ(crowded.skinBones().size(), 256u);
    EXPECT_EQ(crowded.skinBones().back().segmentId, 255);
}

TEST(SegmentXml, ClipValuesAreWrittenOnlyForAClip) {
    // The values set below are meaningful ones, put on an otherwise default segment that is no
    // clip. They are therefore left out because of what the segment is, and a save of such a
    // segment loses them.
    Segment segment;
    segment.segGroupFrame = 4;
    segment.setLookOffset({1, 2});
    segment.morphWeights = {{QStringLiteral("a"), 1}};
    segment.setMeshEdge(24.005);
    Figure figure;
    figure.segments = {segment};
    const QString xml = segmentsXml(figure);
    // The bare names are searched for, so an opening tag, an empty element or an attribute with
    // such a name would each be caught.
    for (const char* absent :
         {"SegGroupFrame", "LookOffsetX", "LookOffsetY", "MorphWeights", "MeshEdge"})
        EXPECT_FALSE(xml.contains(QLatin1String(absent))) << absent;
}

TEST(SegmentXml, ChildrenReadAlikeInTheWritersOrderAndAnyOther) {
    // A rich segment and a plain one with a stroke of pressured cubics.
    Figure figure;
    figure.segments = {richSegment(4, -1), Segment()};
    Segment& plain = figure.segments[1];
    plain.id = 5;
    plain.parent = 4;
    plain.setColor(QColor(20, 40, 200));
    // The exponent rewrite below looks for this 12.5 as text, so a new length here needs a new
    // pattern there.
    plain.length = 12.5;
    plain.angle = 0.25;
    // Length and angle were set by hand, so the vector has to be brought into line with them
    // before the segment is compared with one that was read.
    plain.updateVector();
    DrawingStroke stroke;
    // The numbers have at most six significant digits and so read back exactly; 1e-7 also brings
    // in a number written with an exponent. The third cubic, for example, runs from (3, -0.841471)
    // to (3, 1e-7).
    for (int c = 0; c < 3; ++c) {
        ThickCubic cubic;
        cubic.p0 = {c * 1.5, -0.841471};
        cubic.cp1 = {c + 0.25, 2};
        cubic.cp2 = {c + 0.75, -2};
        cubic.p3 = {c + 1.0, 1e-7};
        cubic.pressure0 = 0.5;
        cubic.pressureCp1 = 0.375;
        cubic.pressureCp2 = 0.25;
        cubic.pressure1 = 0.7;
        stroke.cubics.push_back(cubic);
    }
    plain.drawingStrokes = {stroke};
    const QString written = segmentsXml(figure);
    const std::vector<Segment> inOrder = readFigureSegments(written);
    // The plain reading is first checked against the built figure, so the comparisons with inOrder
    // further down rest on a proven result.
    EXPECT_EQ(inOrder, figure.segments);

    // Each rewrite holds what the written text holds, spelled so that some
    // children are not where or as the writer puts them.
    const XmlRewrite rewrites[] = {
        {"children swapped", "(<Id>[^<]*</Id>)(<Parent>[^<]*</Parent>)", "\\2\\1"},
        {"cubic children swapped", "(<P0X>[^<]*</P0X>)(<P0Y>[^<]*</P0Y>)", "\\2\\1"},
        {"pressures swapped", "(<Pressure0>[^<]*</Pressure0>)(<PressureCp1>[^<]*</PressureCp1>)",
         "\\2\\1"},
        {"the last written first", "(<Segment1>)(.*)(<Length>[^<]*</Length>)", "\\1\\3\\2"},
        {"an unknown child", "<Parent>", "<Unknown>9</Unknown><Parent>"},
        {"an unknown cubic child", "<CP1Y>", "<Unknown>9</Unknown><CP1Y>"},
        {"an attribute", "<Type>", "<Type a=\"1\">"},
        {"a cubic child's attribute", "<P3X>", "<P3X a='1'>"},
        {"a comment between children", "</Id>", "</Id><!--c-->"},
        {"a comment in a cubic", "</CP2X>", "</CP2X><!--c-->"},
        {"a character reference", "<ImageStartPointX>0.5", "<ImageStartPointX>&#48;.5"},
        {"an entity in a number", "<CP1Y>2", "<CP1Y>&#50;"},
        {"CDATA", "<P3Y>([^<]*)</P3Y>", "<P3Y><![CDATA[\\1]]></P3Y>"},
        {"blanks between children", "(</[^>]+>)(?=<)", "\\1\n  "},
        {"blanks in end tags", "</(P0Y|Id|Length)>", "</\\1 >"},
        {"blanks around numbers", "<(Id|Angle)>([^<]*)<", "<\\1> \\2 <"},
        {"integers with a sign and zeros", "<(Parent|Type)>([0-9])", "<\\1>+00\\2"},
        {"a real with an exponent", "<Length>12.5<", "<Length>1.25e1<"},
        {"an entity in a point", "<ImageEndPointY>([0-9])", "<ImageEndPointY>&#48;\\1"},
        {"an unknown child among the points", "<ImageEndPointX>",
         "<Unknown>9</Unknown><ImageEndPointX>"},
        {"values after a cubic", "</Cubic0>", "</Cubic0><Unknown>9</Unknown><Unknown/>"},
        {"a point and a pressure repeated",
         "(<CP2Y>[^<]*</CP2Y>)(.*?)(<Pressure1>[^<]*</Pressure1>)", "\\1\\1\\2\\3\\3"},
        {"a cubic's last pressure first",
         "(<Cubic\\d+>)((?:(?!</Cubic).)*)(<Pressure1>[^<]*</Pressure1>)", "\\1\\3\\2"},
        {"an unknown child among the pressures", "<PressureCp2>",
         "<Unknown>9</Unknown><PressureCp2>"},
        {"an unknown child after the angle", "</Angle>", "</Angle><Unknown>9</Unknown>"},
    };
    // The rewrites run one after another in this process, so each text is read after a differently
    // ordered one. They change spelling or place but not meaning: a parent of 4 becomes +004, 12.5
    // becomes 1.25e1, and &#48;.5 is still 0.5. The unknown child after the angle must not produce
    // a further segment either.
    for (const XmlRewrite& rewrite : rewrites) {
        const QString text = rewrite.applied(written);
        // A pattern that matches nothing returns the text unchanged, and the comparison below
        // would then pass without testing the variant.
        ASSERT_NE(text, written) << rewrite.what;
        EXPECT_EQ(readFigureSegments(text), inOrder) << rewrite.what;
    }
    // Whatever order the rewrites left expected, the written text reads as before.
    EXPECT_EQ(readFigureSegments(written), inOrder);
}
