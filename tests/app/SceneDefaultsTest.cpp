/*
 * Checks how the default canvas background and the default interpolation are written, read and
 * replaced by fallbacks. The first tests turn GradientData into XML text and back without any
 * settings. The fixture's tests store raw values under the settings keys and then read them
 * through readDefaultCanvasBackground and readDefaultInterpolation. A missing key, an unusable
 * value and a null store are separate cases, and they do not all end in the same default.
 */
#include "core/frames/Interpolation.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Builds a paint with stops at 0 and 1, so the expected values and the text under test come from
// the same construction.
GradientData twoStops(QColor start, QColor end, int type, double angle)
{
    GradientData paint;
    paint.setStops({{0.0, start}, {1.0, end}});
    paint.setType(type);
    paint.setAngle(angle);
    return paint;
}

TEST(SceneDefaults, FragmentsRoundTrip)
{
    const GradientData radial = twoStops(Qt::red, Qt::blue, 1, 45.0);
    const QString text = backgroundGradientToXml(radial);
    EXPECT_EQ(text, QStringLiteral("<BackgroundGradient type=\"1\" angle=\"45.000\" direction=\"4\">"
                                   "<Stop position=\"0.000\" color=\"#ffff0000\"/>"
                                   "<Stop position=\"1.000\" color=\"#ff0000ff\"/>"
                                   "</BackgroundGradient>"));
    // The fallback passed here is a default paint, unlike the red and blue one, so equality shows
    // that the text itself was read.
    EXPECT_EQ(parseBackgroundGradient(text, GradientData()), radial);

    // A linear paint keeps its angle and writes the nearest direction code.
    const QString linear = backgroundGradientToXml(twoStops(Qt::red, Qt::blue, 0, 60.0));
    EXPECT_TRUE(linear.contains(QStringLiteral("angle=\"60.000\" direction=\"0\""))) << qPrintable(linear);

    // A paint without stops has no fragment at all: the writer gives an empty string instead of an
    // element without children.
    GradientData empty;
    empty.stops.clear();
    EXPECT_TRUE(backgroundGradientToXml(empty).isEmpty());
    EXPECT_EQ(backgroundGradientToXml(fallbackCanvasBackground()),
              QStringLiteral("<BackgroundGradient type=\"0\" angle=\"90.000\" direction=\"0\">"
                             "<Stop position=\"0.000\" color=\"#fff2f2f0\"/></BackgroundGradient>"));
}

TEST(SceneDefaults, FragmentsReadWithTheirAttributeRules)
{
    // None of the parsed rows contains green, so a result equal to this paint can only be the
    // fallback.
    const GradientData fallback = GradientData::fromColor(Qt::green);
    struct Case {
        const char* text;
        int type;
        double angle;
        std::vector<GradientStop> stops; // empty: the fallback
    };
    const QColor white(255, 255, 255);
    const std::vector<Case> cases = {
        // "direction" alone turns a linear paint.
        {"<BackgroundGradient direction=\"1\"><Stop position=\"0\" color=\"#000000\"/></BackgroundGradient>",
         0, 270.0, {{0.0, Qt::black}}},
        // With "type", "direction" is ignored and a missing angle stays 90.
        {"<BackgroundGradient type=\"0\" direction=\"3\"><Stop position=\"0\" color=\"#000000\"/></BackgroundGradient>",
         0, 90.0, {{0.0, Qt::black}}},
        // Invalid colours become white, positions are clamped.
        {"<BackgroundGradient type=\"0\" angle=\"90\"><Stop position=\"-2\" color=\"nonsense\"/>"
         "<Stop position=\"7\"/><Other><Stop position=\"0.5\"/></Other></BackgroundGradient>",
         0, 90.0, {{0.0, white}, {1.0, white}}},
        {"<BackgroundGradient type=\"1\"/>", 0, 0, {}},
        {"<Gradient type=\"0\"><Stop position=\"0\" color=\"#000000\"/></Gradient>", 0, 0, {}},
        {"<backgroundgradient type=\"0\"><Stop position=\"0\" color=\"#000000\"/></backgroundgradient>", 0, 0, {}},
        {"not xml at all", 0, 0, {}},
        {"", 0, 0, {}},
    };
    for (const Case& c : cases) {
        const GradientData paint = parseBackgroundGradient(QString::fromUtf8(c.text), fallback);
        // Rows without expected stops compare the whole paint with the fallback, so their type and
        // angle of 0 are fillers that no check reads.
        if (c.stops.empty()) {
            EXPECT_EQ(paint, fallback) << c.text;
            continue;
        }
        EXPECT_EQ(paint.type, c.type) << c.text;
        EXPECT_DOUBLE_EQ(paint.angle, c.angle) << c.text;
        // Fatal on purpose: the loop below indexes the parsed stops by the expected count, which
        // would run past the end of a shorter list.
        ASSERT_EQ(paint.stops.size(), c.stops.size()) << c.text;
        for (size_t i = 0; i < c.stops.size(); ++i) {
            EXPECT_DOUBLE_EQ(paint.stops[i].position, c.stops[i].position) << c.text;
            EXPECT_EQ(paint.stops[i].color, c.stops[i].color) << c.text;
        }
    }
}

