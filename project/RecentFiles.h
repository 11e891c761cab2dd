#pragma once

#include <QString>
#include <QStringList>

// The recent-files list keeps at most this many paths, newest first.
constexpr int maxRecentFiles = 9;

// "recentFiles.xml" in the application's data folder.
QString recentFilesPath();
// The path first, its earlier copy (same letter case) dropped, cut to the limit.
QStringList withRecentFile(const QStringList& list, const QString& path);
// The paths of the file that still exist, in file order; empty when the file
// is missing or unreadable, the paths before the error when it is malformed.
QStringList readRecentFiles(const QString& file);
// Replaces the file atomically; false when it could not be written.
bool writeRecentFiles(const QString& file, const QStringList& list);
