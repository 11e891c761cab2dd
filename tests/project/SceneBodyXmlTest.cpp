/*
 * Tests the project body, the XML that holds a whole scene, and the container file around it.
 * Snapshots are written with writeProjectBody or buildProjectContainer and read back into a
 * ProjectLoadState; snapshotOf turns such a state into a snapshot again, so that two models can be
 * compared by the bytes they write. Other tests feed hand-written bodies to pin down the rules for
 * odd, damaged and older files. A further group checks that frames read in batches on worker
 * threads give the same result as frames read in turn, and that memory and thread counts stay
 * within their limits.
 */
#include "FuzzCorpus.h"
#include "MemoryCap.h"

#include "ProjectFixture.h"
#include "assets/EmbeddedBrushAssets.h"
#include "geometry/Utilities.h"
#include "morphs/MorphXml.h"
#include "motion/MotionBindingXml.h"
#include "particles/ParticleSprites.h"
#include "project/LayersXml.h"
#include "project/PipedBodyCompressor.h"
#include "project/ProjectContainer.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"
#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

#include <sched.h>

namespace {

// Opening for writing empties an existing file, so a second call with the same name replaces the
// first content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// What the opening step does with a read, as far as the body goes.
SaveSnapshot snapshotOf(const ProjectLoadState& state, const QString& savePath) {
    SaveSnapshot snapshot;
    snapshot.savePath = savePath;
    snapshot.scene = state.scene;
    snapshot.layers = state.layers;
    // The reader keeps a layer's visibility, colour and role in a staging list beside the layers.
    // They have to be applied to the copied layers before writing, or a second save would lose
    // them.
    applyLayerStaging(snapshot.layers, state.staging);
    snapshot.palette = state.palette;
    snapshot.brushPresets = state.brushPresets;
    snapshot.embeddedStamps = state.embeddedStamps;
    snapshot.embeddedTextures = state.embeddedTextures;
    snapshot.stopMotion = state.stopMotion;
    snapshot.motionBindings = state.motionBindings;
    snapshot.soundClips = state.soundClips;
    snapshot.soundAssets = state.soundAssets;
    snapshot.markers = state.markers;
    snapshot.thumbnails = state.thumbnails;
    snapshot.imageGroups = state.imageGroups;
    snapshot.images = state.images;
    snapshot.clips = state.clips;
    snapshot.characters = state.characters;
    snapshot.propKeyframes = state.propKeyframes;
    for (const auto& [frame, stack] : state.propKeyframes.sceneFxKeys) {
        for (const SceneFx& fx : stack) {
            // A sprite the project brought along is looked up first, and the ones known to this
            // machine after that. A reference found in neither place adds no bytes, and several
            // effects sharing one sprite fill the same entry.
            const auto adopted = state.particleSprites.find(fx.particleSpriteRef);
            const ParticleSprite* sprite = adopted != state.particleSprites.end()
                                               ? &adopted->second
                                               : findParticleSprite(fx.particleSpriteRef);
            if (sprite)
                snapshot.particleSprites[fx.particleSpriteRef] = particleSpriteFileBytes(*sprite);
        }
    }
    return snapshot;
}

// Reads a bare body without a container around it, so no assets come with it.
bool readBody(const QString& xml, ProjectLoadState& state) {
    return readSceneBodyXml(xml.toUtf8(), state);
}

// The smallest layer list a body can have: without a first layer a body is refused, so tests of
// other sections put this one in.
const QString kFrame0 =
    QStringLiteral("<Layers><Layer_0><Frames><Frame_0/></Frames></Layer_0></Layers>");

} // namespace

// Takes a project through three rounds: the original is saved and loaded, the loaded state is
// saved and loaded again, and that state is built into a container once more. The first round
// compares field by field, the later ones byte for byte.
TEST(SceneBodyXml, RichProjectRoundTripsAndRewritesByteForByte) {
    QTemporaryDir dir;
    SaveSnapshot original = richSnapshot();
    // A sound track is of older files only: loading turns it into clips.
    original.propKeyframes.soundKeys.clear();
    // The capture folder is derived from the save path, and loading derives it again from the path
    // of the file opened. The path therefore has to be set first, or the stop-motion settings
    // would not compare equal.
    original.savePath = dir.filePath(QStringLiteral("walk.vxproj"));
    original.stopMotion.captureRoot = stopMotionFolderFor(original.savePath);
    // The cover is not part of the loaded state: it is read from the file by a call of its own.
    // The later rounds therefore copy it over by hand before they compare containers.
    original.cover = QImage(8, 6, QImage::Format_ARGB32);
    original.cover.fill(Qt::darkCyan);
    const QByteArray file = buildProjectContainer(original);
    writeFile(dir, QStringLiteral("walk.vxproj"), file);

    ProjectLoadState state;
    ASSERT_TRUE(loadProjectFile(original.savePath, state)) << state.error.toStdString();
    // Once a load is done the raw asset map is empty; the media are then found in the fields of
    // their own sections, such as soundAssets or embeddedStamps.
    EXPECT_TRUE(state.assets.empty());
    EXPECT_EQ(state.scene, original.scene);
    ASSERT_EQ(state.layers.size(), 2u);
    // Staging may hold more entries than there are layers, which is why its size is checked with a
    // lower bound. The entry past the two layers has its default values.
    ASSERT_GE(state.staging.size(), 3u);
    EXPECT_EQ(state.staging[0], (LayerStaging{false, QColor(10, 20, 30), true, 0}));
    EXPECT_EQ(state.staging[1], (LayerStaging{true, QColor(53, 208, 239), false, 1}));
    EXPECT_EQ(state.staging[2], LayerStaging());
    const Layer& main = state.layers[0];
    EXPECT_EQ(main.name, QStringLiteral("Walk"));
    ASSERT_EQ(main.frames.size(), 3u);
    const Frame& first = main.frames.at(0);
    EXPECT_EQ(first.tweenType, 2);
    EXPECT_EQ(first.tweenStepAmount, 3);
    EXPECT_EQ(first.morphChannels, original.layers[0].frames.at(0).morphChannels);
    ASSERT_EQ(first.figures.size(), 2u);
    EXPECT_EQ(first.figures[1].id, 42);
    EXPECT_EQ(first.figures[0].segments, original.layers[0].frames.at(0).figures[0].segments);
    const Frame& clips = main.frames.at(5);
    EXPECT_TRUE(clips.clipOnlyChange);
    EXPECT_EQ(clips.clipChanges, original.layers[0].frames.at(5).clipChanges);
    EXPECT_EQ(state.palette.swatches.size(), 1);
    EXPECT_EQ(state.palette.swatches[0].paint, original.palette.swatches[0].paint);
    EXPECT_EQ(state.palette.swatches[0].kind, ColorSwatch::Linked);
    EXPECT_EQ(state.brushPresets, original.brushPresets);
    ASSERT_EQ(state.embeddedStamps.assets.size(), 1);
    EXPECT_EQ(state.embeddedStamps.assets[0].data, QByteArray("stamp bytes"));
    EXPECT_EQ(state.embeddedStamps.assets[0].index, 3000);
    ASSERT_EQ(state.embeddedTextures.assets.size(), 1);
    EXPECT_EQ(state.embeddedTextures.assets[0].name, QStringLiteral("Paper"));
    EXPECT_TRUE(state.embeddedTextures.assets[0].preserveColor);
    EXPECT_EQ(state.stopMotion, original.stopMotion);
    ASSERT_EQ(state.motionBindings.size(), 1u);
    const MotionBinding& binding = state.motionBindings.begin()->second;
    EXPECT_EQ(binding.figureId, 41);
    EXPECT_EQ(binding.partSegment, original.motionBindings.at(41).partSegment);
    EXPECT_EQ(binding.partOffset, original.motionBindings.at(41).partOffset);
    EXPECT_EQ(binding.partPad, original.motionBindings.at(41).partPad);
    EXPECT_FALSE(readProjectCover(original.savePath).isNull());
    EXPECT_EQ(main.fxKeys, original.layers[0].fxKeys);
    EXPECT_EQ(main.fxClips, original.layers[0].fxClips);
    EXPECT_EQ(main.nextFxClipId, 2);
    EXPECT_EQ(first.figures[0].fxStack, original.layers[0].frames.at(0).figures[0].fxStack);
    ASSERT_EQ(state.clips.size(), 1u);
    EXPECT_EQ(state.clips[0].clipLayers.at(0).fxKeys, original.clips[0].clipLayers.at(0).fxKeys);
    const PropKeyframes& keys = state.propKeyframes;
    EXPECT_EQ(keys.cameraKeys, original.propKeyframes.cameraKeys);
    // Both sides are empty here, since the sound track was cleared before saving.
    EXPECT_EQ(keys.soundKeys, original.propKeyframes.soundKeys);
    EXPECT_EQ(keys.backgroundKeys, original.propKeyframes.backgroundKeys);
    EXPECT_EQ(keys.windKeys, original.propKeyframes.windKeys);
    EXPECT_EQ(keys.physicsStartMarkers, original.propKeyframes.physicsStartMarkers);
    EXPECT_EQ(keys.physicsEndMarkers, original.propKeyframes.physicsEndMarkers);
    EXPECT_EQ(keys.sceneFxClips, original.propKeyframes.sceneFxClips);
    // The user sprite is not on this machine: it comes back as the project's own.
    const QString key = assetKeyOf(original.particleSprites.begin()->second);
    ASSERT_EQ(keys.sceneFxKeys.at(3).size(), 2u);
    EXPECT_EQ(keys.sceneFxKeys.at(3)[0].particleSpriteRef, "project:" + key);
    EXPECT_EQ(state.particleSprites.count("project:" + key), 1u);
    // The reference is the one field loading may change, so the original effect gets the new
    // reference before the two are compared whole.
    SceneFx snow = original.propKeyframes.sceneFxKeys.at(3)[0];
    snow.particleSpriteRef = "project:" + key;
    EXPECT_EQ(keys.sceneFxKeys.at(3)[0], snow);
    EXPECT_EQ(keys.sceneFxKeys.at(0), original.propKeyframes.sceneFxKeys.at(0));

    // Saved again, the sprite keeps its bytes and so its key: the file is the same.
    SaveSnapshot again = snapshotOf(state, original.savePath);
    again.cover = original.cover;
    const QString user = original.propKeyframes.sceneFxKeys.at(3)[0].particleSpriteRef;
    // The original body still names the user's sprite while the loaded one names the project's.
    // Swapping that one text makes the rest comparable byte for byte.
    QByteArray originalBody = writeProjectBody(original, nullptr);
    originalBody.replace(user.toUtf8(), ("project:" + key).toUtf8());
    EXPECT_EQ(writeProjectBody(again, nullptr), originalBody);
    const QByteArray container = buildProjectContainer(again);
    // From the second save on the reference is already the project's own, so whole containers,
    // media included, must match without any replacing.
    ProjectLoadState third;
    writeFile(dir, QStringLiteral("walk.vxproj"), container);
    ASSERT_TRUE(loadProjectFile(original.savePath, third));
    SaveSnapshot thirdSnapshot = snapshotOf(third, original.savePath);
    thirdSnapshot.cover = original.cover;
    EXPECT_EQ(buildProjectContainer(thirdSnapshot), container);
}

