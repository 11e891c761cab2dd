#pragma once

#include <QByteArray>
#include <QString>

// Sounds kept inside the project are referred to as "zelk-asset:" followed by
// their asset key.
inline constexpr char projectAssetPrefix[] = "zelk-asset:";

bool isProjectAssetRef(const QString& source);
// The text after the prefix.
QString projectAssetKey(const QString& source);
QString projectAssetRef(const QString& key);

// Whether the bytes begin like an audio file (WAV, AIFF, MP3, Ogg, FLAC, MP4
// audio). Only such files are taken into a project from a path a file named.
bool looksLikeAudio(const QByteArray& bytes);
