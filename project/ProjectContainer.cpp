/*
 * Packs named entries into one container and reads them back: a fixed header, the entries' bytes
 * end to end, then an index the header points to. Readers check the whole index first and then
 * fetch entries by offset and size. Opening a scene falls back to treating the device as a bare
 * body when no index can be read. The functions that take a path open the file and read the index
 * anew on each call. Input that cannot be read comes back as an empty, null or false result.
 */
#include "project/ProjectContainer.h"

#include "model/ImageReading.h"
#include "project/PipedBodyCompressor.h"
#include "project/SceneBodyDevice.h"

#include "io/XmlReader.h"
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace {

const QByteArray kTag = QByteArrayLiteral("ZELK");
constexpr qint32 kVersion = 2;
// Tag (4), version (4) and index offset (8); the first entry's bytes start here.
constexpr qint64 kHeaderSize = 16;
const QString kSceneEntry = QStringLiteral("scene");
const QString kCoverEntry = QStringLiteral("cover");
const QString kReelPrefix = QStringLiteral("previewReel/");
const QString kAssetPrefix = QStringLiteral("asset/");
// The smallest index entry: empty name (4), flag (1), offset and size (16).
constexpr qint64 kMinIndexEntryBytes = 21;

QString shortName(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

// The first match wins when names repeat. The pointer is into the caller's list, so it holds only
// while that list lives unchanged.
const ProjectIndexEntry* findEntry(const QList<ProjectIndexEntry>& entries, const QString& name) {
    for (const ProjectIndexEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// A string as the index stores it: a byte count, then UTF-16 code units. The
// count is checked against the limit before anything is allocated.
bool readIndexString(QDataStream& in, QString& out) {
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok)
        return false;
    // Tested before the parity check below, which would refuse this odd value.
    if (bytes == 0xffffffffu) { // a null string
        out.clear();
        return true;
    }
    if (bytes % 2 != 0 || bytes / 2 > quint32(ProjectContainerLimits::maxEntryNameChars))
        return false;
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(bytes)) != int(bytes))
        return false;
    out.resize(bytes / 2);
    // Each unit is stored high byte first, so the bytes 00 41 become "A".
    for (quint32 i = 0; i < bytes / 2; ++i)
        out[i] = QChar(char16_t((uchar(raw[2 * i]) << 8) | uchar(raw[2 * i + 1])));
    return true;
}

// The entry's bytes as stored; empty when they do not lie inside the device.
QByteArray readEntryBytes(QIODevice& device, const ProjectIndexEntry& entry) {
    // The offset is checked before it is subtracted, so the difference cannot be negative, and no
    // sum of offset and size can overflow. With 100 bytes, offset 90 and size 20, 20 is more than
    // the 10 left and is refused.
    if (entry.offset < 0 || entry.size < 0 || entry.offset > device.size() ||
        entry.size > device.size() - entry.offset || !device.seek(entry.offset))
        return {};
    const QByteArray bytes = device.read(entry.size);
    return bytes.size() == entry.size ? bytes : QByteArray();
}

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes); // decoding happens on conversion
    return !decoder.hasError();
}

} // namespace

QByteArray compressSceneBody(const QByteArray& body) {
    PipedBodyCompressor compressor;
    compressor.add(body);
    return compressor.finish();
}

// failed() is asked only after everything is read, since damage shows only when inflating reaches
// it. A caller sees the same empty result for a failure and for an empty body.
QByteArray inflateSceneBody(const QByteArray& compressed, qint64 limit) {
    SceneBodyDevice body(compressed, limit);
    const QByteArray out = body.readAll();
    return body.failed() ? QByteArray() : out;
}