// The container's body is compressed as it is written, with its media.
TEST(SceneBodyXml, TheContainerHoldsTheBodyAsWrittenWhole) {
    SaveSnapshot snapshot = richSnapshot();
    // The path serves as a name here; no file is written there.
    snapshot.savePath = QStringLiteral("/tmp/walk.vxproj");
    AssetMap assets;
    const QByteArray body = writeProjectBody(snapshot, &assets);
    ASSERT_FALSE(assets.empty());
    // The expected file is put together by hand: the compressed body as the first entry, then the
    // assets in the order of the map. The two flags differ because the scene entry holds
    // compressed data and the assets go in as they are. A builder that used another order would
    // give other bytes.
    QList<ProjectEntry> entries{{QStringLiteral("scene"), compressSceneBody(body), true}};
    for (const auto& [key, bytes] : assets)
        entries.append({QStringLiteral("asset/") + key, bytes, false});
    EXPECT_EQ(buildProjectContainer(snapshot), writeProjectContainer(entries));
}

TEST(SceneBodyXml, SectionsComeInTheirOrderOnce) {
    SaveSnapshot snapshot = richSnapshot();
    AssetMap assets;
    const QString body = QString::fromUtf8(writeProjectBody(snapshot, &assets));
    QStringList sections;
    // The pattern looks through the whole body, and the blank or '>' after the name keeps a longer
    // name from passing for a shorter one. Closing tags do not match, as they begin with "</". A
    // section written twice, or one of these names used deeper down, would therefore add an entry
    // and fail the comparison.
    const QRegularExpression top(QStringLiteral("<(SceneInfo|Layers|StopMotionCaptures|CameraInfo|"
                                                "StopMotionOptions|Drawings|EmbeddedStamps|"
                                                "EmbeddedTextures|ProjectPalette|"
                                                "StrokeBrushPresets|PropKeyframes|SoundClips|"
                                                "TimelineMarkers|"
                                                "Thumbnails|ImageGroups|Images|Groups|"
                                                "Characters)[ >]"));
    for (const QRegularExpressionMatch& m : top.globalMatch(body))
        sections.append(m.captured(1));
    EXPECT_EQ(sections, QStringList({"SceneInfo", "Layers", "StopMotionCaptures", "CameraInfo",
                                     "StopMotionOptions", "Drawings", "EmbeddedStamps",
                                     "EmbeddedTextures", "ProjectPalette", "StrokeBrushPresets",
                                     "PropKeyframes", "SoundClips", "TimelineMarkers", "Thumbnails",
                                     "ImageGroups", "Images", "Groups", "Characters"}));
    EXPECT_EQ(assets.size(), 7u)
        << "stamp, texture, sound, two thumbnails, one image, one particle sprite";
    // Without an asset map (a plain-body save) the embedded media stay out.
    const QString plain = QString::fromUtf8(writeProjectBody(snapshot, nullptr));
    EXPECT_FALSE(plain.contains("EmbeddedStamps"));
    EXPECT_TRUE(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><body><SceneInfo>"));
    EXPECT_TRUE(body.contains("<Frame_0><TweenFrames>4</TweenFrames>"));
    EXPECT_TRUE(body.contains("<Frame_5><ClipOnlyChange>"));
}

TEST(SceneBodyXml, LayerElementsGrowTheListsAndStageTheirValues) {
    ProjectLoadState state;
    // mid(8) cuts the 8 characters of "<Layers>" from the small layer list, so its Layer_0 goes
    // into the same list after Layer_7 and its end tag closes both. Layers may thus come in any
    // order.
    ASSERT_TRUE(readBody("<body><Layers><Layer_7><Role>Stop</Role><Visible>TRUE</Visible>"
                         "<Frames><Frame_3><TweenStepAmount>0</TweenStepAmount></Frame_3>"
                         "<Frame_4><TweenStepAmount>25</TweenStepAmount></Frame_4>"
                         "<NotAFrame/><Frame_4><TweenType>2</TweenType></Frame_4></Frames>"
                         "</Layer_7><Other/>" +
                             kFrame0.mid(8) + "</body>",
                         state))
        << state.error.toStdString();
    // The highest number decides the length: Layer_7 makes eight layers, and the staging list
    // grows with them. The unknown element adds none.
    ASSERT_EQ(state.layers.size(), 8u);
    ASSERT_EQ(state.staging.size(), 8u);
    // A role that is no number reads as 0. Visible accepts the lower-case word, so TRUE counts as
    // false.
    EXPECT_EQ(state.staging[7].role, 0);
    EXPECT_FALSE(state.staging[7].visible);
    // A step of 0 is raised to 1, the lowest a frame may have.
    EXPECT_EQ(state.layers[7].frames.at(3).tweenStepAmount, 1);
    // The second Frame_4 replaces the first.
    EXPECT_EQ(state.layers[7].frames.at(4).tweenStepAmount, 1);
    EXPECT_EQ(state.layers[7].frames.at(4).tweenType, 2);

    ProjectLoadState clip;
    ASSERT_TRUE(readBody("<body><Layers><Layer_0><Frames><Frame_0><ClipOnlyChange><ClipChange "
                         "figureId=\"4\" segmentId=\"x\" lookY=\"2\"/></ClipOnlyChange>"
                         "</Frame_0></Frames></Layer_0></Layers></body>",
                         clip));
    // A segment id that is no number reads as 0, while attributes that are absent are marked as
    // not recorded, so the two can be told apart. One look value is enough to set hasLook, and the
    // other axis is then 0.
    const ClipChange& change = clip.layers[0].frames.at(0).clipChanges.at(0);
    EXPECT_EQ(change.figureId, 4);
    EXPECT_EQ(change.segmentId, 0);
    EXPECT_EQ(change.groupFrame, ClipChange::NotRecorded);
    EXPECT_EQ(change.imageIndex, ClipChange::NotRecorded);
    EXPECT_TRUE(change.hasLook);
    EXPECT_EQ(change.lookX, 0);
    EXPECT_EQ(change.lookY, 2);
}

struct BadBodyCase {
    const char* body;
    const char* reason; // a piece of the error text
};

class SceneBodyXmlFailure : public testing::TestWithParam<BadBodyCase> {};

// Compares a piece of the message alone, so that its wording may change around the word that tells
// the reasons apart.
TEST_P(SceneBodyXmlFailure, RefusesWithAReason) {
    ProjectLoadState state;
    EXPECT_FALSE(readBody(QString::fromLatin1(GetParam().body), state));
    EXPECT_TRUE(state.error.contains(QLatin1String(GetParam().reason)))
        << state.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneBodyXmlFailure,
    testing::Values(
        BadBodyCase{"<body/>", "first layer"},
        BadBodyCase{"<scene><Layers><Layer_0><Frames><Frame_0/></Frames></Layer_0></Layers>"
                    "</scene>",
                    "\"scene\""},
        BadBodyCase{"<body><Layers><Layer_0><Frames><Frame_0/></Frames></Layer_0></Layers>\n"
                    "<SceneInfo><Speed>3</Speed>\n</body>",
                    "line 3"},
        BadBodyCase{"<body><Layers><Layer_2000000000/></Layers></body>", "Layer number"},
        BadBodyCase{"<body><Layers><Layer_99999999999999999999/></Layers></body>", "Layer number"},
        BadBodyCase{"<body><Layers><Layer_-1/></Layers></body>", "Layer number"},
        BadBodyCase{"<body><Layers><Layer_0><Frames><Frame_2147483647/></Frames></Layer_0>"
                    "</Layers></body>",
                    "Frame number"},
        BadBodyCase{"", "empty"}));

// Spellings a hand-edited or foreign file may use for the same scene read to
// the model the plain spelling gives; each is read whole and from a
// compressed body inflated beside the reading, and that body cut short
// anywhere is refused with a reason.
TEST(SceneBodyXml, OtherSpellingsReadAsThePlainOne) {
    // Builds a body whose frames all hold the given segment. arg(frame) fills both the frame
    // number and the location, so frame 10 gets "10.5". The segment is joined on outside the call,
    // which keeps its text from being touched.
    const auto body = [](const QString& segment, int frames) {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><body><Layers><Layer_0><Frames>");
        for (int frame = 0; frame < frames; ++frame)
            xml += QStringLiteral("<Frame_%1><Figure0><Id>1</Id><XLocation>%1.5</XLocation>")
                       .arg(frame) +
                   segment + QStringLiteral("</Figure0></Frame_%1>").arg(frame);
        return (xml + QStringLiteral("</Frames></Layer_0></Layers></body>")).toUtf8();
    };
    // Reads the bytes and returns what the writer makes of the model, so two spellings are equal
    // when these texts are. A compressed body goes through a device and loadProjectData, a plain
    // one straight to the body reader; the path is only a name for the state.
    const auto modelOf = [](const QByteArray& bytes, bool compressed) {
        ProjectLoadState state(QStringLiteral("/tmp/spellings.vxproj"));
        QBuffer device;
        device.setData(compressed ? compressSceneBody(bytes) : bytes);
        device.open(QIODevice::ReadOnly);
        const bool read = compressed ? loadProjectData(device, state.path, state)
                                     : readSceneBodyXml(bytes, state);
        EXPECT_TRUE(read) << state.error.toStdString();
        return writeProjectBody(snapshotOf(state, state.path), nullptr);
    };
    const QString plain = QStringLiteral(
        "<Segment0><Color>#ff0028c8</Color><Id>1</Id><Parent>0</Parent><Thickness>2.5</Thickness>"
        "<DrawingStroke0><Cubic0><P0X>1</P0X><CP1X>-2.25</CP1X><P3Y>3</P3Y></Cubic0>"
        "</DrawingStroke0><Length>30</Length><Angle>0.25</Angle></Segment0>");
    const QString spellings[] = {
        // Entities where the digits stand.
        QStringLiteral("<Segment0><Color>#ff0028c8</Color><Id>&#49;</Id><Parent>0</Parent>"
                       "<Thickness>2&#46;5</Thickness><DrawingStroke0><Cubic0><P0X>&#x31;</P0X>"
                       "<CP1X>-2.25</CP1X><P3Y>3</P3Y></Cubic0></DrawingStroke0>"
                       "<Length>3&#48;</Length><Angle>0.25</Angle></Segment0>"),
        // CDATA sections and comments inside values.
        QStringLiteral("<Segment0><Color><![CDATA[#ff0028c8]]></Color><Id>1<!-- one --></Id>"
                       "<Parent><!-- p -->0</Parent><Thickness>2.5</Thickness><DrawingStroke0>"
                       "<Cubic0><P0X><![CDATA[1]]></P0X><CP1X>-2.<!---->25</CP1X><P3Y>3</P3Y>"
                       "</Cubic0></DrawingStroke0><Length><![CDATA[30]]></Length>"
                       "<Angle>0.25</Angle></Segment0>"),
        // Blanks and line ends between children and in tags, another order.
        QStringLiteral("<Segment0>\n  <Parent>0</Parent>\r\n  <Id >1</Id>\n\t<Color>#ff0028c8"
                       "</Color >\n <Thickness> 2.5 </Thickness>\n <DrawingStroke0>\n <Cubic0>"
                       "\n<P3Y>3</P3Y>\r\n<CP1X>-2.25</CP1X> <P0X>1</P0X></Cubic0>\n"
                       "</DrawingStroke0><Length>30</Length>\n  <Angle>0.25</Angle>\n</Segment0>"),
        // Attributes no reader asks for, unknown elements with children,
        // instructions and empty elements among the values.
        QStringLiteral("<Segment0 note=\"x\"><Color>#ff0028c8</Color><Unknown a=\"1\"><Deep>7"
                       "</Deep></Unknown><Id b='2' a=\"1\">1</Id><?pi x?><Parent>0</Parent>"
                       "<Empty/><Other></Other><Thickness>2.5</Thickness><DrawingStroke0 z=\"\">"
                       "<Cubic0><P0X>1</P0X><Mystery><P0X>9</P0X></Mystery><CP1X>-2.25</CP1X>"
                       "<P3Y a=\"1\">3</P3Y></Cubic0></DrawingStroke0><Length>30</Length>"
                       "<Angle>0.25</Angle></Segment0>"),
    };
    const QByteArray expected = modelOf(body(plain, 1), false);
    // Guards against a comparison that proves nothing: if the reader dropped the thickness or the
    // stroke for every spelling, the texts would still be equal.
    ASSERT_TRUE(expected.contains("<Thickness>2.5</Thickness>")) << expected.toStdString();
    ASSERT_TRUE(expected.contains("<Cubic0>")) << expected.toStdString();
    for (const QString& spelling : spellings) {
        EXPECT_EQ(modelOf(body(spelling, 1), false), expected) << spelling.toStdString();
        EXPECT_EQ(modelOf(body(spelling, 1), true), expected) << spelling.toStdString();
    }

    // Thousands of frames: the inflating runs well ahead of the reader and waits.
    const QByteArray many = body(plain, 6000);
    ASSERT_GT(many.size(), 1 << 20);
    EXPECT_EQ(modelOf(many, true), modelOf(many, false));
    const QByteArray packed = compressSceneBody(many);
    // The cuts run from the first few bytes to one byte short of the end. The last two matter
    // most: nearly the whole body can be inflated by then, so a reader that took the closing tag
    // as the end, without waiting for the compressed data to finish, could accept the file.
    for (const qsizetype cut : {qsizetype(5), packed.size() / 7, packed.size() / 2,
                                packed.size() - 5, packed.size() - 1}) {
        ProjectLoadState state(QStringLiteral("/tmp/cut.vxproj"));
        QBuffer device;
        device.setData(packed.left(cut));
        device.open(QIODevice::ReadOnly);
        EXPECT_FALSE(loadProjectData(device, state.path, state)) << cut;
        EXPECT_FALSE(state.error.isEmpty()) << cut;
    }
}

// Frames read in batches on worker threads give the layer, the error and its
// line, and the custom brush placeholders that reading each frame in turn
// gives, whatever the frames hold and wherever the body is damaged.
TEST(SceneBodyXml, FramesReadInBatchesMatchFramesReadInTurn) {
    // Location, lengths, angles and cubics depend on the frame number, so frames that were swapped
    // or read twice would show up in the written layers.
    const auto figureOf = [](int frame, bool restBounds) {
        Figure figure;
        figure.id = 1 + frame % 3;
        figure.location = {frame * 0.5, 10.0 - frame};
        for (int s = 0; s < 4; ++s) {
            Segment segment;
            segment.id = s + 1;
            segment.parent = s;
            segment.length = 20 + s + frame * 0.125;
            segment.angle = 0.1 * s - 0.01 * frame;
            segment.updateVector();
            figure.segments.push_back(segment);
        }
        DrawingStroke stroke;
        for (int c = 0; c < 4; ++c) {
            ThickCubic cubic;
            cubic.p0 = {c * 2.0, frame * 0.25};
            cubic.p3 = {c * 2.0 + 2, 1.0};
            stroke.cubics.push_back(cubic);
        }
        figure.segments[2].drawingStrokes = {stroke};
        // Without a rest box the drawing is placed as it is read, through the
        // utilities: those frames are read in turn on the caller's thread.
        if (restBounds) {
            figure.segments[2].inkLocalSpace = true;
            figure.segments[2].setInkRestBounds(QRectF(0, 0, 8, 2));
        }
        return figure;
    };
    Layer layer;
    for (int frame = 0; frame < 120; ++frame) {
        Frame key;
        // Frames 4, 13, 22 and so on, 13 of the 120, go without a rest box. They lie scattered
        // between frames that can go to workers, so both ways of reading have to be joined in the
        // right order. Frame 40, which several cases below change, is one of them.
        key.figures = {figureOf(frame, frame % 9 != 4)};
        key.tweenType = frame % 2;
        layer.frames[frame] = key;
    }
    QByteArray plain;
    {
        XmlWriter writer(&plain);
        writeLayersXml(writer, QStringLiteral("Layers"), {layer});
    }
    // Puts every frame on a line of its own. With the body on a single line, comparing the line of
    // an error would say little about which frame it came from.
    plain.replace("<Frame_", "\n<Frame_");
    ASSERT_GT(plain.size(), 3 * 64 * 1024); // the reader refills inside frames
    // Puts text right behind the opening tag of one frame in a copy of the plain body. The '>' is
    // part of the searched tag, so frame 4 is not taken for frame 40.
    const auto inFrame = [&plain](int frame, const QByteArray& inside) {
        QByteArray body = plain;
        const QByteArray tag = "<Frame_" + QByteArray::number(frame) + ">";
        return body.replace(tag, tag + inside);
    };
    // The elements are closed as often as they are opened, so depth is the one thing wrong with
    // this text.
    const QByteArray deep = QByteArray("<d>").repeated(1030) + QByteArray("</d>").repeated(1030);
    struct Case {
        const char* name;
        QByteArray body;
        const char* error; // a piece of it; empty when the body is sound
    };
    // The sound cases place a frame's end tag, or names much like it, where they do not end the
    // frame: in comments, CDATA, instructions, nested elements and longer names. Splitting by a
    // plain text search would cut the frame there. Others mix in frames that are empty, hold text
    // or come twice. The damaged cases mostly break frame 60, well into the body, so the error
    // must carry the right line even when frames before it are still being read.
    const Case cases[] = {
        {"plain", plain, ""},
        {"comment holding tags", inFrame(40, "<!-- </Frame_40> <Frame_40> -->\n"), ""},
        {"CDATA holding tags", inFrame(40, "<![CDATA[</Frame_40>]]>"), ""},
        {"instruction holding tags", inFrame(40, "<?note </Frame_40> ?>"), ""},
        {"a child of the frame's name", inFrame(40, "<Frame_40><Frame_40/></Frame_40>"), ""},
        {"names the frame's begins",
         inFrame(11, "<Frame_11x></Frame_11x><Frame_110/><Frame_1/>")
             .replace("</Frame_11>", "</Frame_11\n>"),
         ""},
        {"quoted values holding '>'",
         QByteArray(plain).replace("<Frame_40>", "<Frame_40 a='x>y/' b=\"/>\" >"), ""},
        {"frames read in turn among batches",
         QByteArray(plain)
             .replace("\n<Frame_40>", "<Frame_40/><Frame_5>text</Frame_5>\n<Frame_40>")
             .replace("</Frames>", "<Frame_7/></Frames>"),
         ""},
        {"custom brush numbers",
         inFrame(70, "<Figure9><Id>9</Id><BrushTexture>600</BrushTexture></Figure9>")
             .replace("<Frame_30>",
                      "<Frame_30><Figure9><Id>12</Id><BrushTexture>500</BrushTexture></Figure9>"),
         ""},
        {"named brush references",
         inFrame(50, "<Figure9><Id>9</Id><BrushTexture kind='bundled-tile' id='none'>3"
                     "</BrushTexture></Figure9><Figure8><Id>8</Id><BrushTexture kind='user-stamp'"
                     " id='mine'>700</BrushTexture></Figure8>"),
         ""},
        {"mismatched tags", inFrame(60, "\n<a></b>"), "mismatch"},
        {"'<' in a quoted value", inFrame(60, "<x a=\"</Frame_60>\"/>"), "may not hold '<'"},
        {"comment holding --", inFrame(60, "<!-- a -- b -->"), "may not hold '--'"},
        {"a byte no character begins", inFrame(60, "\xff"), "encoded"},
        {"nesting too deep", inFrame(60, deep), "nested too deeply"},
        {"a number out of range",
         QByteArray(plain).replace("</Frames>", "<Frame_99999999/></Frames>"), "outside"},
        {"cut inside a frame", plain.left(plain.indexOf("<Frame_61>") + 300), "Premature"},
    };
    // What has to agree between two readings. The line is filled in when there is an error and
    // stays 0 otherwise.
    struct Read {
        QByteArray layers;
        QString error;
        qint64 line = 0;
        std::vector<int> placeholders;
    };
    const auto read = [](const QByteArray& body, const FrameReading& reading) {
        QBuffer device;
        device.setData(body);
        device.open(QIODevice::ReadOnly);
        XmlReader reader(&device);
        EmbeddedReferences ledger;
        std::vector<Layer> layers;
        std::vector<LayerStaging> staging;
        {
            // The ledger gathers brush references while this guard lives. The inner block ends it
            // before the layers are written out again.
            const ScopedEmbeddedLoad load(ledger);
            // Moves onto the Layers element, where readLayersXml takes over.
            reader.readNextStartElement();
            readLayersXml(reader, layers, staging, &Utilities::instance(), reading);
        }
        Read result;
        XmlWriter writer(&result.layers);
        writeLayersXml(writer, QStringLiteral("Layers"), layers);
        // The layers are written above in either case, so a body that fails must also leave the
        // same layers behind, not merely the same message.
        if (reader.hasError()) {
            result.error = reader.errorString();
            result.line = reader.lineNumber();
        }
        // The order counts: the custom brush case has 500 in frame 30 and 600 in frame 70, and a
        // list filled in the order workers finish could turn the two around.
        for (const EmbeddedReferences::Reference& reference : ledger.references)
            result.placeholders.push_back(reference.stored);
        return result;
    };
    // Three ways to split the work, given as threads and bytes for a batch: several small batches,
    // one worker with batches of a single frame, and batches large enough to hold many frames.
    const FrameReading batched[] = {{3, 1500}, {1, 1}, {4, 128 * 1024}};
    for (const Case& c : cases) {
        // Zero threads reads every frame in turn and gives the reference. Its error is checked
        // first, so that two readings agreeing on a wrong result do not pass.
        const Read inTurn = read(c.body, FrameReading{0});
        EXPECT_TRUE(QLatin1String(c.error).isEmpty()
                        ? inTurn.error.isEmpty()
                        : inTurn.error.contains(QLatin1String(c.error)))
            << c.name << ": " << inTurn.error.toStdString();
        for (const FrameReading& reading : batched) {
            const Read inBatches = read(c.body, reading);
            EXPECT_EQ(inBatches.layers, inTurn.layers) << c.name << " " << reading.batchBytes;
            EXPECT_EQ(inBatches.error, inTurn.error) << c.name << " " << reading.batchBytes;
            EXPECT_EQ(inBatches.line, inTurn.line) << c.name << " " << reading.batchBytes;
            EXPECT_EQ(inBatches.placeholders, inTurn.placeholders) << c.name;
        }
    }
}

namespace {

// A body handed out as it is read: `before`, `blanks` spaces, then `after`,
// so that a huge run of blanks costs the test no memory of its own.
class BlanksInside : public QIODevice {
public:
    BlanksInside(QByteArray before, qint64 blanks, QByteArray after)
        : m_before(std::move(before))
        , m_after(std::move(after))
        , m_blanks(blanks) {
        // The device opens itself, so it can be handed to a reader as soon as it is built.
        open(QIODevice::ReadOnly);
    }
    // A sequential device cannot be sought and has no size to ask for, so the reader has to take
    // the body as a stream.
    bool isSequential() const override { return true; }

protected:
    // Works out each byte from its position in the joined text instead of storing the blanks. With
    // 3 bytes before and 4 blanks, positions 3 to 6 are blanks and position 7 is the first byte of
    // the text after. At the end the count is 0.
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 size = m_before.size() + m_blanks + m_after.size();
        const qint64 count = std::min(maxSize, size - m_at);
        for (qint64 i = 0; i < count; ++i, ++m_at)
            data[i] = m_at < m_before.size() ? m_before[m_at]
                      : m_at < m_before.size() + m_blanks
                          ? ' '
                          : m_after[m_at - m_before.size() - m_blanks];
        return count;
    }
    // The device is for reading alone, so a write reports failure.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_before;
    QByteArray m_after;
    qint64 m_blanks;
    // Counts over all three pieces, not within one of them.
    qint64 m_at = 0;
};

// The layers a reading of the device gives, as the writer writes them, with
// the reader's error.
QByteArray readLayersOf(QIODevice& device, const FrameReading& reading) {
    // The error text is added behind the written layers, so one comparison covers both. A reading
    // without an error adds nothing.
    XmlReader reader(&device);
    std::vector<Layer> layers;
    std::vector<LayerStaging> staging;
    reader.readNextStartElement();
    readLayersXml(reader, layers, staging, &Utilities::instance(), reading);
    QByteArray written;
    XmlWriter writer(&written);
    writeLayersXml(writer, QStringLiteral("Layers"), layers);
    return written + reader.errorString().toUtf8();
}

// A morph stop changing only the last cubic a file may give of a stroke:
// read, it grows the stroke's list to the largest index.
MorphStop lastCubicStop() {
    MorphStrokeState stroke;
    stroke.id = QStringLiteral("k");
    // The list is sized so that its last entry has the largest index allowed, and that entry alone
    // is changed. Written out it is a few elements, yet reading it calls for the full list, which
    // is what makes it costly for its size.
    stroke.cubics.resize(MorphXmlMaxIndex);
    stroke.cubics.back().v[MorphCubicChange::P0X] = 1;
    MorphStop stop;
    stop.pos = 1;
    stop.changes.figures.emplace_back().id = 1;
    stop.changes.figures.back().segments.emplace_back().strokes = {stroke};
    return stop;
}

// A layer of frames 0 to count - 1, each a key of one figure whose frame
// morph channel holds lastCubicStop().
Layer morphHeavyLayer(int count) {
    // The frames share one stop, so each of them costs the reader the same share of the morph
    // budget.
    const MorphStop stop = lastCubicStop();
    Layer layer;
    for (int frame = 0; frame < count; ++frame) {
        Frame& key = layer.frames[frame];
        key.figures.emplace_back().id = 1;
        key.morphChannels = {{QStringLiteral("c"), 0, 1, {stop}, {}}};
    }
    return layer;
}

// The frames whose morphs kept a list grown to the largest index.
std::vector<int> framesWithMorphs(const Layer& layer) {
    // A list of full size shows that the frame's morph was read; one left out for lack of budget
    // does not reach that size. Frames are visited in rising order, so the result can be compared
    // with a plain run of numbers.
    std::vector<int> kept;
    for (const auto& [number, frame] : layer.frames) {
        bool grown = false;
        for (const MorphChannel& channel : frame.morphChannels)
            for (const MorphStop& stop : channel.stops)
                for (const MorphFigureState& figure : stop.changes.figures)
                    for (const MorphSegmentState& segment : figure.segments)
                        for (const MorphStrokeState& stroke : segment.strokes)
                            grown = grown || stroke.cubics.size() == std::size_t(MorphXmlMaxIndex);
        if (grown)
            kept.push_back(number);
    }
    return kept;
}

} // namespace

