#pragma once

#include <QString>
#include <QStringList>

// Writes every frame of the GIF (at most maxFrames, so a hostile file cannot
// fill the disk) as "<folder>/<baseName>0001.png", "…0002.png" and on; the
// names are built by concatenation, never from a format pattern. False with
// the reason in error when the file is missing, holds no frame or a frame
// cannot be written.
bool extractGifFrames(const QString& gifPath, const QString& folder, const QString& baseName,
                      QStringList& frameFiles, QString& error, int maxFrames = 3000);
