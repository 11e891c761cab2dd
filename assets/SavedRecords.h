#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// Takes in what a user store's merged save wrote (records with an id and a
// brushIndex): the records another running copy deleted leave and are
// unregistered here; the ones it added come in where restore can register
// them. A slot is this copy's own: a record whose saved slot one of this
// copy's records holds (the other copy gave the same slot to its own import)
// asks restore for a free one, and restore leaves in brushIndex the slot it
// got, so neither record takes the other's place.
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
    for (Record record : saved) {
        if (has(held, record.id))
            continue;
        if (std::any_of(held.begin(), held.end(), [&record](const Record& mine) {
                return mine.brushIndex == record.brushIndex;
            }))
            record.brushIndex = -1;
        if (restore(record))
            held.append(record);
    }
}