TEST(SceneBodyXml, AFrameOfManyBlanksIsReadInBoundedMemoryAsInTurn) {
    Layer layer;
    for (int frame = 0; frame < 12; ++frame) {
        Figure figure;
        figure.id = 1;
        figure.location = {frame * 1.5, 2.0};
        Segment segment;
        segment.id = 1;
        segment.length = 10 + frame;
        segment.updateVector();
        figure.segments = {segment};
        layer.frames[frame].figures = {figure};
    }
    QByteArray plain;
    {
        XmlWriter writer(&plain);
        writeLayersXml(writer, QStringLiteral("Layers"), {layer});
    }
    // 256 MiB of blanks inside frame 6, among its figures.
    const qsizetype split = plain.indexOf("<Frame_6>") + qsizetype(strlen("<Frame_6>"));
    const QByteArray before = plain.left(split);
    const QByteArray after = plain.mid(split);
    constexpr qint64 blanks = qint64(256) << 20;
    // The limit is 64 MiB against 256 MiB of blanks, so a reading that kept the blanks would go
    // over it. Mismatches are reported through the returned value.
    EXPECT_TRUE(runsWithinMemory(64 << 20, [&] {
        BlanksInside inTurnBody(before, blanks, after);
        const QByteArray inTurn = readLayersOf(inTurnBody, FrameReading{0});
        for (const FrameReading& reading : {FrameReading{3, 1500}, FrameReading{1, 1}}) {
            BlanksInside body(before, blanks, after);
            if (readLayersOf(body, reading) != inTurn)
                return false;
        }
        // Frame 11 comes after the blanks. Looking for it shows that the readings went on past
        // them and did not merely agree on stopping early.
        return inTurn.contains("Frame_11") && inTurn.contains("Frame_6");
    }));
}

