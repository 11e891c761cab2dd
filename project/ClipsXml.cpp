/*
 * Writes clips and characters as XML and reads them back. Each clip or character becomes an
 * element with a numbered name; the readers match only the prefix and append in document order, so
 * the number carries no meaning. A clip's content is read in one loop that accepts its child
 * elements in any order and skips unknown ones. Clips without a ClipLayers element get a single
 * layer built from the flat Frames and FigureFxClips elements instead, and for that the clip
 * reader borrows the frame list of the shared load state, which it has to hand back before
 * returning.
 */
#include "project/ClipsXml.h"

#include "core/clips/Character.h"
#include "geometry/Utilities.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "lipsync/MouthSetupXml.h"
#include "model/Group.h"
#include "project/FxClipsXml.h"
#include "project/LayersXml.h"
#include "project/LegacyFramesXml.h"
#include "project/ProjectLoadState.h"

#include "io/XmlReader.h"

using namespace XmlValues;

namespace {

// Writer and reader share these prefixes; with a changed one, elements in files already saved
// would no longer match and would be skipped.
const QString kClipPrefix = QStringLiteral("Group_");
const QString kCharacterPrefix = QStringLiteral("Character_");
const QString kPartPrefix = QStringLiteral("Part_");

int intAttribute(const XmlAttributes& attributes, const QString& name) {
    return toInt(attributes.value(name));
}

void readLookTargets(XmlReader& reader, Group& clip) {
    // Cleared first, so a repeated element replaces the earlier list instead of adding to it.
    clip.lookTargets.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("SegmentId"))
            clip.lookTargets.push_back(toInt(text(reader)));
        else
            reader.skipCurrentElement();
    }
}

void readMorphLinks(XmlReader& reader, Group& clip) {
    clip.morphLinks.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Link")) {
            const XmlAttributes a = reader.attributes();
            // Filled by position, so the values must stay in the member order of MorphLink.
            clip.morphLinks.push_back({a.value(QStringLiteral("parent")).toString(),
                                       intAttribute(a, QStringLiteral("figureId")),
                                       intAttribute(a, QStringLiteral("segmentId")),
                                       a.value(QStringLiteral("child")).toString()});
        }
        // Runs for Link too: reading the attributes does not move past the element, and the loop
        // needs its end consumed before it can find the next sibling.
        reader.skipCurrentElement();
    }
}

// A clip's layers, with the staged values applied as for the scene's layers.
void readClipLayers(XmlReader& reader, Group& clip) {
    std::vector<Layer> layers;
    std::vector<LayerStaging> staging;
    readLayersXml(reader, layers, staging, &Utilities::instance());
    // Has to happen before the move below, while the local vector still holds the layers.
    applyLayerStaging(layers, staging);
    clip.clipLayers = std::move(layers);
}

// Fills one clip from the element the reader stands on. On a reader error it still runs to the
// end, leaving a partly filled clip for the caller to discard.
void readClip(XmlReader& reader, ProjectLoadState& state, Group& clip) {
    bool hasClipLayers = false;
    std::vector<FxClip> legacyFxClips;
    int legacyNextFxClipId = 1;
    std::vector<Frame> sceneLegacyFrames;
    // Parks the scene's frames in the local vector and leaves the shared list empty, so that the
    // Frames element of this clip collects only its own frames there. The second swap at the end
    // restores them.
    std::swap(sceneLegacyFrames, state.legacyFrames);
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("ClipLayers")) {
            readClipLayers(reader, clip);
            // Set even when the element held no layers, so such a clip stays without layers and
            // does not get the fallback one.
            hasClipLayers = true;
        } else if (name == QLatin1String("Frames")) {
            readLegacyFramesXml(reader, state, true);
        } else if (name == QLatin1String("FigureFxClips")) {
            // Kept in locals because the layer they belong to exists only if no ClipLayers element
            // turns up; otherwise they are read and dropped.
            readFxClipsXml(reader, legacyFxClips, legacyNextFxClipId);
        } else if (name == QLatin1String("LookTargets")) {
            readLookTargets(reader, clip);
        } else if (name == QLatin1String("MorphLinks")) {
            readMorphLinks(reader, clip);
        } else if (name == QLatin1String("MouthSetup")) {
            // Read into a fresh setup, so nothing from an earlier MouthSetup element mixes with
            // this one.
            MouthSetup setup;
            readMouthSetup(reader, setup);
            clip.mouthSetup = setup;
        } else if (name == QLatin1String("GroupId")) {
            clip.id = toInt(text(reader));
        } else if (name == QLatin1String("GroupLength")) {
            clip.length = toReal(text(reader));
        } else if (name == QLatin1String("GroupWidth")) {
            clip.width = toReal(text(reader));
        } else if (name == QLatin1String("GroupOriginX")) {
            clip.setOriginX(toReal(text(reader)));
        } else if (name == QLatin1String("GroupOriginY")) {
            clip.setOriginY(toReal(text(reader)));
        } else if (name == QLatin1String("GroupPath")) {
            clip.path = text(reader);
        } else if (name == QLatin1String("GroupName")) {
            clip.name = text(reader);
        } else if (name == QLatin1String("HandleStartX")) {
            clip.handleStart.setX(toReal(text(reader)));
        } else if (name == QLatin1String("HandleStartY")) {
            clip.handleStart.setY(toReal(text(reader)));
        } else if (name == QLatin1String("HandleEndX")) {
            clip.handleEnd.setX(toReal(text(reader)));
        } else if (name == QLatin1String("HandleEndY")) {
            clip.handleEnd.setY(toReal(text(reader)));
        } else {
            reader.skipCurrentElement();
        }
        // Leaves the loop rather than the function: a return here would skip the swap below and
        // lose the scene's frames.
        if (reader.hasError())
            break;
    }
    // The flat form becomes one layer. Its frames are numbered from 0 in reading order, so three
    // frames get the keys 0, 1 and 2.
    if (!hasClipLayers) {
        Layer layer;
        int key = 0;
        for (Frame& frame : state.legacyFrames)
            layer.frames[key++] = std::move(frame);
        // A clip with no frames at all still gets an empty frame 0.
        if (layer.frames.empty())
            layer.frames[0] = Frame();
        layer.fxClips = std::move(legacyFxClips);
        // The id counter goes along with the effect clips, so that new ones on this layer continue
        // from the ids already read.
        layer.nextFxClipId = legacyNextFxClipId;
        clip.clipLayers.push_back(std::move(layer));
    }
    // Gives the scene its frames back; what is left of the clip's own goes away with the local
    // vector.
    std::swap(sceneLegacyFrames, state.legacyFrames);
    // Comes last because the clip's ids and layers are complete only now: the writer puts
    // LookTargets before ClipLayers and MorphLinks after it.
    clip.dropMissingSegmentIds();
}

