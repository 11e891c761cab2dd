/*
 * Keeps the shortcuts of named actions, their JSON file and the tooltips that show them in step. A
 * tooltip is built from a base text, held as a property on the action, plus the action's current
 * keys, so it can be rebuilt after each change without piling up hints. The built-in shortcuts
 * have to be recorded before overrides are applied, or the overrides would count as built-in.
 * After applying, the action tooltips are refreshed first and the tool buttons, which copy them,
 * second.
 */
#include "settings/ShortcutStore.h"

#include "core/Commands.h"
#include "io/JsonFiles.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSettings>
#include <QToolButton>

namespace ShortcutStore {

namespace {

// Built on first use and shared by the functions below; only recordDefaultShortcuts changes it.
ShortcutMap& defaults() {
    static ShortcutMap map;
    return map;
}

// Id -> first shortcut of every named action; a later id replaces an earlier.
ShortcutMap primaryShortcuts(const QList<QAction*>& actions) {
    // A named action without a shortcut still gets an entry, with empty text, which applyShortcuts
    // later takes as an order to clear.
    ShortcutMap map;
    for (const QAction* action : actions) {
        if (action && !action->objectName().isEmpty())
            map.insert(action->objectName(),
                       action->shortcut().toString(QKeySequence::PortableText));
    }
    return map;
}

QString withShortcuts(const QString& base, const QList<QKeySequence>& shortcuts) {
    QStringList keys;
    for (const QKeySequence& shortcut : shortcuts) {
        const QString text = shortcut.toString(QKeySequence::NativeText);
        // Compared as displayed text, so two sequences that print alike are listed once.
        if (!text.isEmpty() && !keys.contains(text))
            keys.append(text);
    }
    return keys.isEmpty()
               ? base
               : base + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

void setTooltipBase(QAction* action, const QString& base) {
    if (!action)
        return;
    action->setProperty(tooltipBaseProperty, base);
    action->setToolTip(withShortcuts(base, action->shortcuts()));
}

bool isShortcutHint(const QString& text) {
    const QString lower = text.toLower();
    // The pattern below also accepts plain words, so a hint such as "drag" has to be turned away
    // here first.
    for (const char* word : {"click", "drag", "variants", "tool"}) {
        if (lower.contains(QLatin1String(word)))
            return false;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^((Ctrl|Shift|Alt|Meta)(\\s*\\+\\s*)?)*"
                       "([A-Za-z0-9.+,\\-\\s]|Backspace|Delete|Escape|Space)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return text.size() <= 48 && pattern.match(text).hasMatch();
}

QString stripShortcutHint(const QString& tooltip) {
    if (!tooltip.endsWith(QLatin1Char(')')))
        return tooltip;
    const qsizetype open = tooltip.lastIndexOf(QLatin1String(" ("));
    if (open <= 0)
        return tooltip;
    // In "Undo (Ctrl+Z)" the bracket part starts at 4 and the size is 13, so mid(6, 6) gives
    // "Ctrl+Z" and left(4) gives "Undo".
    const QString hint = tooltip.mid(open + 2, tooltip.size() - open - 3);
    return isShortcutHint(hint) ? tooltip.left(open) : tooltip;
}

void captureTooltipBases(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        // A base that was set explicitly or captured earlier stays.
        if (action->property(tooltipBaseProperty).isValid())
            continue;
        // An action without a tooltip of its own reports its text, which
        // then becomes its base.
        const QString tooltip = action->toolTip();
        if (tooltip.isEmpty())
            continue;
        action->setProperty(tooltipBaseProperty, stripShortcutHint(tooltip));
    }
}

void recordDefaultShortcuts(const QList<QAction*>& actions) {
    // Merges into what is recorded already, so actions may be recorded in batches; a repeated id
    // takes the newer shortcut.
    defaults().insert(primaryShortcuts(actions));
}

const ShortcutMap& defaultShortcuts() {
    return defaults();
}

void refreshActionTooltips(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        const QVariant base = action->property(tooltipBaseProperty);
        if (base.isValid())
            action->setToolTip(withShortcuts(base.toString(), action->shortcuts()));
    }
}

QString tooltipWithShortcut(const QString& text, const QAction* action) {
    return action ? withShortcuts(text, action->shortcuts()) : text;
}

void syncToolButtonTooltips(QWidget* root) {
    if (!root)
        return;
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        if (const QAction* action = button->defaultAction())
            button->setToolTip(action->toolTip());
    }
}

bool isProtectedAction(const QString& id) {
    return id == QLatin1String("delete") || id == QLatin1String("ripple_delete") ||
           id == QLatin1String("cancel");
}

QString overridesFilePath() {
    // The same scope and names as in SettingsStore, which puts shortcuts.json beside the settings
    // file.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                             QStringLiteral("Vexlora"));
    const QString file = settings.fileName();
    return file.isEmpty() ? QString()
                          : QFileInfo(file).absolutePath() + QStringLiteral("/shortcuts.json");
}

// A missing, unreadable or malformed file gives an empty map, just like a file without overrides.
// A value that is not a string becomes empty text and so clears its shortcut when applied.
ShortcutMap readOverrides(const QString& path) {
    ShortcutMap map;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return map;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return map;
    const QJsonObject shortcuts = document.object().value(QStringLiteral("shortcuts")).toObject();
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

void applyShortcuts(const ShortcutMap& shortcuts) {
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        // Ids without a command are skipped, and commands the map does not name keep their
        // shortcuts.
        QAction* action = Commands::instance()->find(it.key());
        if (isProtectedAction(it.key()) || !action)
            continue;
        const QString text = it.value().trimmed();
        if (text.isEmpty()) {
            action->setShortcut(QKeySequence());
            continue;
        }
        const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
        // Unlike empty text, a text that yields no keys, or Escape alone, leaves the current
        // shortcut in place.
        if (sequence.isEmpty() || sequence == QKeySequence(Qt::Key_Escape))
            continue;
        action->setShortcut(sequence);
    }
}

ShortcutMap captureShortcuts() {
    return primaryShortcuts(Commands::instance()->allActions());
}

bool saveShortcuts(const ShortcutMap& shortcuts, const QString& path) {
    if (path.isEmpty())
        return false;
    // Shortcuts equal to the built-in ones need no file, so an old one is removed. Without the
    // isEmpty check, an empty map saved before any defaults were recorded would delete the file.
    if (!defaults().isEmpty() && shortcuts == defaults())
        return !QFileInfo::exists(path) || QFile::remove(path);
    QJsonObject entries;
    // Writes the whole map, not just what differs from the defaults.
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        entries.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(QStringLiteral("shortcuts"), entries);
    root.insert(QStringLiteral("version"), 1);
    return writeJsonFileAtomically(path, root);
}

} // namespace ShortcutStore