// The budget counts list entries: 64 frames of 4096 entries make 262144, and from frame 64 on
// nothing is left. Workers can finish out of order, so without care a later frame might use up
// what an earlier one should have had. The batched readings are repeated because the timing
// differs from run to run.
TEST(SceneBodyXml, FramesPastTheMorphBudgetAreTheOnesReadingInTurnLeavesOut) {
    // 200 frames, each drawing 4096 entries: the budget covers 64 of them.
    QByteArray body;
    {
        XmlWriter writer(&body);
        writeLayersXml(writer, QStringLiteral("Layers"), {morphHeavyLayer(200)});
    }
    const auto read = [&body](const FrameReading& reading) {
        // Each reading gets a fresh budget. If it went on with what the reading before had left,
        // it could not keep the same 64 frames.
        const ScopedMorphReadBudget budget;
        QBuffer device;
        device.setData(body);
        device.open(QIODevice::ReadOnly);
        XmlReader reader(&device);
        std::vector<Layer> layers;
        std::vector<LayerStaging> staging;
        reader.readNextStartElement();
        readLayersXml(reader, layers, staging, &Utilities::instance(), reading);
        // A failed reading may leave no layer at all; it then counts as no frames kept.
        return layers.empty() ? std::vector<int>() : framesWithMorphs(layers[0]);
    };
    std::vector<int> firstFrames(64);
    std::iota(firstFrames.begin(), firstFrames.end(), 0);
    ASSERT_EQ(read(FrameReading{0}), firstFrames);
    // One worker with batches of a frame: the caller reads the batches no
    // worker has taken while the worker reads the one before, out of order.
    for (const FrameReading& reading :
         {FrameReading{1, 1}, FrameReading{3, 1}, FrameReading{3, 1500}, FrameReading{4, 8192}})
        for (int again = 0; again < 5; ++again)
            EXPECT_EQ(read(reading), firstFrames) << reading.threads << " " << reading.batchBytes;

    // Opening the file, as often as one likes, keeps the same frames.
    const QString path =
        testDataFolder() + QStringLiteral("/fuzz/project/morph_budget_200_frames.vxproj");
    // Five openings in one process show that nothing spent by one is missing from the next.
    for (int open = 0; open < 5; ++open) {
        ProjectLoadState state;
        ASSERT_TRUE(loadProjectFile(path, state)) << state.error.toStdString();
        ASSERT_EQ(state.layers.size(), 1u);
        EXPECT_EQ(framesWithMorphs(state.layers[0]), firstFrames) << "open " << open;
    }
}

