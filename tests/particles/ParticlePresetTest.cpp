/*
 * Checks particle presets from end to end: the built-in catalogues, laying a preset over an
 * existing effect, the JSON form with its lenient reading, and the folder of user presets.
 * Settings travel as text in a "fields" object and paints in "colors", so most tests build a
 * document, read it into a SceneFx and compare members or write it out again. The store tests put
 * real files into particlePresetsFolder() and then list, import, draw or delete them. They share
 * that folder and some assert exact listing sizes, so each takes its presets out again at the end.
 */
#include "FuzzCorpus.h"

#include "particles/ParticleBatch.h"
#include "particles/ParticlePreset.h"
#include "particles/ParticlePresetFiles.h"
#include "particles/ParticlePresetStore.h"
#include "particles/ParticleSprites.h"
#include "particles/SceneFxEvaluate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes the parent folders first, because QFile does not create them. Opening WriteOnly truncates,
// so writing the same path again replaces the old text whole. The bytes are on disk once the
// function returns, as the destructor closes the file. A failed ASSERT here leaves only this
// helper, and the calling test runs on.
void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Keeps the order of the list, so comparing the result also checks how the listing sorts.
QStringList namesOf(const QList<ParticlePreset>& presets) {
    QStringList names;
    for (const ParticlePreset& preset : presets)
        names.append(preset.name);
    return names;
}

// Goes by file name alone, so it also counts files that are no preset and that a listing passes
// over.
QStringList presetFiles() {
    return QDir(particlePresetsFolder()).entryList({QStringLiteral("*.vxparticle")}, QDir::Files);
}

// An effect whose every setting differs from its default.
SceneFx everythingSet() {
    SceneFx fx = makeSceneFx(SceneFx::Particles);
    fx.particleEmitterId = 4;
    fx.particleStartFrame = 3;
    fx.particleEndFrame = 90;
    fx.particleEmitRate = 2.5;
    fx.particleMaxCount = 77;
    // Five significant digits, exact in binary, so text of six digits brings back the very same
    // double.
    fx.particleDirectionDeg = -12.125;
    fx.particleIsPerpetual = true;
    fx.particleSpriteRef = QStringLiteral("builtin:star");
    fx.particleSizeCurve = particleCurveShape(1);
    fx.particleStretchCurve = particleCurveShape(5);
    fx.lightMode = 3;
    fx.lightSparkLife = 98.765432; // 6 significant digits: 98.7654
    fx.lightArcCircle = true;
    // The alpha of 4 would show a colour written without its alpha, which would come back opaque.
    fx.particleOutlineGradient = GradientData::fromColor(QColor(1, 2, 3, 4));
    fx.lightGlowGradient =
        GradientData::fromColors(QColor(255, 0, 0), QColor(0, 0, 255), GradientData::Radial);
    return fx;
}

} // namespace

TEST(ParticlePresets, BuiltInCatalogues) {
    const auto& particles = builtInParticlePresets(SceneFx::Particles);
    const auto& lights = builtInParticlePresets(SceneFx::Light);
    // The sizes are asserted, not just expected, because the lines below index as far as
    // particles[14] and would read past a shorter list.
    ASSERT_EQ(particles.size(), 16);
    ASSERT_EQ(lights.size(), 7);
    EXPECT_TRUE(builtInParticlePresets(3).isEmpty());
    // Ids count from 1 within each catalogue, so index 2 is "builtin:3" in both. An id names a
    // preset only together with its kind.
    EXPECT_EQ(particles[2].id, QStringLiteral("builtin:3"));
    EXPECT_EQ(particles[2].name, QStringLiteral("Rain"));
    EXPECT_EQ(lights[2].id, QStringLiteral("builtin:3"));
    EXPECT_EQ(lights[2].name, QStringLiteral("Electric Arc"));
    // Each category's presets are adjacent.
    QStringList seen;
    for (const ParticlePreset& preset : particles) {
        // A category is added when it differs from the last one seen. With the order A, B, A the
        // second A differs from B but is already in the list, and the check fails.
        if (seen.isEmpty() || seen.last() != preset.category) {
            EXPECT_FALSE(seen.contains(preset.category)) << preset.category.toStdString();
            seen.append(preset.category);
        }
        EXPECT_TRUE(preset.builtIn);
        EXPECT_EQ(preset.fx.kind, SceneFx::Particles);
    }
    // This fixes the order of the categories as well as their names.
    EXPECT_EQ(seen, (QStringList{"Weather", "Fire & Smoke", "Sparkle & Magic", "Fun"}));
    const SceneFx& snow = particles[0].fx;
    EXPECT_EQ(snow.particleSpriteRef, QStringLiteral("builtin:snowdot"));
    EXPECT_EQ(snow.particleColorGradient.firstColor(), QColor(240, 246, 255, 235));
    EXPECT_EQ(snow.particleOpacityCurve, particleCurveShape(3));
    EXPECT_EQ(particles[14].fx.particleShape, 1) << "Confetti's squares";
    EXPECT_EQ(particles[10].fx.particleShape, 3) << "Sparks' streaks";
}

