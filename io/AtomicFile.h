#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file beside path and renames it over path only
// once every byte is on disk, so a failed write (a full disk, a size limit, a
// missing folder) leaves the old file as it was. False, with the reason in
// problem, when anything failed.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* problem = nullptr);
