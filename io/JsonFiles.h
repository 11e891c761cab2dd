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
// the file cannot be opened, does not parse or holds no object.
bool readJsonObjectFile(const QString& path, QJsonObject& object, QString* problem = nullptr);
// Writes root, indented, to a temporary file renamed over path (its folder is
// made first), so that a failed save leaves the old file whole. False, with
// the reason in problem, when it fails.
bool writeJsonFileAtomically(const QString& path, const QJsonObject& root,
                             QString* problem = nullptr);