TEST(ParticlePresets, ApplyingKeepsTheEffectsIdentity) {
    SceneFx current = makeSceneFx(SceneFx::Particles);
    // From here to the emitter motion stand the members that belong to the effect and not to its
    // look: which emitter, which frames, where it renders and how it moves. They must come through
    // applying a preset unchanged.
    current.particleEmitterId = 7;
    current.particleStartFrame = 40;
    current.particleEndFrame = 100;
    current.particleRenderPlacement = 1;
    current.emitterMotion = {{40, 0.1, 0.2, 0, 0}, {60, 0.3, 0.4, 0, 0}};
    // The explosion emits nothing per frame and 90 particles in one burst. The rate of 0 and the
    // burst of 90 below therefore show that the preset's own settings did arrive.
    const SceneFx& explosion = builtInParticlePresets(SceneFx::Particles)[9].fx;
    const SceneFx applied = applyParticlePreset(explosion, current);
    EXPECT_EQ(applied.particleEmitterId, 7);
    EXPECT_EQ(applied.particleStartFrame, 40);
    EXPECT_EQ(applied.particleEndFrame, 100);
    EXPECT_EQ(applied.particleRenderPlacement, 1);
    EXPECT_EQ(applied.emitterMotion, current.emitterMotion);
    EXPECT_EQ(applied.particleEmitRate, 0);
    EXPECT_EQ(applied.particleBurstCount, 90);
    // A light preset laid over a particle effect leaves the kind as it was, yet its light settings
    // are taken over.
    const SceneFx lit = applyParticlePreset(builtInParticlePresets(SceneFx::Light)[0].fx, current);
    EXPECT_EQ(lit.kind, SceneFx::Particles);
    EXPECT_EQ(lit.lightStrikeInterval, 40);
}

// Every one of the 99 settings and the five paints survives the file.
TEST(ParticlePresetFiles, RoundTripKeepsEverySettingAndPaint) {
    const SceneFx fx = everythingSet();
    const QJsonObject document = writeParticlePresetJson(QStringLiteral("All"), fx);
    // The counts pin the format: a setting or paint added to the writer has to be counted here
    // too, and everythingSet() is the place to give it a value.
    EXPECT_EQ(document.value("fields").toObject().size(), 99);
    EXPECT_EQ(document.value("colors").toObject().size(), 5);
    EXPECT_EQ(document.value("fields").toObject().value("LightSparkLife").toString(),
              QStringLiteral("98.7654"));
    EXPECT_FALSE(document.contains("sprite")) << "built-ins go by reference";
    SceneFx read;
    QString name;
    ASSERT_TRUE(readParticlePresetJson(document, read, &name));
    EXPECT_EQ(name, QStringLiteral("All"));
    // The result differs from the input in two ways only: the spark life comes back rounded to six
    // digits, and the two plain colours are taken from the first colour of their gradients.
    // Everything else must compare equal.
    SceneFx expected = fx;
    expected.lightSparkLife = 98.7654;
    expected.particleColor = expected.particleColorGradient.firstColor();
    expected.particleColorEnd = expected.particleColorEndGradient.firstColor();
    EXPECT_TRUE(read == expected);
    EXPECT_EQ(read.particleStretchCurve, particleCurveShape(5));
    EXPECT_EQ(read.lightGlowGradient.type, 1);
    EXPECT_EQ(read.particleOutlineGradient.firstColor(), QColor(1, 2, 3, 4));
}

