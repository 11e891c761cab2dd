/*
 * Writes scene effects to XML text and reads them back, checking exact fragments of the text and
 * the values that survive. Most cases build an effect, pass it through fxXml, then feed the result
 * or hand-written XML to readFx, so writer and reader are held to the same format. Further cases
 * exercise the curve and key list parsers and the sprite file codec directly. The user sprite case
 * depends on a shared sprite library that it fills and later empties, so its steps must stay in
 * order.
 */
#include "XmlTestSupport.h"

#include "particles/ParticleSprites.h"
#include "particles/ParticleText.h"
#include "project/SceneFxXml.h"

#include <gtest/gtest.h>

namespace {

// The index is fixed at 0, which is why expected texts start with SceneFx_0. Whether an asset map
// is passed decides how user sprite bytes leave: as an entry in that map, or inline as Base64 when
// it is null.
QString fxXml(const SceneFx& fx, AssetMap* assets = nullptr,
              const ParticleSpriteBlobs* sprites = nullptr) {
    return writtenXml([&](XmlWriter& w) { writeSceneFxXml(w, fx, 0, assets, sprites); });
}

// The element name is not checked on reading: SceneFx_1 and a bare S serve as well as SceneFx_0.
SceneFx readFx(const QString& xml, const SceneFxReadContext& context = {}) {
    XmlAt at(xml);
    return readSceneFxXml(at.reader, context);
}

// The tween type has to follow the kind, because the reader applies the same default when the XML
// has no TweenType. Without it, round trips compared with == could differ in that field alone.
SceneFx ofKind(int kind) {
    SceneFx fx;
    fx.kind = kind;
    fx.tweenType = SceneFx::defaultTweenType(kind);
    return fx;
}

// Four pixels across two columns give two frames, each two pixels wide.
ParticleSprite tinySprite() {
    ParticleSprite sprite;
    sprite.name = QStringLiteral("Leaf");
    sprite.image = QImage(4, 2, QImage::Format_ARGB32_Premultiplied);
    sprite.image.fill(Qt::green);
    sprite.columns = 2;
    sprite.frameCount = 2;
    sprite.animated = true;
    return sprite;
}

} // namespace

TEST(SceneFxXml, KindNamesAndTweenDefaults) {
    // The whole text is compared, so this also proves that the enabled state and the tween type
    // are left out while they have their default values.
    EXPECT_EQ(fxXml(ofKind(SceneFx::Grain)),
              "<SceneFx_0><Type>Grain</Type><GrainStrength>0.3</GrainStrength></SceneFx_0>");
    EXPECT_EQ(readFx(fxXml(ofKind(SceneFx::Grain))).tweenType, 1);
    SceneFx particles = ofKind(SceneFx::Particles);
    EXPECT_FALSE(fxXml(particles).contains("TweenType"));
    particles.tweenType = 1;
    EXPECT_TRUE(fxXml(particles).contains("<TweenType>1</TweenType>"));
    // 12 has no name of its own, so it is written as Invert instead of producing an empty or
    // numeric type.
    SceneFx odd = ofKind(SceneFx::Noise);
    odd.kind = 12;
    EXPECT_TRUE(fxXml(odd).startsWith("<SceneFx_0><Type>Invert</Type>"));

    // Pairs a type name found in XML with the kind it must give and the name used when that kind
    // is saved again. CRT and CrtScanlines both become Crt, so saving replaces an alias, and the
    // unknown Blur falls back to Invert.
    struct Case {
        const char* type;
        int kind;
        const char* written;
    };
    for (const Case& c :
         {Case{"CRT", SceneFx::Crt, "Crt"}, Case{"CrtScanlines", SceneFx::Crt, "Crt"},
          Case{"Color", SceneFx::ColorAdjust, "ColorAdjust"}, Case{"VHS", SceneFx::Vhs, "Vhs"},
          Case{"Blur", SceneFx::Invert, "Invert"}}) {
        const SceneFx read =
            readFx(QStringLiteral("<SceneFx_1><Type>%1</Type></SceneFx_1>").arg(c.type));
        EXPECT_EQ(read.kind, c.kind) << c.type;
        EXPECT_EQ(read.tweenType, SceneFx::defaultTweenType(c.kind)) << c.type;
        EXPECT_TRUE(fxXml(read).contains(QStringLiteral("<Type>%1</Type>").arg(c.written)));
    }
    // The type attribute stands in when there is no Type child. An Enabled text of 0 does not
    // switch the effect off.
    const SceneFx light = readFx("<SceneFx_0 type=\"Light\"><Enabled>0</Enabled></SceneFx_0>");
    EXPECT_EQ(light.kind, SceneFx::Light);
    EXPECT_EQ(light.tweenType, 0);
    EXPECT_TRUE(light.enabled);
    // A tween type before "Type" is lost to the kind's default.
    EXPECT_EQ(readFx("<S><TweenType>0</TweenType><Type>Vhs</Type></S>").tweenType, 1);
    const SceneFx bare = readFx("<S/>");
    EXPECT_EQ(bare.kind, SceneFx::Invert);
    EXPECT_TRUE(bare.enabled);
}

