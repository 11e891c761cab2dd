/*
 * Writes a shortcut map as JSON or CSV, reads one back, and applies it to the registered commands.
 * Reading and applying are separate steps: the parsers fill a map and return an error text, and
 * the actions change only in importShortcuts. A caller can therefore read a file and stop at an
 * error before any command is touched. The CSV writer and parser share the quoting rule of doubled
 * quotes.
 */
#include "panels/ShortcutMapFiles.h"

#include "core/Commands.h"
#include "io/AtomicFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace ShortcutStore {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ShortcutStore", text);
}

// The parser reads back only the "shortcuts" object; the other two entries are not checked on
// import.
QByteArray jsonMap(const ShortcutMap& shortcuts) {
    QJsonObject entries;
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        entries.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QStringLiteral("application"), QStringLiteral("Vexlora"));
    root.insert(QStringLiteral("shortcuts"), entries);
    root.insert(QStringLiteral("version"), 1);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray csvMap(const ShortcutMap& shortcuts) {
    QString text = QStringLiteral("action_id,shortcut,label,category\n");
    // QMap keeps the ids in ascending order.
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        const QAction* action = Commands::instance()->find(it.key());
        QString label;
        // An id without a registered action keeps an empty label, and an action without text is
        // labelled with its id. The parser ignores both label and category.
        if (action)
            label = action->text().isEmpty() ? it.key() : action->text();
        const QStringList fields{it.key(), it.value(), label, categoryIdOf(it.key())};
        QStringList quoted;
        for (const QString& field : fields)
            quoted.append(csvField(field));
        text += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

// The fields of one line; false when the line ends inside quotes.
bool splitCsvLine(const QString& line, QStringList& fields) {
    fields.clear();
    QString field;
    // True while the scan is between an opening and a closing quote, where commas are plain text.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Two quotes in a row inside a quoted field stand for one, and the extra step skips
            // the second. The line a,"x""y" gives the fields a and x"y.
            if (c == QLatin1Char('"') && i + 1 < line.size() &&
                line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. The list therefore has at least
    // one entry, which lets the parser call first() on it.
    fields.append(field);
    return !quoted;
}

} // namespace

// Key texts need this too: Ctrl+, holds a comma and is written as "Ctrl+,", which splitCsvLine
// reads back as one field.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool exportShortcutMap(const QString& path, const ShortcutMap& shortcuts) {
    if (path.isEmpty())
        return false;
    // Creates the target folder when it does not exist yet, so the write has somewhere to go.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool csv =
        QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    return writeFileAtomically(path, csv ? csvMap(shortcuts) : jsonMap(shortcuts));
}

QString readShortcutMapFile(const QString& path, ShortcutMap& shortcuts) {
    shortcuts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("Could not open the file.");
    // Tested before readAll, so an oversized file is never loaded. The map was cleared at the top
    // and stays empty on this return.
    if (file.size() > maxShortcutFileBytes)
        return tr("The file is too large to be a shortcut map.");
    const QByteArray bytes = file.readAll();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return parseCsvShortcutMap(bytes, shortcuts);
    if (suffix == QLatin1String("json"))
        return parseJsonShortcutMap(bytes, shortcuts);
    // With any other suffix JSON is tried first and then CSV, so when both fail the message
    // returned is the CSV parser's.
    if (parseJsonShortcutMap(bytes, shortcuts).isEmpty())
        return {};
    shortcuts.clear();
    return parseCsvShortcutMap(bytes, shortcuts);
}

// Adds to the given map without clearing it. A missing "shortcuts" entry, or one that is not an
// object, reads as an empty object and ends in the second message. A value that is not a string
// becomes the empty text, which means no shortcut.
QString parseJsonShortcutMap(const QByteArray& bytes, ShortcutMap& shortcuts) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return tr("The file is not valid JSON.");
    const QJsonObject entries = document.object().value(QStringLiteral("shortcuts")).toObject();
    if (entries.isEmpty())
        return tr("No shortcuts were found in the file.");
    for (auto it = entries.begin(); it != entries.end(); ++it)
        shortcuts.insert(it.key(), it.value().toString());
    return {};
}

