/*
 * Reads and writes ZIP archives through libzip, holding the whole archive in memory both ways.
 * Opening loads the file, has libzip check it, vets the names and sizes in its directory, and
 * hands the result to the reader's members last; entry data is unpacked later, one entry per
 * request. Writing checks the pending names, builds the archive in a libzip memory source, copies
 * it out and passes it to writeFileAtomically. Failures return false, with a message in error
 * unless that is null. readEntry finds entries only after a successful open.
 */
#include "assets/PackArchive.h"

#include "io/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSet>

#include <zip.h>

#include <algorithm>

namespace {

// Entries carry the time of writing, or the fixed time a reproducible build
// names, so that the packs made at build time come out byte for byte alike.
time_t entryTime() {
    // An unset or non-numeric variable leaves fixed false, so the clock is used, as it is for a
    // negative value. "0" counts as fixed.
    bool fixed = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&fixed);
    return time_t(fixed && epoch >= 0 ? epoch : QDateTime::currentSecsSinceEpoch());
}

// Packs hold a few presets and their images; nothing near these is real.
constexpr qint64 kMaxArchiveSize = qint64(1) << 30;
// Bounds the sum of the recorded sizes, not each one: two entries of 600 MiB are refused together,
// though either would pass alone.
constexpr qint64 kMaxUnpackedSize = qint64(1) << 30;
// Holds both ways: open refuses a larger directory, write a longer pending list.
constexpr qsizetype kMaxEntries = 0xFFFF;
constexpr qsizetype kReadChunk = 64 * 1024;
// An archive without entries is its end record alone.
constexpr char kEmptyArchive[22] = {'P', 'K', 5, 6};

void setError(QString* error, const QString& message) {
    if (error)
        *error = message;
}

QString invalidZip() {
    return QObject::tr("Invalid ZIP file.");
}

QString tooLarge() {
    return QObject::tr("The ZIP file is too large.");
}

QString couldNotWrite() {
    return QObject::tr("Could not write ZIP file.");
}

// The name as it can be shown: control characters as "?".
QString printableName(QString name) {
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return name;
}

QString unsafeName(const QString& name) {
    return QObject::tr("The ZIP file holds an unsafe entry name: %1").arg(printableName(name));
}

// The slash alone is not enough: "x/" with data counts as a file, and its empty last segment then
// fails isSafeEntryName.
bool isDirectoryEntry(const QString& name, const zip_stat_t& stat) {
    return name.endsWith(QLatin1Char('/')) && stat.size == 0;
}

// The archive libzip wrote into an in-memory source.
bool takeWrittenBytes(zip_source_t* source, QByteArray& out) {
    zip_stat_t stat;
    if (zip_source_open(source) < 0)
        return false;
    // A size is usable only when its valid bit is set, and it must pass the limit before it
    // decides how much out allocates.
    bool ok = zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
              stat.size <= quint64(kMaxArchiveSize);
    if (ok) {
        out.resize(qsizetype(stat.size));
        // A short read counts as failure, as does -1. out is already resized by then, so its
        // content means nothing unless this returns true.
        ok = zip_source_read(source, out.data(), stat.size) == zip_int64_t(stat.size);
    }
    zip_source_close(source);
    return ok;
}

} // namespace

QString normalizeEntryName(const QString& name) {
    QString normal = name;
    // Backslashes go first, so that leading ones are stripped as slashes too: "\a\b.png" becomes
    // "/a/b.png", then "a/b.png". Writing and lookup both pass through here, which keeps their
    // names comparable.
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (normal.startsWith(QLatin1Char('/')))
        normal.remove(0, 1);
    return normal;
}

bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    // Leading, doubled and trailing slashes each give an empty segment, so "/a", "a//b" and "a/"
    // are refused. Dots count only as a whole segment: "..a" passes.
    for (const QStringView segment : QStringView(name).split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

void PackArchiveReader::Discard::operator()(zip* archive) const {
    zip_discard(archive);
}

PackArchiveReader::PackArchiveReader() = default;
PackArchiveReader::~PackArchiveReader() = default;

bool PackArchiveReader::open(const QString& path, QString* error) {
    // The archive goes before the bytes it reads from. Since everything is cleared up front, a
    // failed open leaves the reader empty rather than on its former file.
    m_entries.clear();
    m_entryByName.clear();
    m_archive.reset();
    m_bytes.clear();
    // A FIFO or a device would block or never end, and reads as size 0.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.isSequential()) {
        setError(error, QObject::tr("Could not open file."));
        return false;
    }
    if (file.size() > kMaxArchiveSize) {
        setError(error, tooLarge());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.size() < qsizetype(sizeof kEmptyArchive)) {
        setError(error, invalidZip());
        return false;
    }

    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 means libzip neither copies nor frees the bytes, so they must outlive the archive. On
    // an early return below, archive is destroyed first because it is declared later.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    std::unique_ptr<zip, Discard> archive(
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError) : nullptr);
    if (!archive) {
        // Opening takes over the source only when it succeeds; after a failure it is still ours to
        // free.
        if (source)
            zip_source_free(source);
        setError(error, zip_error_code_zip(&zipError) == ZIP_ER_EXISTS
                            ? QObject::tr("The ZIP file names an entry more than once.")
                            : invalidZip());
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > kMaxEntries) {
        setError(error, invalidZip());
        return false;
    }
    QList<PackArchiveEntry> entries;
    QHash<QString, qsizetype> entryByName;
    qint64 unpacked = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        // The raw flag returns the name bytes as stored, without libzip's own guess at their
        // encoding.
        if (zip_stat_index(archive.get(), i, ZIP_FL_ENC_RAW, &stat) < 0 ||
            (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE)) {
            setError(error, invalidZip());
            return false;
        }
        // Names are UTF-8 whatever the entry's flags say, as this program writes them.
        const QString name = QString::fromUtf8(stat.name);
        // The closing slash of a directory would read as an empty segment, so "assets/" is checked
        // as "assets".
        const QString checked = isDirectoryEntry(name, stat) ? name.chopped(1) : name;
        if (!isSafeEntryName(checked)) {
            setError(error, unsafeName(name));
            return false;
        }
        // Skipped only after the name check, so a directory called "../" still refuses the
        // archive.
        if (isDirectoryEntry(name, stat))
            continue;
        // The recorded size is unsigned and could turn negative in the cast. Capping it at the
        // limit plus one is enough to trip the test below and keeps the sum far from overflow.
        unpacked += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(kMaxUnpackedSize) + 1));
        if (unpacked > kMaxUnpackedSize) {
            setError(error, tooLarge());
            return false;
        }
        // The map holds the position in entries, which falls behind the archive's index once a
        // directory is skipped: with a directory at 0 and a file at 1, the file has position 0 and
        // index 1.
        entryByName.insert(name, entries.size());
        entries.append({name, i, qint64(stat.size)});
    }
    // Moving a QByteArray hands over its heap block, so the address libzip holds stays valid.
    // Nothing can fail from here on.
    m_bytes = std::move(bytes);
    m_archive = std::move(archive);
    m_entries = std::move(entries);
    m_entryByName = std::move(entryByName);
    return true;
}

QStringList PackArchiveReader::entryNames() const {
    QStringList names;
    names.reserve(m_entries.size());
    for (const PackArchiveEntry& entry : m_entries)
        names.append(entry.name);
    return names;
}

