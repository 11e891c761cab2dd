#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// Takes in what a user store's merged save wrote (records with an id): the
// records another running copy deleted leave and are unregistered here; the
// ones it added come in where restore can register them. One whose slot is
// taken here stays in the file only.
template <typename Record, typename Unregister, typename Restore>
void adoptSavedRecords(QList<Record>& held, const QList<Record>& saved, Unregister unregister,
                       Restore restore) {
    const auto has = [](const QList<Record>& list, const QString& id) {
        return std::any_of(list.begin(), list.end(),
                           [&id](const Record& record) { return record.id == id; });
    };
    for (qsizetype i = held.size() - 1; i >= 0; --i)
        if (!has(saved, held[i].id)) {
            unregister(held[i]);
            held.removeAt(i);
        }
    for (const Record& record : saved)
        if (!has(held, record.id) && restore(record))
            held.append(record);
}