TEST(ParticlePresetFiles, LenientReading) {
    // Wraps the given settings in the least document the reader accepts, so that each check below
    // depends on the settings alone.
    const auto fields = [](QJsonObject values) {
        return QJsonObject{{"format", "vxparticle"}, {"type", "Particles"}, {"fields", values}};
    };
    struct ReadCase {
        const char* name;
        QJsonObject document;
        bool preset;
    };
    // Format and type must match to the letter, case included, and a type without presets, such as
    // Grain, is refused. The version decides nothing here: 7 is read like any other, and a
    // document without settings is still a preset.
    const ReadCase documents[] = {
        {"other case", {{"format", "VXPARTICLE"}, {"type", "Particles"}}, false},
        {"grain", {{"format", "vxparticle"}, {"type", "Grain"}}, false},
        {"lower-case type", {{"format", "vxparticle"}, {"type", "particles"}}, false},
        {"no type", {{"format", "vxparticle"}}, false},
        {"version 7", {{"format", "vxparticle"}, {"type", "Light"}, {"version", 7}}, true},
        {"only format and type", {{"format", "vxparticle"}, {"type", "Light"}}, true},
    };
    for (const ReadCase& c : documents) {
        SceneFx fx;
        // A marker value: a refused document must leave the caller's effect as it was, so the
        // reader may not reset it before the checks have passed.
        fx.grainStrength = 0.9;
        EXPECT_EQ(readParticlePresetJson(c.document, fx), c.preset) << c.name;
        if (!c.preset) {
            EXPECT_EQ(fx.grainStrength, 0.9) << "untouched: " << c.name;
        }
    }
    SceneFx fx;
    // Bad values never make the whole read fail; each falls back by itself. "True" is not taken as
    // true, "2.5" is no whole number and gives 0, and "1e2" gives 100. In the size curve the
    // points (1,2) and (-1,0.5) are held to 0..1 and sorted, giving (0,0.5) and (1,1). The opacity
    // curve loses only the point "a,1" and keeps the other two. A colour curve of a single point
    // comes out empty.
    ASSERT_TRUE(readParticlePresetJson(fields({{"ParticleMaxCount", 500},
                                               {"ParticleIsPerpetual", "True"},
                                               {"ParticleBurstCount", "2.5"},
                                               {"ParticleEmitRate", "1e2"},
                                               {"ParticleSizeCurve", "1,2;-1,0.5"},
                                               {"ParticleOpacityCurve", "0,0;a,1;1,1"},
                                               {"ParticleColorCurve", "0.5,0.5"},
                                               {"ParticleSpreadDeg", "wide"}}),
                                       fx));
    EXPECT_EQ(fx.particleMaxCount, 1) << "a JSON number is no text: 0, held to the least";
    EXPECT_FALSE(fx.particleIsPerpetual);
    EXPECT_EQ(fx.particleBurstCount, 0);
    EXPECT_EQ(fx.particleEmitRate, 100);
    EXPECT_EQ(fx.particleSizeCurve, (ParticleCurve{{0, 0.5}, {1, 1}}));
    EXPECT_EQ(fx.particleOpacityCurve, (ParticleCurve{{0, 0}, {1, 1}}));
    EXPECT_TRUE(fx.particleColorCurve.empty());
    EXPECT_EQ(fx.particleSpreadDeg, 0);
    EXPECT_EQ(fx.particleLifeMax, 42) << "missing keys keep their defaults";

    struct PaintCase {
        QJsonObject paint;
        int type;
        double angle;
    };
    // A direction overrides the other keys: 2 gives type 0 with angle 0 in spite of the 45, and 4
    // turns type 0 into type 1 and leaves the 45 alone. Without a direction, type 0 with angle 45
    // comes out at 90. A paint without stops gets one white stop.
    for (const PaintCase& c : {PaintCase{{{"type", 0}, {"angle", 45}, {"direction", 2}}, 0, 0},
                               PaintCase{{{"type", 0}, {"angle", 45}}, 0, 90},
                               PaintCase{{{"type", 0}, {"angle", 45}, {"direction", 4}}, 1, 45}}) {
        const GradientData paint = gradientFromJson(c.paint);
        EXPECT_EQ(paint.type, c.type);
        EXPECT_DOUBLE_EQ(paint.angle, c.angle);
        ASSERT_EQ(paint.stops.size(), 1u);
        EXPECT_EQ(paint.stops[0].color, QColor(Qt::white));
    }
    // A stop with no colour, a stop that is no array and a stop whose colour cannot be parsed
    // together leave exactly one white stop, so a paint read from bad data still has a colour to
    // give.
    const GradientData malformed =
        gradientFromJson({{"stops", QJsonArray{QJsonArray{0.5}, "x", QJsonArray{0.2, "#nope"}}}});
    ASSERT_EQ(malformed.stops.size(), 1u);
    EXPECT_EQ(malformed.stops[0].color, QColor(Qt::white));
    EXPECT_EQ(sceneFxKindName(12), QStringLiteral("Invert"));
    EXPECT_EQ(sceneFxKindFromName(QStringLiteral("CrtScanlines")), 4);
    // A shape number past either end gives an empty curve instead of failing; 5, used above, is
    // still valid.
    EXPECT_TRUE(particleCurveShape(6).empty());
    EXPECT_TRUE(particleCurveShape(-1).empty());
}

