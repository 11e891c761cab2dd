/*
 * Checks that figures survive the way from model to XML and back, and that odd, broken or hostile
 * text reads to a defined result. The helpers write a frame's figures or read one element into a
 * throwaway frame, so a test can compare fields, or compare a second save with the first to cover
 * fields it does not name. Other tests deal with loops among segment parents, with records that
 * are made only when a value leaves its default, and with the id counter of the shared Utilities
 * instance, which is measured against its current value.
 */
#include "ProjectFixture.h"
#include "XmlTestSupport.h"

#include "geometry/Utilities.h"
#include "model/Frame.h"
#include "model/StrokeBrushSettings.h"
#include "project/FigureXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QString framesFigures(const Frame& frame) {
    return writtenXml([&](XmlWriter& w) { writeFigureXml(w, frame); });
}

// Returns a copy of the last figure read, or a default one if none was, so a failed read shows up
// as default values in the caller's checks. Without a Utilities pointer the id counter stays out
// of the read.
Figure readFigure(const QString& xml, Utilities* utilities = nullptr) {
    Frame frame;
    XmlAt at(xml);
    readFigureXml(at.reader, frame, utilities);
    return frame.figures.empty() ? Figure() : frame.figures.back();
}

std::vector<int> polyfillIds(const Figure& figure) {
    std::vector<int> ids;
    for (const Polyfill& p : figure.polyfills)
        ids.push_back(p.id);
    return ids;
}

// Compares addresses, not values: a figure whose text was never set refers to one shared default
// record. A record of its own holding the same default values would compare equal, yet it would be
// the allocation these tests look for.
bool textMade(const Figure& f) {
    return &f.textSettings.get() != &lazyRecordDefault<FigureText>();
}

bool physicsMade(const Figure& f) {
    return &f.physics.get() != &lazyRecordDefault<FigurePhysics>();
}

} // namespace

TEST(FigureXml, DefaultFigureWritesItsGoldenForm) {
    Frame frame;
    // Even an untouched figure writes its id of -1, its place and its end colour, so these are the
    // elements to expect in any saved figure.
    frame.figures.push_back(Figure());
    EXPECT_EQ(framesFigures(frame),
              "<Figure0><Id>-1</Id><XLocation>0</XLocation><YLocation>0</YLocation>"
              "<TextGradientColor>#ff000000</TextGradientColor></Figure0>");
    // Read back, the solid colour gradient stays solid and saves the same.
    Frame read;
    read.figures.push_back(readFigure(framesFigures(frame)));
    // TextGradientColor is written even for a solid colour, so the reader must not take its
    // presence as a sign of a second stop.
    EXPECT_EQ(read.figures[0].gradient.stops.size(), 1u);
    EXPECT_EQ(read.figures[0].id, -1);
    EXPECT_EQ(framesFigures(read), framesFigures(frame));
}

TEST(FigureXml, TextGradientColorEndsOnlyAGradientTurnedOn) {
    // Without UseGradient the blue end colour is ignored and the single red stop stays.
    const QString solid = "<Figure0><Color>#ffff0000</Color><Id>3</Id>"
                          "<TextGradientColor>#ff0000ff</TextGradientColor></Figure0>";
    const Figure plain = readFigure(solid);
    ASSERT_EQ(plain.gradient.stops.size(), 1u);
    EXPECT_EQ(plain.gradient.firstColor(), QColor(Qt::red));

    // The flag makes a gradient of two stops, from Color to TextGradientColor.
    const QString gradient = "<Figure0><Color>#ffff0000</Color><Id>3</Id>"
                             "<UseGradient>true</UseGradient>"
                             "<TextGradientColor>#ff0000ff</TextGradientColor></Figure0>";
    const Figure turnedOn = readFigure(gradient);
    ASSERT_EQ(turnedOn.gradient.stops.size(), 2u);
    EXPECT_EQ(turnedOn.gradient.firstColor(), QColor(Qt::red));
    EXPECT_EQ(turnedOn.gradient.lastColor(), QColor(Qt::blue));
}

