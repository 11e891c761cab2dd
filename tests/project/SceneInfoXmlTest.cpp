/*
 * Checks that scene settings can be written as XML children and read back, and that the reader
 * turns out-of-range or malformed text into usable values. Write tests capture the writer's output
 * as a string and compare it as text. Read tests wrap children in a root element and offer them to
 * the reader one by one, on top of default settings. The table at the end pairs a piece of XML
 * with a predicate that the resulting settings must meet.
 */
#include "XmlTestSupport.h"

#include "project/SceneInfoXml.h"

#include <gtest/gtest.h>

namespace {

// A child that is absent leaves its default in the result, since the reading starts from default
// settings. An element the reader does not claim is skipped whole, which keeps the loop on the
// direct children.
SceneSettings readInfo(const QString& children) {
    SceneSettings settings;
    XmlAt at("<SceneInfo>" + children + "</SceneInfo>");
    while (at.reader.readNextStartElement())
        if (!readSceneInfoChildXml(at.reader, settings))
            at.reader.skipCurrentElement();
    return settings;
}

} // namespace

TEST(SceneInfoXml, DefaultsWriteOnlyTheAlwaysWrittenChildren) {
    EXPECT_EQ(writtenXml([](XmlWriter& w) { writeSceneInfoXml(w, SceneSettings()); }),
              "<Speed>12</Speed><Width>1920</Width><Height>1080</Height>"
              "<PhysicsCanvasBounds>true</PhysicsCanvasBounds>");
}

TEST(SceneInfoXml, WrittenSettingsReadBack) {
    SceneSettings settings;
    settings.frameRate = 30;
    settings.physicsCanvasBounds = false;
    settings.gravityAngle = 12.345678;
    settings.windTurbulence = 0;
    // The id comes first in each entry and the frame with its frameSet flag last: id 3 at frame 9,
    // set, and id 7 at frame 2, not set.
    settings.explosions = {{3, 0.123456, 2, 3, 4, 5, 9, true}, {7, 1, 2, 3, 4, 5, 2, false}};
    const QString xml = writtenXml([&](XmlWriter& w) { writeSceneInfoXml(w, settings); });
    EXPECT_TRUE(xml.contains("<PhysicsGravityAngle>12.3457</PhysicsGravityAngle>"));
    EXPECT_TRUE(xml.contains("x=\"0.1235\""));
    // The timeline frame is written counting from one and the offset counting from zero, so frame
    // 9 gives 10 and 9.
    EXPECT_TRUE(xml.contains("timelineFrame=\"10\" frameOffset=\"9\""));
    const SceneSettings read = readInfo(xml);
    EXPECT_EQ(read.frameRate, 30);
    EXPECT_FALSE(read.physicsCanvasBounds);
    // Saving is not lossless: 12.345678 was written with six significant digits, so the rounded
    // value is what comes back.
    EXPECT_DOUBLE_EQ(read.gravityAngle, 12.3457);
    EXPECT_EQ(read.windTurbulence, 0);
    ASSERT_EQ(read.explosions.size(), 2u);
    EXPECT_EQ(read.explosions[0].frame, 9);
    EXPECT_TRUE(read.explosions[0].frameSet);
    EXPECT_EQ(read.explosions[1].frame, 2);
    EXPECT_FALSE(read.explosions[1].frameSet);
    // The highest id read is 7, so the next free one is 8, though the settings written never set
    // it.
    EXPECT_EQ(read.nextExplosionId, 8);
}

struct SceneInfoCase {
    const char* children;
    std::function<bool(const SceneSettings&)> holds;
    const char* what;
};

class SceneInfoXmlRead : public testing::TestWithParam<SceneInfoCase> {};

TEST_P(SceneInfoXmlRead, ClampsAndReduces) {
    EXPECT_TRUE(GetParam().holds(readInfo(QString::fromLatin1(GetParam().children))))
        << GetParam().what;
}

// Strengths are held to 0 through 10, while angles wrap round the circle: -90 gives 270 and 720
// gives 0. WindGust and WindTurbulence fill the same field, so the later element decides. Text
// that is no integer gives 0 for the speed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneInfoXmlRead,
    testing::Values(
        SceneInfoCase{"<PhysicsGravityStrength>25</PhysicsGravityStrength>",
                      [](const SceneSettings& s) { return s.gravityStrength == 10; }, "25"},
        SceneInfoCase{"<PhysicsGravityStrength>-3</PhysicsGravityStrength>",
                      [](const SceneSettings& s) { return s.gravityStrength == 0; }, "-3"},
        SceneInfoCase{"<WindStrength>nan</WindStrength>",
                      [](const SceneSettings& s) { return s.windStrength == 0; }, "nan"},
        SceneInfoCase{"<WindAngle>-90</WindAngle>",
                      [](const SceneSettings& s) { return s.windAngle == 270; }, "-90"},
        SceneInfoCase{"<PhysicsGravityAngle>720</PhysicsGravityAngle>",
                      [](const SceneSettings& s) { return s.gravityAngle == 0; }, "720"},
        SceneInfoCase{"<WindGust>4</WindGust>",
                      [](const SceneSettings& s) { return s.windTurbulence == 4; }, "gust"},
        SceneInfoCase{"<WindGust>4</WindGust><WindTurbulence>6</WindTurbulence>",
                      [](const SceneSettings& s) { return s.windTurbulence == 6; }, "later wins"},
        SceneInfoCase{
            "<Speed>fast</Speed><PhysicsCanvasBounds>True</PhysicsCanvasBounds>",
            [](const SceneSettings& s) { return s.frameRate == 0 && !s.physicsCanvasBounds; },
            "bad int, flag only for exactly true"},
        SceneInfoCase{"<Width>2147483647</Width><Height>-5</Height>",
                      [](const SceneSettings& s) { return s.width == 8192 && s.height == 1; },
                      "sides held to the scene-size dialog's range"},
        SceneInfoCase{"<Width>0</Width><Height>8193</Height>",
                      [](const SceneSettings& s) { return s.width == 1 && s.height == 8192; },
                      "one past either end"},
        SceneInfoCase{"<PhysicsExplosions><Explosion id=\"2\" timelineFrame=\"1\"/>"
                      "<Explosion id=\"x\" frameOffset=\"5\"/><Explosion/><Other/>"
                      "</PhysicsExplosions>",
                      [](const SceneSettings& s) {
                          // A timelineFrame of 1 is frame 0 and marks the frame as set; a
                          // frameOffset alone gives frame 5 but leaves it unset. The unreadable id
                          // becomes 0, Other adds nothing, and the highest id, 2, makes the next
                          // one 3.
                          return s.explosions.size() == 3 && s.explosions[0].frame == 0 &&
                                 s.explosions[0].frameSet && s.explosions[1].id == 0 &&
                                 s.explosions[1].frame == 5 && !s.explosions[1].frameSet &&
                                 s.explosions[2].frame == 0 && !s.explosions[2].frameSet &&
                                 s.nextExplosionId == 3;
                      },
                      "explosion frames"}));