TEST(SceneFxXml, FilterKindsWriteTheirValuesAndReadBackEqual) {
    SceneFx vhs = ofKind(SceneFx::Vhs);
    const QString vhsXml = fxXml(vhs);
    for (const char* name : {"VhsTracking", "VhsBand", "VhsStagger", "VhsChroma", "VhsNoise",
                             "VhsDropouts", "VhsFade", "VhsSpeed", "VhsStrength"})
        EXPECT_TRUE(vhsXml.contains(QLatin1String(name))) << name;
    // Unlike the VHS values above, which appear even when untouched, the noise evolution is
    // omitted at its default.
    EXPECT_FALSE(fxXml(ofKind(SceneFx::Noise)).contains("NoiseEvolution"));

    SceneFx crt = ofKind(SceneFx::Crt);
    // The line colour is written as RGB only: 10, 20, 30 becomes #0a141e and the alpha of 128 is
    // lost. The expected effect is therefore given the opaque colour before the two are compared.
    crt.crtLineColor = QColor(10, 20, 30, 128);
    crt.crtPhase = 0.5;
    crt.enabled = false;
    crt.clipId = 2;
    const QString crtXml = fxXml(crt);
    EXPECT_TRUE(crtXml.contains("<CrtLineColor>#0a141e</CrtLineColor>"));
    SceneFx crtRead = readFx(crtXml);
    EXPECT_EQ(crtRead.crtLineColor, QColor(10, 20, 30));
    crt.crtLineColor = QColor(10, 20, 30);
    EXPECT_EQ(crtRead, crt);
    EXPECT_EQ(crtRead.clipId, 2);

    std::vector<SceneFx> filters;
    for (int kind : {SceneFx::Invert, SceneFx::Grain, SceneFx::Noise, SceneFx::Pixelate,
                     SceneFx::ChromaticAberration, SceneFx::ColorAdjust}) {
        // Each kind also carries values that belong to other kinds, and must still compare equal
        // after the round trip.
        SceneFx fx = ofKind(kind);
        fx.noiseEvolution = 0.25;
        fx.pixelateHardAlpha = true;
        fx.chromaAmount = 2;
        fx.colorSplit = -0.5;
        fx.grainStrength = 0.75;
        EXPECT_EQ(readFx(fxXml(fx)), fx) << kind;
    }
    // Values of another kind are read into the entry all the same.
    EXPECT_EQ(readFx("<S><Type>Grain</Type><NoiseSize>3</NoiseSize></S>").noiseSize, 3);
}

