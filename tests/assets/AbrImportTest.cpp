// A Photoshop brush file coming in: each brush becomes one of the user's
// stamps with a preset whose settings are its shape and dynamics, bounded to
// what a stroke can take.
#include "assets/AbrImport.h"
#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "io/JsonFiles.h"

#include "AbrTestFile.h"
#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace abr;

namespace {

// Each case changes a default AbrBrush in a lambda called on the spot, converts it and looks at
// one setting. Values that are too large or too small go to the nearest bound, while numbers that
// are not finite take a default. A dynamic whose switch is off leaves its setting unset instead of
// storing 0.
TEST(AbrImport, SettingsAreMappedAndClamped) {
    const struct {
        const char* what;
        AbrBrush brush;
        // The side of the stamp cell the diameter is divided by; with 0 the tip's own size is
        // used.
        int cellSize;
        BrushSetting setting;
        double value; // NaN: left unset
    } cases[] = {
        {"spacing 25",
         [] {
             // Spacing comes as a percentage and is stored as a fraction: 25 / 100 = 0.25.
             AbrBrush b;
             b.spacing = 25;
             return b;
         }(),
         64, BrushSetting::Spacing, 0.25},
        {"spacing 0",
         [] {
             // Zero is raised to the lower bound of 0.01.
             AbrBrush b;
             b.spacing = 0;
             return b;
         }(),
         64, BrushSetting::Spacing, 0.01},
        {"spacing 2000",
         [] {
             // 2000 / 100 = 20, held to the upper bound of 10.
             AbrBrush b;
             b.spacing = 2000;
             return b;
         }(),
         64, BrushSetting::Spacing, 10},
        {"spacing NaN",
         [] {
             // NaN takes the default of 25 percent, not a bound. Comparisons with NaN are false,
             // so limiting alone could let it through.
             AbrBrush b;
             b.spacing = std::nan("");
             return b;
         }(),
         64, BrushSetting::Spacing, 0.25},
        {"angle",
         [] {
             // Degrees go through unchanged, sign included.
             AbrBrush b;
             b.angle = -35;
             return b;
         }(),
         64, BrushSetting::AngleOffset, -35},
        {"angle infinite",
         [] {
             // An infinite angle becomes 0.
             AbrBrush b;
             b.angle = INFINITY;
             return b;
         }(),
         64, BrushSetting::AngleOffset, 0},
        {"diameter over the cell",
         [] {
             // The multiplier scales the cell up to the brush: 300 / 256 is about 1.17, so values
             // over 1 are normal.
             AbrBrush b;
             b.diameter = 300;
             return b;
         }(),
         256, BrushSetting::SizeMultiplier, 300.0 / 256},
        {"diameter over the tip without a cell",
         [] {
             // The longer side of the tip counts: 100 / 50 = 2, where the width would have given
             // 10.
             AbrBrush b;
             b.diameter = 100;
             b.tip = QImage(10, 50, QImage::Format_ARGB32);
             return b;
         }(),
         0, BrushSetting::SizeMultiplier, 2},
        {"tiny diameter",
         [] {
             // 0.1 / 64 is about 0.0016, raised to 0.02.
             AbrBrush b;
             b.diameter = 0.1;
             return b;
         }(),
         64, BrushSetting::SizeMultiplier, 0.02},
        {"huge diameter",
         [] {
             // 1e9 / 64 is over 15 million, held to 100.
             AbrBrush b;
             b.diameter = 1e9;
             return b;
         }(),
         64, BrushSetting::SizeMultiplier, 100},
        {"roundness 3",
         [] {
             // 3 percent would be 0.03; the narrowest ratio stored is 0.05.
             AbrBrush b;
             b.roundness = 3;
             return b;
         }(),
         64, BrushSetting::AspectRatio, 0.05},
        {"roundness 100", AbrBrush(), 64, BrushSetting::AspectRatio, 1},
        {"free angle", AbrBrush(), 64, BrushSetting::OrientationMode, 0},
        {"follows the stroke",
         [] {
             AbrBrush b;
             b.angleFollowsDirection = true;
             return b;
         }(),
         64, BrushSetting::OrientationMode, 1},
        {"size jitter off",
         [] {
             // The amount is given but sizeJitterOn stays false, so nothing may be stored.
             AbrBrush b;
             b.sizeJitter = 50;
             return b;
         }(),
         64, BrushSetting::ScaleJitter, NAN},
        {"size jitter 250",
         [] {
             // 250 percent would be 2.5, held to 1.
             AbrBrush b;
             b.sizeJitterOn = true;
             b.sizeJitter = 250;
             return b;
         }(),
         64, BrushSetting::ScaleJitter, 1},
        {"angle jitter 50",
         [] {
             // The percentage is of a full turn: half of 360 degrees is 180.
             AbrBrush b;
             b.angleJitterOn = true;
             b.angleJitter = 50;
             return b;
         }(),
         64, BrushSetting::AngleJitter, 180},
        {"angle jitter 150",
         [] {
             // 150 percent would be 540 degrees, held to one turn.
             AbrBrush b;
             b.angleJitterOn = true;
             b.angleJitter = 150;
             return b;
         }(),
         64, BrushSetting::AngleJitter, 360},
        {"scatter without a count",
         [] {
             // With scatter on and no count given, a step still places one stamp.
             AbrBrush b;
             b.scatterOn = true;
             b.scatter = 150;
             return b;
         }(),
         64, BrushSetting::CountPerStep, 1},
        {"scatter 150",
         [] {
             AbrBrush b;
             b.scatterOn = true;
             b.scatter = 150;
             return b;
         }(),
         64, BrushSetting::ScatterAmount, 1.5},
        {"scatter count 40",
         [] {
             // 40 stamps a step are cut to 16.
             AbrBrush b;
             b.scatterOn = true;
             b.count = 40;
             return b;
         }(),
         64, BrushSetting::CountPerStep, 16},
        {"hue 20",
         [] {
             // The percentage is of 180 degrees here, not of 360 as for the angle: 0.2 * 180 = 36.
             AbrBrush b;
             b.colorDynamicsOn = true;
             b.hue = 20;
             return b;
         }(),
         64, BrushSetting::HueJitter, 36},
        {"saturation 150",
         [] {
             // Saturation keeps its percentage scale, unlike opacity below, and is held to 100.
             AbrBrush b;
             b.colorDynamicsOn = true;
             b.saturation = 150;
             return b;
         }(),
         64, BrushSetting::SaturationJitter, 100},
        {"brightness -5",
         [] {
             // A negative amount becomes 0 but is still stored, because colour dynamics are
             // switched on.
             AbrBrush b;
             b.colorDynamicsOn = true;
             b.brightness = -5;
             return b;
         }(),
         64, BrushSetting::LightnessJitter, 0},
        {"opacity 30",
         [] {
             AbrBrush b;
             b.opacityJitterOn = true;
             b.opacityJitter = 30;
             return b;
         }(),
         64, BrushSetting::AlphaJitter, 0.3},
    };
    for (const auto& c : cases) {
        const StrokeBrushSettings settings =
            abrBrushToStrokeBrushSettings(c.brush, 123, c.cellSize);
        EXPECT_EQ(settings.brushIndex, 123);
        // NaN equals nothing, itself included, so the unset cases have to branch off before the
        // comparison by value.
        if (std::isnan(c.value)) {
            EXPECT_FALSE(settings.isSet(c.setting)) << c.what;
            continue;
        }
        ASSERT_TRUE(settings.isSet(c.setting)) << c.what;
        EXPECT_NEAR(settings.storedValue(c.setting), c.value, 1e-9) << c.what;
    }
    // A default brush must leave these settings unset, not set to a neutral value.
    const StrokeBrushSettings plain = abrBrushToStrokeBrushSettings(AbrBrush(), 123, 64);
    for (BrushSetting unset :
         {BrushSetting::TileScale, BrushSetting::Rotation, BrushSetting::EndFade,
          BrushSetting::WidthJitterAmount, BrushSetting::WidthJitterSpacing,
          BrushSetting::HueJitter, BrushSetting::AlphaJitter})
        EXPECT_FALSE(plain.isSet(unset));
}

// The tip is 128 px wide with its centre at 64 and a radius of 58.88 px. At full hardness it is
// opaque to 0.98 of that, about 57.7 px, so the samples at 56 and 59 px lie on either side of the
// narrow edge.
TEST(AbrImport, RoundTipsFollowHardnessAndRoundness) {
    const QImage hard = renderAbrRoundTip(100, 100);
    ASSERT_EQ(hard.size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(hard.pixel(64, 64)), 255);
    // The colour is plain white; the shape is carried by alpha alone.
    EXPECT_EQ(hard.pixel(64, 64) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(qAlpha(hard.pixel(64 + 56, 64)), 255) << "opaque out to 0.98 of the radius";
    EXPECT_EQ(qAlpha(hard.pixel(64 + 59, 64)), 0) << "outside the 58.88 px radius";
    EXPECT_EQ(qAlpha(hard.pixel(2, 2)), 0);

    // Roundness 50 halves the height and leaves the width. 27 px is 0.92 of the 29.44 px semi-axis
    // and still opaque, 30 px is outside.
    const QImage flat = renderAbrRoundTip(100, 50);
    EXPECT_EQ(qAlpha(flat.pixel(64 + 56, 64)), 255);
    EXPECT_EQ(qAlpha(flat.pixel(64, 64 + 27)), 255);
    EXPECT_EQ(qAlpha(flat.pixel(64, 64 + 30)), 0) << "the vertical semi-axis is 29.44 px";
    // Roundness 0 would leave no height at all, so it is drawn as 1.
    EXPECT_EQ(renderAbrRoundTip(100, 0), renderAbrRoundTip(100, 1));
    EXPECT_EQ(renderAbrRoundTip(NAN, NAN), hard) << "numbers that are not finite take defaults";

    const QImage soft = renderAbrRoundTip(0, 100);
    // 29 px is about 0.49 of the radius, where a straight fall from 255 would give about 129. The
    // range around it leaves the exact curve open.
    const int middle = qAlpha(soft.pixel(64 + 29, 64));
    EXPECT_GT(middle, 100);
    EXPECT_LT(middle, 160) << "a soft tip fades from its centre";
}

TEST(AbrImport, UnsupportedFeaturesAreNamedInOrder) {
    AbrBrush brush;
    EXPECT_TRUE(abrUnsupportedFeatures(brush).isEmpty());
    // Set in another order than the one expected, which shows that the list has an order of its
    // own.
    brush.noiseOrAirbrush = true;
    brush.dualBrush = true;
    brush.wetEdges = true;
    EXPECT_EQ(abrUnsupportedFeatures(brush),
              QStringLiteral("dual brush, wet edges, noise/airbrush"));
}

// Gives each test an empty stamp store and library, and makes the store the one the brush code
// finds. The importer reaches the stamps only through that shared pointer, so it must be in place
// before an import and gone before the store is.
class AbrImportFiles : public ::testing::Test {
protected:
    void SetUp() override { brushAssetSources().userStamps = &stamps; }
    void TearDown() override {
        // The shared pointer would otherwise outlive the store it points to.
        brushAssetSources().userStamps = nullptr;
        // The catalogue entries of the stamps are not the store's own: each is removed by its
        // index, or later tests would still find it.
        for (const UserStamp& stamp : stamps.stamps)
            removeUserStamp(stamp.brushIndex);
        // Takes away the saved stamps, and the file one test puts in the place of their folder.
        QDir(settingsFolderPath()).removeRecursively();
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // An EXPECT, as an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes reach the disk when file is destroyed at the return, before an importer opens
        // the path.
        file.write(bytes);
        return path;
    }
    QStringList presetNames() const {
        QStringList names;
        for (const BrushLibraryEntry& entry : library.entries())
            names.append(entry.name);
        return names;
    }

    QTemporaryDir dir;
    UserStampStore stamps;
    BrushLibrary library;
};

// Three imports go into the same library, so the later checks look only at the presets added last.
TEST_F(AbrImportFiles, UnnamedBrushesTakeTheFileName) {
    const QByteArray one = legacyFile(1, {{2, legacySampled(1, {}, flatTip(8, 8, 255))}});
    PackImportResult result = importAbrBrushes(library, write("Grunge.abr", one));
    ASSERT_TRUE(result.errorMessage.isEmpty()) << result.errorMessage.toStdString();
    EXPECT_EQ(result.importedCount, 1);
    ASSERT_EQ(stamps.stamps.size(), 1);
    EXPECT_EQ(stamps.stamps[0].name, QStringLiteral("Brush 1"))
        << "the reader names legacy brushes";
    const QImage opaque = stampVariantPixmap(stamps.stamps[0].brushIndex, 0).toImage();
    EXPECT_GT(qAlpha(opaque.pixel(opaque.width() / 2, opaque.height() / 2)), 250)
        << "a tip without transparency is not read as a light picture";

    // A name of one space counts as no name. Several unnamed brushes are numbered from 1 after the
    // file name, which loses only its last suffix: Grunge.two.abr gives "Grunge.two 1".
    const QByteArray three = blockFile(
        1, block("desc", descriptor({{"Brsh", list({brushEntry("", "", 10), brushEntry(" ", "", 20),
                                                    brushEntry("", "", 30)})}})));
    result = importAbrBrushes(library, write("Grunge.two.abr", three));
    EXPECT_EQ(result.importedCount, 3);
    // Skips the preset of the first import.
    EXPECT_EQ(presetNames().mid(1), QStringList({"Grunge.two 1", "Grunge.two 2", "Grunge.two 3"}));

    // A brush alone in its file takes the file name without a number.
    const QByteArray single =
        blockFile(1, block("desc", descriptor({{"Brsh", list({brushEntry("", "", 10)})}})));
    result = importAbrBrushes(library, write("Grunge.abr", single));
    EXPECT_EQ(result.importedCount, 1);
    EXPECT_EQ(presetNames().last(), QStringLiteral("Grunge"));
    EXPECT_EQ(stamps.stamps.last().name, QStringLiteral("Grunge"));
    ASSERT_TRUE(QFile::exists(userStampsFilePath())) << "the new stamps are saved at once";
}

TEST_F(AbrImportFiles, StampsCarryTheTipAndThePresetItsSettings) {
    // An opaque square tip, mirrored left-right: its left column is empty.
    QByteArray samples(16 * 16, char(255));
    // Samples run row by row, so y * 16 + 15 is the last column of each row. The flipX below
    // should bring that gap to the first column.
    for (int y = 0; y < 16; ++y)
        samples[y * 16 + 15] = 0;
    const QByteArray file = blockFile(
        1,
        sampBlock({{"sq", tip(16, 16, samples)}}) +
            block("desc", descriptor({{"Brsh", list({object({
                                                   {"Nm  ", text("Square")},
                                                   {"Brsh", object({{"Dmtr", number(300)},
                                                                    {"flipX", boolean(true)},
                                                                    {"sampledData", text("sq")}})},
                                                   {"useTexture", boolean(true)},
                                               })})}})));
    const PackImportResult result = importAbrBrushes(library, write("Square.abr", file));
    ASSERT_EQ(result.importedCount, 1) << result.errorMessage.toStdString();
    // Only the texture is dropped: the brush itself comes in and does not count as skipped.
    EXPECT_EQ(result.skippedCount, 0);
    EXPECT_EQ(result.warnings, QStringList{"Some imported brushes use features with no equivalent "
                                           "here and were skipped: texture."});
    ASSERT_EQ(stamps.stamps.size(), 1);
    const UserStamp stamp = stamps.stamps[0];
    EXPECT_TRUE(isUserStampBrush(stamp.brushIndex));
    const QImage cell = stampVariantPixmap(stamp.brushIndex, 0).toImage();
    ASSERT_EQ(cell.width(), stamp.cellSize);
    const int side = cell.width();
    EXPECT_GT(qAlpha(cell.pixel(side / 2, side / 2)), 250) << "an opaque tip stays opaque";
    // Sampled one pixel in from the edge, as is its counterpart on the right.
    EXPECT_EQ(qAlpha(cell.pixel(1, side / 2)), 0) << "the empty column moved to the left";
    EXPECT_GT(qAlpha(cell.pixel(side - 2, side / 2)), 250);

    ASSERT_EQ(library.entries().size(), 1);
    const BrushLibraryEntry preset = library.entries()[0];
    EXPECT_EQ(preset.name, QStringLiteral("Square"));
    EXPECT_EQ(preset.settings.brushIndex, stamp.brushIndex);
    // The store chooses the cell size, so the expected value is worked out from it: multiplier
    // times cell gives back the diameter of 300.
    EXPECT_NEAR(effectiveSizeMultiplier(preset.settings), 300.0 / stamp.cellSize, 1e-9);
}

// Brush A lacks two features, B and C the same single one. The distinct lists are joined by "; ",
// so "dual brush, wet edges" and "texture" need one separator, and the repeat from C adds nothing.
TEST_F(AbrImportFiles, FeatureWarningsAreCollectedOnce) {
    const QByteArray file = blockFile(
        1,
        block("desc",
              descriptor({{"Brsh",
                           list({
                               brushEntry("A", "", 10,
                                          {{"dualBrush", object({{"useDualBrush", boolean(true)}})},
                                           {"Wtdg", boolean(true)}}),
                               brushEntry("B", "", 10, {{"useTexture", boolean(true)}}),
                               brushEntry("C", "", 10, {{"useTexture", boolean(true)}}),
                           })}})));
    const PackImportResult result = importAbrBrushes(library, write("f.abr", file));
    EXPECT_EQ(result.importedCount, 3);
    ASSERT_EQ(result.warnings.size(), 1);
    const QString warning = result.warnings[0];
    EXPECT_TRUE(warning.startsWith(QStringLiteral(
        "Some imported brushes use features with no equivalent here and were skipped: ")));
    EXPECT_TRUE(warning.contains(QStringLiteral("dual brush, wet edges")));
    EXPECT_EQ(warning.count(QStringLiteral("texture")), 1);
    EXPECT_EQ(warning.count(QStringLiteral("; ")), 1);
}

// Covers two kinds of failure: a file that holds no brushes, and brushes that were read but cannot
// be stored. Both give an error message and must leave library and store empty.
TEST_F(AbrImportFiles, FailuresAreReportedWithoutAddingAnything) {
    const PackImportResult refused =
        importAbrBrushes(library, write("empty.abr", blockFile(1, block("patt", "1234"))));
    EXPECT_EQ(refused.errorMessage, QStringLiteral("No brush data found in this file."));
    EXPECT_EQ(refused.importedCount, 0);
    EXPECT_TRUE(refused.warnings.isEmpty());

    // The stamp folder cannot be made: every registration fails.
    QDir().mkpath(QFileInfo(userStampLibraryPath()).path());
    // An empty file takes the path where the folder should go, so creating the folder fails.
    QFile blocker(userStampLibraryPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray two = blockFile(
        1, block("desc",
                 descriptor({{"Brsh", list({brushEntry("A", "", 10), brushEntry("B", "", 10)})}})));
    const PackImportResult failed = importAbrBrushes(library, write("two.abr", two));
    EXPECT_EQ(failed.errorMessage,
              QStringLiteral("No brush presets could be imported from this file."));
    EXPECT_EQ(failed.skippedCount, 2);
    ASSERT_EQ(failed.warnings.size(), 1) << "one line for every brush that failed";
    EXPECT_TRUE(failed.warnings[0].startsWith(QStringLiteral("2 brush(es) could not be added: ")))
        << failed.warnings[0].toStdString();
    // A preset without its stamp would have nothing to draw with, so neither may remain.
    EXPECT_TRUE(library.entries().isEmpty());
    EXPECT_TRUE(stamps.stamps.isEmpty());
}

// 60 KB declaring 10,000 round brushes: one file must not fill the stamp
// catalogue nor take a minute.
TEST_F(AbrImportFiles, OneFileAddsAtMostItsShareOfBrushes) {
    const QString path =
        testDataFolder() + QStringLiteral("/fuzz/abr_import/slow-10000-round-brushes.abr");
    QImage own(16, 16, QImage::Format_ARGB32);
    own.fill(Qt::black);
    const QString png = dir.filePath(QStringLiteral("own.png"));
    ASSERT_TRUE(own.save(png));
    // The limit is 256 MiB. The lambda answers with a single bool, into which all its conditions
    // are folded.
    EXPECT_TRUE(runsAloneWithinMemory(
        256 << 20,
        [&] {
            const PackImportResult result = importAbrBrushes(library, path);
            // The result, the store and the library have to agree on the count; a brush that got
            // only halfway would show here.
            const bool capped = result.errorMessage.isEmpty() &&
                                result.importedCount == kMaxAbrBrushesPerFile &&
                                stamps.stamps.size() == kMaxAbrBrushesPerFile &&
                                library.entries().size() == kMaxAbrBrushesPerFile;
            // Compares the whole list, so a second warning fails too. The 500 is written out and
            // has to change along with kMaxAbrBrushesPerFile.
            const bool saidOnce =
                result.warnings ==
                QStringList{"This file holds 10000 brushes; only the first 500 were imported."};
            // The user's own stamps still find a slot.
            return capped && saidOnce &&
                   stamps.importStampImages({png}, QStringLiteral("Mine")).brushIndex >= 0;
        },
        30));
}

// The file is read and its tips made on a worker: the GUI runs meanwhile, and
// Cancel adds nothing and leaves no stamp folder behind.
TEST_F(AbrImportFiles, AWorkerPreparesTheBrushesAndCancelAddsNothing) {
    const QString path =
        testDataFolder() + QStringLiteral("/fuzz/abr_import/slow-10000-round-brushes.abr");
    int ticks = 0;
    bool cancel = false;
    // Fires only while events are processed. The import call does not return until it is over, so
    // both the count and the cancelling have to come from this timer.
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // The test has no pointer to the progress dialog and looks for it among the top-level
        // windows on each tick.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(top); dialog && cancel)
                dialog->cancel();
    });
    tick.start();
    // Set before the import starts, so the first tick that finds the dialog cancels it; the large
    // file leaves time for that.
    cancel = true;
    const PackImportResult cancelled = importAbrBrushesWithProgress(library, path, nullptr);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.importedCount, 0);
    // Cancelling is the user's choice and is not reported as an error.
    EXPECT_TRUE(cancelled.errorMessage.isEmpty());
    EXPECT_TRUE(stamps.stamps.isEmpty());
    EXPECT_TRUE(library.entries().isEmpty());
    EXPECT_TRUE(QDir(userStampLibraryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "the prepared stamps' folders are gone";
    EXPECT_GT(ticks, 0) << "events ran while the file was read";

    // The timer keeps running, so the flag must be cleared or it would cancel this import as well.
    // Finding just A and B afterwards also shows that the cancelled run left nothing to turn up
    // later.
    cancel = false;
    const QByteArray two = blockFile(
        1, block("desc",
                 descriptor({{"Brsh", list({brushEntry("A", "", 10), brushEntry("B", "", 20)})}})));
    const PackImportResult done =
        importAbrBrushesWithProgress(library, write("two.abr", two), nullptr);
    EXPECT_FALSE(done.cancelled);
    EXPECT_EQ(done.importedCount, 2);
    EXPECT_EQ(presetNames(), (QStringList{"A", "B"}));
}

// Damaged or odd files may be refused or imported, but the result has to be consistent and the
// memory stay within 512 MiB over the whole corpus.
TEST_F(AbrImportFiles, FuzzCorpusImportsCleanly) {
    const auto inputs = fuzzCorpus("abr_import");
    ASSERT_FALSE(inputs.isEmpty());
    EXPECT_TRUE(runsAloneWithinMemory(512 << 20, [&] {
        bool clean = true;
        for (const auto& [name, bytes] : inputs) {
            const PackImportResult result = importAbrBrushes(library, write(name, bytes));
            // Exactly one of the two must hold: an error message or at least one brush. A message
            // with 0 imported passes, as does no message with 3; no message with 0 fails, and so
            // does a message with 3.
            const bool ok = result.errorMessage.isEmpty() != (result.importedCount == 0) &&
                            result.importedCount <= kMaxAbrBrushesPerFile;
            // Names the input and goes on, so one run lists every file that fails.
            if (!ok)
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(result.errorMessage));
            clean = clean && ok;
        }
        return clean;
    }));
}

} // namespace