// The end colour is read from the bytes; any spelling reads as Qt reads the
// decoded text.
TEST(FigureXml, TextGradientColorReadsEverySpellingAsQtDoes) {
    // Each pair holds the text as it stands in the XML and the same text after decoding, which is
    // what QColor is given for comparison. &#35; is the "#" sign, and the blanks around a colour
    // are kept in the decoded form.
    const std::pair<QString, QString> spellings[] = {
        {"#ff0000ff", "#ff0000ff"}, {"&#35;ff0000ff", "#ff0000ff"}, {" #ff0000ff ", " #ff0000ff "},
        {"blue", "blue"},           {"#ff00zz00", "#ff00zz00"},     {"", ""}};
    const QString head = "<Figure0><Color>#ffff0000</Color><UseGradient>true</UseGradient>";
    // This is the last stop when no end colour is given at all. Spellings that Qt refuses, such as
    // "#ff00zz00", have to leave the gradient ending in that same colour.
    const QColor unchanged = readFigure(head + "</Figure0>").gradient.lastColor();
    for (const auto& [written, decoded] : spellings) {
        const Figure figure =
            readFigure(head + "<TextGradientColor>" + written + "</TextGradientColor></Figure0>");
        ASSERT_EQ(figure.gradient.stops.size(), 2u) << written.toStdString();
        const QColor qt(decoded);
        EXPECT_EQ(figure.gradient.lastColor(), qt.isValid() ? qt : unchanged)
            << written.toStdString();
    }
}

// Longer chains than a figure's usual room on the stack.
TEST(FigureXml, LongParentLoopIsCutOnce) {
    constexpr int count = 150;
    QString xml = "<Figure0>";
    // Segment i has id i + 1 and parent i, except that the first one names 150 as its parent. That
    // closes one loop through the whole list: 1 to 150, 150 to 149, and so on down to 1.
    for (int i = 0; i < count; ++i)
        xml += QString("<Segment%1><Id>%2</Id><Parent>%3</Parent><Length>1</Length>"
                       "<Angle>0</Angle></Segment%1>")
                   .arg(i)
                   .arg(i + 1)
                   .arg(i == 0 ? count : i);
    const Figure figure = readFigure(xml + "</Figure0>");
    ASSERT_EQ(figure.segments.size(), size_t(count));
    // Exactly one link may go. Cutting more would break the chain into pieces, and cutting none
    // would leave the loop.
    EXPECT_EQ(std::count_if(figure.segments.begin(), figure.segments.end(),
                            [](const Segment& s) { return s.parent == -1; }),
              1);
    // A position depends on the segment's parents, so this also shows that the chain can be
    // followed to its end for each segment.
    for (const Segment& segment : figure.segments)
        EXPECT_TRUE(std::isfinite(Utilities::instance().segmentPosition(figure, segment).x()));
}

// A read figure keeps every parent that leads into no loop, wherever the
// parent stands in the list or whether any segment has its id; of a loop, one
// link goes.
TEST(FigureXml, ParentsAreKeptUnlessTheyLoop) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> idsAndParents;
        std::vector<int> parentsRead;
    };
    // In "a repeated id" the second segment has id 1 and parent 1, but the parent means the first
    // segment with that id, so there is no loop and the link stays. In the last case 1 and 2 point
    // at each other; the second one's link is cut and segment 3 keeps its parent 2.
    const Case cases[] = {
        {"listed parent first", {{1, 0}, {2, 1}, {3, 2}}, {0, 1, 2}},
        {"listed child first", {{1, 2}, {2, 3}, {3, -1}}, {2, 3, -1}},
        {"parents no segment has", {{1, 9}, {2, 7}}, {9, 7}},
        {"a repeated id", {{1, -1}, {1, 1}}, {-1, 1}},
        {"its own parent", {{1, 1}, {2, 1}}, {-1, 1}},
        {"a loop through a later one", {{1, 2}, {2, 1}, {3, 2}}, {2, -1, 2}},
    };
    for (const Case& c : cases) {
        QString xml = "<Figure0>";
        for (size_t i = 0; i < c.idsAndParents.size(); ++i)
            xml += QString("<Segment%1><Id>%2</Id><Parent>%3</Parent><Length>1</Length>"
                           "<Angle>0</Angle></Segment%1>")
                       .arg(i)
                       .arg(c.idsAndParents[i].first)
                       .arg(c.idsAndParents[i].second);
        const Figure figure = readFigure(xml + "</Figure0>");
        std::vector<int> parents;
        for (const Segment& segment : figure.segments)
            parents.push_back(segment.parent);
        EXPECT_EQ(parents, c.parentsRead) << c.what;
    }
}

