/*
 * Checks how stroke brush overrides survive as XML, both as the elements of a single preset and as
 * the project's whole preset section. The helpers build settings, write them into a string and
 * read such strings back, so the tests compare either exact text or what comes out of a round
 * trip. Dropping an override is right when its fallback gives the same value, so round trips of
 * single presets are judged by effective values. The closing tests cover the preset table on its
 * own and a corpus of stored inputs.
 */
#include "FuzzCorpus.h"
#include "brushes/BrushTestSupport.h"

#include "assets/StrokeBrushSettingsXml.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueGuard.h"
#include "brushes/BrushDefaults.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "io/XmlWriter.h"

#include "io/XmlReader.h"

#include <gtest/gtest.h>

namespace {

using B = BrushSetting;

// The brush index stays inside the settings, so the result can go straight to
// storeProjectBrushPreset, which takes no separate key.
StrokeBrushSettings withOverride(int index, B setting, double value) {
    StrokeBrushSettings settings(index);
    settings.setOverride(setting, value);
    return settings;
}

// The Preset wrapper gives the settings writer an open parent element. Settings that write nothing
// therefore come out as "<Preset/>", which the tests compare literally.
QString settingsXml(const StrokeBrushSettings& settings) {
    QByteArray text;
    XmlWriter writer(&text);
    writer.writeStartElement("Preset");
    writeStrokeBrushSettingsXml(writer, settings);
    writer.writeEndElement();
    return QString::fromUtf8(text);
}

// Reads every child of the single element in text into settings of the index.
StrokeBrushSettings readSettingsXml(const QString& text, int index) {
    // The index comes from the caller because settingsXml writes no index attribute into its
    // wrapper.
    StrokeBrushSettings settings(index);
    XmlReader reader(text);
    // Steps into the wrapper, so that the loop visits its children and stops at its end tag.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        // Copied before the text is read: readElementText() moves the reader on, and C++ does not
        // fix the order in which call arguments are evaluated.
        const QString name = reader.name().toString();
        readStrokeBrushSettingsXml(settings, name, reader.readElementText());
    }
    return settings;
}

QString presetsXml(const ProjectBrushPresets& table) {
    QByteArray text;
    XmlWriter writer(&text);
    writer.writeStartElement("body");
    writeStrokeBrushPresetsXml(table, writer);
    writer.writeEndElement();
    return QString::fromUtf8(text);
}

// found reports what the section reader returned, and stays false when the body holds no
// StrokeBrushPresets element.
ProjectBrushPresets readPresetsXml(const QString& text, bool* found = nullptr) {
    ProjectBrushPresets table;
    // The entry 999 tells a reader that replaces the table from one that adds to it: it is gone
    // once a section was read and still there when none was.
    table.insert(999, withOverride(999, B::Spacing, 1.0)); // emptied by the reader
    XmlReader reader(text);
    reader.readNextStartElement(); // body
    bool read = false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("StrokeBrushPresets"))
            read = readStrokeBrushPresetsXml(table, reader);
        else
            reader.skipCurrentElement();
    }
    if (found)
        *found = read;
    return table;
}

// Compares through effectiveValue, so an override on one side and an equal fallback on the other
// count as the same. The comparison is exact, with no tolerance for rounding in the text.
void expectSameEffectiveValues(const StrokeBrushSettings& a, const StrokeBrushSettings& b) {
    for (const BrushSettingInfo& info : brushSettingInfos())
        EXPECT_EQ(effectiveValue(a, info.setting), effectiveValue(b, info.setting)) << info.xmlName;
}

} // namespace

struct NameCase {
    const char* name;
    bool recognised;
};

class SettingNames : public ::testing::TestWithParam<NameCase> {};

