#pragma once

#include "motion/MotionLibrary.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QDataStream;

// Appends the file's actions to `records`; a missing file is no error.
// Records read before an error stay appended.
bool readActionFile(const QString& path, std::vector<CapturedAction>& records,
                    QString* error = nullptr);
// The same from bytes in memory.
bool readActionBytes(const QByteArray& bytes, std::vector<CapturedAction>& records,
                     QString* error = nullptr);
// Replaces the file as a whole, or leaves it as it was.
bool writeActionFile(const QString& path, const std::vector<CapturedAction>& records,
                     QString* error = nullptr);
QByteArray actionFileBytes(const std::vector<CapturedAction>& records);
void writePoseFrame(QDataStream& stream, const PoseFrame& frame);

// The user's own actions: "motion-library/actions.mact" in the writable
// application data folder.
QString capturedActionsPath();
// The shipped set inside the source tree of a development build; empty in
// every other build.
QString shippedActionsSourcePath();
// Lower-case letters and digits, one "-" for every other run; "action" when
// nothing is left.
QString actionSlug(const QString& name);