TEST(SceneFxXml, ParticleAndLightValues) {
    SceneFx particles = ofKind(SceneFx::Particles);
    const QString plain = fxXml(particles);
    EXPECT_TRUE(
        plain.contains("<ParticleIsPerpetual>false</ParticleIsPerpetual>"
                       "<ParticlePerpetualDurationFrames>0</ParticlePerpetualDurationFrames>"
                       "<ParticlePreWarmFrames>0</ParticlePreWarmFrames></SceneFx_0>"));
    // A colour that was never set produces no element, so reading leaves it unset too.
    EXPECT_FALSE(plain.contains("<ParticleColor>"));
    EXPECT_FALSE(plain.contains("ParticleColorGradient"));
    EXPECT_EQ(readFx(plain), particles);

    // Particle values are written for a Light effect as well. The end colour has only a swatch
    // link, so its gradient element appears with the link attributes while the plain colour
    // element does not.
    SceneFx rich = ofKind(SceneFx::Light);
    rich.particleColor = QColor(255, 0, 0);
    rich.particleColorGradient = GradientData::fromColor(rich.particleColor);
    rich.particleColorEndLink.link(QStringLiteral("fade"));
    rich.particleSpriteRef = QStringLiteral("builtin:star");
    rich.particleSizeCurve = {{0, 1}, {0.123456, 0.5}};
    rich.lightStartX = 0.2;
    rich.lightSparksEnabled = true;
    rich.lightCoreLink.link(QStringLiteral("core"));
    rich.emitterMotion = {{0, 1, 2, 3, 4}, {24, 0.123456789, -5, 0, 1e-9}};
    rich.emitterSize = {{3, 6, 0}};
    rich.emitterArea = {{0, 100, 50}};
    const QString xml = fxXml(rich);
    // Particle colours keep their alpha, written first: opaque red is #ffff0000.
    EXPECT_TRUE(xml.contains("<ParticleColor>#ffff0000</ParticleColor><ParticleColorGradient"));
    EXPECT_FALSE(xml.contains("<ParticleColorEnd>"));
    EXPECT_TRUE(xml.contains("<ParticleColorEndGradient linked=\"true\" swatchId=\"fade\""));
    EXPECT_TRUE(xml.contains("<ParticleSizeCurve>0,1;0.1235,0.5</ParticleSizeCurve>"));
    EXPECT_TRUE(xml.contains("<LightStartX>0.2</LightStartX><LightSparksEnabled>"))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains("LightStartY"));
    // Motion values keep eight significant digits, not eight decimals: 0.123456789 is shortened to
    // 0.12345679, yet 1e-9 survives.
    EXPECT_TRUE(xml.contains("<EmitterMotion>0,1,2,3,4;24,0.12345679,-5,0,1e-09</EmitterMotion>"));
    EXPECT_FALSE(xml.contains("ParticleSprite") && xml.contains("ParticleSpriteData"));
    const SceneFx read = readFx(xml);
    EXPECT_EQ(read.particleColor, rich.particleColor);
    EXPECT_EQ(read.particleColorGradient, rich.particleColorGradient);
    EXPECT_EQ(read.particleColorEndLink, rich.particleColorEndLink);
    EXPECT_EQ(read.lightCoreLink, rich.lightCoreLink);
    EXPECT_EQ(read.emitterSize, rich.emitterSize);
    EXPECT_EQ(read.emitterArea, rich.emitterArea);
    EXPECT_EQ(read.particleSpriteRef, rich.particleSpriteRef);
    // The texts are compared, not the structs, because rounding changes the values: 0.123456 comes
    // back as 0.1235. Writing the rounded value again gives the same text, so repeated saves do
    // not drift.
    EXPECT_EQ(fxXml(read), xml);
}