// A recognised name must set Spacing and nothing else, and a refused one must leave the settings
// as built. "FigureBrushSpacing" loses its prefix and lands on Spacing, while "brushSpacing" keeps
// its lower-case prefix and matches no setting.
TEST_P(SettingNames, PrefixesAreStrippedCaseSensitively) {
    StrokeBrushSettings settings(104);
    EXPECT_EQ(readStrokeBrushSettingsXml(settings, GetParam().name, "0.25"), GetParam().recognised);
    if (GetParam().recognised) {
        EXPECT_EQ(settings, withOverride(104, B::Spacing, 0.25));
    } else {
        EXPECT_EQ(settings, StrokeBrushSettings(104));
    }
}

// The Texture cases show that a valid prefix is not enough: what remains after stripping must
// itself name a setting.
INSTANTIATE_TEST_SUITE_P(
    BrushXml, SettingNames,
    ::testing::Values(NameCase{"Spacing", true}, NameCase{"BrushSpacing", true},
                      NameCase{"FigureBrushSpacing", true}, NameCase{"spacing", false},
                      NameCase{"brushSpacing", false}, NameCase{"BRUSHSpacing", false},
                      NameCase{"FIGUREBRUSHSpacing", false}, NameCase{"BrushTexture", false},
                      NameCase{"FigureBrushTexture", false}, NameCase{"Texture", false}));

TEST(BrushXml, ValuesThatDoNotParseOrAreOutOfReason) {
    // Starts with an override of 3, so that the failed parse of "2.5" can be seen to clear it: the
    // flag goes and the value returns to 0.
    StrokeBrushSettings settings = withOverride(104, B::CountPerStep, 3);
    EXPECT_FALSE(readStrokeBrushSettingsXml(settings, "CountPerStep", "2.5"));
    EXPECT_FALSE(settings.hasCountPerStep);
    EXPECT_EQ(settings.countPerStep, 0);
    EXPECT_FALSE(readStrokeBrushSettingsXml(settings, "Spacing", "nan"));
    EXPECT_FALSE(readStrokeBrushSettingsXml(settings, "Spacing", "inf"));
    EXPECT_FALSE(settings.hasSpacing);
    // A number that parses but lies outside the range is accepted and clamped: 2147483647 still
    // fits an int and becomes 12, and a tile scale of 0 becomes 16.
    EXPECT_TRUE(readStrokeBrushSettingsXml(settings, "BrushCountPerStep", "2147483647"));
    EXPECT_EQ(settings.countPerStep, 12);
    EXPECT_TRUE(readStrokeBrushSettingsXml(settings, "TileScale", "0"));
    EXPECT_EQ(settings.tileScale, 16.0);
    EXPECT_TRUE(readStrokeBrushSettingsXml(settings, "OrientationMode", " 2 "));
    EXPECT_EQ(settings.orientationMode, 2);
}

TEST(BrushXml, WriterLeavesOutOverridesThatChangeNothing) {
    EXPECT_EQ(settingsXml(StrokeBrushSettings(3)), QString("<Preset/>"));
    EXPECT_EQ(settingsXml(withOverride(104, B::Spacing, defaultSpacing(104))),
              QString("<Preset/>"));
    // A tile scale 0.0000005 above 128 counts as unchanged and one 0.01 above is written, so the
    // writer's comparison has a tolerance somewhere between the two.
    EXPECT_EQ(settingsXml(withOverride(3, B::TileScale, 128.0000005)), QString("<Preset/>"));
    EXPECT_EQ(settingsXml(withOverride(3, B::TileScale, 128.01)),
              QString("<Preset><TileScale>128.01</TileScale></Preset>"));
    // CountPerStep is set before AngleOffset but written after it: the writer has its own element
    // order, independent of the order of the setOverride calls.
    StrokeBrushSettings mixed(104);
    mixed.setOverride(B::Spacing, 2.0);
    mixed.setOverride(B::CountPerStep, 4);
    mixed.setOverride(B::AngleOffset, 0.1);
    EXPECT_EQ(settingsXml(mixed),
              QString("<Preset><Spacing>2</Spacing><AngleOffset>0.1</AngleOffset>"
                      "<CountPerStep>4</CountPerStep></Preset>"));
}