TEST(SceneBodyXml, BodyWorkersFitTheProcessorsTheyMayUse) {
    // A reader held to fewer processors than the machine has (a container,
    // taskset) starts no more workers than can run beside it and the
    // inflating thread; more would only take turns with them. Beyond three
    // they wait for the frames split from the body, so a reader starts no
    // more than three. A save's compressing threads beside its writer run as
    // many as the processors allow.
    cpu_set_t before;
    // Remembers which processors this thread may use. The last line of the test sets them back, as
    // tests run later on the same thread would otherwise stay confined.
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    std::vector<int> processors;
    // Collects the numbers that are allowed now. They need not start at 0 or follow each other, so
    // the narrowed sets below are picked from this list.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before))
            processors.push_back(cpu);
    struct Case {
        size_t allowed;
        int readers;
        int compressors;
    };
    // In these rows both counts are one less than the processors, up to a ceiling of 3 for reading
    // and 4 for compressing. With a single processor both are 0 and no extra thread is started.
    const Case cases[] = {{1, 0, 0}, {2, 1, 1}, {4, 3, 3}, {8, 3, 4}};
    for (const Case& c : cases) {
        // A machine with fewer processors cannot be set up for this row, so the row is passed
        // over.
        if (c.allowed > processors.size())
            continue;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (size_t i = 0; i < c.allowed; ++i)
            CPU_SET(processors[i], &narrowed);
        // The 0 stands for the calling thread, which is also the one that asks for the counts
        // next.
        EXPECT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
        EXPECT_EQ(FrameReading::forMachine().threads, c.readers) << c.allowed << " processors";
        EXPECT_EQ(PipedBodyCompressor::defaultThreads(), c.compressors)
            << c.allowed << " processors";
    }
    sched_setaffinity(0, sizeof(before), &before);
}

