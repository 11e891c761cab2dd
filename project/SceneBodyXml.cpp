/*
 * Turns a save snapshot into the XML scene body and its container, and turns such a file back into
 * a load state. Saving goes through one body writer, whose output is either kept as bytes or
 * compressed piece by piece while media collect in an asset map. Loading opens the container,
 * inflates and parses the body section by section into the state, then runs a closing pass that
 * settles sounds and checks the first layer. The media found in the container stay in the state
 * only until that pass ends, so whatever must outlive the load has to be taken before then.
 */
#include "project/SceneBodyXml.h"

#include "assets/EmbeddedAssetsXml.h"
#include "audio/ProjectSoundAssets.h"
#include "color/PaletteJson.h"
#include "geometry/Utilities.h"
#include "io/XmlWriter.h"
#include "morphs/MorphXml.h"
#include "project/ClipsXml.h"
#include "project/ImagesXml.h"
#include "project/LayersXml.h"
#include "project/LegacyFramesXml.h"
#include "project/PipedBodyCompressor.h"
#include "project/PipedBodyInflater.h"
#include "project/ProjectContainer.h"
#include "project/ProjectLoadState.h"
#include "project/PropKeyframesXml.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyDevice.h"
#include "project/SceneInfoAdjustments.h"
#include "project/SoundClipsXml.h"
#include "project/ThumbnailsXml.h"

#include "io/XmlReader.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <set>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Project", text);
}

// A load state starts with this palette and keeps it when the body has no readable ProjectPalette
// section.
ColorPalette emptyProjectPalette() {
    ColorPalette palette;
    palette.id = QStringLiteral("project");
    palette.name = QStringLiteral("Project Colors");
    return palette;
}

// Walks every figure of every frame in every layer; an id that occurs in several frames is held
// once.
std::set<int> figureIdsIn(const std::vector<Layer>& layers) {
    std::set<int> ids;
    for (const Layer& layer : layers)
        for (const auto& [number, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                ids.insert(figure.id);
    return ids;
}

// Each child must be consumed to its end by one of these branches, or the loop would step into its
// children and take them for scene values.
void readSceneInfo(XmlReader& reader, ProjectLoadState& state) {
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("MotionBindings"))
            readMotionBindingsXml(reader, state.motionBindings, state.motionOptions);
        else if (!readSceneInfoChildXml(reader, state.scene, &state.adjusted))
            reader.skipCurrentElement();
    }
}

void readPalette(XmlReader& reader, ProjectLoadState& state) {
    const QString text = reader.readElementText(XmlReader::SkipChildElements);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object leaves the starting palette and `paletteRead` as they were,
    // and the load goes on.
    if (!document.isObject())
        return;
    state.palette = readPaletteJson(document.object());
    state.paletteRead = true;
}

// Sends one child of the root to its reader, by name. The stop-motion reader comes last because it
// decides for itself whether the section is one of its own; when it declines, the element is
// skipped whole so that the next call starts at the next sibling.
void readSection(XmlReader& reader, ProjectLoadState& state) {
    const XmlString name = reader.name();
    if (name == QLatin1String("SceneInfo"))
        readSceneInfo(reader, state);
    else if (name == QLatin1String("Frames"))
        readLegacyFramesXml(reader, state, false);
    else if (name == QLatin1String("Layers"))
        readLayersXml(reader, state.layers, state.staging, &Utilities::instance());
    else if (name == QLatin1String("EmbeddedStamps"))
        readEmbeddedStampsXml(state.embeddedStamps, reader, state.assets, &state.missing);
    else if (name == QLatin1String("EmbeddedTextures"))
        readEmbeddedTexturesXml(state.embeddedTextures, reader, state.assets, &state.missing);
    else if (name == QLatin1String("ProjectPalette"))
        readPalette(reader, state);
    else if (name == QLatin1String("StrokeBrushPresets"))
        readStrokeBrushPresetsXml(state.brushPresets, reader);
    else if (name == QLatin1String("PropKeyframes")) {
        // Emptied first, so a second PropKeyframes section replaces the keys of the first instead
        // of mixing with them.
        state.propKeyframes.clear();
        readPropKeyframesXml(reader, state.propKeyframes,
                             {&state.assets, &state.particleSprites, &state.missing});
    } else if (name == QLatin1String("SoundClips"))
        readSoundClipsXml(reader, state.soundClips);
    else if (name == QLatin1String("TimelineMarkers"))
        readTimelineMarkersXml(reader, state.markers);
    else if (name == QLatin1String("Thumbnails"))
        readThumbnailsXml(reader, state.assets, state.thumbnails, state.thumbnailDecoder);
    else if (name == QLatin1String("ImageGroups"))
        readImageGroupsXml(reader, state.imageGroups);
    else if (name == QLatin1String("Images"))
        readImagesXml(reader, state.assets, state.images, &state.missing);
    else if (name == QLatin1String("Groups"))
        readClipsXml(reader, state, state.clips);
    else if (name == QLatin1String("Characters"))
        readCharactersXml(reader, state.characters);
    else if (!readStopMotionSectionXml(reader, state.stopMotion, state.path))
        reader.skipCurrentElement(); // sections of other kinds, or unknown ones, whole
}