// Overrides that equal the per-brush default but not the real fallback (a pack
// preset, a texture's own tile size) must be written, or a reload would change
// the effective value.
TEST(BrushXml, RoundTripsKeepEveryEffectiveValue) {
    // Declared before anything is registered, so it is destroyed after the other locals of this
    // test.
    const BrushCatalogueGuard catalogue;
    const int stamp = registerBundledStampBrush({solidPixmap(64, 64, Qt::white)}, "P", {}, {});
    // Makes 0.9 and 40 the fallbacks of this stamp. An override at the stamp's ordinary default
    // spacing now does change the result, and a hue jitter of 40 does not.
    StrokeBrushSettings preset(stamp);
    preset.setOverride(B::Spacing, 0.9);
    preset.setOverride(B::HueJitter, 40.0);
    setBundledBrushDefaults(preset);
    const int wide =
        registerUserTileTextureBrush(solidPixmap(300, 90, Qt::gray), -1, "W", 300, 90, false);

    StrokeBrushSettings onStamp(stamp);
    onStamp.setOverride(B::Spacing, defaultSpacing(stamp));
    onStamp.setOverride(B::HueJitter, 40.0);
    onStamp.setOverride(B::AspectRatio, 0.5);
    StrokeBrushSettings everything(102);
    for (const BrushSettingInfo& info : brushSettingInfos())
        everything.setOverride(info.setting, info.intValue ? 2.0 : 0.3125);
    // The reader raises a tile scale of 0 to 16, so the loop's 0.3125 would lie below the range it
    // keeps; 100 lies within it.
    everything.setOverride(B::TileScale, 100.0);
    everything.setOverride(B::WidthJitterSpacing, 5.0);
    // The last value has fifteen significant digits, so a writer that rounded to fewer would fail
    // the exact comparison.
    for (const StrokeBrushSettings& settings :
         {onStamp, withOverride(wide, B::TileScale, 128.0), withOverride(3, B::Rotation, 33.3),
          everything, withOverride(52, B::WidthJitterAmount, 0.123456789012345)}) {
        SCOPED_TRACE(settings.brushIndex);
        expectSameEffectiveValues(readSettingsXml(settingsXml(settings), settings.brushIndex),
                                  settings);
    }
    // The pack preset already gives 40, so the writer drops this override and the effective value
    // still holds.
    EXPECT_FALSE(readSettingsXml(settingsXml(onStamp), stamp).hasHueJitter);
}