TEST(FigureXml, NumbersUseSixSignificantDigits) {
    Frame frame;
    Figure figure;
    // Six digits turn 12.345678 into 12.3457, and 1e6 needs seven digits before the point, so it
    // switches to exponent form.
    figure.location = {12.345678, 1e6};
    figure.scale = 0.5;
    frame.figures = {figure};
    const QString xml = framesFigures(frame);
    EXPECT_TRUE(xml.contains("<XLocation>12.3457</XLocation>"));
    EXPECT_TRUE(xml.contains("<YLocation>1e+06</YLocation>"));
    EXPECT_TRUE(xml.contains("<Scale>0.5</Scale>"));
}

TEST(FigureXml, EverySavedFieldSurvivesARoundTrip) {
    Frame frame;
    frame.figures = {richFigure(41)};
    const QString xml = framesFigures(frame);
    const Figure read = readFigure(xml);
    const Figure& f = frame.figures[0];
    // Segments are compared whole, while polyfills are first matched by id and then field by
    // field, so a failure names the field that was lost.
    EXPECT_EQ(read.segments, f.segments);
    EXPECT_EQ(polyfillIds(read), polyfillIds(f));
    for (size_t i = 0; i < f.polyfills.size(); ++i) {
        const Polyfill& a = read.polyfills[i];
        const Polyfill& b = f.polyfills[i];
        EXPECT_EQ(a.segmentIds, b.segmentIds);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.fillPaint, b.fillPaint);
        EXPECT_EQ(a.gradientEndColor, b.gradientEndColor);
        EXPECT_EQ(a.strokePaint, b.strokePaint);
        EXPECT_EQ(a.strokeColor, b.strokeColor);
        EXPECT_EQ(a.strokeLink, b.strokeLink);
        EXPECT_EQ(a.fillLink, b.fillLink);
        EXPECT_EQ(a.strokeWidth, b.strokeWidth);
        EXPECT_EQ(a.strokePath, b.strokePath);
        EXPECT_EQ(a.drawOrder, b.drawOrder);
    }
    EXPECT_EQ(read.color, f.color);
    EXPECT_EQ(read.colorLink, f.colorLink);
    EXPECT_EQ(read.gradient, f.gradient);
    EXPECT_EQ(read.fillGradient, f.fillGradient);
    EXPECT_EQ(read.textStrokePaint, f.textStrokePaint);
    EXPECT_EQ(read.textStrokeLink, f.textStrokeLink);
    EXPECT_EQ(read.fillTexture, f.fillTexture);
    EXPECT_EQ(read.brush, f.brush);
    EXPECT_EQ(read.coMoveGroups, f.coMoveGroups);
    EXPECT_EQ(read.location, f.location);
    EXPECT_EQ(read.text(), f.text());
    EXPECT_EQ(read.font(), f.font());
    EXPECT_EQ(read.physicsAngularVelocity(), f.physicsAngularVelocity());
    EXPECT_EQ(read.wobbleBoil, f.wobbleBoil);
    EXPECT_EQ(read.wobbleAmplitude, f.wobbleAmplitude);
    // Everything else the element carries shows in a byte-identical rewrite.
    Frame again;
    again.figures = {read};
    EXPECT_EQ(framesFigures(again), xml);
}