// A preset from elsewhere may ask for any rate and counts: what is read is
// held to what the particle card offers.
TEST(ParticlePresetFiles, RateAndCountsAreHeldToTheCardsRanges) {
    struct Case {
        const char* name;
        const char* rate;
        const char* burst;
        const char* maxCount;
        double rateRead;
        int burstRead;
        int maxRead;
    };
    // The rate is held to 0..200, the burst to 0..10000 and the greatest count to 1..20000.
    // 2147483647 is the largest int, so it parses and is then cut down. "nan" and "many" both end
    // at 0, while a maxCount of "0" is raised to 1, since that range starts at 1.
    const Case cases[] = {
        {"within", "12.5", "40", "300", 12.5, 40, 300},
        {"huge", "1e300", "2147483647", "2147483647", 200, 10000, 20000},
        {"negative", "-5", "-1", "-7", 0, 0, 1},
        {"no numbers", "nan", "many", "0", 0, 0, 1},
    };
    for (const Case& c : cases) {
        const QJsonObject document{{"format", "vxparticle"},
                                   {"type", "Particles"},
                                   {"fields", QJsonObject{{"ParticleEmitRate", c.rate},
                                                          {"ParticleBurstCount", c.burst},
                                                          {"ParticleMaxCount", c.maxCount}}}};
        SceneFx fx;
        ASSERT_TRUE(readParticlePresetJson(document, fx)) << c.name;
        EXPECT_EQ(fx.particleEmitRate, c.rateRead) << c.name;
        EXPECT_EQ(fx.particleBurstCount, c.burstRead) << c.name;
        EXPECT_EQ(fx.particleMaxCount, c.maxRead) << c.name;
    }
}

// Every number past the card's range is held to it as it is read, so the
// next save writes the value the card shows, never the file's.
TEST(ParticlePresetFiles, EveryNumberIsHeldToItsRangeAndSavedSo) {
    // Each row gives a setting as text and the text a later save must hold. Most rows lie past one
    // end of the range, and 0.25 lies inside it and must stay. A direction of -720 becomes -180
    // because it is clamped; wrapping it as an angle would give 0.
    const struct {
        const char* type;
        const char* key;
        const char* given;
        const char* saved;
    } cases[] = {
        {"Particles", "ParticlePreWarmFrames", "2000000000", "10000"},
        {"Particles", "ParticleSplashCount", "-3", "0"},
        {"Particles", "ParticleEndFrame", "-900", "-1"},
        {"Particles", "ParticleSizeStart", "1e300", "500"},
        {"Particles", "ParticleLifeMin", "nan", "1"},
        {"Particles", "ParticleDirectionDeg", "-720", "-180"},
        {"Particles", "ParticleOpacityEnd", "0.25", "0.25"},
        {"Light", "LightDetail", "40", "9"},
        {"Light", "LightSparkCount", "0", "1"},
        {"Light", "LightIntensity", "-inf", "0"},
    };
    for (const auto& c : cases) {
        const QJsonObject document{
            {"format", "vxparticle"}, {"type", c.type}, {"fields", QJsonObject{{c.key, c.given}}}};
        SceneFx fx;
        ASSERT_TRUE(readParticlePresetJson(document, fx)) << c.key;
        // Going through the writer shows that the held value is what the effect itself stores, not
        // something worked out only for display.
        const QJsonObject saved = writeParticlePresetJson("P", fx).value("fields").toObject();
        EXPECT_EQ(saved.value(c.key).toString(), QString::fromLatin1(c.saved)) << c.key;
    }
}

