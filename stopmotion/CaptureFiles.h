#pragma once

#include <QString>
#include <QStringList>

// A camera's RAW file suffix (cr2, cr3, raw, raf, nef, arw, dng, orf, rw2),
// in any case.
bool isRawImageSuffix(const QString& suffix);

// The best files of one capture in a capture folder: the webcam's file in
// "Images"; else from "FullRes" the JPEG of the capture's base name first,
// then its RAW files, and the "Images" file when FullRes has none. Empty
// files never count; empty without a folder or a name.
QStringList gatherCaptureSourceFiles(const QString& captureFolder, const QString& fileName,
                                     bool fromWebcam);

// A copy that counts only when the target holds the source's bytes; an
// earlier target is replaced.
bool copyVerified(const QString& from, const QString& to);
// Both files hold the same bytes.
bool sameFileContents(const QString& a, const QString& b);
// A move that never loses the source: an earlier target goes first, then
// the copy, and the source only once the copy is there. Nothing without a
// source.
void moveFileKeepingSource(const QString& from, const QString& to);