// Offsets are worked out before anything is written. Entries of 100 and 50 bytes lie at 16 and
// 116, and the index starts at 166. The bytes must then be written in the same order as they were
// counted.
QByteArray writeProjectContainer(const QList<ProjectEntry>& entries) {
    qint64 dataSize = 0;
    QList<ProjectIndexEntry> index;
    index.reserve(entries.size());
    for (const ProjectEntry& entry : entries) {
        index.append({entry.name, entry.compressed, dataSize + kHeaderSize, entry.bytes.size()});
        dataSize += entry.bytes.size();
    }
    // The entries go straight into the file's bytes: every copy of a large
    // body costs fresh memory.
    QByteArray out;
    // The 64 bytes per entry are only a reservation for the index; longer names make the array
    // grow.
    out.reserve(dataSize + kHeaderSize + 64 * (entries.size() + 1));
    QDataStream stream(&out, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding the same under later Qt releases;
    // readIndexString() decodes the names by hand and relies on it.
    stream.setVersion(QDataStream::Qt_6_0);
    stream.writeRawData(kTag.constData(), int(kTag.size()));
    stream << kVersion << qint64(dataSize + kHeaderSize);
    for (const ProjectEntry& entry : entries)
        stream.writeRawData(entry.bytes.constData(), int(entry.bytes.size()));
    stream << qint32(index.size());
    for (const ProjectIndexEntry& entry : index)
        stream << entry.name << qint8(entry.compressed ? 1 : 0) << entry.offset << entry.size;
    return out;
}

// The caller's list is replaced only when every entry has passed, so a failure leaves it as it
// was. The device's position is moved either way.
bool readProjectIndex(QIODevice& device, QList<ProjectIndexEntry>& entries) {
    if (!device.seek(0))
        return false;
    const qint64 fileSize = device.size();
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_0);
    char tag[4];
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != kTag)
        return false;
    qint32 version = 0;
    qint64 indexOffset = 0;
    in >> version >> indexOffset;
    // The stream reads from the device itself, so seeking the device also moves where the next
    // value is read.
    if (in.status() != QDataStream::Ok || version != kVersion || indexOffset < kHeaderSize ||
        indexOffset > fileSize || !device.seek(indexOffset))
        return false;
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    // Every entry takes at least kMinIndexEntryBytes: a count the rest of the
    // file cannot hold is refused before anything is allocated.
    const qint64 left = fileSize - device.pos();
    // With 210 bytes left, at most 10 entries fit. The count is read unsigned, so a negative one
    // turns huge and is refused here too.
    if (qint64(count) > left / kMinIndexEntryBytes)
        return false;
    QList<ProjectIndexEntry> read;
    read.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        ProjectIndexEntry entry;
        qint8 flag = 0;
        if (!readIndexString(in, entry.name))
            return false;
        in >> flag >> entry.offset >> entry.size;
        if (in.status() != QDataStream::Ok)
            return false;
        // Only the lowest bit tells whether the entry is compressed; the others are ignored.
        entry.compressed = (flag & 1) != 0;
        // An entry must lie wholly between the header and the index. With the index at 166, an
        // entry at 116 may have 50 bytes but not 51.
        if (entry.offset < kHeaderSize || entry.size < 0 || entry.offset > indexOffset ||
            entry.size > indexOffset - entry.offset)
            return false;
        read.append(entry);
    }
    entries = read;
    return true;
}

QByteArray readProjectEntry(QIODevice& device, const ProjectIndexEntry& entry) {
    const QByteArray bytes = readEntryBytes(device, entry);
    return entry.compressed ? inflateSceneBody(bytes) : bytes;
}