// A preset carrying a sprite this machine lacks: listing keeps it a project
// sprite and writes nothing; importing stores it as a user sprite.
TEST(ParticlePresetStore, EmbeddedSpritesArePromotedOnlyOnImport) {
    QImage sheet(8, 8, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(30, 200, 90));
    ParticleSprite sprite = makeParticleSprite(QStringLiteral("user:away"), "Leaf", sheet, 1, 1, 1);
    // The writer embeds the picture only for a sprite it can look up, so the sprite must be
    // registered while the document is written. Removing it afterwards makes the reference
    // unresolvable, as on another machine.
    registerParticleSprite(sprite);
    SceneFx fx = makeSceneFx(SceneFx::Particles);
    fx.particleSpriteRef = sprite.id;
    const QJsonObject document = writeParticlePresetJson(QStringLiteral("Leafy"), fx);
    ASSERT_TRUE(document.contains("sprite"));
    particleSpriteLibrary().remove(sprite.id);

    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("leafy.vxparticle"));
    writeText(file, QJsonDocument(document).toJson());
    // The same document lies in two places: outside the folder, to be imported, and inside it,
    // where a listing finds it under the id "hand", taken from the file name.
    writeText(particlePresetsFolder() + QStringLiteral("/hand.vxparticle"),
              QJsonDocument(document).toJson());
    const auto spriteFiles = [] { return QDir(particleSpritesFolder()).entryList(QDir::Files); };
    const QStringList spritesBefore = spriteFiles();
    // Repeated because listing adopts the embedded sprite anew each time; neither the result nor
    // the sprite folder may change from one round to the next.
    for (int i = 0; i < 3; ++i) {
        const auto listed = listUserParticlePresets(SceneFx::Particles);
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].id, QStringLiteral("hand"));
        EXPECT_TRUE(listed[0].fx.particleSpriteRef.startsWith(QLatin1String("project:")));
    }
    EXPECT_EQ(spriteFiles(), spritesBefore) << "listing wrote no sprite";
    QString error;
    const QString id = importParticlePresetFile(file, &error);
    ASSERT_FALSE(id.isEmpty()) << error.toStdString();
    const auto listed = listUserParticlePresets(SceneFx::Particles);
    // The hand-placed file and the imported copy are now both listed.
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(listUserParticlePresets(SceneFx::Light).size(), 0);
    bool promoted = false;
    // Only the imported preset must refer to a user sprite. The order of the two is not relied on,
    // so the preset is found by its id.
    for (const ParticlePreset& preset : listed)
        promoted |=
            preset.id == id && preset.fx.particleSpriteRef.startsWith(QLatin1String("user:"));
    EXPECT_TRUE(promoted);
    deleteUserParticlePreset(id);
    deleteUserParticlePreset(QStringLiteral("hand"));
    removeProjectParticleSprites();
}

