#pragma once

#include <QJsonObject>
#include <QString>

// The folder of the per-user settings file, beside which the per-user JSON
// stores and asset folders live.
QString settingsFolderPath();
// Moves a per-user file that could not be read aside under a fresh backup name
// ("name.corrupt-<time>.json"), so that the next save cannot overwrite what
// may still be recovered from it. The backup's path; empty when it could not
// be kept.
QString keepUnreadableFile(const QString& path);
// The top-level object of a JSON file. False, with the reason in problem, when
// the file is larger than maxBytes, cannot be opened, does not parse or holds
// no object.
bool readJsonObjectFile(const QString& path, QJsonObject& object, qint64 maxBytes,
                        QString* problem = nullptr);
// The text writeJsonFileAtomically writes for root: indented.
QByteArray jsonFileText(const QJsonObject& root);
// Writes root's text to a temporary file renamed over path (its folder is
// made first), so that a failed save leaves the old file whole. A text larger
// than maxBytes, the cap its reader takes, is not written. False, with the
// reason in problem, when it fails.
bool writeJsonFileAtomically(const QString& path, const QJsonObject& root, qint64 maxBytes,
                             QString* problem = nullptr);
