#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// Brush and fill packs are ZIP archives. They are written with stored
// (uncompressed) entries so that every version of the program reads them;
// stored and deflated entries are read.

struct zip;

struct PackArchiveEntry {
    QString name;
    quint64 index = 0; // in the archive's central directory
    qint64 size = 0;   // of the data once read
};

// Reads a whole archive into memory, checks its consistency and lists its
// entries; an entry is read, and its CRC checked, on request.
class PackArchiveReader {
public:
    PackArchiveReader();
    ~PackArchiveReader();
    PackArchiveReader(const PackArchiveReader&) = delete;
    PackArchiveReader& operator=(const PackArchiveReader&) = delete;

    // Only regular files open, and only when every entry name is safe
    // (isSafeEntryName) and unique: one bad name refuses the whole archive.
    bool open(const QString& path, QString* error);
    // Directory entries are not listed.
    QStringList entryNames() const;
    // The bytes of the entry of that name; out is replaced only on success.
    bool readEntry(const QString& name, QByteArray& out, QString* error) const;

private:
    struct Discard {
        void operator()(zip* archive) const;
    };

    QByteArray m_bytes; // outlives m_archive, which reads from it
    std::unique_ptr<zip, Discard> m_archive;
    QList<PackArchiveEntry> m_entries;
    QHash<QString, qsizetype> m_entryByName;
};

// Collects named byte blocks and writes them as one archive of stored entries.
class PackArchiveWriter {
public:
    void addEntry(const QString& name, const QByteArray& bytes);
    // Writes atomically: an existing file is replaced only by a complete
    // archive. Unsafe or repeated names refuse the whole archive.
    bool write(const QString& path, QString* error) const;

private:
    QList<std::pair<QString, QByteArray>> m_pending;
};

// Backslashes become slashes and leading slashes go.
QString normalizeEntryName(const QString& name);
// A relative path of non-empty segments, none "." or "..", without NUL,
// backslash or colon (drive letters, alternate streams), so that no entry
// can name anything outside the folder it is unpacked into.
bool isSafeEntryName(const QString& name);