TEST(FigureXml, PlaceAndIdReadAlikeInTheWritersOrderAndAnyOther) {
    Frame frame;
    frame.figures = {richFigure(41)};
    // The second coordinate has more digits than are saved. That does no harm here, because saved
    // texts are compared, and a number already rounded to six digits prints the same again.
    frame.figures[0].location = {-12.5, 1234567.25};
    const QString xml = framesFigures(frame);
    // Saves a figure that was read, so two ways of reading can be compared through everything the
    // writer puts out.
    const auto rewritten = [](const Figure& figure) {
        Frame read;
        read.figures = {figure};
        return framesFigures(read);
    };
    EXPECT_EQ(rewritten(readFigure(xml)), xml);
    // Each entry is a name, a pattern and its replacement, applied to the saved text. The changes
    // alter order or spelling but not meaning, so the figure read must save back to the unchanged
    // text. The reference &#52; is the digit 4 that begins the id 41.
    const XmlRewrite rewrites[] = {
        {"id after the place", "(<Id>[^<]*</Id>)(<XLocation>[^<]*</XLocation>)", "\\2\\1"},
        {"the place swapped", "(<XLocation>[^<]*</XLocation>)(<YLocation>[^<]*</YLocation>)",
         "\\2\\1"},
        {"the place last",
         "(<XLocation>[^<]*</XLocation><YLocation>[^<]*</YLocation>)(.*)(</Figure0>)", "\\2\\1\\3"},
        {"an attribute", "<XLocation>", "<XLocation a=\"1\">"},
        {"a comment", "<YLocation>", "<!--c--><YLocation>"},
        {"a character reference", "<Id>4", "<Id>&#52;"},
        {"blanks", "(</(Id|XLocation|YLocation)>)", "\\1\n "},
        {"an unknown child first", "<Id>", "<Unknown>1</Unknown><Id>"},
        {"values after a segment", "</Segment0>", "</Segment0><Unknown>1</Unknown><Unknown/>"},
    };
    for (const XmlRewrite& rewrite : rewrites) {
        const QString text = rewrite.applied(xml);
        // A pattern that matched nothing would leave the text as it was and the check below would
        // pass without testing anything.
        ASSERT_NE(text, xml) << rewrite.what;
        EXPECT_EQ(rewritten(readFigure(text)), xml) << rewrite.what;
    }
}

// Values written out at their defaults leave the text, physics and link
// group records unmade, so an opened scene's plain figures allocate nothing for them.
TEST(FigureXml, DefaultTextAndPhysicsValuesMakeNoRecord) {
    // The numbers and words here have to equal the model's defaults. If a default changes, the
    // element becomes a real setting, a record is made and the test fails.
    const Figure read = readFigure(
        "<Figure0><Font>Segoe UI</Font><TextStrokeWidth>5</TextStrokeWidth>"
        "<FontStyle>0</FontStyle><StrokeText>false</StrokeText>"
        "<PhysicsEnabled>false</PhysicsEnabled><PhysicsBodyType>1</PhysicsBodyType>"
        "<PhysicsShapeMode>1</PhysicsShapeMode><PhysicsRagdollAmount>0</PhysicsRagdollAmount>"
        "<PhysicsDensity>1</PhysicsDensity><PhysicsFriction>0.4</PhysicsFriction>"
        "<PhysicsRestitution>0.1</PhysicsRestitution>"
        "<PhysicsLinearDamping>0.02</PhysicsLinearDamping>"
        "<PhysicsAngularDamping>0.05</PhysicsAngularDamping>"
        "<PhysicsGravityScale>1</PhysicsGravityScale>"
        "<PhysicsColliderPadding>0</PhysicsColliderPadding>"
        "<PhysicsMotorSpeed>0</PhysicsMotorSpeed><PhysicsMotorTorque>0</PhysicsMotorTorque>"
        "<PhysicsLinearVelocityX>0</PhysicsLinearVelocityX>"
        "<PhysicsLinearVelocityY>0</PhysicsLinearVelocityY>"
        "<PhysicsAngularVelocity>0</PhysicsAngularVelocity>"
        "<PhysicsLockedRotation>false</PhysicsLockedRotation>"
        "<PhysicsPinned>false</PhysicsPinned><PhysicsAllowSleep>false</PhysicsAllowSleep>"
        "</Figure0>");
    EXPECT_FALSE(textMade(read));
    EXPECT_FALSE(physicsMade(read));
    // The co-move groups use the same shared default, so an address equal to it means that nothing
    // was allocated.
    EXPECT_EQ(&read.coMoveGroups.get(), &lazyRecordDefault<std::vector<std::vector<int>>>());
}

