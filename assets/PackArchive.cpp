#include "assets/PackArchive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

#include <array>

namespace {

constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr qsizetype kLocalHeaderSize = 30;
constexpr qsizetype kCentralHeaderSize = 46;
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kMaxCommentSize = 65535;
// Packs hold a few presets and their images; nothing near this is real.
constexpr qint64 kMaxArchiveSize = qint64(1) << 30;

void setError(QString* error, const QString& message) {
    if (error)
        *error = message;
}

QString invalidZip() {
    return QObject::tr("Invalid ZIP file.");
}

// The name as it can be shown: control characters (a NUL above all) as "?".
QString printableName(QString name) {
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return name;
}

quint16 read16(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

quint32 read32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Whether [at, at + length) lies inside the bytes.
bool inside(const QByteArray& bytes, qint64 at, qint64 length) {
    return at >= 0 && length >= 0 && at <= bytes.size() && length <= bytes.size() - at;
}

const std::array<quint32, 256>& crcTable() {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 v = 0; v < 256; ++v) {
            quint32 c = v;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[v] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

QString normalizeEntryName(const QString& name) {
    QString normal = name;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (normal.startsWith(QLatin1Char('/')))
        normal.remove(0, 1);
    return normal;
}

bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    for (const QStringView segment : QStringView(name).split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

quint32 packCrc32(const QByteArray& bytes) {
    const auto& table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool PackArchiveReader::open(const QString& path, QString* error) {
    m_bytes.clear();
    m_entries.clear();
    m_firstEntryByName.clear();
    // A FIFO or a device would block or never end, and reads as size 0.
    if (!QFileInfo(path).isFile()) {
        setError(error, QObject::tr("Could not open file."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) {
        setError(error, QObject::tr("Could not open file."));
        return false;
    }
    if (file.size() > kMaxArchiveSize) {
        setError(error, QObject::tr("The ZIP file is too large."));
        return false;
    }
    m_bytes = file.readAll();
    const qsizetype size = m_bytes.size();
    if (size < kEndRecordSize) {
        setError(error, invalidZip());
        return false;
    }
    qsizetype end = -1;
    const qsizetype lowest = std::max<qsizetype>(0, size - kEndRecordSize - kMaxCommentSize);
    for (qsizetype p = size - kEndRecordSize; p >= lowest; --p) {
        if (read32(m_bytes, p) == kEndSignature) {
            end = p;
            break;
        }
    }
    if (end < 0) {
        setError(error, invalidZip());
        return false;
    }
    const int count = read16(m_bytes, end + 8);
    const qint64 directorySize = read32(m_bytes, end + 12);
    const qint64 directoryOffset = read32(m_bytes, end + 16);
    if (!inside(m_bytes, directoryOffset, directorySize)) {
        setError(error, invalidZip());
        return false;
    }
    qint64 at = directoryOffset;
    for (int i = 0; i < count; ++i) {
        if (!inside(m_bytes, at, kCentralHeaderSize) || read32(m_bytes, at) != kCentralSignature) {
            m_entries.clear();
            setError(error, invalidZip());
            return false;
        }
        const int nameLength = read16(m_bytes, at + 28);
        const int extraLength = read16(m_bytes, at + 30);
        const int commentLength = read16(m_bytes, at + 32);
        if (!inside(m_bytes, at + kCentralHeaderSize, nameLength)) {
            m_entries.clear();
            setError(error, invalidZip());
            return false;
        }
        PackArchiveEntry entry;
        entry.name = QString::fromUtf8(m_bytes.constData() + at + kCentralHeaderSize, nameLength);
        entry.method = read16(m_bytes, at + 10);
        entry.crc32 = read32(m_bytes, at + 16);
        entry.compressedSize = read32(m_bytes, at + 20);
        entry.uncompressedSize = read32(m_bytes, at + 24);
        entry.localHeaderOffset = read32(m_bytes, at + 42);
        if (!isSafeEntryName(entry.name)) {
            m_entries.clear();
            m_firstEntryByName.clear();
            setError(error, QObject::tr("The ZIP file holds an unsafe entry name: %1")
                                .arg(printableName(entry.name)));
            return false;
        }
        if (!m_firstEntryByName.contains(entry.name))
            m_firstEntryByName.insert(entry.name, m_entries.size());
        m_entries.append(entry);
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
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
    const auto index = m_firstEntryByName.constFind(normalizeEntryName(name));
    const PackArchiveEntry* found =
        index == m_firstEntryByName.constEnd() ? nullptr : &m_entries[*index];
    if (!found) {
        setError(error, QObject::tr("Missing ZIP entry: %1").arg(name));
        return false;
    }
    const qint64 header = found->localHeaderOffset;
    if (!inside(m_bytes, header, kLocalHeaderSize) || read32(m_bytes, header) != kLocalSignature) {
        setError(error, invalidZip());
        return false;
    }
    const qint64 start =
        header + kLocalHeaderSize + read16(m_bytes, header + 26) + read16(m_bytes, header + 28);
    if (!inside(m_bytes, start, found->compressedSize)) {
        setError(error, invalidZip());
        return false;
    }
    if (found->method != 0) {
        setError(error, QObject::tr("Unsupported ZIP compression method."));
        return false;
    }
    out = m_bytes.mid(start, found->compressedSize);
    return true;
}

void PackArchiveWriter::addEntry(const QString& name, const QByteArray& bytes) {
    m_pending.append({name, bytes});
}

bool PackArchiveWriter::write(const QString& path, QString* error) const {
    struct Written {
        QByteArray name;
        quint32 crc;
        quint32 size;
        quint32 offset;
    };
    // The format has no room for more: refuse rather than write a broken archive.
    if (m_pending.size() > 0xFFFF) {
        setError(error, QObject::tr("Could not write ZIP file."));
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const quint32 dosTime =
        quint32(now.time().hour() * 2048 + now.time().minute() * 32 + now.time().second() / 2);
    const quint32 dosDate = quint32(std::max(0, now.date().year() - 1980) * 512 +
                                    now.date().month() * 32 + now.date().day());

    QByteArray archive;
    QList<Written> written;
    for (const auto& [name, bytes] : m_pending) {
        const QByteArray encoded = normalizeEntryName(name).toUtf8();
        if (encoded.size() > 0xFFFF || archive.size() + qint64(bytes.size()) > 0xFFFFFFFFll) {
            setError(error, QObject::tr("Could not write ZIP file."));
            return false;
        }
        const Written record{encoded, packCrc32(bytes), quint32(bytes.size()),
                             quint32(archive.size())};
        put32(archive, kLocalSignature);
        put16(archive, 20);
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, dosTime);
        put16(archive, dosDate);
        put32(archive, record.crc);
        put32(archive, record.size);
        put32(archive, record.size);
        put16(archive, quint32(encoded.size()));
        put16(archive, 0);
        archive.append(encoded);
        archive.append(bytes);
        written.append(record);
    }
    const quint32 directoryOffset = quint32(archive.size());
    for (const Written& record : written) {
        put32(archive, kCentralSignature);
        put16(archive, 20);
        put16(archive, 20);
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, dosTime);
        put16(archive, dosDate);
        put32(archive, record.crc);
        put32(archive, record.size);
        put32(archive, record.size);
        put16(archive, quint32(record.name.size()));
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, 0);
        put16(archive, 0);
        put32(archive, 0);
        put32(archive, record.offset);
        archive.append(record.name);
    }
    put32(archive, kEndSignature);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint32(written.size()));
    put16(archive, quint32(written.size()));
    put32(archive, quint32(archive.size() - 12 - directoryOffset));
    put32(archive, directoryOffset);
    put16(archive, 0);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QObject::tr("Could not create file."));
        return false;
    }
    if (file.write(archive) != archive.size() || !file.commit()) {
        setError(error, QObject::tr("Could not write ZIP file."));
        return false;
    }
    return true;
}
