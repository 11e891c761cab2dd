/*
 * Finds the mouth shape a drawing stands for from its file name. The name is first reduced to
 * small letters and digits, then compared with the aliases of the candidate keys in steps of
 * falling certainty: the whole name, its end, its start, and last a single closing letter.
 * Matching does not normalise the name itself, so callers pass one that already is.
 */
#include "lipsync/MouthShapes.h"

#include "model/MouthSetupLookup.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Longer names first, so that "mbp" is tried before "m"-like short ones.
void sortLongestFirst(QStringList& list) {
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        // Names of equal length are ordered by their text, so the result does not depend on the
        // order the caller gave.
        return a < b;
    });
}

bool namesMouth(const QString& stem) {
    return stem.contains(QLatin1String("mouth")) || stem.contains(QLatin1String("shape")) ||
           stem.contains(QLatin1String("viseme")) || stem.contains(QLatin1String("phoneme")) ||
           stem.endsWith(QLatin1String("dova"));
}

} // namespace

QStringList shapeKeys(int shapeSet) {
    if (shapeSet == OpenClosedMouthShapes)
        return {QStringLiteral("closed"), QStringLiteral("open")};
    return phonemeKeys();
}

const QHash<QString, QStringList>& shapeAliasTable() {
    // Some aliases stand under several keys, such as "rest" under "rest" and "closed"; the
    // candidates passed to the matcher decide which key it can mean.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("ai"), {"ai", "ay", "aai"}},
        {QStringLiteral("e"), {"e", "ee", "eh"}},
        {QStringLiteral("o"), {"o", "oh", "aa", "ah"}},
        {QStringLiteral("u"), {"u", "oo", "uw"}},
        {QStringLiteral("fv"), {"fv", "vf"}},
        {QStringLiteral("l"), {"l", "el"}},
        {QStringLiteral("mbp"), {"mbp", "bmp", "mpb"}},
        {QStringLiteral("wq"), {"wq", "qw"}},
        {QStringLiteral("other"), {"other", "etc", "etcetera", "cdgknrsthyz"}},
        {QStringLiteral("rest"), {"rest", "silence", "idle", "neutral"}},
        {QStringLiteral("closed"), {"closed", "shut", "rest", "mbp"}},
        {QStringLiteral("open"), {"open", "ah", "ai"}},
    };
    return table;
}

QStringList shapeAliases(const QString& key) {
    QStringList aliases = shapeAliasTable().value(key);
    // A key the table does not know still matches its own name.
    if (!aliases.contains(key))
        aliases << key;
    sortLongestFirst(aliases);
    return aliases;
}

QString normalizedDrawingName(const QString& fileName) {
    QString name;
    for (const QChar c : QFileInfo(fileName).completeBaseName().toLower())
        if (c.isLetterOrNumber())
            name += c;
    return name;
}

QString matchShapeKey(const QString& name, const QStringList& candidates) {
    if (name.isEmpty() || candidates.isEmpty())
        return {};
    // Sorted before the aliases are gathered, because the two lists are read by the same index.
    QStringList keys = candidates;
    sortLongestFirst(keys);
    std::vector<QStringList> aliases;
    for (const QString& key : keys)
        aliases.push_back(shapeAliases(key));
    const auto firstKey = [&](auto matches) -> QString {
        for (qsizetype i = 0; i < keys.size(); ++i)
            for (const QString& alias : aliases[std::size_t(i)])
                if (matches(alias))
                    return keys.at(i);
        return {};
    };
    QString key = firstKey([&](const QString& alias) { return alias == name; });
    // Aliases of one letter are left out here, as far too many names end in an "e" or an "o". The
    // end is tried before the start, so "restopen" gives "open" when both are candidates.
    if (key.isEmpty())
        key = firstKey([&](const QString& a) { return a.size() >= 2 && name.endsWith(a); });
    if (key.isEmpty())
        key = firstKey([&](const QString& a) { return a.size() >= 2 && name.startsWith(a); });
    if (!key.isEmpty() || name.size() < 2)
        return key;
    // A one-letter shape only at the end of a name that says it is a mouth.
    const QString stem = name.chopped(1);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The mouth word must stand before the last letter: "mouthe" gives "e", while "shape"
        // gives nothing, since its stem is only "shap".
        if (keys.at(i).size() != 1 || !namesMouth(stem))
            continue;
        for (const QString& alias : aliases[std::size_t(i)])
            if (alias.size() == 1 && name.endsWith(alias))
                return keys.at(i);
    }
    return {};
}