// A value set makes its own record alone, and comes back from a save.
TEST(FigureXml, ASetTextOrPhysicsValueMakesOnlyItsRecord) {
    struct Case {
        const char* element;
        bool text;
    };
    for (const Case& c :
         {Case{"<Text>Hi</Text>", true}, Case{"<Font>Inter</Font>", true},
          Case{"<FontStyle>2</FontStyle>", true}, Case{"<StrokeText>true</StrokeText>", true},
          Case{"<PhysicsFriction>0.9</PhysicsFriction>", false},
          Case{"<PhysicsBodyType>2</PhysicsBodyType>", false},
          Case{"<PhysicsPinned>true</PhysicsPinned>", false}}) {
        SCOPED_TRACE(c.element);
        const Figure set = readFigure("<Figure0>" + QString::fromLatin1(c.element) + "</Figure0>");
        EXPECT_EQ(textMade(set), c.text);
        // Exactly one of the two records may exist: a text value must not bring the physics record
        // with it, nor the other way round.
        EXPECT_EQ(physicsMade(set), !c.text);
        Frame frame;
        frame.figures.push_back(set);
        const QString saved = framesFigures(frame);
        // The element must come back letter for letter, so new cases have to be spelled as the
        // writer prints them, for example 0.9 and not 0.90.
        EXPECT_TRUE(saved.contains(QString::fromLatin1(c.element)));
        const Figure reread = readFigure(saved);
        EXPECT_EQ(reread.textSettings, set.textSettings);
        EXPECT_EQ(reread.physics, set.physics);
    }
}

TEST(FigureXml, ReadingIdsRaisesTheFigureCounter) {
    Utilities& utilities = Utilities::instance();
    // Asking for the next id also uses it up, so the expected numbers below include the test's own
    // calls. The start is taken from the counter because the instance is shared with other tests
    // in the same run.
    const int before = utilities.nextFigureId();
    // A figure without an id leaves the counter alone, so the next call gives before + 1.
    readFigure("<Figure0/>", &utilities);
    EXPECT_EQ(utilities.nextFigureId(), before + 1);
    readFigure(QStringLiteral("<Figure0><Id>%1</Id></Figure0>").arg(before + 50), &utilities);
    // Reading id before + 50 moves the counter just past it, to before + 51.
    EXPECT_EQ(utilities.nextFigureId(), before + 51);
    readFigure("<Figure0><Id>3</Id></Figure0>", &utilities); // never lowers it
    EXPECT_EQ(utilities.nextFigureId(), before + 52);
}

// One row of the table below: the children to put into a figure, a condition the figure read must
// meet, and a label that is printed when it does not.
struct FigureValueCase {
    const char* children;
    std::function<bool(const Figure&)> holds;
    const char* what;
};

class FigureXmlRead : public testing::TestWithParam<FigureValueCase> {};

TEST_P(FigureXmlRead, ReadsAsTheFormatSays) {
    EXPECT_TRUE(GetParam().holds(
        readFigure("<Figure0>" + QString::fromLatin1(GetParam().children) + "</Figure0>")))
        << GetParam().what;
}

