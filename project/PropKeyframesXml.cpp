/*
 * Writes keys by frame as one PropKeyframes element and reads them back. Writing makes one
 * PropKeyframe_ child per keyed frame, with camera, sound, background, effects, physics markers
 * and wind side by side in it. Reading gathers a frame's children into one
 * PropKeyframeFrameSnapshot, creating a group when one of its elements turns up, and hands the
 * snapshot to PropKeyframes in a single call. The scene effect clips are not tied to a frame
 * element and travel beside them.
 */
#include "project/PropKeyframesXml.h"

#include "color/ColorXml.h"
#include "color/GradientXml.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/PropKeyframes.h"
#include "project/FxClipsXml.h"
#include "project/LayersXml.h"
#include "project/SoundClipsXml.h"

#include "io/XmlReader.h"

#include <algorithm>
#include <cmath>

using namespace XmlValues;

namespace {

const QLatin1String kFramePrefix("PropKeyframe_");

void writeTrue(XmlWriter& writer, const char* name) {
    writer.writeTextElement(QLatin1String(name), QStringLiteral("true"));
}

void writeCamera(XmlWriter& writer, const CameraKey& key) {
    writeTrue(writer, "CameraSet");
    // The offsets go out as a pair when either is nonzero: 0 and 12 write both elements, while 0
    // and 0 write none and CameraSet alone keeps the key.
    if (!fuzzyZero(key.offsetX) || !fuzzyZero(key.offsetY)) {
        writer.writeTextElement(QStringLiteral("CameraOffsetX"), real(key.offsetX));
        writer.writeTextElement(QStringLiteral("CameraOffsetY"), real(key.offsetY));
    }
    if (!(key.scale == 1.0))
        writer.writeTextElement(QStringLiteral("CameraScale"), real(key.scale));
    if (!(key.rotation == 0.0))
        writer.writeTextElement(QStringLiteral("CameraRotation"), real(key.rotation));
    if (key.tweenType != 0)
        writer.writeTextElement(QStringLiteral("CameraTweenType"), XmlNumber(key.tweenType));
}

void writeBackground(XmlWriter& writer, const BackgroundKey& key) {
    writeTrue(writer, "BackgroundSet");
    // The plain colour has to come before the gradient element, because on reading
    // BackgroundGradient replaces the whole paint that Color began.
    writer.writeTextElement(QStringLiteral("Color"), key.paint.firstColor().name(QColor::HexRgb));
    writePaintXml(writer, QStringLiteral("BackgroundGradient"), key.paint, key.link);
    if (key.backgroundId != -1)
        writer.writeTextElement(QStringLiteral("BackgroundId"), XmlNumber(key.backgroundId));
    if (key.tweenType != 0)
        writer.writeTextElement(QStringLiteral("BackgroundTweenType"),
                                XmlNumber(key.tweenType));
}

void writeWind(XmlWriter& writer, const WindKeyframe& key) {
    writeTrue(writer, "WindSet");
    writer.writeTextElement(QStringLiteral("WindAngle"), real(key.angle));
    writer.writeTextElement(QStringLiteral("WindStrength"), real(key.strength));
    writer.writeTextElement(QStringLiteral("WindTurbulence"), real(key.turbulence));
    // Type 1 is the one left out here, while camera and background leave out 0, so a missing
    // element has to mean 1 for wind.
    if (key.tweenType != 1)
        writer.writeTextElement(QStringLiteral("WindTweenType"), XmlNumber(key.tweenType));
}

// Applied before fmod and clamp, since neither of them would turn a NaN into a number.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// The value of a group, made with its starting values the first time a
// child of the group is read.
template <class T> T& present(std::optional<T>& value) {
    // Later calls return the value already there, so sibling elements add to one key.
    if (!value)
        value.emplace();
    return *value;
}

void readSceneFxStack(XmlReader& reader, PropKeyframeFrameSnapshot& snapshot,
                      const SceneFxReadContext& context) {
    std::vector<SceneFx> stack;
    while (reader.readNextStartElement()) {
        if (reader.name().startsWith(QLatin1String("SceneFx_")))
            stack.push_back(readSceneFxXml(reader, context));
        else
            reader.skipCurrentElement();
    }
    // An empty stack leaves the snapshot untouched, so an empty vector put there by FrameFxSet
    // stays.
    if (!stack.empty())
        snapshot.sceneFx = std::move(stack);
}

// Children that are elements rather than text.
bool readStructuredChild(XmlReader& reader, PropKeyframeFrameSnapshot& snapshot,
                         const SceneFxReadContext& context) {
    const XmlString name = reader.name();
    if (name == QLatin1String("SceneFxStack")) {
        readSceneFxStack(reader, snapshot, context);
        return true;
    }
    if (name == QLatin1String("BackgroundGradient")) {
        BackgroundKey& key = present(snapshot.background);
        // The link sits in the element's attributes and has to be taken first, because
        // readGradientElement moves the reader on.
        const SwatchLink link = readLinkedColorAttributes(reader.attributes());
        key.paint = readGradientElement(reader);
        if (link.linked)
            key.link = link;
        return true;
    }
    // A sound key is spread over several sibling elements, so each call starts from what was read
    // so far. The copy is stored only if the element belonged to a sound; otherwise a child such
    // as CameraSet would create a sound key.
    SoundKey sound = snapshot.sound.value_or(SoundKey());
    if (readSoundKeyElement(reader, sound)) {
        snapshot.sound = sound;
        return true;
    }
    return false;
}

// Sets one value from a child's text. Flags such as CameraSet create their group only when true,
// but a value element creates it by itself, so CameraScale without CameraSet still gives a camera
// key. Unknown names change nothing.
void readTextChild(const QString& name, const QString& value,
                   PropKeyframeFrameSnapshot& snapshot) {
    const bool on = isTrue(value);
    if (name == QLatin1String("CameraSet")) {
        if (on)
            present(snapshot.camera);
    } else if (name == QLatin1String("CameraOffsetX")) {
        present(snapshot.camera).offsetX = toReal(value);
    } else if (name == QLatin1String("CameraOffsetY")) {
        present(snapshot.camera).offsetY = toReal(value);
    } else if (name == QLatin1String("CameraScale")) {
        present(snapshot.camera).scale = toReal(value);
    } else if (name == QLatin1String("CameraRotation")) {
        present(snapshot.camera).rotation = toReal(value);
    } else if (name == QLatin1String("CameraTweenType")) {
        present(snapshot.camera).tweenType = toInt(value);
    } else if (name == QLatin1String("TweenCamera")) {
        // Only raises a type that is still 0: after CameraTweenType 3 it stays 3, and a
        // CameraTweenType read later overwrites the 1. Testing the flag first keeps a false value
        // from creating a camera key.
        if (on && present(snapshot.camera).tweenType == 0)
            snapshot.camera->tweenType = 1;
    } else if (name == QLatin1String("BackgroundSet")) {
        if (on)
            present(snapshot.background);
    } else if (name == QLatin1String("Color")) {
        present(snapshot.background).paint.setColor(QColor(value));
    } else if (name == QLatin1String("BackgroundId")) {
        present(snapshot.background).backgroundId = toInt(value);
    } else if (name == QLatin1String("BackgroundTweenType")) {
        present(snapshot.background).tweenType = toInt(value);
    } else if (name == QLatin1String("UseGradient")) {
        present(snapshot.background).paint.setUseGradient(on);
    } else if (name == QLatin1String("GradientColor")) {
        present(snapshot.background).paint.setEndColor(QColor(value));
    } else if (name == QLatin1String("GradientDirection")) {
        present(snapshot.background).paint.setDirection(toInt(value));
    } else if (name == QLatin1String("FrameFxSet")) {
        // Marks the frame as having an effects key, with an empty list until SceneFxStack is read.
        // The flag has to precede the stack in the file, because this assignment would wipe a
        // stack read earlier.
        if (on)
            snapshot.sceneFx = std::vector<SceneFx>();
    } else if (name == QLatin1String("PhysicsStartMarker")) {
        snapshot.physicsStart = on;
    } else if (name == QLatin1String("PhysicsEndMarker")) {
        snapshot.physicsEnd = on;
    } else if (name == QLatin1String("WindSet")) {
        if (on)
            present(snapshot.wind);
    } else if (name == QLatin1String("WindAngle")) {
        // fmod keeps the sign of its input, so a negative rest gets a full turn added: -30 becomes
        // 330, and 725 becomes 5.
        double angle = std::fmod(finiteOrZero(toReal(value)), 360.0);
        if (angle < 0.0)
            angle += 360.0;
        present(snapshot.wind).angle = angle;
    } else if (name == QLatin1String("WindStrength")) {
        // Infinity ends as 0 rather than 10, because it is replaced before the clamp; 14 becomes
        // 10 and -2 becomes 0.
        present(snapshot.wind).strength = std::clamp(finiteOrZero(toReal(value)), 0.0, 10.0);
    } else if (name == QLatin1String("WindTurbulence")) {
        present(snapshot.wind).turbulence = std::clamp(finiteOrZero(toReal(value)), 0.0, 10.0);
    } else if (name == QLatin1String("WindTweenType")) {
        present(snapshot.wind).tweenType = toInt(value);
    }
}

PropKeyframeFrameSnapshot readFrameChild(XmlReader& reader,
                                         const SceneFxReadContext& context) {
    PropKeyframeFrameSnapshot snapshot;
    while (reader.readNextStartElement()) {
        // Structured children go first, because reading the element as text would consume it and
        // leave nothing for their readers.
        if (readStructuredChild(reader, snapshot, context))
            continue;
        const QString name = reader.name().toString();
        readTextChild(name, text(reader), snapshot);
    }
    return snapshot;
}

} // namespace