// Gives empty bytes for a null image or a failed encoding; the container writer then leaves that
// picture out and the save goes on.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

// `libraryItem` is worked out from the path once, here, so a state meant for another path has to
// be built anew rather than have its `path` changed.
ProjectLoadState::ProjectLoadState(const QString& loadPath)
    : path(loadPath)
    , libraryItem(isLibraryItemPath(loadPath))
    , layers(1)
    , staging(3)
    , palette(emptyProjectPalette()) {}

// Goes by the ending alone and ignores case: "hat.VXLIB" is a library item, "hat.vxlib.bak" is
// not.
bool isLibraryItemPath(const QString& path) {
    return path.endsWith(QLatin1String(".vxlib"), Qt::CaseInsensitive);
}

namespace {

// Shared by both kinds of save. With `assets` null the sections get no map to put their media in;
// with a map, it is complete only once this function has returned.
void writeSceneBody(XmlWriter& writer, const SaveSnapshot& snapshot, AssetMap* assets) {
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("body"));
    writer.writeStartElement(QStringLiteral("SceneInfo"));
    writeSceneInfoXml(writer, snapshot.scene);
    // A library item carries the bindings of the figures it holds and no motion options; a project
    // writes all its bindings together with the options.
    if (isLibraryItemPath(snapshot.savePath)) {
        const std::set<int> figures = figureIdsIn(snapshot.layers);
        writeMotionBindingsXml(writer, snapshot.motionBindings, nullptr, &figures);
    } else {
        writeMotionBindingsXml(writer, snapshot.motionBindings, &snapshot.motionOptions);
    }
    writer.writeEndElement();
    writeLayersXml(writer, QStringLiteral("Layers"), snapshot.layers, &snapshot.palette);
    writeStopMotionSectionsXml(writer, snapshot.stopMotion);
    // Stamps and textures can only be written into an asset map, so a body written without one has
    // neither section.
    if (assets) {
        writeEmbeddedStampsXml(snapshot.embeddedStamps, writer, *assets);
        writeEmbeddedTexturesXml(snapshot.embeddedTextures, writer, *assets);
    }
    // An empty palette writes no element. On loading, `paletteRead` then stays false, which tells
    // "no palette saved" from a palette that was read.
    if (!snapshot.palette.swatches.isEmpty())
        writer.writeTextElement(
            QStringLiteral("ProjectPalette"),
            QString::fromUtf8(
                QJsonDocument(writePaletteJson(snapshot.palette)).toJson(QJsonDocument::Compact)));
    writeStrokeBrushPresetsXml(snapshot.brushPresets, writer);
    writePropKeyframesXml(writer, snapshot.propKeyframes, assets, &snapshot.soundAssets,
                          &snapshot.particleSprites);
    writeSoundClipsXml(writer, snapshot.soundClips, assets, &snapshot.soundAssets);
    writeTimelineMarkersXml(writer, snapshot.markers);
    writeThumbnailsXml(writer, snapshot.thumbnails, snapshot.preview, assets);
    writeImageGroupsXml(writer, snapshot.imageGroups);
    writeImagesXml(writer, snapshot.images, assets);
    writeClipsXml(writer, snapshot.clips, &snapshot.palette);
    writeCharactersXml(writer, snapshot.characters);
    writer.writeEndElement();
    writer.writeEndDocument();
}

} // namespace

// Holds the whole body in memory, unlike the container save, which passes it on in pieces.
QByteArray writeProjectBody(const SaveSnapshot& snapshot, AssetMap* assets) {
    QByteArray body;
    XmlWriter writer(&body);
    writeSceneBody(writer, snapshot, assets);
    return body;
}

