#pragma once

#include "assets/ProjectAssets.h"

#include <QByteArray>
#include <QString>

// Sounds kept inside the project are referred to as "zelk-asset:" followed by
// their asset key.
inline constexpr char projectAssetPrefix[] = "zelk-asset:";

bool isProjectAssetRef(const QString& source);
// The text after the prefix.
QString projectAssetKey(const QString& source);
QString projectAssetRef(const QString& key);

// Keeps a sound's bytes among the project's sounds and returns their key:
// the key of the same bytes if they are kept already, else a new key of this
// run. The SHA-1 that names them in a file is taken when a save stores them
// (writeSoundSourceXml): hashing a long sound costs several times reading
// it, and adding it must not wait for that. `added` says whether the bytes
// are new, so a sound that cannot be read can be dropped again.
QString keepSoundAsset(AssetMap& sounds, const QByteArray& bytes, bool* added);

// The file a sound path names: "qrc:/x" is the program's resource ":/x", a
// "CUSTOM" prefix is dropped. Empty unless it names one of the program's
// resources or a regular local file, so a project cannot point the reader
// at a device or a folder.
QString resolveSoundPath(const QString& path);

// Whether the bytes begin like an audio file (WAV, AIFF, MP3, Ogg, FLAC, MP4
// audio). Only such files are taken into a project from a path a file named.
bool looksLikeAudio(const QByteArray& bytes);