TEST(SceneBodyXml, UnknownSectionsAreSkippedWhole) {
    ProjectLoadState state;
    // Known names inside an unknown section must not be read: the speed of 99 in Mystery would
    // otherwise compete with the real one, and the empty Layers in SharedProps with the real
    // layers.
    ASSERT_TRUE(readBody("<body><Mystery><SceneInfo><Speed>99</Speed></SceneInfo></Mystery>"
                         "<SharedProps><Layers/></SharedProps>" +
                             kFrame0 +
                             "<SceneInfo><Speed>30</Speed></SceneInfo>"
                             "<ProjectPalette>[1, 2]</ProjectPalette></body>",
                         state));
    EXPECT_EQ(state.scene.frameRate, 30);
    // The palette text here describes no palette. The body is still accepted; the state keeps its
    // empty palette with the default id, and paletteRead tells that none came from the file.
    EXPECT_FALSE(state.paletteRead);
    EXPECT_TRUE(state.palette.swatches.isEmpty());
    EXPECT_EQ(state.palette.id, QStringLiteral("project"));
}

TEST(SceneBodyXml, CaptureFolderIsAlwaysTheProjectsOwn) {
    ProjectLoadState state(QStringLiteral("/home/a/films/walk.vxproj"));
    ASSERT_TRUE(readBody("<body>" + kFrame0 +
                             "<StopMotionCaptures><Root>/etc/cron.d</Root><CameraAt>2</CameraAt>"
                             "</StopMotionCaptures></body>",
                         state));
    // The folder follows from the project's path, walk.vxproj giving walk_StopMotion beside it. A
    // different root named in the file is not used as the capture folder but kept in foreignRoot.
    EXPECT_EQ(state.stopMotion.captureRoot, QStringLiteral("/home/a/films/walk_StopMotion"));
    EXPECT_EQ(state.stopMotion.foreignRoot, QStringLiteral("/etc/cron.d"));
    EXPECT_EQ(state.stopMotion.cameraAt, 2);

    ProjectLoadState own(QStringLiteral("/home/a/films/walk.vxproj"));
    ASSERT_TRUE(readBody("<body>" + kFrame0 +
                             "<StopMotionCaptures><Root>/home/a/films/walk_StopMotion/</Root>"
                             "</StopMotionCaptures></body>",
                         own));
    // The root in the file differs from the project's own by its closing slash alone, which does
    // not make it a foreign one.
    EXPECT_TRUE(own.stopMotion.foreignRoot.isEmpty());
}

