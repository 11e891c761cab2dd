#include "io/JsonStoreFile.h"

#include "io/JsonFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QLockFile>

#include <utility>
#include <vector>

namespace {

// A list's entries in their order, each by its key.
using Entries = std::vector<std::pair<QString, QJsonValue>>;

Entries entriesOf(const QJsonValue& list) {
    Entries entries;
    if (list.isArray()) {
        for (const QJsonValue& value : list.toArray())
            entries.emplace_back(value.toObject().value(QLatin1String("id")).toString(), value);
    } else {
        const QJsonObject object = list.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            entries.emplace_back(it.key(), it.value());
    }
    return entries;
}

// The entries by key, so that a merge of large stores stays linear.
QHash<QString, const QJsonValue*> byKey(const Entries& entries) {
    QHash<QString, const QJsonValue*> index;
    index.reserve(qsizetype(entries.size()));
    for (const auto& [key, value] : entries)
        if (!key.isEmpty() && !index.contains(key))
            index.insert(key, &value); // the first, as a look-up in order finds
    return index;
}

// Three ways: what this copy held, what it holds now, what is on disk now.
// Entries without a key cannot be told apart and stay as this copy has them.
QJsonValue merged(const QJsonValue& heldList, const QJsonValue& mineList,
                  const QJsonValue& theirsList) {
    const Entries held = entriesOf(heldList);
    const Entries mine = entriesOf(mineList);
    const Entries theirs = entriesOf(theirsList);
    const auto heldByKey = byKey(held);
    const auto mineByKey = byKey(mine);
    const auto theirsByKey = byKey(theirs);
    Entries result;
    for (const auto& [key, value] : mine) {
        const QJsonValue* before = key.isEmpty() ? nullptr : heldByKey.value(key);
        const QJsonValue* now = key.isEmpty() ? nullptr : theirsByKey.value(key);
        if (!before || *before != value)
            result.emplace_back(key, value); // new or changed here
        else if (now)
            result.emplace_back(key, *now); // unchanged here: theirs, changed or not
        // else removed there
    }
    for (const auto& [key, value] : theirs)
        if (!key.isEmpty() && !mineByKey.contains(key) && !heldByKey.contains(key))
            result.emplace_back(key, value); // added there
    if (mineList.isArray()) {
        QJsonArray array;
        for (const auto& entry : result)
            array.append(entry.second);
        return array;
    }
    QJsonObject object;
    for (const auto& [key, value] : result)
        object.insert(key, value);
    return object;
}

} // namespace

JsonStoreFile::JsonStoreFile(QString listKey, qint64 maxBytes)
    : m_listKey(std::move(listKey)), m_maxBytes(maxBytes) {}

bool JsonStoreFile::load(const QString& path, QJsonObject& root, QString* problem) {
    if (!readJsonObjectFile(path, root, m_maxBytes, problem))
        return false;
    m_held = root.value(m_listKey);
    return true;
}

void JsonStoreFile::hold(const QJsonObject& root) {
    m_held = root.value(m_listKey);
}

bool JsonStoreFile::save(const QString& path, QJsonObject& root, QString* problem) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) {
        if (problem)
            *problem = QObject::tr("another copy of the program is saving it");
        return false;
    }
    QJsonObject onDisk;
    QJsonObject result = root;
    // A file another copy could not have written (missing, unreadable) has
    // nothing to merge: this copy's entries are all there is.
    if (QFileInfo::exists(path) && readJsonObjectFile(path, onDisk, m_maxBytes, nullptr))
        result.insert(m_listKey, merged(m_held, root.value(m_listKey), onDisk.value(m_listKey)));
    if (!writeJsonFileAtomically(path, result, m_maxBytes, problem))
        return false;
    root = result;
    m_held = root.value(m_listKey);
    return true;
}