QString parseCsvShortcutMap(const QByteArray& bytes, ShortcutMap& shortcuts) {
    // The two-character ending comes first in the pattern; otherwise it would count as two line
    // ends and the line numbers in the messages would be off.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = QString::fromUtf8(bytes).split(lineEnd);
    bool first = true;
    // Without a header line the columns are taken as id, then shortcut.
    int shortcutColumn = 1;
    QStringList fields;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Counts from 1 and includes blank and comment lines, so it matches what a text editor
        // shows.
        const int number = int(index + 1);
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!splitCsvLine(line, fields))
            return tr("Invalid CSV on line %1.").arg(number);
        // Blank and comment lines were skipped above, so a header may follow them. A first line
        // whose first field is not one of the three names is treated as data. The header
        // id,label,keys sets the shortcut column to 2; a header that names no shortcut column
        // leaves it at 1.
        if (first) {
            first = false;
            const QString head = fields.first().trimmed().toLower();
            if (head == QLatin1String("action_id") || head == QLatin1String("action") ||
                head == QLatin1String("id")) {
                for (qsizetype column = 0; column < fields.size(); ++column) {
                    const QString name = fields.at(column).trimmed().toLower();
                    if (name == QLatin1String("shortcut") || name == QLatin1String("key") ||
                        name == QLatin1String("keys")) {
                        shortcutColumn = int(column);
                        break;
                    }
                }
                continue;
            }
        }
        // Guards the access by column below. Rows read before a faulty line stay in the map, so
        // the returned message decides whether the map is complete.
        if (fields.size() <= shortcutColumn)
            return tr("Invalid CSV on line %1 (missing shortcut column).").arg(number);
        const QString id = fields.first().trimmed();
        // A later row with the same id replaces the earlier one.
        if (!id.isEmpty())
            shortcuts.insert(id, fields.at(shortcutColumn).trimmed());
    }
    return shortcuts.isEmpty() ? tr("No shortcuts were found in the file.") : QString();
}

// Every refusal comes before the first change, so a refused entry neither alters its own action
// nor takes keys from others.
ShortcutImportResult importShortcuts(const ShortcutMap& shortcuts) {
    ShortcutImportResult result;
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        const QString& id = it.key();
        if (isProtectedAction(id)) {
            ++result.reserved;
            continue;
        }
        QAction* action = Commands::instance()->find(id);
        if (!action) {
            ++result.unknown;
            if (!result.unknownIds.contains(id))
                result.unknownIds.append(id);
            continue;
        }
        const QString text = it.value().trimmed();
        // Portable text is tried first, as that is what the exports write.
        QList<QKeySequence> sequences = sequencesFromText(text);
        // A sheet written by hand in a translated interface holds native names.
        if (sequences.isEmpty() && !text.isEmpty()) {
            for (const QKeySequence& sequence :
                 QKeySequence::listFromString(text, QKeySequence::NativeText)) {
                if (!sequence.toString(QKeySequence::PortableText).isEmpty())
                    sequences.append(sequence);
            }
        }
        // Text that gives no sequence leaves the action as it is and adds to no count. Blank text
        // goes on with an empty list and clears the action's shortcuts.
        if (sequences.isEmpty() && !text.isEmpty())
            continue;
        // One Escape refuses the whole entry, whereas applyShortcuts drops the Escape and keeps
        // the rest.
        if (std::any_of(sequences.begin(), sequences.end(), isEscapeSequence)) {
            ++result.reserved;
            continue;
        }
        // Runs before the assignment and spares the action itself. When ids a and b both bring
        // Ctrl+K as their single key, a gets it first, then b takes it and a ends with none; both
        // count as applied.
        for (const QKeySequence& sequence : sequences)
            clearConflicts(sequence, id);
        action->setShortcuts(sequences);
        ++result.applied;
    }
    return result;
}

} // namespace ShortcutStore