// The limits are checked from both sides: a hold of 0 frames becomes 1, smoothing of 150 becomes
// 100 and -3 becomes 0, and a ragdoll amount of 1.5 becomes 1. Flags in a figure are on unless the
// text is exactly "false", so "False", "0" and an empty element all leave them on.
INSTANTIATE_TEST_SUITE_P(
    Cases, FigureXmlRead,
    testing::Values(
        FigureValueCase{"<WobbleBoilHoldFrames>0</WobbleBoilHoldFrames>",
                        [](const Figure& f) { return f.wobbleBoilHoldFrames == 1; }, "hold 0"},
        FigureValueCase{"<DrawingStrokeSmoothing>150</DrawingStrokeSmoothing>",
                        [](const Figure& f) { return f.drawingStrokeSmoothing == 100; }, "150"},
        FigureValueCase{"<DrawingStrokeSmoothing>-3</DrawingStrokeSmoothing>",
                        [](const Figure& f) { return f.drawingStrokeSmoothing == 0; }, "-3"},
        FigureValueCase{"<PhysicsRagdollAmount>1.5</PhysicsRagdollAmount>",
                        [](const Figure& f) { return f.physicsRagdollAmount() == 1; }, "ragdoll"},
        FigureValueCase{
            "<Filled>False</Filled><Wobble>0</Wobble><StrokeText></StrokeText>"
            "<WobbleBoil>false</WobbleBoil>",
            [](const Figure& f) { return f.filled && f.wobble && f.strokeText() && !f.wobbleBoil; },
            "flags true unless exactly false"},
        FigureValueCase{"<CoMoveSegments>3, 5,, x ,7</CoMoveSegments><CoMoveSegments>4"
                        "</CoMoveSegments>",
                        [](const Figure& f) {
                            // Blanks are trimmed, and the empty part and the "x" are skipped,
                            // which leaves 3, 5 and 7. The second element holds a single id and
                            // makes no group.
                            return *f.coMoveGroups == std::vector<std::vector<int>>{{3, 5, 7}};
                        },
                        "co-move parsing"},
        FigureValueCase{"<CoMoveSegments>1,2,3</CoMoveSegments><CoMoveSegments>3,4"
                        "</CoMoveSegments>",
                        [](const Figure& f) {
                            // Id 3 already belongs to the first group, so the second is left with
                            // 4 alone and is dropped.
                            return *f.coMoveGroups == std::vector<std::vector<int>>{{1, 2, 3}};
                        },
                        "an id in an earlier group leaves the later group too small"},
        FigureValueCase{"<FigureBrushSpacing>2</FigureBrushSpacing>",
                        [](const Figure& f) { return f.brush->hasSpacing; }, "brush override read"},
        FigureValueCase{"<FillColor>nonsense</FillColor><FigureFillTextureScale>9"
                        "</FigureFillTextureScale><PhysicsTreatAsSolid>1</PhysicsTreatAsSolid>",
                        [](const Figure& f) {
                            // The bad colour leaves the fill solid black, and the elements after
                            // it are still read.
                            return f.fillGradient == GradientData::fromColor(Qt::black) &&
                                   f.fillTexture->scale == 9;
                        },
                        "bad colour ignored, texture value read"},
        FigureValueCase{"<Segment0><Id>-7</Id><Length>1</Length><Angle>0</Angle></Segment0>"
                        "<Segment1><Id>2</Id><Parent>-7</Parent><Length>1</Length><Angle>0"
                        "</Angle></Segment1>",
                        [](const Figure& f) {
                            // Id -7 is replaced by 3, which no other segment uses, and the second
                            // segment's parent has to follow, or it would point at nothing.
                            return f.segments.size() == 2 && f.segments[0].id == 3 &&
                                   f.segments[1].parent == 3;
                        },
                        "reserved segment ids renumbered with their references"}));

TEST(FigureXml, BrushOfIndexZeroIsNotWritten) {
    Frame frame;
    Figure figure;
    // The override is set on a brush whose index is still 0. That index means the figure has no
    // brush to save, so the override is lost on purpose and must not appear in the text.
    figure.brush.edit().setOverride(BrushSetting::Spacing, 2);
    frame.figures = {figure};
    const QString xml = framesFigures(frame);
    EXPECT_FALSE(xml.contains("Brush")) << xml.toStdString();
    EXPECT_FALSE(readFigure(xml).brush->hasOverrides());
}