class SceneDefaultsSettings : public ::testing::Test {
protected:
    // A null value removes the key.
    void set(const QString& key, const QString& value)
    {
        // Null and empty differ here: an empty but non-null string would be stored as a value,
        // while null takes the key out. The sync writes the removal out before the next read.
        if (value.isNull()) {
            QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                           QStringLiteral("Vexlora"));
            file.remove(key);
            file.sync();
        } else {
            store.updateSettingString(key, value);
        }
    }
    SettingsStore store;
};

TEST_F(SceneDefaultsSettings, BackgroundReadsTheGradientFirstThenTheColour)
{
    // The default paint is what a stored but unusable gradient gives. The colour is then not
    // consulted: the row with an element without stops and #7B2CBF still expects this paint, not
    // the purple one.
    const GradientData white;
    struct Case {
        QString gradient;
        QString color;
        GradientData expected;
    };
    const std::vector<Case> cases = {
        {backgroundGradientToXml(twoStops(Qt::red, Qt::blue, 1, 0)), QStringLiteral("#7B2CBF"),
         twoStops(Qt::red, Qt::blue, 1, 0)},
        {QStringLiteral("<BackgroundGradient type=\"1\"/>"), QStringLiteral("#7B2CBF"), white},
        {QStringLiteral("<Other/>"), QString(), white},
        {QStringLiteral("garbage"), QString(), white},
        {QString(), QStringLiteral("#7B2CBF"), GradientData::fromColor(QColor(0x7B, 0x2C, 0xBF))},
        {QString(), QStringLiteral("not a colour"), fallbackCanvasBackground()},
        {QString(), QString(), fallbackCanvasBackground()},
    };
    // Both keys are set or removed in each round, so no row sees a value left by the row before
    // it.
    for (const Case& c : cases) {
        set(defaultCanvasGradientKey(), c.gradient.isEmpty() ? QString() : c.gradient);
        set(defaultCanvasColorKey(), c.color);
        EXPECT_EQ(readDefaultCanvasBackground(&store), c.expected)
            << qPrintable(c.gradient) << " / " << qPrintable(c.color);
    }
    EXPECT_EQ(readDefaultCanvasBackground(nullptr), fallbackCanvasBackground());
}

TEST_F(SceneDefaultsSettings, InterpolationIsClampedToThePresets)
{
    // The range is 0 to 16: 25 comes down to 16 and -3 up to 0. Text that is no number reads as 0,
    // while a missing key gives the default of 1.
    const std::vector<std::pair<QString, int>> cases = {
        {QStringLiteral("25"), 16}, {QStringLiteral("-3"), 0}, {QStringLiteral("7"), 7},
        {QStringLiteral("abc"), 0}, {QString(), 1},
    };
    for (const auto& [stored, expected] : cases) {
        set(defaultInterpolationKey(), stored);
        EXPECT_EQ(readDefaultInterpolation(&store), expected) << qPrintable(stored);
    }
    // Without a store the result is the same as for a missing key.
    EXPECT_EQ(readDefaultInterpolation(nullptr), 1);
}

} // namespace
