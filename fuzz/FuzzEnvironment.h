#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Sets up, once per process, what the readers expect of a running program:
// a GUI application on the offscreen platform and per-user folders inside a
// private temporary folder, so that fuzzing never touches the user's files.
void ensureFuzzEnvironment();
// The input as bytes.
QByteArray fuzzInput(const uint8_t* data, size_t size);
// Replaces the file at path with the input.
void writeFuzzFile(const QString& path, const QByteArray& bytes);
// Removes the backups that readers make of unreadable per-user files.
void removeUnreadableFileBackups();
