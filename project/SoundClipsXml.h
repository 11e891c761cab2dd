#pragma once

#include "assets/ProjectAssets.h"

#include <QString>

class XmlReader;
class XmlWriter;
struct SoundClips;
struct SoundKey;

// "SoundClips" with one "SoundClip" per clip that has a sound; nothing when
// the scene has no clip. With an asset map (container saves) the sounds go
// into it: those kept in the project from `soundAssets`, files named by path
// when they hold audio.
void writeSoundClipsXml(XmlWriter& writer, const SoundClips& clips, AssetMap* assets,
                        const AssetMap* soundAssets);
// "SoundFile" and, for an embedded sound, "SoundHash".
void writeSoundSourceXml(XmlWriter& writer, const QString& source,
                         const QString& displayName, AssetMap* assets,
                         const AssetMap* soundAssets);
// The settings that differ from a fresh key's.
void writeSoundParamsXml(XmlWriter& writer, const SoundKey& key);

// Reads one child of a sound key; false, with nothing read, for a name that
// belongs to none of the sound elements.
bool readSoundKeyElement(XmlReader& reader, SoundKey& key);
// Replaces the clips with those of the "SoundClips" element the reader stands on.
void readSoundClipsXml(XmlReader& reader, SoundClips& clips);