void writePropKeyframesXml(XmlWriter& writer, const PropKeyframes& keys, AssetMap* assets,
                           const AssetMap* soundAssets, const ParticleSpriteBlobs* sprites) {
    if (keys.isEmpty())
        return;
    writer.writeStartElement(QStringLiteral("PropKeyframes"));
    for (int frame : keys.keyedFrames()) {
        if (!keys.hasAnyKeyAt(frame))
            continue;
        writer.writeStartElement(kFramePrefix + QString::number(frame));
        if (const auto camera = keys.cameraKeys.find(frame); camera != keys.cameraKeys.end())
            writeCamera(writer, camera->second);
        if (const auto sound = keys.soundKeys.find(frame); sound != keys.soundKeys.end()) {
            writeSoundSourceXml(writer, sound->second.soundFile, sound->second.displayName, assets,
                                soundAssets);
            writeSoundParamsXml(writer, sound->second);
        }
        if (const auto background = keys.backgroundKeys.find(frame);
            background != keys.backgroundKeys.end())
            writeBackground(writer, background->second);
        // An effects key with an empty list writes neither the flag nor the stack.
        if (const auto fx = keys.sceneFxKeys.find(frame);
            fx != keys.sceneFxKeys.end() && !fx->second.empty()) {
            writeTrue(writer, "FrameFxSet");
            writer.writeStartElement(QStringLiteral("SceneFxStack"));
            for (size_t i = 0; i < fx->second.size(); ++i)
                writeSceneFxXml(writer, fx->second[i], int(i), assets, sprites);
            writer.writeEndElement();
        }
        if (keys.physicsStartMarkers.count(frame))
            writeTrue(writer, "PhysicsStartMarker");
        if (keys.physicsEndMarkers.count(frame))
            writeTrue(writer, "PhysicsEndMarker");
        if (const auto wind = keys.windKeys.find(frame); wind != keys.windKeys.end())
            writeWind(writer, wind->second);
        writer.writeEndElement();
    }
    // The clips follow the frame elements as a sibling, together with the id counter, so that
    // numbering carries on after a reload.
    writeFxClipsXml(writer, QStringLiteral("SceneFxClips"), keys.sceneFxClips,
                    keys.nextSceneFxClipId);
    writer.writeEndElement();
}

// Expects the reader on the PropKeyframes start element and consumes it to its end. Elements with
// other names are skipped whole, so frames after them are still read.
void readPropKeyframesXml(XmlReader& reader, PropKeyframes& keys,
                          const SceneFxReadContext& context) {
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("SceneFxClips")) {
            readFxClipsXml(reader, keys.sceneFxClips, keys.nextSceneFxClipId);
            continue;
        }
        if (!name.startsWith(kFramePrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        const qint64 frame = numberAfterPrefix(name, kFramePrefix.size());
        // The number stays 64-bit until it has been checked, so one too large for int is rejected
        // before the cast. PropKeyframe_12 gives 12; a frame outside the range loses only its own
        // element.
        if (frame < 0 || frame > LayerLimits::maxFrameNumber) {
            reader.skipCurrentElement();
            continue;
        }
        keys.setKeysAt(int(frame), readFrameChild(reader, context));
    }
}