TEST(SceneBodyXml, LibraryItemsKeepTheirOwnBindingsAndRiffAssetsBecomeSounds) {
    QTemporaryDir dir;
    SaveSnapshot item;
    item.layers.resize(1);
    Frame frame;
    Figure figure;
    figure.id = 5;
    frame.figures = {figure};
    item.layers[0].frames[0] = frame;
    MotionBinding inItem;
    inItem.figureId = 5;
    MotionBinding elsewhere;
    elsewhere.figureId = 9;
    // One binding belongs to a figure in the item's layers, the other to a figure that is not
    // there. The first alone may reach the written body.
    item.motionBindings = {{5, inItem}, {9, elsewhere}};
    // The ending, here in capitals, is the only thing in this test that sets a library item apart
    // from a project.
    item.savePath = dir.filePath(QStringLiteral("item.VXLIB"));
    const QByteArray body = writeProjectBody(item, nullptr);
    EXPECT_TRUE(body.contains("figure=\"5\""));
    EXPECT_FALSE(body.contains("figure=\"9\""));

    // "RIFF" at the start and "WAVE" at byte 8 mark the data as a sound, although nothing in the
    // body refers to it. The container is put together by hand because a save writes only the
    // assets that the scene refers to.
    const QByteArray riff("RIFF....WAVE");
    const QString key = assetKeyOf(riff);
    const QString path =
        writeFile(dir, QStringLiteral("item.VXLIB"),
                  writeProjectContainer({{QStringLiteral("scene"), compressSceneBody(body), true},
                                         {QStringLiteral("asset/") + key, riff, false}}));
    ProjectLoadState state;
    ASSERT_TRUE(loadProjectFile(path, state)) << state.error.toStdString();
    EXPECT_TRUE(state.libraryItem);
    EXPECT_EQ(state.motionBindings.count(5), 1u);
    EXPECT_EQ(state.soundAssets.at(key), riff);
}

TEST(SceneBodyXml, SoundsOfOtherFormatsAreKeptWhenAClipPlaysThem) {
    QTemporaryDir dir;
    // The length is passed along because the data holds zero bytes, at the first of which a plain
    // string would end.
    const QByteArray mp3("ID3\x04\0\0\0\0\0\0 frames", 16);
    const QByteArray unused("ID3 nobody plays this");
    SaveSnapshot snapshot;
    snapshot.layers.resize(1);
    snapshot.layers[0].frames[0] = Frame();
    SoundKey sound;
    // The clip names its sound by the key of the asset instead of a path. That is the reference
    // which keeps the bytes in the file; the second sound has none.
    sound.soundFile = QStringLiteral("zelk-asset:") + assetKeyOf(mp3);
    snapshot.soundClips.addClip(0, sound);
    snapshot.soundAssets = {{assetKeyOf(mp3), mp3}, {assetKeyOf(unused), unused}};
    snapshot.savePath = dir.filePath(QStringLiteral("song.vxproj"));
    writeFile(dir, QStringLiteral("song.vxproj"), buildProjectContainer(snapshot));

    ProjectLoadState state;
    ASSERT_TRUE(loadProjectFile(snapshot.savePath, state)) << state.error.toStdString();
    EXPECT_EQ(state.soundAssets, (AssetMap{{assetKeyOf(mp3), mp3}}))
        << "only what the scene refers to is saved";
}

TEST(SceneBodyXml, OlderSoundKeysBecomeClipsAndTheTrackGoes) {
    const QString track = QStringLiteral(
        "<PropKeyframes><PropKeyframe_4><SoundFile>/a/rain.wav</SoundFile><Volume>40</Volume>"
        "</PropKeyframe_4><PropKeyframe_9><SoundFile>/a/thunder.wav</SoundFile>"
        "</PropKeyframe_9></PropKeyframes>");
    ProjectLoadState older;
    ASSERT_TRUE(readBody("<body>" + kFrame0 + track + "</body>", older));
    // Each sound key turns into a clip that starts at the key's frame and takes over its file and
    // volume. The track is emptied, so a later save does not write the same sounds twice.
    EXPECT_TRUE(older.propKeyframes.soundKeys.empty());
    ASSERT_EQ(older.soundClips.clips.size(), 2u);
    EXPECT_EQ(older.soundClips.clips[0].startFrame, 4);
    EXPECT_EQ(older.soundClips.clips[0].soundFile, QStringLiteral("/a/rain.wav"));
    EXPECT_EQ(older.soundClips.clips[0].volume, 40);
    EXPECT_EQ(older.soundClips.clips[1].startFrame, 9);

    // A file with clips keeps them as they are; its track still goes.
    ProjectLoadState both;
    ASSERT_TRUE(readBody("<body>" + kFrame0 + track +
                             "<SoundClips><SoundClip id=\"3\" start=\"1\"><SoundFile>/a/b.wav"
                             "</SoundFile></SoundClip></SoundClips></body>",
                         both));
    EXPECT_TRUE(both.propKeyframes.soundKeys.empty());
    // One clip and not three: the two keys of the track are not added to clips the file already
    // has.
    ASSERT_EQ(both.soundClips.clips.size(), 1u);
    EXPECT_EQ(both.soundClips.clips[0].id, 3);
}

TEST(SceneBodyXml, OlderFrameMajorBodiesBecomeLayers) {
    const QString figure = QStringLiteral("<Figure0><Id>%1</Id></Figure0>");
    // Writes a frame in the older form, where a frame holds its layers. Figure ids come from 10 *
    // number + k, so the second layer of frame 9 has figure 91 and the assertions can tell where a
    // figure came from.
    const auto frame = [&](int number, int contents, const QString& extra) {
        QString xml = QStringLiteral("<Frame_%1>%2<Layers>").arg(number).arg(extra);
        for (int k = 0; k < contents; ++k)
            xml += QStringLiteral("<LayerNo%1>").arg(k) + figure.arg(10 * number + k) +
                   QStringLiteral("</LayerNo%1>").arg(k);
        return xml + QStringLiteral("</Layers></Frame_%1>").arg(number);
    };
    ProjectLoadState state;
    ASSERT_TRUE(readBody("<body><Frames>" +
                             frame(7, 2,
                                   "<Speed>25</Speed><Layer2Visible>false</Layer2Visible>"
                                   "<MarkerSet>true</MarkerSet><MarkerColor>#ff0000</MarkerColor>"
                                   "<TweenStepAmount>30</TweenStepAmount>") +
                             frame(8, 1, "<CameraSet>true</CameraSet>") + frame(9, 2, QString()) +
                             "<NotAFrame/></Frames></body>",
                         state))
        << state.error.toStdString();
    // The frame with the most contents decides the number of layers.
    ASSERT_EQ(state.layers.size(), 2u);
    for (const Layer& layer : state.layers) {
        // Frames 7, 8 and 9 become keys 0, 1 and 2: they are counted by position, and the element
        // that is no frame does not count.
        ASSERT_EQ(layer.frames.size(), 3u);
        EXPECT_EQ(layer.frames.begin()->first, 0);
        EXPECT_EQ(layer.frames.rbegin()->first, 2);
    }
    EXPECT_EQ(state.layers[0].frames.at(1).figures.at(0).id, 80);
    // Frame 8 holds one layer alone. The second still gets a key there, with no figures, so its
    // drawing of the frame before does not carry on.
    EXPECT_TRUE(state.layers[1].frames.at(1).figures.empty());
    EXPECT_EQ(state.layers[1].frames.at(2).figures.at(0).id, 91);
    // The step of 30 is brought down to the highest allowed, 10.
    EXPECT_EQ(state.layers[0].frames.at(0).tweenStepAmount, 10);
    EXPECT_EQ(state.scene.frameRate, 25);
    // The older name counts layers from 1, so Layer2Visible is about the layer at index 1.
    EXPECT_FALSE(state.staging[1].visible);
    // Markers are filed under the frame number written in the file, while the frame itself became
    // key 0.
    EXPECT_EQ(state.markers.at(7), QColor(255, 0, 0));
}

