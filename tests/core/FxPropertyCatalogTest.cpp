/*
 * Checks the catalogue through which effect properties are read and written by string id, for
 * figure and scene effects alike. A value travels from a clip through applyFxClip into an effect
 * and is read back by id, and colour links take the same way. Other tests fix the number of rows,
 * their order, their display names and the refusal of unknown ids.
 */
#include "core/FxPropertyCatalog.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <gtest/gtest.h>

namespace {

// A value unlike any default of its kind, so that a write shows.
FxPropertyValue changed(const FxPropertyValue& read) {
    // The copy keeps the kind, so the result can be written back to the property it was read from.
    FxPropertyValue v = read;
    switch (read.kind) {
    case FxPropertyValue::Number:
        v.number = read.number + 1.25;
        break;
    case FxPropertyValue::Point:
        // A point keeps its x in number and its y in y.
        v.number = read.number + 3;
        v.y = read.y - 4;
        break;
    case FxPropertyValue::Integer:
        v.integer = read.integer + 2;
        break;
    case FxPropertyValue::Bool:
        v.flag = !read.flag;
        break;
    case FxPropertyValue::Color:
        v.color = QColor(12, 34, 56, 78);
        break;
    }
    return v;
}

// Writing one property through a clip changes that property and no other.
template <typename Fx, typename Ids, typename Read>
void expectRoundTrips(int kindCount, Ids ids, Read read) {
    // The effect is built anew for every id, so an earlier write cannot hide a later mistake.
    for (int kind = 0; kind < kindCount; ++kind) {
        for (const QString& id : ids(kind)) {
            SCOPED_TRACE(id.toStdString());
            Fx fx;
            fx.kind = kind;
            const FxPropertyValue want = changed(read(fx, id));
            FxClip clip;
            // applyFxClip also stamps the clip's id on the effect, which is checked below.
            clip.id = 5;
            clip.setStaticValue(id, want);
            Fx written = fx;
            applyFxClip(written, clip, 0);
            EXPECT_EQ(read(written, id), want);
            EXPECT_EQ(written.clipId, 5);
            // Comparing the other properties with the untouched fx catches a row bound to the
            // wrong field.
            for (const QString& other : ids(kind)) {
                if (other != id) {
                    EXPECT_EQ(read(written, other), read(fx, other)) << other.toStdString();
                }
            }
        }
    }
}

} // namespace

TEST(FxPropertyCatalogTest, EveryRowReadsBackWhatItWrites) {
    expectRoundTrips<FigureFx>(FigureFx::KindCount, figureFxPropertyIds, readFigureFxProperty);
    expectRoundTrips<SceneFx>(SceneFx::KindCount, sceneFxPropertyIds, readSceneFxProperty);
}

TEST(FxPropertyCatalogTest, CountsAndOrder) {
    int figureRows = 0;
    for (int kind = 0; kind < FigureFx::KindCount; ++kind)
        figureRows += figureFxPropertyIds(kind).size();
    int sceneRows = 0;
    for (int kind = 0; kind < SceneFx::KindCount; ++kind)
        sceneRows += sceneFxPropertyIds(kind).size();
    // The totals are fixed on purpose: whoever adds or removes a row must change them here.
    EXPECT_EQ(figureRows, 75);
    EXPECT_EQ(sceneRows, 38);

    const QStringList energy = figureFxPropertyIds(FigureFx::Energy);
    ASSERT_EQ(energy.size(), 15);
    EXPECT_EQ(energy[0], "auraMode");
    EXPECT_EQ(energy[1], "auraSegmentId");
    EXPECT_TRUE(sceneFxPropertyIds(SceneFx::Particles).isEmpty());
    EXPECT_TRUE(sceneFxPropertyIds(SceneFx::Invert).isEmpty());
    // A kind outside the range gives an empty list.
    EXPECT_TRUE(figureFxPropertyIds(-1).isEmpty());
}

TEST(FxPropertyCatalogTest, RowsMatchByKindAndExactId) {
    FigureFx energy;
    energy.kind = FigureFx::Energy;
    energy.auraTarget = QPointF(3, -4);
    const FxPropertyValue target = readFigureFxProperty(energy, "auraTarget");
    EXPECT_EQ(target.kind, FxPropertyValue::Point);
    EXPECT_EQ(target.number, 3);
    EXPECT_EQ(target.y, -4);

    FigureFx blur;
    // The property belongs to another kind, so reading it gives a default value although the
    // struct has the field.
    EXPECT_EQ(readFigureFxProperty(blur, "auraTarget"), FxPropertyValue());
    EXPECT_EQ(readFigureFxProperty(blur, "BlurRadius"), FxPropertyValue());
    // Ids are case-sensitive: "BlurRadius" is not "blurRadius". The write returns false and
    // changes nothing.
    EXPECT_FALSE(writeFigureFxProperty(blur, "BlurRadius", FxPropertyValue()));
    EXPECT_EQ(blur.blurRadius, FigureFx().blurRadius);
}