void writePart(XmlWriter& writer, int index, const CharacterPart& part) {
    writer.writeStartElement(kPartPrefix + QString::number(index));
    writer.writeTextElement(QStringLiteral("GroupId"), XmlNumber(part.clipId));
    writer.writeTextElement(QStringLiteral("Name"), part.name);
    writer.writeTextElement(QStringLiteral("Visible"), flag(part.visible));
    writer.writeTextElement(QStringLiteral("Locked"), flag(part.locked));
    writer.writeTextElement(QStringLiteral("OffsetX"), real(part.offset.x()));
    writer.writeTextElement(QStringLiteral("OffsetY"), real(part.offset.y()));
    // Bounds without an area are left out of the file, and reading such a part keeps the default
    // bounds.
    if (part.artBounds.width() > 0 && part.artBounds.height() > 0) {
        // X and Y must come before W and H. The reader applies each value as it meets it, and
        // setLeft moves the left edge while the right one stays, which changes the width. From an
        // empty rectangle at 0, x 10 gives width -10, then width 50 sets it right; the other way
        // round, width 50 followed by x 10 would end at 40.
        writer.writeTextElement(QStringLiteral("ArtBoundsX"), real(part.artBounds.x()));
        writer.writeTextElement(QStringLiteral("ArtBoundsY"), real(part.artBounds.y()));
        writer.writeTextElement(QStringLiteral("ArtBoundsW"), real(part.artBounds.width()));
        writer.writeTextElement(QStringLiteral("ArtBoundsH"), real(part.artBounds.height()));
    }
    writer.writeEndElement();
}

// Elements may be missing: a field without one keeps the default of CharacterPart.
CharacterPart readPart(XmlReader& reader) {
    CharacterPart part;
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("GroupId"))
            part.clipId = toInt(text(reader));
        else if (name == QLatin1String("Name"))
            part.name = text(reader);
        else if (name == QLatin1String("Visible"))
            part.visible = isTrue(text(reader));
        else if (name == QLatin1String("Locked"))
            part.locked = isTrue(text(reader));
        else if (name == QLatin1String("OffsetX"))
            part.offset.setX(toReal(text(reader)));
        else if (name == QLatin1String("OffsetY"))
            part.offset.setY(toReal(text(reader)));
        else if (name == QLatin1String("ArtBoundsX"))
            part.artBounds.setLeft(toReal(text(reader)));
        else if (name == QLatin1String("ArtBoundsY"))
            part.artBounds.setTop(toReal(text(reader)));
        else if (name == QLatin1String("ArtBoundsW"))
            part.artBounds.setWidth(toReal(text(reader)));
        else if (name == QLatin1String("ArtBoundsH"))
            part.artBounds.setHeight(toReal(text(reader)));
        else
            reader.skipCurrentElement();
    }
    return part;
}