// The scene body harness's inputs: bodies the writer made, each of which
// reads into a scene, and whatever the fuzzer found, which reads or fails
// with a reason.
TEST(SceneBodyXml, FuzzCorpusReadsOrGivesAReason) {
    const auto corpus = fuzzCorpus("scene_body");
    // An empty corpus would let the loop pass without having read anything.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        ProjectLoadState state(QStringLiteral("/tmp/corpus.vxproj"));
        const bool read = readSceneBodyXml(bytes, state);
        // Holds both ways: a body that reads leaves no error text, and one that fails must give
        // some.
        EXPECT_EQ(read, state.error.isEmpty()) << name.toStdString();
        if (name.startsWith(QLatin1String("seed-"))) {
            EXPECT_TRUE(read) << name.toStdString() << ": " << state.error.toStdString();
        }
        // Checked after failed reads as well, so a read that stops halfway leaves no raw assets
        // behind either.
        EXPECT_TRUE(state.assets.empty()) << name.toStdString();
    }
}

TEST(SceneBodyXml, MotionBindingPartsOutsideTheBodyAreIgnored) {
    // Ids 15 and -1 lie just outside the body parts at either end. The last part is sound, and its
    // unknown child must not disturb it; the element that is no Binding makes no entry.
    XmlReader reader(
        QByteArrayLiteral("<MotionBindings><Binding figure=\"4\">"
                          "<Part id=\"15\" segment=\"2\"/><Part id=\"-1\" segment=\"2\"/>"
                          "<Part id=\"3\" segment=\"7\" offset=\"0.5\"><Junk/></Part>"
                          "</Binding><Other figureId=\"5\"/></MotionBindings>"));
    ASSERT_TRUE(reader.readNextStartElement());
    MotionBindingMap bindings;
    MotionOptions options;
    readMotionBindingsXml(reader, bindings, options);
    ASSERT_EQ(bindings.size(), 1u);
    const MotionBinding& binding = bindings.at(4);
    std::array<int, motionBodyPartCount> expected;
    // A segment of -1 means that the part is bound to none.
    expected.fill(-1);
    expected[3] = 7;
    EXPECT_EQ(binding.partSegment, expected);
    EXPECT_EQ(binding.partOffset[3], 0.5);
    // A pad that is not given reads as 0.
    EXPECT_EQ(binding.partPad[3], 0);
}

// An opened project holds its lists at their size: read one by one, they
// would keep up to twice the room for as long as the project is open.
TEST(SceneBodyXml, ReadListsKeepNoSpareRoom) {
    SaveSnapshot snapshot;
    Layer layer;
    Frame key;
    // None of the sizes is a power of two: 3, 9 and 15 segments, 5, 9 and 13 cubics, 3 figures,
    // strokes and hole cubics. A list grown by doubling would keep room for 4, 16 and 16 segments,
    // so spare room shows up as a capacity above the size.
    for (int f = 0; f < 3; ++f) {
        Figure figure;
        figure.id = f + 1;
        for (int s = 0; s < 3 + 6 * f; ++s) {
            Segment segment;
            segment.id = s + 1;
            segment.parent = s;
            segment.length = 10 + s;
            segment.updateVector();
            figure.segments.push_back(segment);
        }
        DrawingStroke stroke;
        for (int c = 0; c < 5 + 4 * f; ++c) {
            ThickCubic cubic;
            cubic.p0 = {double(c), 0};
            cubic.p3 = {c + 1.0, 1};
            stroke.cubics.push_back(cubic);
        }
        stroke.holes = {{stroke.cubics.front(), stroke.cubics.back(), stroke.cubics.front()}};
        figure.segments[1].drawingStrokes = {stroke, stroke, stroke};
        key.figures.push_back(figure);
    }
    layer.frames[0] = key;
    snapshot.layers = {layer};
    ProjectLoadState state;
    ASSERT_TRUE(readSceneBodyXml(writeProjectBody(snapshot, nullptr), state));
    ASSERT_EQ(state.layers.size(), 1u);
    const std::vector<Figure>& figures = state.layers[0].frames.at(0).figures;
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures.capacity(), figures.size());
    for (size_t f = 0; f < figures.size(); ++f) {
        const std::vector<Segment>& segments = figures[f].segments;
        ASSERT_EQ(segments.size(), 3 + 6 * f);
        EXPECT_EQ(segments.capacity(), segments.size());
        const std::vector<DrawingStroke>& strokes = segments[1].drawingStrokes;
        ASSERT_EQ(strokes.size(), 3u);
        EXPECT_EQ(strokes.capacity(), strokes.size());
        for (const DrawingStroke& stroke : strokes) {
            EXPECT_EQ(stroke.cubics.size(), 5 + 4 * f);
            EXPECT_EQ(stroke.cubics.capacity(), stroke.cubics.size());
            ASSERT_EQ(stroke.holes.size(), 1u);
            EXPECT_EQ(stroke.holes[0].capacity(), 3u);
        }
        // Ids run from 1, so the last equals the count; a list cut or reordered while it was
        // fitted to size would fail here.
        EXPECT_EQ(segments.back().id, int(segments.size()));
    }
}

// Morph lists of one body share one budget, however many "Morphs" elements
// hold them: twenty frames of 64 channels, each changing only cubic 4095 of
// a stroke, would hold some 640 MB with a budget for each element.
TEST(SceneBodyXml, MorphListsOfAWholeBodyStayWithinOneBudget) {
    const MorphStop stop = lastCubicStop();
    SaveSnapshot snapshot;
    snapshot.layers.resize(1);
    // The twenty frames give twenty "Morphs" elements with one channel each. Multiplying the
    // channels is left to the text below, so the full model never has to exist in this test.
    for (int frame = 0; frame < 20; ++frame)
        snapshot.layers[0].frames[frame].morphChannels = {{QStringLiteral("c"), 0, 1, {stop}, {}}};
    AssetMap assets;
    const QByteArray one = writeProjectBody(snapshot, &assets);
    // Drops the model once its text is written, as its twenty full-size lists are not needed any
    // more.
    snapshot = SaveSnapshot();
    // Each element's one channel, 64 times over.
    QByteArray body;
    qsizetype at = 0;
    // Copies the text between channels as it stands and each channel 64 times, then goes on behind
    // its end tag. Twenty channels become 1280, and the elements around them stay properly closed.
    for (qsizetype open; (open = one.indexOf("<Channel", at)) >= 0;) {
        const qsizetype close = one.indexOf("</Channel>", open) + qsizetype(strlen("</Channel>"));
        body += one.mid(at, open - at) + one.mid(open, close - open).repeated(64);
        at = close;
    }
    body += one.mid(at);
    // The body stays under 200 KiB while asking for 1280 * 4096 = 5242880 entries, so a limit on
    // the size of the text could not stop it.
    ASSERT_LT(body.size(), 200 * 1024);
    EXPECT_TRUE(runsWithinMemory(128 << 20, [&body] {
        ProjectLoadState state;
        if (!readSceneBodyXml(body, state) || state.layers.empty())
            return false;
        qsizetype entries = 0;
        bool kept = false;
        for (const auto& [number, frame] : state.layers[0].frames)
            for (const MorphChannel& channel : frame.morphChannels)
                for (const MorphStop& read : channel.stops)
                    for (const MorphFigureState& figure : read.changes.figures)
                        for (const MorphSegmentState& segment : figure.segments)
                            for (const MorphStrokeState& k : segment.strokes) {
                                entries += qsizetype(k.cubics.size());
                                kept = kept || k.cubics.size() == std::size_t(MorphXmlMaxIndex);
                            }
        // Both halves are needed: the sum stays within the budget, and at least one list has its
        // full size, since a reader that threw every morph away would pass the first half as well.
        return kept && entries <= MorphReadBudget::kEntries;
    }));
}