// Pass null for `assets` to skip reading the media. The map is filled before the scene is looked
// at, so it may have gained entries even when null is returned.
std::unique_ptr<SceneBodyDevice> openProjectSceneBody(QIODevice& device, AssetMap* assets) {
    QList<ProjectIndexEntry> entries;
    if (readProjectIndex(device, entries)) {
        const ProjectIndexEntry* scene = findEntry(entries, kSceneEntry);
        if (assets) {
            for (const ProjectIndexEntry& entry : entries) {
                // Only content-addressed media enter the map: a key is 40
                // lower-case hex digits and must be the SHA-1 of its bytes.
                if (!entry.name.startsWith(kAssetPrefix))
                    continue;
                const QString key = entry.name.mid(kAssetPrefix.size());
                if (!isAssetKey(key))
                    continue;
                const QByteArray bytes = readProjectEntry(device, entry);
                // Media whose bytes do not match their key are left out without failing the open.
                if (assetKeyOf(bytes) == key)
                    (*assets)[key] = bytes;
            }
        }
        // A readable container without a scene ends here; it is not tried as a plain body.
        if (!scene)
            return nullptr;
        QByteArray bytes = readEntryBytes(device, *scene);
        if (!scene->compressed)
            return std::make_unique<SceneBodyDevice>(std::move(bytes));
        return std::make_unique<SceneBodyDevice>(std::move(bytes),
                                                 ProjectContainerLimits::maxSceneBytes);
    }
    // A plain body is read whole; anything larger than a body may be is refused.
    if (!device.seek(0) || device.size() > ProjectContainerLimits::maxSceneBytes)
        return nullptr;
    QByteArray whole = device.readAll();
    // Text and a bare compressed body are told apart by their bytes. The compressor's header 78 9c
    // cannot occur in UTF-8, where 9c may only continue a longer character and 78 is a whole one.
    if (isUtf8(whole))
        return std::make_unique<SceneBodyDevice>(std::move(whole));
    return std::make_unique<SceneBodyDevice>(std::move(whole),
                                             ProjectContainerLimits::maxSceneBytes);
}

QByteArray readProjectSceneBytes(QIODevice& device, AssetMap* assets) {
    const std::unique_ptr<SceneBodyDevice> body = openProjectSceneBody(device, assets);
    if (!body)
        return {};
    const QByteArray bytes = body->readAll();
    return body->failed() ? QByteArray() : bytes;
}

QByteArray readProjectSceneBytes(const QString& path, AssetMap* assets) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return readProjectSceneBytes(file, assets);
}

QPixmap readProjectCover(const QString& path) {
    QFile file(path);
    QList<ProjectIndexEntry> entries;
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        !readProjectIndex(file, entries))
        return {};
    const ProjectIndexEntry* cover = findEntry(entries, kCoverEntry);
    // Pictures in a file from outside are decoded within the size limit.
    return cover ? QPixmap::fromImage(boundedImageFromData(readProjectEntry(file, *cover)))
                 : QPixmap();
}

// Pictures are looked up as previewReel/0, previewReel/1 and so on, up to the first gap: with 0, 1
// and 3 stored, 3 is not reached. A picture that does not decode is skipped, so a position in the
// result need not be its number in the file.
QList<QImage> readProjectPreviewReel(const QString& path, int count) {
    QList<QImage> images;
    QFile file(path);
    QList<ProjectIndexEntry> entries;
    if (count <= 0 || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        !readProjectIndex(file, entries))
        return images;
    for (int i = 0; i < count; ++i) {
        const ProjectIndexEntry* entry = findEntry(entries, kReelPrefix + QString::number(i));
        if (!entry)
            break;
        const QImage image = boundedImageFromData(readProjectEntry(file, *entry));
        if (!image.isNull())
            images.append(image);
    }
    return images;
}

// Unlike the scene's asset map, this matches the last part of the name under any prefix. The first
// match decides: if its bytes do not hash to the key, the result is empty and later entries are
// not tried.
QByteArray readProjectAsset(const QString& path, const QString& key) {
    QFile file(path);
    QList<ProjectIndexEntry> entries;
    if (!isAssetKey(key) || !file.open(QIODevice::ReadOnly) || !readProjectIndex(file, entries))
        return {};
    for (const ProjectIndexEntry& entry : entries) {
        if (entry.name == kSceneEntry || shortName(entry.name) != key)
            continue;
        const QByteArray bytes = readProjectEntry(file, entry);
        return assetKeyOf(bytes) == key ? bytes : QByteArray();
    }
    return {};
}

QString readProjectAssetBase64(const QString& path, const QString& key) {
    return QString::fromLatin1(readProjectAsset(path, key).toBase64());
}

bool isValidProjectFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Only the body's start is inflated.
    const std::unique_ptr<SceneBodyDevice> body = openProjectSceneBody(file);
    if (!body)
        return false;
    // The reader pulls from the body only as far as the first element, so damage further on goes
    // unnoticed here. failed() is asked last, after that reading has had the chance to set it.
    XmlReader reader(body.get());
    return reader.readNextStartElement() && reader.name() == QLatin1String("body") &&
           !body->failed();
}
