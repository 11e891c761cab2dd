#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes bytes to a temporary file beside path and renames it over path only
// once every byte is on disk, so a failed write (a full disk, a size limit, a
// missing folder) leaves the old file as it was. False, with the reason in
// problem, when anything failed. `halfway`, when set, runs once half of the
// bytes are in the temporary file (the program's slow-save test hook).
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* problem = nullptr,
                         const std::function<void()>& halfway = {});
