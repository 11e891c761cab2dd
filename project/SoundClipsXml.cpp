/*
 * Converts sound clips to and from XML, with a single parameter table driving both directions so
 * that element names and fields stay matched. On saving, each clip with a sound yields its source
 * elements first and then the settings its rules let through; given an asset map, sound bytes are
 * gathered into it and the XML refers to them by key. On loading, children are dispatched by name
 * into a sound key, and a clip is kept only if it ends up with a positive id and a source.
 * Settings missing from the XML keep the value the key already had, so omission on saving relies
 * on the table's fallbacks equalling a new key's values.
 */
#include "project/SoundClipsXml.h"

#include "audio/ProjectSoundAssets.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "model/GlobalConstants.h"
#include "model/SoundClips.h"

#include "io/XmlReader.h"
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Larger sound files are left where they are rather than copied into a project.
constexpr qint64 maxEmbeddedSoundBytes = qint64(1) << 30;

// Decides when a setting is worth writing. The two With rules tie a setting to its parent effect,
// so it is dropped while that effect is off.
enum class Written { Always, Positive, WithDelay, WithReverb };

// One row ties an element name to a SoundKey member through a member pointer, so a new int setting
// needs only a row here to be both written and read.
struct SoundParam {
    const char* name;
    int SoundKey::*field;
    int fallback;
    Written rule;
};

// In the order the elements are written.
constexpr SoundParam kParams[] = {
    {"Volume", &SoundKey::volume, 85, Written::Always},
    {"SoundPitch", &SoundKey::pitch, 0, Written::Always},
    {"SoundSpeed", &SoundKey::speed, 100, Written::Always},
    {"SoundTone", &SoundKey::tone, 0, Written::Always},
    {"SoundDelay", &SoundKey::delay, 0, Written::Positive},
    {"SoundDelayFeedback", &SoundKey::delayFeedback, 45, Written::WithDelay},
    {"SoundDelayMix", &SoundKey::delayMix, 35, Written::WithDelay},
    {"SoundReverb", &SoundKey::reverb, 0, Written::Positive},
    {"SoundReverbDecay", &SoundKey::reverbDecay, 50, Written::WithReverb},
    {"SoundReverbSize", &SoundKey::reverbSize, 100, Written::WithReverb},
    {"SoundPanStart", &SoundKey::panStart, 0, Written::Always},
    {"SoundPanEnd", &SoundKey::panEnd, 0, Written::Always},
    {"SoundFadeIn", &SoundKey::fadeIn, 0, Written::Positive},
    {"SoundFadeInRamp", &SoundKey::fadeInRamp, 0, Written::Positive},
    {"SoundFadeOut", &SoundKey::fadeOut, 0, Written::Positive},
    {"SoundFadeOutRamp", &SoundKey::fadeOutRamp, 0, Written::Positive},
    {"SoundTrimStart", &SoundKey::trimStart, 0, Written::Positive},
    {"SoundTrimEnd", &SoundKey::trimEnd, 0, Written::Positive},
};

// With delay 0, a delayFeedback of 60 is left out; with delay 20 it is written, while 45 is still
// left out because it equals the fallback. Positive ignores the fallback and drops zero and
// negative values.
bool isWritten(const SoundParam& param, const SoundKey& key) {
    const int value = key.*param.field;
    switch (param.rule) {
    case Written::Always:
        return value != param.fallback;
    case Written::Positive:
        return value > 0;
    case Written::WithDelay:
        return key.delay > 0 && value != param.fallback;
    case Written::WithReverb:
        return key.reverb > 0 && value != param.fallback;
    }
    return false;
}