bool PackArchiveReader::readEntry(const QString& name, QByteArray& out, QString* error) const {
    // The lookup forgives backslashes and leading slashes but not case.
    const auto found = m_entryByName.constFind(normalizeEntryName(name));
    if (found == m_entryByName.constEnd()) {
        setError(error, QObject::tr("Missing ZIP entry: %1").arg(name));
        return false;
    }
    const PackArchiveEntry& entry = m_entries[*found];
    zip_stat_t stat;
    if (zip_stat_index(m_archive.get(), entry.index, 0, &stat) < 0) {
        setError(error, invalidZip());
        return false;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        setError(error, QObject::tr("Encrypted ZIP entries are not supported."));
        return false;
    }
    if (!(stat.valid & ZIP_STAT_COMP_METHOD) ||
        !zip_compression_method_supported(stat.comp_method, 0)) {
        setError(error, QObject::tr("Unsupported ZIP compression method."));
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_archive.get(), entry.index, 0);
    if (!file) {
        setError(error, invalidZip());
        return false;
    }
    // The buffer grows with what was really read; data that runs past the
    // recorded size is damage, and the read that reaches the end checks the
    // size and the CRC.
    QByteArray bytes;
    // The recorded size comes from the file, so it reserves at most 16 MiB (256 chunks of 64 KiB)
    // before any data has proved it.
    bytes.reserve(qsizetype(std::min<qint64>(entry.size, kReadChunk * 256)));
    char chunk[kReadChunk];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, chunk, sizeof chunk)) > 0 && bytes.size() + got <= entry.size)
        bytes.append(chunk, qsizetype(got));
    zip_fclose(file);
    // got is 0 at a proper end, negative after a read or CRC error, and positive when a chunk
    // would pass the recorded size. An entry recorded as 100 bytes that yields 120 stops with got
    // at 120 and nothing appended.
    if (got != 0 || bytes.size() != entry.size) {
        setError(error, QObject::tr("Damaged ZIP entry: %1").arg(name));
        return false;
    }
    out = bytes;
    return true;
}

void PackArchiveWriter::addEntry(const QString& name, const QByteArray& bytes) {
    // Names are kept as given; write normalizes and checks them.
    m_pending.append({name, bytes});
}

bool PackArchiveWriter::write(const QString& path, QString* error) const {
    // The format has no room for more: refuse rather than write a broken archive.
    if (m_pending.size() > kMaxEntries) {
        setError(error, couldNotWrite());
        return false;
    }
    // Repeats are sought among normalized names, so "a\b" and "a/b" clash, while "A.png" and
    // "a.png" do not.
    QSet<QString> names;
    for (const auto& [name, bytes] : m_pending) {
        const QString normal = normalizeEntryName(name);
        if (!isSafeEntryName(normal)) {
            setError(error, unsafeName(name));
            return false;
        }
        if (names.contains(normal)) {
            setError(error, QObject::tr("The ZIP file names an entry more than once."));
            return false;
        }
        names.insert(normal);
    }

    // Written as it stands when nothing is pending; otherwise takeWrittenBytes replaces it.
    QByteArray archive(kEmptyArchive, sizeof kEmptyArchive);
    if (!m_pending.isEmpty()) {
        zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        zip_t* writer = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr) : nullptr;
        if (!writer) {
            if (buffer)
                zip_source_free(buffer);
            setError(error, couldNotWrite());
            return false;
        }
        // Kept past zip_close, which writes the archive into it.
        zip_source_keep(buffer);
        // Taken once, so that all entries carry the same time even if the clock ticks during the
        // loop.
        const time_t now = entryTime();
        bool ok = true;
        for (const auto& [name, bytes] : m_pending) {
            // The 0 leaves the bytes owned by m_pending. libzip reads them in zip_close, so they
            // must stay unchanged until then.
            zip_source_t* data =
                zip_source_buffer(writer, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            const zip_int64_t index =
                data ? zip_file_add(writer, normalizeEntryName(name).toUtf8().constData(), data,
                                    ZIP_FL_ENC_UTF_8)
                     : -1;
            if (index < 0) {
                // A successful add gives the source to the archive; only a failed one leaves it to
                // be freed here.
                if (data)
                    zip_source_free(data);
                ok = false;
                break;
            }
            ok = zip_set_file_compression(writer, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0 &&
                 zip_file_set_mtime(writer, zip_uint64_t(index), now, 0) == 0;
            if (!ok)
                break;
        }
        // A failed close leaves the archive open, to be discarded.
        if (!ok || zip_close(writer) != 0) {
            zip_discard(writer);
            ok = false;
        }
        ok = ok && takeWrittenBytes(buffer, archive);
        // Drops the reference zip_source_keep took, on success and failure alike, and so must
        // follow the copy into archive.
        zip_source_free(buffer);
        if (!ok) {
            setError(error, couldNotWrite());
            return false;
        }
    }

    if (!writeFileAtomically(path, archive)) {
        setError(error, couldNotWrite());
        return false;
    }
    return true;
}