// Parts are appended in document order, whatever number their element name carries, so the order
// written is the order read back.
Character readCharacter(XmlReader& reader) {
    Character character;
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("CharacterId"))
            character.id = toInt(text(reader));
        else if (name == QLatin1String("CharacterName"))
            character.name = text(reader);
        else if (name == QLatin1String("ActivePart"))
            character.activePart = toInt(text(reader));
        else if (name.startsWith(kPartPrefix))
            character.parts.push_back(readPart(reader));
        else
            reader.skipCurrentElement();
    }
    return character;
}

} // namespace

// Element names are numbered by position in the vector; the clip's own id is stored separately in
// GroupId. The palette is only passed on to the layer writer.
void writeClipsXml(XmlWriter& writer, const std::vector<Group>& clips,
                   const ColorPalette* palette) {
    writer.writeStartElement(QStringLiteral("Groups"));
    for (size_t i = 0; i < clips.size(); ++i) {
        const Group& clip = clips[i];
        writer.writeStartElement(kClipPrefix + QString::number(i));
        writer.writeTextElement(QStringLiteral("GroupId"), XmlNumber(clip.id));
        writer.writeTextElement(QStringLiteral("GroupLength"), real(clip.length));
        writer.writeTextElement(QStringLiteral("GroupWidth"), real(clip.width));
        writer.writeTextElement(QStringLiteral("GroupOriginX"), real(clip.origin.x()));
        writer.writeTextElement(QStringLiteral("GroupOriginY"), real(clip.origin.y()));
        writer.writeTextElement(QStringLiteral("GroupPath"), clip.path);
        writer.writeTextElement(QStringLiteral("GroupName"), clip.name);
        writer.writeTextElement(QStringLiteral("HandleStartX"), real(clip.handleStart.x()));
        writer.writeTextElement(QStringLiteral("HandleStartY"), real(clip.handleStart.y()));
        writer.writeTextElement(QStringLiteral("HandleEndX"), real(clip.handleEnd.x()));
        writer.writeTextElement(QStringLiteral("HandleEndY"), real(clip.handleEnd.y()));
        // An empty list writes no element, and the reader then leaves the new clip's list as it
        // was created. The same holds for the morph links below.
        if (!clip.lookTargets.empty()) {
            writer.writeStartElement(QStringLiteral("LookTargets"));
            for (int segmentId : clip.lookTargets)
                writer.writeTextElement(QStringLiteral("SegmentId"), XmlNumber(segmentId));
            writer.writeEndElement();
        }
        writeMouthSetup(writer, clip.mouthSetup);
        writeLayersXml(writer, QStringLiteral("ClipLayers"), clip.clipLayers, palette);
        if (!clip.morphLinks.empty()) {
            writer.writeStartElement(QStringLiteral("MorphLinks"));
            for (const MorphLink& link : clip.morphLinks) {
                writer.writeEmptyElement(QStringLiteral("Link"));
                // The attributes belong to the Link element just started, so they have to be
                // written before any other element.
                writer.writeAttribute(QStringLiteral("parent"), link.parent);
                writer.writeAttribute(QStringLiteral("figureId"), XmlNumber(link.figureId));
                writer.writeAttribute(QStringLiteral("segmentId"),
                                      XmlNumber(link.segmentId));
                writer.writeAttribute(QStringLiteral("child"), link.child);
            }
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Clips are added to the vector, which is not cleared first. On an error the clip being read is
// dropped, while those finished before it stay.
void readClipsXml(XmlReader& reader, ProjectLoadState& state, std::vector<Group>& clips) {
    while (reader.readNextStartElement()) {
        // The underscore is part of the prefix, so "Group_0" matches but a name such as "GroupId"
        // does not.
        if (!reader.name().startsWith(kClipPrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        Group clip;
        readClip(reader, state, clip);
        if (reader.hasError())
            return;
        clips.push_back(std::move(clip));
    }
}

void writeCharactersXml(XmlWriter& writer, const std::vector<Character>& characters) {
    writer.writeStartElement(QStringLiteral("Characters"));
    for (size_t i = 0; i < characters.size(); ++i) {
        const Character& character = characters[i];
        writer.writeStartElement(kCharacterPrefix + QString::number(i));
        writer.writeTextElement(QStringLiteral("CharacterId"), XmlNumber(character.id));
        writer.writeTextElement(QStringLiteral("CharacterName"), character.name);
        writer.writeTextElement(QStringLiteral("ActivePart"), XmlNumber(character.activePart));
        // The parts lie directly inside the character element, next to its id and name, and the
        // reader tells them apart by the prefix alone.
        for (size_t p = 0; p < character.parts.size(); ++p)
            writePart(writer, int(p), character.parts[p]);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Adds to the vector without clearing it, and skips elements that lack the character prefix.
void readCharactersXml(XmlReader& reader, std::vector<Character>& characters) {
    while (reader.readNextStartElement()) {
        if (reader.name().startsWith(kCharacterPrefix))
            characters.push_back(readCharacter(reader));
        else
            reader.skipCurrentElement();
    }
}