// The file name after the last "/" or "\": paths from other systems keep
// their backslashes.
QString fileNameOf(const QString& path) {
    // lastIndexOf gives -1 when nothing matches, so a bare name yields cut + 1 = 0 and comes back
    // whole. For "D:\snd\hit.wav" the cut is 6 and the result "hit.wav".
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The bytes of a sound file named by path, when it is a regular file holding audio.
QByteArray audioFileBytes(const QString& path) {
    const QFileInfo info(path);
    // The size is tested before reading, so an oversized file is never loaded into memory. A file
    // of exactly the limit still passes.
    if (!info.isFile() || info.size() > maxEmbeddedSoundBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    if (!looksLikeAudio(bytes)) {
        qWarning() << "[Project] kept as a reference, not embedded: not an audio file:" << path;
        return {};
    }
    return bytes;
}

// The attribute as a decimal int; 0 when absent, no number or out of range.
int intAttribute(const XmlReader& reader, const QString& name) {
    // Parsing as 64-bit lets the range test see values an int can't hold: "3000000000" parses but
    // returns 0 instead of wrapping.
    bool ok = false;
    const qint64 value = reader.attributes().value(name).toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

} // namespace

// Takes one of three routes: a project reference is written as name plus key, a readable audio
// path is embedded when there is an asset map, and anything else is written as the plain source
// text.
void writeSoundSourceXml(XmlWriter& writer, const QString& source, const QString& displayName,
                         AssetMap* assets, const AssetMap* soundAssets) {
    if (isProjectAssetRef(source)) {
        QString key = projectAssetKey(source);
        // The default iterator only stands in when there is no map; the null test below must come
        // first so that it is never compared.
        const auto found = soundAssets ? soundAssets->find(key) : AssetMap::const_iterator();
        if (soundAssets && found != soundAssets->end()) {
            // A file names a sound by the SHA-1 of its bytes; one added in
            // this run is known by another key until now.
            if (assets)
                key = addProjectAsset(*assets, found->second);
            else if (!isAssetKey(key))
                key = assetKeyOf(found->second);
        } else if (assets) {
            // Only a warning: the name and key are still written below, so the reference survives
            // without its bytes.
            qWarning() << "[Project] sound" << key << "has no bytes to save";
        }
        writer.writeTextElement(QStringLiteral("SoundFile"),
                                displayName.isEmpty() ? QStringLiteral("audio.wav") : displayName);
        writer.writeTextElement(QStringLiteral("SoundHash"), key);
        return;
    }
    if (assets && !source.isEmpty()) {
        const QByteArray bytes = audioFileBytes(source);
        // Empty bytes mean the file was unreadable, too large or not audio; control then falls
        // through and the full path is kept as the reference.
        if (!bytes.isEmpty()) {
            writer.writeTextElement(QStringLiteral("SoundFile"), fileNameOf(source));
            writer.writeTextElement(QStringLiteral("SoundHash"), addProjectAsset(*assets, bytes));
            return;
        }
    }
    writer.writeTextElement(QStringLiteral("SoundFile"), source);
}

void writeSoundParamsXml(XmlWriter& writer, const SoundKey& key) {
    for (const SoundParam& param : kParams)
        if (isWritten(param, key))
            writer.writeTextElement(QLatin1String(param.name), XmlNumber(key.*param.field));
}

void writeSoundClipsXml(XmlWriter& writer, const SoundClips& clips, AssetMap* assets,
                        const AssetMap* soundAssets) {
    if (clips.clips.empty())
        return;
    writer.writeStartElement(QStringLiteral("SoundClips"));
    writer.writeAttribute(QStringLiteral("nextId"), XmlNumber(clips.nextId));
    for (const SoundClip& clip : clips.clips) {
        // Skipped clips don't suppress the parent element, so nextId is saved even if no clip has
        // a sound.
        if (clip.soundFile.isEmpty())
            continue;
        writer.writeStartElement(QStringLiteral("SoundClip"));
        writer.writeAttribute(QStringLiteral("id"), XmlNumber(clip.id));
        writer.writeAttribute(QStringLiteral("start"), XmlNumber(clip.startFrame));
        writeSoundSourceXml(writer, clip.soundFile, clip.displayName, assets, soundAssets);
        writeSoundParamsXml(writer, clip);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// On true the element's text has been consumed; on false the reader hasn't moved, so the caller
// must skip the element itself.
bool readSoundKeyElement(XmlReader& reader, SoundKey& key) {
    const XmlString name = reader.name();
    if (name == QLatin1String("SoundFile")) {
        const QString text = XmlValues::text(reader);
        // A separator marks a real path, which becomes the source. A bare name is only a label,
        // and the source must then come from SoundHash.
        if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'))) {
            key.soundFile = text;
            key.displayName = fileNameOf(text);
        } else {
            key.displayName = text;
        }
        return true;
    }
    if (name == QLatin1String("SoundHash")) {
        key.soundFile = projectAssetRef(XmlValues::text(reader).trimmed());
        // Fills in a label only if none was read yet; a SoundFile element that comes later
        // replaces it.
        if (key.displayName.isEmpty())
            key.displayName = QStringLiteral("audio.wav");
        return true;
    }
    for (const SoundParam& param : kParams) {
        if (name == QLatin1String(param.name)) {
            key.*param.field = XmlValues::toInt(XmlValues::text(reader));
            return true;
        }
    }
    return false;
}

void readSoundClipsXml(XmlReader& reader, SoundClips& clips) {
    clips.clear();
    clips.nextId = 1;
    // Attributes belong to the element the reader stands on, so this must run before the loop
    // moves to the children.
    const int nextId = intAttribute(reader, QStringLiteral("nextId"));
    if (nextId > 0)
        clips.nextId = nextId;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("SoundClip")) {
            reader.skipCurrentElement();
            continue;
        }
        SoundClip clip;
        clip.id = intAttribute(reader, QStringLiteral("id"));
        // A start outside the timeline would place the clip where no frame
        // reaches it and overflow the frame arithmetic of its playback.
        clip.startFrame =
            std::clamp(intAttribute(reader, QStringLiteral("start")), 0, maxTotalFrame);
        while (reader.readNextStartElement())
            if (!readSoundKeyElement(reader, clip))
                reader.skipCurrentElement();
        // Tested after the children are consumed, so dropping the clip leaves the reader ready for
        // the next one.
        if (clip.id <= 0 || clip.soundFile.isEmpty())
            continue;
        // Keeps nextId above every kept id even if the stored value is too low: nextId 3 with clip
        // id 7 becomes 8. The limit test prevents overflow in the addition.
        if (clips.nextId <= clip.id && clip.id < std::numeric_limits<int>::max())
            clips.nextId = clip.id + 1;
        clips.clips.push_back(std::move(clip));
    }
}
