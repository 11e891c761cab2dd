/*
 * Reads and writes captured actions as a little-endian binary file, and keeps the library's two
 * clip lists and its captured entries in step with two such files, one for the user's own set and
 * one for the shipped set. Loading merges both sets under the id prefixes "ship/" and "mine/".
 * Saving or removing changes the lists in memory first, then gathers the affected set from them
 * and rewrites its file as a whole. The reader and the writer share no layout table, so a change
 * to the field order, a field width or the stream settings has to be made in both.
 */
#include "motion/ActionStore.h"

#include "io/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

constexpr qint32 actionFileTag = 0x4D414354; // "TCAM" on disk
constexpr qint32 actionFileVersion = 1;
// The limits bound what a damaged count can make the reader allocate. They are checked on reading,
// not on writing.
constexpr quint32 maxActions = 10000;
constexpr quint32 maxFrames = 200000;
constexpr quint32 maxStringBytes = 0x100000;
// Size of one stored frame: six doubles take 48 bytes, and each of the five views takes 4 for the
// mask, 15 * 8 for the angles, 1 for the flag and 8 for the lower back, 133 in all; 48 + 5 * 133 =
// 713. It must change with readPoseFrame and writePoseFrame.
constexpr qint64 frameBytes = 713;
constexpr int viewCount = 5;
constexpr int partCount = 15;

// Free functions have no tr(), so the translation context is named by hand.
QString readError() {
    return QCoreApplication::translate("MotionLibrary", "The captured actions could not be read.");
}

QString saveError() {
    return QCoreApplication::translate("MotionLibrary", "The captured actions could not be saved.");
}

// Both directions go through here. The fixed stream version keeps the encoding the same when the
// app is built with a later Qt.
void prepare(QDataStream& stream) {
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setVersion(QDataStream::Qt_6_0);
}