TEST(FxPropertyCatalogTest, ColoursCarryTheirPaint) {
    FxPropertyValue blue;
    blue.kind = FxPropertyValue::Color;
    blue.color = QColor(0, 0, 255);
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    ASSERT_TRUE(writeFigureFxProperty(glow, "glowColor", blue));
    EXPECT_EQ(glow.glowColor, QColor(0, 0, 255));
    // Writing the glow colour also sets the start of the glow gradient, while the chroma key
    // colour below leaves that gradient alone.
    EXPECT_EQ(glow.glowGradient.firstColor(), QColor(0, 0, 255));

    FigureFx key;
    key.kind = FigureFx::ChromaKey;
    const FigureFx before = key;
    ASSERT_TRUE(writeFigureFxProperty(key, "chromaKeyColor", blue));
    EXPECT_EQ(key.chromaKeyColor, QColor(0, 0, 255));
    EXPECT_EQ(key.glowGradient.firstColor(), before.glowGradient.firstColor());

    // A number written into a colour row takes the value's colour field.
    FigureFx outline;
    outline.kind = FigureFx::Outline;
    FxPropertyValue mismatched;
    mismatched.number = 5;
    writeFigureFxProperty(outline, "outlineColor", mismatched);
    EXPECT_EQ(outline.outlineColor, QColor(0, 0, 0));
}

TEST(FxPropertyCatalogTest, DisplayNames) {
    // An id without a display name of its own is shown as it is, as is an unknown one. A name may
    // also differ from its id, as auraLength shows.
    EXPECT_EQ(fxPropertyDisplayName("blurZoom"), "blurZoom");
    EXPECT_EQ(fxPropertyDisplayName("auraLength"), "Speed");
    EXPECT_EQ(fxPropertyDisplayName("pixelateHardAlpha"), "Hard Alpha");
    EXPECT_EQ(fxPropertyDisplayName("location"), "Position");
    EXPECT_EQ(fxPropertyDisplayName("nope"), "nope");
}

TEST(FxPropertyCatalogTest, ClipsCarryTheLinksOfTheirColours) {
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowLink.link(QStringLiteral("sky"));
    FxClip clip;
    clip.scope = FigureScope;
    clip.type = FigureFx::Glow;
    writeFigureFxAt(clip, glow, 0);
    // The clip keeps links by a number for the colour, here 0, and holds entries for linked
    // colours alone.
    EXPECT_EQ(clip.colorLinks.value(0).swatchId, QStringLiteral("sky"));
    FigureFx resolved;
    resolved.kind = FigureFx::Glow;
    // The link reaches an effect that had none, so it travels with the clip and not with the
    // source effect.
    applyFxClip(resolved, clip, 0);
    EXPECT_TRUE(resolved.glowLink.inForce());
    // An unlinked colour leaves no link behind in the clip.
    glow.glowLink.unlink();
    syncStaticFromFigureFx(clip, glow);
    EXPECT_TRUE(clip.colorLinks.isEmpty());
    applyFxClip(resolved, clip, 0);
    // Applying the clip again removes the old link from the effect; a missing entry means
    // unlinked, not unchanged.
    EXPECT_FALSE(resolved.glowLink.linked);

    SceneFx particles;
    particles.kind = SceneFx::Particles;
    particles.particleColorEndLink.link(QStringLiteral("dusk"));
    FxClip scene;
    scene.type = SceneFx::Particles;
    writeSceneFxAt(scene, particles, 0);
    // Just the end colour is linked, so its number 7 is the single key and the start colour stays
    // unlinked below.
    EXPECT_EQ(scene.colorLinks.keys(), QList<int>{7});
    SceneFx back;
    back.kind = SceneFx::Particles;
    applyFxClip(back, scene, 0);
    EXPECT_EQ(back.particleColorEndLink.swatchId, QStringLiteral("dusk"));
    EXPECT_FALSE(back.particleColorLink.linked);
}