TEST(BrushXml, PresetSectionRoundTrip) {
    ProjectBrushPresets table;
    storeProjectBrushPreset(table, withOverride(104, B::Spacing, 1.5));
    storeProjectBrushPreset(table, withOverride(3, B::Rotation, 45.0));
    // An override that equals the default is still stored, hence three entries here. It is written
    // as an empty Preset element, and the reader drops a preset that ends up without overrides,
    // hence two entries after reading.
    storeProjectBrushPreset(table, withOverride(110, B::Spacing, defaultSpacing(110)));
    ASSERT_EQ(table.size(), 3);

    const QString text = presetsXml(table);
    EXPECT_TRUE(text.contains("<Preset index=\"104\" kind=\"builtin-stamp\" id=\"stamp/spatter\">"
                              "<Spacing>1.5</Spacing></Preset>"));
    EXPECT_TRUE(
        text.contains("<Preset index=\"110\" kind=\"builtin-stamp\" id=\"stamp/blossom\"/>"));
    bool found = false;
    const ProjectBrushPresets read = readPresetsXml(text, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(read.size(), 2);
    EXPECT_EQ(read.value(104), table.value(104));
    EXPECT_EQ(read.value(3), table.value(3));
    EXPECT_FALSE(read.contains(110));

    // An empty table writes no section at all. Reading such a body does not clear the table that
    // was passed in.
    EXPECT_EQ(presetsXml({}), QString("<body/>"));
    EXPECT_TRUE(readPresetsXml("<body/>").contains(999)); // section absent: untouched here
}

TEST(BrushXml, PresetSectionReaderSkipsWhatItCannotPlace) {
    const QString text = QStringLiteral(
        "<body><StrokeBrushPresets>"
        "<Other><Spacing>3</Spacing></Other>"
        "<Preset index=\"-1\"><Spacing>1</Spacing></Preset>"
        "<Preset index=\"x\" kind=\"builtin-tile\" "
        "id=\"tile/grain\"><Rotation>10</Rotation></Preset>"
        "<Preset index=\"113\" kind=\"bundled-stamp\" id=\"no/such/stamp\"><Spacing>1</Spacing>"
        "</Preset>"
        "<Preset index=\"105\"><Spacing>1</Spacing><Unknown>4</Unknown></Preset>"
        "<Preset index=\"105\"><Spacing>2</Spacing></Preset>"
        "<Preset index=\"106\"><CountPerStep>2.5</CountPerStep></Preset>"
        "</StrokeBrushPresets></body>");
    // Two presets survive. Index "x" is no number, but the kind and id place that preset at 4. The
    // unknown stamp id rules out 113 although its number is valid. The second preset for 105
    // replaces the first, and 106 is left without an override because 2.5 is no whole number.
    const ProjectBrushPresets table = readPresetsXml(text);
    EXPECT_EQ(table.keys().size(), 2);
    EXPECT_EQ(table.value(4), withOverride(4, B::Rotation, 10.0));
    EXPECT_EQ(table.value(105), withOverride(105, B::Spacing, 2.0));

    // On any other element the section reader returns false before touching the table, so an
    // existing entry stays.
    ProjectBrushPresets untouched;
    untouched.insert(1, withOverride(1, B::Rotation, 1.0));
    XmlReader reader("<Other/>");
    reader.readNextStartElement();
    EXPECT_FALSE(readStrokeBrushPresetsXml(untouched, reader));
    EXPECT_EQ(untouched.size(), 1);

    // A truncated section keeps what was read before the break.
    const ProjectBrushPresets truncated = readPresetsXml(
        "<body><StrokeBrushPresets><Preset index=\"104\"><Spacing>1.5</Spacing></Preset>"
        "<Preset index=\"103\"><Spac");
    EXPECT_EQ(truncated.value(104), withOverride(104, B::Spacing, 1.5));
}

TEST(BrushXml, ProjectPresetTable) {
    ProjectBrushPresets table;
    storeProjectBrushPreset(table, withOverride(-2, B::Spacing, 1.0));
    EXPECT_TRUE(table.isEmpty());
    // A rotation of 0 is kept because an override is present; presence decides, not whether the
    // value is zero. Storing settings without overrides, as done below for 7, removes the entry
    // instead.
    storeProjectBrushPreset(table, withOverride(7, B::Rotation, 0.0));
    EXPECT_TRUE(table.contains(7));
    EXPECT_EQ(projectBrushPreset(table, 7), withOverride(7, B::Rotation, 0.0));
    EXPECT_EQ(projectBrushPreset(table, 8), StrokeBrushSettings(8));
    storeProjectBrushPreset(table, StrokeBrushSettings(7));
    EXPECT_FALSE(table.contains(7));
    storeProjectBrushPreset(table, withOverride(9, B::Rotation, 5.0));
    EXPECT_TRUE(removeProjectBrushPreset(table, 9));
    EXPECT_FALSE(removeProjectBrushPreset(table, 9));
}

TEST(BrushXml, EveryFuzzInputKeepsTheTableWhole) {
    const auto corpus = fuzzCorpus("brush_xml");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        XmlReader reader(bytes);
        // The section reader looks at the element the reader stands on, so the loop goes to the
        // first start tag. The atEnd() test ends it for input that has none.
        while (!reader.atEnd() && !reader.isStartElement())
            reader.readNext();
        ProjectBrushPresets table;
        readStrokeBrushPresetsXml(table, reader);
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            // Whether an input is accepted does not matter here. Whatever was stored must have a
            // key of at least 0 that equals the index inside its settings.
            EXPECT_GE(it.key(), 0) << name.toStdString();
            EXPECT_EQ(it.value().brushIndex, it.key()) << name.toStdString();
        }
    }
}