TEST(ParticlePresetStore, ListSaveExportImportDeleteAndErrors) {
    const SceneFx snow = builtInParticlePresets(SceneFx::Particles)[0].fx;
    // Two saves under one name make two files. The id is what tells them apart, and it is also the
    // file's base name.
    const QString first = saveUserParticlePreset(QStringLiteral("beta"), snow);
    const QString second = saveUserParticlePreset(QStringLiteral("beta"), snow);
    const QString third = saveUserParticlePreset(QStringLiteral("Alpha"), snow);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second) << "a save never overwrites";
    EXPECT_EQ(first.size(), 16);
    // Three files placed by hand: one preset without a name, one text that is no JSON, and one
    // that is JSON but no object. Only the first is listed, under its base name "notes"; the
    // others are passed over without being removed.
    writeText(particlePresetsFolder() + QStringLiteral("/notes.vxparticle"),
              QJsonDocument(writeParticlePresetJson(QString(), snow)).toJson());
    writeText(particlePresetsFolder() + QStringLiteral("/broken.vxparticle"), "{ not json");
    writeText(particlePresetsFolder() + QStringLiteral("/array.vxparticle"), "[1, 2]");
    const auto listed = listUserParticlePresets(SceneFx::Particles);
    // The listing goes by name: Alpha was saved last but comes first, and both presets called beta
    // are kept.
    EXPECT_EQ(namesOf(listed), (QStringList{"Alpha", "beta", "beta", "notes"}));
    EXPECT_TRUE(QFile::exists(particlePresetsFolder() + QStringLiteral("/broken.vxparticle")))
        << "a file that is no preset stays";

    QTemporaryDir elsewhere;
    const QString exported = elsewhere.filePath(QStringLiteral("Blizzard.vxparticle"));
    QString error;
    // Exported with an empty name, so the import below has only the file name "Blizzard" to go by.
    ASSERT_TRUE(exportParticlePresetFile(exported, QString(), snow, &error));
    const QString imported = importParticlePresetFile(exported, &error);
    ASSERT_FALSE(imported.isEmpty());
    bool named = false;
    for (const ParticlePreset& preset : listUserParticlePresets(SceneFx::Particles))
        named |= preset.id == imported && preset.name == QStringLiteral("Blizzard");
    EXPECT_TRUE(named) << "a nameless preset takes its file's name";

    // A failed import returns an empty id and fills the error. The next failure replaces the text,
    // which is why the exact comparison further down holds.
    EXPECT_TRUE(
        importParticlePresetFile(elsewhere.filePath("missing.vxparticle"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    writeText(elsewhere.filePath("grain.vxparticle"),
              R"({"format": "vxparticle", "type": "Grain"})");
    EXPECT_TRUE(importParticlePresetFile(elsewhere.filePath("grain.vxparticle"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("This file is not a Vexlora particle preset."));
    // The export does not create missing folders, unlike writeText above.
    EXPECT_FALSE(exportParticlePresetFile(elsewhere.filePath("no/such/folder/x.vxparticle"),
                                          QString(), snow, &error));
    EXPECT_FALSE(error.isEmpty());

    // Deleting takes only ids naming a file of the folder.
    writeText(QDir(particlePresetsFolder()).filePath("../keep.vxparticle"), "{}");
    for (const char* hostile : {"../keep", "", "a/b", "..", "nothing"})
        deleteUserParticlePreset(QString::fromLatin1(hostile));
    EXPECT_TRUE(QFile::exists(QDir(particlePresetsFolder()).filePath("../keep.vxparticle")));
    // The difference of exactly one shows that a delete removes its own file and leaves the other
    // preset of the same name.
    const int before = int(presetFiles().size());
    deleteUserParticlePreset(first);
    EXPECT_EQ(int(presetFiles().size()), before - 1);
    // Deleting goes by file name and does not read the content, so the two files that were never
    // listed can be removed as well.
    for (const QString& id : {second, third, imported, QStringLiteral("notes"),
                              QStringLiteral("broken"), QStringLiteral("array")})
        deleteUserParticlePreset(id);
    EXPECT_TRUE(presetFiles().isEmpty());
}

// The preset harness's inputs, read as user presets and drawn at a frame:
// seeds are presets, and nothing a file holds makes drawing unbounded.
TEST(ParticlePresetStore, FuzzCorpusReadsAndDrawsBounded) {
    const auto corpus = fuzzCorpus("particle_preset");
    // Without this an empty corpus would run no round of the loop and pass.
    ASSERT_FALSE(corpus.isEmpty());
    // One path serves every input, so the folder never holds more than the input under test.
    const QString path = particlePresetsFolder() + QStringLiteral("/fuzz.vxparticle");
    for (const auto& [name, bytes] : corpus) {
        writeText(path, bytes);
        const auto particles = listUserParticlePresets(SceneFx::Particles);
        const auto lights = listUserParticlePresets(SceneFx::Light);
        // A seed is a preset of exactly one kind, so the two listings together hold one entry.
        // Other inputs may be refused and give none.
        if (name.startsWith(QLatin1String("seed-"))) {
            EXPECT_EQ(particles.size() + lights.size(), 1) << name.toStdString();
        }
        for (const auto* list : {&particles, &lights})
            for (const ParticlePreset& preset : *list)
                for (int frame : {0, 30, 100000}) {
                    std::vector<ParticleBatch> batches;
                    evaluate(preset.fx, frame, 1920, 1080, 24, batches);
                    // Summed over all batches, so splitting particles among many batches cannot
                    // hide a large total. The bound is ten times the 20000 that reading allows for
                    // particleMaxCount.
                    std::size_t count = 0;
                    for (const ParticleBatch& batch : batches)
                        count += batch.instances.size();
                    EXPECT_LE(count, 200000u) << name.toStdString() << " at " << frame;
                }
    }
    QFile::remove(path);
}