TEST(SceneFxXml, CurvesAndKeyListsDropWhatDoesNotParse) {
    // Both coordinates are clamped to 0..1 and the points sorted by x: 1.5,2 becomes 1,1 and
    // 0.5,-1 becomes 0.5,0, which then comes first.
    EXPECT_EQ(curveFromText("1.5,2;0.5,-1"), (ParticleCurve{{0.5, 0}, {1, 1}}));
    // A single point is not a curve, so the result is empty. The nan case below ends the same way,
    // since dropping the bad point leaves just one.
    EXPECT_TRUE(curveFromText("0.3,0.3").empty());
    EXPECT_TRUE(curveFromText("a,b;0.1,0.2,0.3;;").empty());
    EXPECT_TRUE(curveFromText("nan,0.5;0.2,0.2").empty());
    EXPECT_TRUE(curveFromText(QStringLiteral("0.5,0.5;").repeated(1000000)).empty());
    // The x values run down from 0.9 to 0.0. Sorting comes before the cut to eight points, so 0.0
    // to 0.7 remain; cutting first would have kept 0.9 as the last x.
    QStringList ten;
    for (int i = 9; i >= 0; --i)
        ten.append(QStringLiteral("0.%1,0.5").arg(i));
    const ParticleCurve eight = curveFromText(ten.join(';'));
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight.back().x(), 0.7);
    EXPECT_EQ(curveToText({{0.35, 0.7}, {1, 0}}), QStringLiteral("0.35,0.7;1,0"));
    EXPECT_TRUE(boolFromText("true"));
    EXPECT_FALSE(boolFromText("True"));

    // Entries with four fields or a non-number are dropped, frame -3 is clamped to 0, and the
    // later of the two keys at frame 10 wins. Sorted by frame, that leaves 0, 5 and 10.
    const std::vector<EmitterMotionKey> motion =
        parseEmitterMotionKeys("10,1,2,3,4;5,0,0,0,0;10,9,9,9,9;7,1,1,1;8,1,x,1,1;-3,1,1,1,1");
    ASSERT_EQ(motion.size(), 3u);
    EXPECT_EQ(motion[0], (EmitterMotionKey{0, 1, 1, 1, 1}));
    EXPECT_EQ(motion[1].frame, 5);
    EXPECT_EQ(motion[2], (EmitterMotionKey{10, 9, 9, 9, 9}));
    // A frame number too large for a 32-bit int drops its key instead of being clamped.
    EXPECT_EQ(parseEmitterAreaKeys("2,1,1;99999999999,1,1").size(), 1u);
    EXPECT_TRUE(emitterMotionKeysText({}).isEmpty());
    EXPECT_EQ(frameSizeKeysText(std::vector<EmitterSizeKey>{{0, 1.5, 2}, {24, 3, 4}}),
              QStringLiteral("0,1.5,2;24,3,4"));
}