TEST(FigureXml, PolyfillsComeBackInStackPositionOrder) {
    // The three elements share the name Polyfill9 and the same draw order, so neither can explain
    // the resulting order. A null position leaves the element out.
    const auto polyfill = [](int id, const char* stackPosition) {
        QString xml = QStringLiteral("<Polyfill9><Id>%1</Id><DrawOrder>1</DrawOrder>").arg(id);
        if (stackPosition)
            xml += QStringLiteral("<StackPosition>%1</StackPosition>").arg(stackPosition);
        return xml + QStringLiteral("</Polyfill9>");
    };
    const Figure ordered = readFigure("<Figure0>" + polyfill(1, "5") + polyfill(2, nullptr) +
                                      polyfill(3, "2") + "</Figure0>");
    // Position 2 comes before position 5, and the polyfill without a position goes last: 3, 1, 2.
    EXPECT_EQ(polyfillIds(ordered), (std::vector<int>{3, 1, 2}));
    const Figure fileOrder = readFigure("<Figure0>" + polyfill(1, nullptr) + polyfill(2, nullptr) +
                                        polyfill(3, nullptr) + "</Figure0>");
    // With no positions at all, the order in the text is kept.
    EXPECT_EQ(polyfillIds(fileOrder), (std::vector<int>{1, 2, 3}));
    // Every polyfill gets its placeholder back.
    EXPECT_EQ(ordered.segments.size(), 3u);
}

TEST(FigureXml, SolidPolyfillColourShowsAfterReading) {
    // Only Color is given, with no paint beside it, so the colour that is drawn has to be taken
    // from it on reading.
    const Figure read =
        readFigure("<Figure0><Polyfill0><Id>1</Id><Color>#ff112233</Color></Polyfill0></Figure0>");
    ASSERT_EQ(read.polyfills.size(), 1u);
    EXPECT_EQ(read.polyfills[0].effectiveColor(), QColor(0x11, 0x22, 0x33));
}

// A hostile file: segments parented in a loop and numbers that are not.
TEST(FigureXml, LoopsAreCutAndNonFiniteNumbersRefused) {
    // Segments 1, 3 and 2 form a loop (1 to 3, 3 to 2, 2 to 1) and segment 4 is its own parent.
    // The words nan, inf, -inf and NaN cover the spellings that number parsing may accept as real
    // doubles.
    const Figure figure =
        readFigure("<Figure0><Scale>nan</Scale><XLocation>inf</XLocation>"
                   "<Segment0><Id>1</Id><Parent>3</Parent><Curve>-inf</Curve>"
                   "<Length>10</Length><Angle>0</Angle></Segment0>"
                   "<Segment1><Id>2</Id><Parent>1</Parent><Ratio>NaN</Ratio>"
                   "<Length>10</Length><Angle>0</Angle></Segment1>"
                   "<Segment2><Id>3</Id><Parent>2</Parent><Length>10</Length><Angle>0</Angle>"
                   "</Segment2>"
                   "<Segment3><Id>4</Id><Parent>4</Parent><Length>10</Length><Angle>0</Angle>"
                   "</Segment3></Figure0>");
    ASSERT_EQ(figure.segments.size(), 4u);
    // Two loops, one cut in each: one link among the first three segments and the link of segment
    // 4 to itself.
    EXPECT_EQ(std::count_if(figure.segments.begin(), figure.segments.end(),
                            [](const Segment& s) { return s.parent == -1; }),
              2);
    EXPECT_EQ(figure.segments[3].parent, -1) << "its own parent";
    // The test asks only that the values are finite, not which value takes the place of a refused
    // one.
    EXPECT_TRUE(std::isfinite(figure.scale));
    EXPECT_TRUE(std::isfinite(figure.location.x()));
    EXPECT_TRUE(std::isfinite(figure.segments[0].curve));
    EXPECT_TRUE(std::isfinite(figure.segments[1].ratio));
    // Segment 3 belongs to the former loop, so its position depends on both the cut link and the
    // refused curve and ratio of its neighbours. One NaN among them would carry through to this
    // point.
    const QPointF end = Utilities::instance().segmentPosition(figure, figure.segments[2]);
    EXPECT_TRUE(std::isfinite(end.x()) && std::isfinite(end.y()));
}