// A byte count and that many UTF-8 bytes; false when the count is over the
// limit or more than the stream still holds.
bool readString(QDataStream& stream, QString& text) {
    quint32 size = 0;
    stream >> size;
    if (stream.status() != QDataStream::Ok || size > maxStringBytes)
        return false;
    // The buffer starts uninitialised because the read below fills it completely or the function
    // fails.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && stream.readRawData(bytes.data(), int(size)) != int(size))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

// The count is in bytes after encoding, not in characters: "é" is written as a count of 2 and two
// bytes.
void writeString(QDataStream& stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    stream << quint32(bytes.size());
    stream.writeRawData(bytes.constData(), int(bytes.size()));
}

// Takes the values in the order writePoseFrame puts them. It does not check the stream; after a
// short read the values mean nothing, and readActions drops the record by testing the status after
// the frame.
void readPoseFrame(QDataStream& stream, PoseFrame& frame) {
    double value = 0;
    // Values are doubles on disk and floats in memory, so a float survives the round trip
    // unchanged.
    const auto next = [&]() {
        stream >> value;
        return float(value);
    };
    frame.time = next();
    frame.rootZ = next();
    frame.rootX = next();
    frame.rootY = next();
    frame.travelZ = next();
    frame.travelX = next();
    for (int view = 0; view < viewCount; ++view) {
        qint32 mask = 0;
        stream >> mask;
        for (int part = 0; part < partCount; ++part) {
            frame.angles[view][part] = next();
            // Bit n of the mask belongs to part n: a mask of 5 marks parts 0 and 2 as valid. The
            // angle is read either way, since invalid parts take up their bytes too.
            frame.angleValid[view][part] = (mask >> part) & 1;
        }
        qint8 backValid = 0;
        stream >> backValid;
        frame.lowerBackValid[view] = backValid != 0;
        frame.lowerBackAngle[view] = next();
    }
}

// Returns false at the first thing that does not fit. A record is appended only once its last
// frame has been read, so `records` never receives half an action.
bool readActions(QIODevice& device, std::vector<CapturedAction>& records) {
    QDataStream stream(&device);
    prepare(stream);
    qint32 tag = 0, version = 0;
    quint32 count = 0;
    // The writer stores these counts as qint32; reading them unsigned turns a negative one into a
    // huge number that the limit rejects.
    stream >> tag >> version >> count;
    if (stream.status() != QDataStream::Ok || tag != actionFileTag ||
        version != actionFileVersion || count > maxActions)
        return false;
    for (quint32 index = 0; index < count; ++index) {
        CapturedAction record;
        // The && stops at the first bad string. The reads that follow then yield nonsense, which
        // is harmless because `named` is tested before they are used.
        const bool named = readString(stream, record.id) && readString(stream, record.name) &&
                           readString(stream, record.group);
        qint8 loops = 0;
        double duration = 0;
        quint32 frameCount = 0;
        stream >> loops >> duration >> frameCount;
        // Frames are only taken in when the bytes for them are there.
        if (!named || frameCount > maxFrames || stream.status() != QDataStream::Ok ||
            device.bytesAvailable() < qint64(frameCount) * frameBytes)
            return false;
        record.loops = loops != 0;
        // The clip's own name is not stored; it always equals the id.
        record.clip.name = record.id;
        record.clip.duration = float(duration);
        record.clip.frames.resize(frameCount);
        for (PoseFrame& frame : record.clip.frames) {
            readPoseFrame(stream, frame);
            if (stream.status() != QDataStream::Ok)
                return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

// Always returns false, so a caller can set the message and leave in one statement. A null `error`
// means the caller does not want the text.
bool failWith(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

// The existence test comes first, so that a first start without a file is told apart from a file
// that cannot be opened.
bool readActionFile(const QString& path, std::vector<CapturedAction>& records, QString* error) {
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !readActions(file, records))
        return failWith(error, readError());
    return true;
}

bool readActionBytes(const QByteArray& bytes, std::vector<CapturedAction>& records,
                     QString* error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readActions(buffer, records) || failWith(error, readError());
}

void writePoseFrame(QDataStream& stream, const PoseFrame& frame) {
    stream << double(frame.time) << double(frame.rootZ) << double(frame.rootX)
           << double(frame.rootY) << double(frame.travelZ) << double(frame.travelX);
    for (int view = 0; view < viewCount; ++view) {
        qint32 mask = 0;
        for (int part = 0; part < partCount; ++part)
            if (frame.angleValid[view][part])
                mask |= qint32(1) << part;
        stream << mask;
        // Angles of invalid parts are written as well, which keeps the frame at its fixed size.
        for (int part = 0; part < partCount; ++part)
            stream << double(frame.angles[view][part]);
        stream << qint8(frame.lowerBackValid[view] ? 1 : 0) << double(frame.lowerBackAngle[view]);
    }
}

QByteArray actionFileBytes(const std::vector<CapturedAction>& records) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    prepare(stream);
    stream << actionFileTag << actionFileVersion << qint32(records.size());
    for (const CapturedAction& record : records) {
        writeString(stream, record.id);
        writeString(stream, record.name);
        writeString(stream, record.group);
        stream << qint8(record.loops ? 1 : 0) << double(record.clip.duration)
               << qint32(record.clip.frames.size());
        for (const PoseFrame& frame : record.clip.frames)
            writePoseFrame(stream, frame);
    }
    return bytes;
}

bool writeActionFile(const QString& path, const std::vector<CapturedAction>& records,
                     QString* error) {
    // The folder is created first because a first save may find none.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !writeFileAtomically(path, actionFileBytes(records)))
        return failWith(error, saveError());
    return true;
}

QString capturedActionsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/motion-library/actions.mact");
}

QString shippedActionsSourcePath() {
    const QString folder = QStringLiteral(VEXLORA_SHIPPED_ACTIONS_SOURCE);
    return folder.isEmpty() ? QString()
                            : folder + QStringLiteral("/resources/motion/shipped.actions");
}

// "Wave  Hello!" becomes "wave-hello": the second space adds nothing after the first "-", and the
// one left by "!" is chopped at the end. Letters and digits of any script count, not just ASCII.
QString actionSlug(const QString& name) {
    QString slug;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            slug += c.toLower();
        else if (!slug.isEmpty() && !slug.endsWith(u'-'))
            slug += u'-';
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("action") : slug;
}

namespace {

QString shipError() {
    return MotionLibrary::tr("Ship from a development build of the app.");
}

// Requires the source folder to exist already. Without this, the mkpath in writeActionFile would
// create a source tree on a machine that has none.
bool canShip() {
    const QString path = shippedActionsSourcePath();
    return !path.isEmpty() && QFileInfo(path).absoluteDir().exists();
}

// The clip without its forward travel; the vertical stays.
MotionClip inPlaceCopy(const MotionClip& clip) {
    MotionClip copy = clip;
    for (PoseFrame& frame : copy.frames) {
        frame.rootZ = 0;
        frame.rootX = 0;
        frame.travelZ = 0;
        frame.travelX = 0;
    }
    return copy;
}

bool hasClip(const MotionClipList& clips, const QString& id) {
    return findMotionClip(clips, id) != nullptr;
}

// An action's places in the three lists, to put it back after a failed
// replace.
class ReplacedAction {
public:
    // Copies the action and its index from each list, so it has to be built before removeAction.
    // An id that is in none of the lists, such as the empty id of a new action, leaves all three
    // places empty and makes restore do nothing.
    ReplacedAction(MotionLibrary& library, const QString& id)
        : m_inPlace(find(library.inPlaceClips(), id))
        , m_rootMotion(find(library.rootMotionClips(), id))
        , m_entry(find(library.capturedEntries(), id)) {}

    void restore(MotionLibrary& library) const {
        putBack(library.inPlaceClips(), m_inPlace);
        putBack(library.rootMotionClips(), m_rootMotion);
        putBack(library.capturedEntries(), m_entry);
    }

private:
    template <typename T> using Place = std::optional<std::pair<std::size_t, T>>;

    static const QString& idOf(const std::pair<QString, MotionClip>& pair) { return pair.first; }
    static const QString& idOf(const ActionEntry& entry) { return entry.id; }

    template <typename T> static Place<T> find(const std::vector<T>& list, const QString& id) {
        for (std::size_t index = 0; index < list.size(); ++index)
            if (idOf(list[index]) == id)
                return std::pair{index, list[index]};
        return std::nullopt;
    }
    template <typename T> static void putBack(std::vector<T>& list, const Place<T>& place) {
        // The index is capped at the list's size, so the insert stays in range even if the list
        // has become shorter.
        if (place)
            list.insert(list.begin() + std::ptrdiff_t(std::min(place->first, list.size())),
                        place->second);
    }

    Place<std::pair<QString, MotionClip>> m_inPlace;
    Place<std::pair<QString, MotionClip>> m_rootMotion;
    Place<ActionEntry> m_entry;
};

} // namespace

// A development build takes the shipped set from its source tree, so newly shipped actions appear
// without rebuilding the resources; otherwise the embedded copy is used. Read errors are not
// reported here, and the actions read before one are still merged.
void MotionLibrary::loadCapturedActions() {
    std::vector<CapturedAction> shipped;
    const QString source = shippedActionsSourcePath();
    readActionFile(!source.isEmpty() && QFileInfo::exists(source)
                       ? source
                       : QStringLiteral(":/Resources/motion/shipped.actions"),
                   shipped);
    mergeCapturedActions(std::move(shipped), QStringLiteral("ship/"), false);
    std::vector<CapturedAction> mine;
    readActionFile(capturedActionsPath(), mine);
    mergeCapturedActions(std::move(mine), QStringLiteral("mine/"), true);
}

void MotionLibrary::mergeCapturedActions(std::vector<CapturedAction> records, const QString& prefix,
                                         bool mine) {
    for (CapturedAction& record : records) {
        // An action without an id or frames could not be looked up or played.
        if (record.id.isEmpty() || record.clip.frames.empty())
            continue;
        const QString id = record.id.startsWith(prefix) ? record.id : prefix + record.id;
        // The first clip to hold an id keeps it; a later record with the same id is skipped.
        if (hasClip(m_inPlaceClips, id) || hasClip(m_rootMotionClips, id))
            continue;
        record.clip.name = id;
        record.clip.seamless = false;
        // The in-place copy has to be made before the next line moves the clip away.
        m_inPlaceClips.emplace_back(id, inPlaceCopy(record.clip));
        m_rootMotionClips.emplace_back(id, std::move(record.clip));
        const QString group =
            mine ? QStringLiteral("Mine")
                 : (record.group.isEmpty() ? QStringLiteral("Other") : record.group);
        m_capturedEntries.push_back(
            {id, record.name.isEmpty() ? id : record.name, group, record.loops, mine});
    }
}

// Stores the clip in all three lists, then writes the set it belongs to, and takes the change back
// if writing fails. An empty `replaceId` adds a new action; otherwise that id is reused and the
// action moves to the end of the lists. The checks come before the first change, so an early
// failure needs no undoing.
bool MotionLibrary::saveCapturedAction(const MotionClip& clip, const QString& name,
                                       const QString& group, bool loops, bool ship,
                                       const QString& replaceId, QString* error) {
    if (!m_loaded)
        load();
    const QString trimmed = name.trimmed();
    if (clip.frames.empty() || trimmed.isEmpty())
        return failWith(error, tr("Name the action before saving it."));
    if (ship && !canShip())
        return failWith(error, shipError());
    QString id = replaceId.trimmed();
    // A replaced action comes back where it was when the new one cannot be
    // written, so the file and the list keep agreeing.
    const ReplacedAction replaced(*this, id);
    if (id.isEmpty()) {
        const QString stem =
            (ship ? QStringLiteral("ship/") : QStringLiteral("mine/")) + actionSlug(trimmed);
        id = stem;
        // A taken id gets a number starting at 2: "mine/wave", then "mine/wave-2", then
        // "mine/wave-3". Both clip lists are searched, so ids of clips that were not captured are
        // avoided too.
        for (int n = 2; hasClip(m_inPlaceClips, id) || hasClip(m_rootMotionClips, id); ++n)
            id = stem + QStringLiteral("-%1").arg(n);
    } else {
        removeAction(id);
    }
    MotionClip stored = clip;
    stored.name = id;
    m_inPlaceClips.emplace_back(id, inPlaceCopy(stored));
    m_rootMotionClips.emplace_back(id, std::move(stored));
    const QString shownGroup =
        !ship ? QStringLiteral("Mine")
              : (group.trimmed().isEmpty() ? QStringLiteral("Other") : group.trimmed());
    m_capturedEntries.push_back({id, trimmed, shownGroup, loops, !ship});
    if (ship ? writeShippedActions(error) : writeMineActions(error))
        return true;
    // The new action goes out first, since it has the same id as the one being put back and would
    // otherwise stand beside it.
    removeAction(id);
    replaced.restore(*this);
    return false;
}

// Looks only among the captured entries, so a clip that has no such entry cannot be removed
// through here.
bool MotionLibrary::removeCapturedAction(const QString& id, QString* error) {
    const auto entry = std::find_if(m_capturedEntries.begin(), m_capturedEntries.end(),
                                    [&](const ActionEntry& found) { return found.id == id; });
    if (entry == m_capturedEntries.end())
        return failWith(error, tr("That action is not a captured one."));
    // Read before the removal, which invalidates the iterator.
    const bool mine = entry->mine;
    removeAction(id);
    return mine ? writeMineActions(error) : writeShippedActions(error);
}

void MotionLibrary::removeAction(const QString& id) {
    const auto named = [&](const auto& pair) { return pair.first == id; };
    std::erase_if(m_inPlaceClips, named);
    std::erase_if(m_rootMotionClips, named);
    std::erase_if(m_capturedEntries, [&](const ActionEntry& entry) { return entry.id == id; });
}

QStringList MotionLibrary::shippedActionIds() const {
    QStringList ids;
    for (const ActionEntry& entry : m_capturedEntries)
        if (!entry.mine)
            ids.append(entry.id);
    return ids;
}

namespace {

// The entries of one set with their stored clips, in list order.
std::vector<CapturedAction> gatherSet(const MotionLibrary& library, bool mine) {
    std::vector<CapturedAction> records;
    for (const ActionEntry& entry : library.capturedEntries()) {
        if (entry.mine != mine)
            continue;
        // The root motion clip is the one to store: the in-place copy has lost its travel, and
        // loading derives that copy again.
        if (const MotionClip* clip = findMotionClip(library.rootMotionClips(), entry.id))
            records.push_back({entry.id, entry.name, entry.group, entry.loops, *clip});
    }
    return records;
}

} // namespace

bool MotionLibrary::writeMineActions(QString* error) {
    return writeActionFile(capturedActionsPath(), gatherSet(*this, true), error);
}

bool MotionLibrary::writeShippedActions(QString* error) {
    // Removing a shipped action arrives here without an earlier check.
    if (!canShip())
        return failWith(error, shipError());
    return writeActionFile(shippedActionsSourcePath(), gatherSet(*this, false), error);
}