TEST(SceneFxXml, UserSpritesTravelAsAssetsOrBase64AndReopenAsProjectSprites) {
    const QString user = QStringLiteral("user:leaf31");
    // The reader looks references up in this same library, so the sprite must be present for the
    // first read and gone before the later ones.
    particleSpriteLibrary().insert(user, tinySprite());
    const ParticleSpriteBlobs blobs = {{user, encodeParticleSpriteFile(tinySprite())}};
    const QString key = assetKeyOf(blobs.at(user));
    SceneFx fx = ofKind(SceneFx::Particles);
    fx.particleSpriteRef = user;

    AssetMap assets;
    const QString container = fxXml(fx, &assets, &blobs);
    EXPECT_TRUE(container.contains("<ParticleSpriteAsset>" + key + "</ParticleSpriteAsset>"));
    EXPECT_EQ(assets.size(), 1u);
    const QString plain = fxXml(fx, nullptr, &blobs);
    EXPECT_TRUE(plain.contains("<ParticleSpriteData>" +
                               QString::fromLatin1(blobs.at(user).toBase64()) +
                               "</ParticleSpriteData>"));
    // A builtin reference writes no asset, even with an asset map and blobs at hand.
    fx.particleSpriteRef = QStringLiteral("builtin:star");
    EXPECT_FALSE(fxXml(fx, &assets, &blobs).contains("ParticleSpriteAsset"));

    // Where the user sprite exists it stays; elsewhere the bytes become a project sprite.
    ParticleSpriteMap adopted;
    EXPECT_EQ(readFx(container, {&assets, &adopted}).particleSpriteRef, user);
    EXPECT_TRUE(adopted.empty());
    particleSpriteLibrary().remove(user);
    EXPECT_EQ(readFx(container, {&assets, &adopted}).particleSpriteRef, "project:" + key);
    // The project reference is built from the key of the bytes, so the asset and the Base64 form
    // lead to the same sprite and the map still holds one entry.
    EXPECT_EQ(readFx(plain, {&assets, &adopted}).particleSpriteRef, "project:" + key);
    ASSERT_EQ(adopted.size(), 1u);
    const ParticleSprite& sprite = adopted.begin()->second;
    EXPECT_EQ(sprite.name, QStringLiteral("Leaf"));
    EXPECT_EQ(sprite.columns, 2);
    EXPECT_TRUE(sprite.animated);
    EXPECT_EQ(sprite.fileBytes, blobs.at(user));

    // Keys that are not keys, cut or oversized blobs leave the reference as read.
    const auto refAfter = [&assets](const QString& child) {
        // Each call starts with an empty sprite map and a reference the library does not hold, so
        // the reference stays only when nothing could be adopted.
        ParticleSpriteMap none;
        return readFx(
                   "<S><Type>Particles</Type><ParticleSpriteRef>user:gone31</ParticleSpriteRef>" +
                       child + "</S>",
                   {&assets, &none})
            .particleSpriteRef;
    };
    AssetMap cut = assets;
    const QString badKey = QStringLiteral("../") + key.left(37);
    cut[badKey] = blobs.at(user);
    EXPECT_EQ(refAfter("<ParticleSpriteAsset>" + badKey + "</ParticleSpriteAsset>"), "user:gone31");
    // The Base64 itself is valid here; it is the decoded sprite file, cut to 30 bytes, that fails.
    EXPECT_EQ(refAfter("<ParticleSpriteData>" +
                       QString::fromLatin1(blobs.at(user).left(30).toBase64()) +
                       "</ParticleSpriteData>"),
              "user:gone31");
    // These 17,825,792 characters are valid Base64 for 13,369,344 zero bytes.
    EXPECT_EQ(
        refAfter("<ParticleSpriteData>" + QString(17 * 1024 * 1024, 'A') + "</ParticleSpriteData>"),
        "user:gone31");
}

TEST(SceneFxXml, SpriteFilesDecodeOnlyWhenWhole) {
    const QByteArray bytes = encodeParticleSpriteFile(tinySprite());
    ParticleSprite sprite;
    ASSERT_TRUE(decodeParticleSpriteFile(bytes, sprite));
    EXPECT_EQ(sprite.image.size(), QSize(4, 2));
    // The last length lacks a single byte, which is enough for the decoder to refuse the file.
    for (int keep : {3, 8, 20, int(bytes.size()) - 1}) {
        ParticleSprite cut;
        EXPECT_FALSE(decodeParticleSpriteFile(bytes.left(keep), cut)) << keep;
    }
    QByteArray version0 = bytes;
    // Changing this one byte makes an otherwise whole file unreadable.
    version0[7] = 0;
    EXPECT_FALSE(decodeParticleSpriteFile(version0, sprite));
    // A senseless grid does not reject the file. Columns 0 and rows -3 come back as 1, and the
    // frame count of 100 is limited to the one cell that grid has.
    ParticleSprite odd = tinySprite();
    odd.columns = 0;
    odd.rows = -3;
    odd.frameCount = 100;
    ASSERT_TRUE(decodeParticleSpriteFile(encodeParticleSpriteFile(odd), sprite));
    EXPECT_EQ(sprite.columns, 1);
    EXPECT_EQ(sprite.rows, 1);
    EXPECT_EQ(sprite.frameCount, 1);
}
