#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One per-user JSON store's file ("palettes.json", "brush-library.json" …):
// one size cap for what its loader reads and what its writer writes, and a
// save that merges with the file as it is on disk, so that a second running
// copy of the program on the same home loses nothing.
//
// The entries are the root's list under listKey: an array of objects keyed
// by their "id", or an object keyed by its own keys.
class JsonStoreFile {
public:
    // Every store's file is far below this; a larger one is no store of ours.
    static constexpr qint64 defaultMaxBytes = 64LL * 1024 * 1024;

    explicit JsonStoreFile(QString listKey, qint64 maxBytes = defaultMaxBytes);

    qint64 maxBytes() const { return m_maxBytes; }

    // The file's root object; false, with the reason in problem, when it is
    // past the cap, cannot be opened, does not parse or holds no object.
    // What it read becomes what this copy holds.
    bool load(const QString& path, QJsonObject& root, QString* problem = nullptr);
    // Writes root atomically, its entries merged with the file's: an entry
    // another copy added, changed or removed since this copy last read or
    // wrote the file keeps that change unless this copy changed it too; an
    // entry this copy removed stays removed. Saves of two copies take turns
    // on a lock file. On success root holds what was written, which is what
    // this copy holds then. False, with the reason in problem, when the
    // result would pass the cap or could not be written.
    bool save(const QString& path, QJsonObject& root, QString* problem = nullptr);
    // The entries this copy holds (root's list), when it keeps fewer or
    // other ones than it last read or wrote.
    void hold(const QJsonObject& root);

private:
    QString m_listKey;
    qint64 m_maxBytes;
    QJsonValue m_held;
};
