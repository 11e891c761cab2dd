#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

// Brush and fill packs are ZIP archives restricted to stored (uncompressed)
// entries, without ZIP64, encryption or archive comment.

struct PackArchiveEntry {
    QString name;
    quint16 method = 0;
    quint32 crc32 = 0;
    qint64 localHeaderOffset = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
};

// Reads a whole archive into memory and lists its central directory. Every
// offset and length read from the file is checked against what was read.
class PackArchiveReader {
public:
    // Only regular files open, and only when every entry name is safe
    // (isSafeEntryName): one unsafe name refuses the whole archive.
    bool open(const QString& path, QString* error);
    QStringList entryNames() const;
    // The bytes of the first entry of that name; out is replaced only on success.
    bool readEntry(const QString& name, QByteArray& out, QString* error) const;

private:
    QByteArray m_bytes;
    QList<PackArchiveEntry> m_entries;
    QHash<QString, qsizetype> m_firstEntryByName;
};

// Collects named byte blocks and writes them as one archive.
class PackArchiveWriter {
public:
    void addEntry(const QString& name, const QByteArray& bytes);
    // Writes atomically: an existing file is replaced only by a complete archive.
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
quint32 packCrc32(const QByteArray& bytes);