bool readSceneBodyXml(const QByteArray& body, ProjectLoadState& state) {
    QBuffer device;
    device.setData(body);
    device.open(QIODevice::ReadOnly);
    return readSceneBodyXml(device, state);
}

// Parses first and sorts out afterwards: the steps after the section loop need all sections read,
// because sounds, clips and images may come in any order in the file.
bool readSceneBodyXml(QIODevice& body, ProjectLoadState& state) {
    // Every frame's morphs, on whichever thread, draw from one budget.
    const ScopedMorphReadBudget morphs;
    XmlReader reader(&body);
    // A failure here means that no root element was found, so an empty body can be told apart from
    // broken XML by the kind of error.
    if (!reader.readNextStartElement()) {
        // Nothing but blanks (or a declaration) before the data ended.
        if (reader.error() == XmlReader::PrematureEndOfDocumentError) {
            state.error = tr("The project body is empty.");
            return false;
        }
        state.error = tr("The project body is not valid XML: %1 (line %2).")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber());
        return false;
    }
    if (reader.name() != QLatin1String("body")) {
        state.error = tr("The project body begins with \"%1\" instead of \"body\".")
                          .arg(reader.name().toString());
        return false;
    }
    // The loop ends both at the root's end tag and at malformed XML; only the error check after it
    // tells the two apart.
    while (reader.readNextStartElement())
        readSection(reader, state);
    if (reader.hasError()) {
        state.error = tr("The project body could not be read: %1 (line %2).")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber());
        return false;
    }
    // A scene that shows captures on no stop-motion layer was saved without
    // the capture section; its captures are in its own folder all the same.
    if (state.stopMotion.captureRoot.isEmpty() && !state.path.isEmpty() &&
        std::any_of(state.images.begin(), state.images.end(),
                    [](const Image& image) { return !image.captureFileName.isEmpty(); }))
        state.stopMotion.captureRoot = stopMotionFolderFor(state.path);
    // Assets that start with the RIFF mark, as WAV files do, are kept as sounds whether or not a
    // clip plays them.
    for (const auto& [key, bytes] : state.assets)
        if (bytes.startsWith("RIFF"))
            state.soundAssets[key] = bytes;
    // Sounds of other formats are known by the clips that play them.
    const auto keepSound = [&state](const QString& source) {
        // A source has three outcomes: its asset is there and is kept, it is an asset reference
        // without an asset and is noted as missing, or it is neither, such as a plain file path,
        // and is left alone.
        const auto found = state.assets.find(projectAssetKey(source));
        if (found != state.assets.end())
            state.soundAssets[found->first] = found->second;
        else if (isProjectAssetRef(source))
            state.missing.sounds.insert(projectAssetKey(source));
    };
    for (const SoundClip& clip : state.soundClips.clips)
        keepSound(clip.soundFile);
    // The old sound keys have to be looked up here, before they are cleared below, or their sounds
    // would be dropped with the asset map.
    for (const auto& [frame, key] : state.propKeyframes.soundKeys)
        keepSound(key.soundFile);
    // Older files keep their sounds as scene-property keys: they become clips,
    // and the track goes either way, as nothing plays it any more.
    if (state.soundClips.clips.empty())
        state.soundClips.importSoundKeys(state.propKeyframes.soundKeys);
    // Must follow the import, which reads these keys. When the file already has clips the keys are
    // dropped without being imported.
    state.propKeyframes.soundKeys.clear();
    // Comes after the last lookup in the map; from here on sounds are found in `soundAssets` only.
    state.assets.clear();
    // Only the first layer is checked; later layers may be without frames.
    if (state.layers.empty() || state.layers.front().frames.empty()) {
        state.error = tr("The project's first layer holds no frame.");
        return false;
    }
    return true;
}

// A folder or an unreadable file still leaves a fresh state for `path`, so nothing of an earlier
// load stays beside the error.
bool loadProjectFile(const QString& path, ProjectLoadState& state) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        state = ProjectLoadState(path);
        state.error = tr("The file does not exist or cannot be read.");
        return false;
    }
    return loadProjectData(file, path, state);
}

