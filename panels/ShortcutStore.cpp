/*
 * Moves shortcuts between the registered actions, the built-in defaults and the overrides file,
 * and builds the tooltips that show them. The defaults and the file object are shared state,
 * created on first use. The defaults must be set before loadOverrides, which hands them to the
 * file object as the merge base when no file can be loaded. Applying, importing and conflict
 * clearing share the same text parser and key comparison. Tooltips are rebuilt from a base text
 * kept on each action, so a change of keys shows only after a refresh.
 */
#include "panels/ShortcutStore.h"

#include "core/Commands.h"
#include "io/JsonFiles.h"
#include "io/JsonStoreFile.h"

#include <QAction>
#include <QFile>
#include <QJsonObject>
#include <QToolButton>

#include <algorithm>

namespace ShortcutStore {

namespace {

// A local static is created at the first call, so it does not depend on the order in which global
// objects are set up.
ShortcutMap& defaults() {
    static ShortcutMap map;
    return map;
}

const QString shortcutsKey = QStringLiteral("shortcuts");

// Loading and saving must use the same object, since a save merges against what loadOverrides left
// in it.
JsonStoreFile& overridesFile() {
    static JsonStoreFile file(shortcutsKey, maxShortcutFileBytes);
    return file;
}

QJsonObject mapFileRoot(const ShortcutMap& shortcuts) {
    QJsonObject entries;
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        entries.insert(it.key(), it.value());
    return {{shortcutsKey, entries}, {QStringLiteral("version"), 1}};
}

// A missing or mistyped "shortcuts" entry gives an empty map, and a value that is not a string
// gives an empty text.
ShortcutMap mapOf(const QJsonObject& root) {
    ShortcutMap map;
    const QJsonObject shortcuts = root.value(shortcutsKey).toObject();
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

// Empty sequences are dropped so they leave no stray separators. Ctrl+S and F2 give "Ctrl+S; F2";
// a list of nothing but empty sequences gives the empty text, which means no shortcut.
QString listText(const QList<QKeySequence>& sequences) {
    QList<QKeySequence> kept;
    for (const QKeySequence& sequence : sequences) {
        if (!sequence.isEmpty())
            kept.append(sequence);
    }
    return QKeySequence::listToString(kept, QKeySequence::PortableText);
}

// The two opacity commands sit on bracket keys that other commands like to
// borrow; they take their own keys back rather than silently sharing.
void repairFillOpacityPair() {
    const std::pair<const char*, const char*> pairs[] = {{"lower_fill_alpha", "Alt+["},
                                                         {"raise_fill_alpha", "Alt+]"}};
    const QList<QAction*> actions = Commands::instance()->allActions();
    for (const auto& [id, fallback] : pairs) {
        QAction* action = Commands::instance()->find(QString::fromLatin1(id));
        // A command whose keys were cleared stays cleared; only one that shares its first key is
        // changed.
        if (!action || action->shortcut().isEmpty())
            continue;
        for (const QAction* other : actions) {
            if (other == action || other->objectName().isEmpty() || other->shortcut().isEmpty() ||
                !sequencesMatch(other->shortcut(), action->shortcut()))
                continue;
            // setShortcut replaces the whole list, so extra keys of this command go too. If both
            // lower_fill_alpha and another named command hold K, the former goes back to Alt+[ and
            // the other keeps K.
            action->setShortcut(QKeySequence(QString::fromLatin1(fallback)));
            break;
        }
    }
}

} // namespace

ShortcutMap captureShortcuts() {
    ShortcutMap map;
    for (const QAction* action : Commands::instance()->allActions()) {
        // Actions without keys are entered with an empty text, so a saved map records that they
        // were cleared. Unnamed actions have no id to be stored under.
        if (!action->objectName().isEmpty())
            map.insert(action->objectName(), listText(action->shortcuts()));
    }
    return map;
}

void setDefaultShortcuts(const ShortcutMap& shortcuts) {
    defaults() = shortcuts;
}

const ShortcutMap& defaultShortcuts() {
    return defaults();
}

QString overridesFilePath() {
    const QString folder = settingsFolderPath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/shortcuts.json");
}

ShortcutMap readOverrides(const QString& path) {
    QJsonObject root;
    if (path.isEmpty() || !readJsonObjectFile(path, root, maxShortcutFileBytes))
        return {};
    return mapOf(root);
}

void loadOverrides() {
    const QString path = overridesFilePath();
    QJsonObject root;
    // Loading through the file object, not readOverrides, also leaves it the state that a later
    // save merges with.
    if (!path.isEmpty() && overridesFile().load(path, root)) {
        applyShortcuts(mapOf(root));
        return;
    }
    // No file is the defaults; a later save merges against them.
    overridesFile().hold(mapFileRoot(defaults()));
}

// "Ctrl+S; F2" gives two sequences. Blank text gives an empty list, as does text with no readable
// key, so callers that treat the two differently must look at the text as well.
QList<QKeySequence> sequencesFromText(const QString& text) {
    QList<QKeySequence> sequences;
    for (const QKeySequence& sequence :
         QKeySequence::listFromString(text.trimmed(), QKeySequence::PortableText)) {
        // An unknown key name parses to a sequence that prints as nothing.
        if (!sequence.toString(QKeySequence::PortableText).isEmpty())
            sequences.append(sequence);
    }
    return sequences;
}

// Unlike importShortcuts, this does not take a key away from other commands: two entries with the
// same key both receive it.
void applyShortcuts(const ShortcutMap& shortcuts) {
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        QAction* action = Commands::instance()->find(it.key());
        if (isProtectedAction(it.key()) || !action)
            continue;
        if (it.value().trimmed().isEmpty()) {
            action->setShortcuts({});
            continue;
        }
        QList<QKeySequence> sequences = sequencesFromText(it.value());
        sequences.removeIf([](const QKeySequence& sequence) { return isEscapeSequence(sequence); });
        // When nothing usable is left, such as for unreadable text or Escape alone, the action
        // keeps its present keys instead of losing them.
        if (!sequences.isEmpty())
            action->setShortcuts(sequences);
    }
    // Comes after the loop, because a clash can be judged only once all entries hold their final
    // keys.
    repairFillOpacityPair();
}

void restoreDefaults() {
    // Changes only ids present in the defaults map, and writes nothing to the file.
    applyShortcuts(defaults());
}

bool saveShortcuts(const ShortcutMap& shortcuts, const QString& path) {
    if (path.isEmpty())
        return false;
    // Merged with what another running copy saved meanwhile, which then
    // holds here too.
    QJsonObject root = mapFileRoot(shortcuts);
    if (!overridesFile().save(path, root))
        return false;
    // After the save, root holds the merged result. The actions are set again only where it
    // differs from what the caller passed.
    const ShortcutMap saved = mapOf(root);
    if (saved != shortcuts)
        applyShortcuts(saved);
    // The merged map is compared, not the caller's, so a change saved by another copy keeps the
    // file in place. With no defaults set yet, an empty map does not count as equal to them and
    // the file stays.
    if (!defaults().isEmpty() && saved == defaults())
        return QFile::remove(path);
    return true;
}

bool isEscapeSequence(const QKeySequence& sequence) {
    // Matches Escape on its own; Shift+Escape or a longer sequence that starts with Escape is a
    // different value.
    return !sequence.isEmpty() && sequence == QKeySequence(Qt::Key_Escape);
}

bool isProtectedAction(const QString& id) {
    return id == QLatin1String("delete") || id == QLatin1String("ripple_delete") ||
           id == QLatin1String("cancel");
}

// Ctrl+{ becomes Ctrl+Shift+[, with the other modifiers kept. Empty sequences and those of several
// chords come back unchanged.
QKeySequence normalizedSequence(const QKeySequence& sequence) {
    if (sequence.count() != 1)
        return sequence;
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    if (key != Qt::Key_BraceLeft && key != Qt::Key_BraceRight)
        return sequence;
    return QKeySequence(
        QKeyCombination(combination.keyboardModifiers() | Qt::ShiftModifier,
                        key == Qt::Key_BraceLeft ? Qt::Key_BracketLeft : Qt::Key_BracketRight));
}

bool sequencesMatch(const QKeySequence& a, const QKeySequence& b) {
    // Two empty sequences compare equal in Qt, so without this test all commands without keys
    // would clash with one another.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a == b || normalizedSequence(a) == normalizedSequence(b);
}

void clearConflicts(const QKeySequence& sequence, const QString& keep) {
    if (sequence.isEmpty())
        return;
    for (QAction* action : Commands::instance()->allActions()) {
        const QString id = action->objectName();
        if (id.isEmpty() || id == keep || isProtectedAction(id))
            continue;
        if (sequencesMatch(action->shortcut(), sequence))
            action->setShortcuts({});
    }
}

// "Save" with Ctrl+S gives "Save (Ctrl+S)" where keys are spelled that way. Duplicates are found
// by the displayed text, so two shortcuts that print alike appear once.
QString textWithShortcut(const QString& base, const QAction* action) {
    if (!action)
        return base;
    QStringList keys;
    for (const QKeySequence& shortcut : action->shortcuts()) {
        const QString text = shortcut.toString(QKeySequence::NativeText);
        if (!text.isEmpty() && !keys.contains(text))
            keys.append(text);
    }
    return keys.isEmpty()
               ? base
               : base + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool looksLikeShortcutHint(const QString& text) {
    const QString lower = text.toLower();
    // A hint such as "Shift+click" would pass the character test below, so mouse and tool words
    // are ruled out first. Any occurrence counts, even inside a longer word.
    for (const char* word : {"click", "drag", "variants", "tool"}) {
        if (lower.contains(QLatin1String(word)))
            return false;
    }
    // Modifier names, key names and the "+" between them are all letters,
    // digits, spaces and a few marks. Checked by hand: a first regular
    // expression match at start-up waits on the GL driver's loading.
    const auto keyChar = [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || c.isSpace() ||
               QStringView(u".+,-").contains(c);
    };
    // all_of is true for an empty range, so the empty text needs its own test.
    return !text.isEmpty() && text.size() <= 48 && std::all_of(text.begin(), text.end(), keyChar);
}

QString stripShortcutHint(const QString& tooltip) {
    if (!tooltip.endsWith(QLatin1Char(')')))
        return tooltip;
    // The last opening bracket is used, so earlier brackets in the text stay part of the base.
    const qsizetype open = tooltip.lastIndexOf(QLatin1String(" ("));
    if (open <= 0)
        return tooltip;
    // In "Save (Ctrl+S)" the text has 13 characters and the bracket pair starts at 4, so 6
    // characters from position 6 give "Ctrl+S". The base is then "Save".
    const QString hint = tooltip.mid(open + 2, tooltip.size() - open - 3);
    return looksLikeShortcutHint(hint) ? tooltip.left(open) : tooltip;
}

void captureTooltipBases(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        // A base that is already set is kept, so the call can be repeated and does not override
        // setTooltipBase.
        if (action->property(tooltipBaseProperty).isValid())
            continue;
        // An action without a tooltip of its own reports its text, which
        // then becomes its base.
        const QString tooltip = action->toolTip();
        if (!tooltip.isEmpty())
            action->setProperty(tooltipBaseProperty, stripShortcutHint(tooltip));
    }
}

void setTooltipBase(QAction* action, const QString& base) {
    if (!action)
        return;
    action->setProperty(tooltipBaseProperty, base);
    refreshActionTooltip(action);
}

void refreshActionTooltip(QAction* action) {
    if (!action)
        return;
    QString base = action->property(tooltipBaseProperty).toString();
    // Without a stored base the present tooltip supplies it. The hint must come off first, or each
    // refresh would append the keys once more.
    if (base.isEmpty()) {
        if (action->toolTip().isEmpty())
            return;
        base = stripShortcutHint(action->toolTip());
        action->setProperty(tooltipBaseProperty, base);
    }
    action->setToolTip(textWithShortcut(base, action));
}

void refreshActionTooltips(const QList<QAction*>& actions) {
    for (QAction* action : actions)
        refreshActionTooltip(action);
}

// Copies the text the action has at this moment, so it belongs after the action tooltips have been
// refreshed.
void syncToolButtonTooltips(QWidget* root) {
    if (!root)
        return;
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        if (const QAction* action = button->defaultAction())
            button->setToolTip(action->toolTip());
    }
}

QString categoryId(int category) {
    return Commands::categoryKey(category);
}

QString categoryIdOf(const QString& id) {
    return categoryId(Commands::instance()->categoryOf(id));
}

QString categoryIdOfAction(const QAction* action) {
    return action ? categoryIdOf(action->objectName()) : QStringLiteral("other");
}

const QStringList& categoryFilterIds() {
    static const QStringList ids = [] {
        QStringList list{QStringLiteral("all")};
        // Relies on the category values running without a gap from the first to the last.
        for (int category = PlaybackCategory; category <= OtherCategory; ++category)
            list.append(categoryId(category));
        return list;
    }();
    return ids;
}

} // namespace ShortcutStore