namespace {

// Which way the body is inflated: the quickest one first, zlib alone for the second try.
enum class Inflating { Fastest, ByZlibAlone };

// One attempt at a load. It calls itself at most once, since the second attempt runs with
// `ByZlibAlone` and the retry asks for `Fastest`.
bool readProjectData(QIODevice& device, const QString& path, ProjectLoadState& state,
                     Inflating inflating) {
    // Reset on every attempt, so the second one does not add to what the first had already read.
    state = ProjectLoadState(path);
    std::unique_ptr<SceneBodyDevice> opened = openProjectSceneBody(device, &state.assets);
    if (!opened || opened->failed()) {
        state.assets.clear();
        state.error = tr("The file is not a project or is damaged.");
        return false;
    }
    // Has to be chosen before the device is handed to the piped inflater below.
    if (inflating == Inflating::ByZlibAlone)
        opened->inflateByZlibAlone();
    // `opened` gives up the device in the block below; this reference still reaches it, and is
    // used only while `body` is alive.
    const SceneBodyDevice& source = *opened;
    bool read = false;
    bool failed = false;
    bool tookLibdeflate = false;
    {
        PipedBodyInflater body(std::move(opened));
        {
            // Covers the parsing alone and ends before the rest of the body is drained.
            const ScopedEmbeddedLoad embedded(state.embeddedReferences);
            read = readSceneBodyXml(body, state);
        }
        // The reader stops at the root's end: the rest must inflate whole
        // too, since a body cut short or running past its size may end in
        // whole XML.
        char rest[4096];
        // Reads to the end and discards the bytes; the loop stops at 0 as well as at a negative
        // result.
        while (body.read(rest, sizeof rest) > 0) {
        }
        // Asked only after draining, since damage behind the root's end tag shows up no earlier.
        failed = body.failed();
        tookLibdeflate = source.tookLibdeflate();
    }
    // A failure in which libdeflate took part is not final: the whole load is repeated with zlib,
    // and that result counts.
    if (failed && inflating == Inflating::Fastest && tookLibdeflate)
        return readProjectData(device, path, state, Inflating::ByZlibAlone);
    // Damage outranks the parser's verdict: it replaces any XML error and fails even a body that
    // parsed whole.
    if (failed) {
        state.error = tr("The project body is damaged.");
        return false;
    }
    return read;
}

} // namespace

bool loadProjectData(QIODevice& device, const QString& path, ProjectLoadState& state) {
    return readProjectData(device, path, state, Inflating::Fastest);
}

// Kinds with nothing missing are left out, so the text is empty when all five sets are.
QString describeMissingAssets(const MissingAssets& missing) {
    QStringList parts;
    const auto count = [&parts](const std::set<QString>& keys, const char* one, const char* many) {
        if (!keys.empty())
            parts.append(keys.size() == 1 ? tr(one) : tr(many).arg(keys.size()));
    };
    count(missing.images, "1 image", "%1 images");
    count(missing.sounds, "1 sound", "%1 sounds");
    count(missing.sprites, "1 particle sprite", "%1 particle sprites");
    count(missing.stamps, "1 stamp", "%1 stamps");
    count(missing.textures, "1 texture", "%1 textures");
    return parts.join(QLatin1String(", "));
}

// The body is written first because writing it fills `assets`, which become entries of their own
// at the end.
QByteArray buildProjectContainer(const SaveSnapshot& snapshot) {
    AssetMap assets;
    // The body is compressed as it is written, beside the writing: it never
    // lies whole in memory, and the save takes about as long as zlib alone.
    PipedBodyCompressor compressor;
    QByteArray piece;
    // The writer hands its output to the compressor through this callback, which holds a
    // reference; the compressor is declared earlier so that it outlives the writer.
    XmlWriter writer(&piece, [&compressor](const QByteArray& bytes) { compressor.add(bytes); });
    writeSceneBody(writer, snapshot, &assets);
    QList<ProjectEntry> entries;
    // Finishing must wait until the body is written, as it closes the compressed data.
    entries.append({QStringLiteral("scene"), compressor.finish(), true});
    const QByteArray cover = pngBytes(snapshot.cover);
    if (!cover.isEmpty())
        entries.append({QStringLiteral("cover"), cover, false});
    // The name keeps the picture's own index: if the second of three cannot be encoded, the
    // entries are previewReel/0 and previewReel/2.
    for (qsizetype i = 0; i < snapshot.previewReel.size(); ++i) {
        const QByteArray image = pngBytes(snapshot.previewReel.at(i));
        if (!image.isEmpty())
            entries.append({QStringLiteral("previewReel/") + QString::number(i), image, false});
    }
    for (const auto& [key, bytes] : assets)
        entries.append({QStringLiteral("asset/") + key, bytes, false});
    return writeProjectContainer(entries);
}
