#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;

// The shortcuts of the registered commands: the tooltips that show them, the
// built-in defaults and the user's overrides in "shortcuts.json" beside the
// settings file.
namespace ShortcutStore {

// Action id -> every shortcut of the action in portable text, joined by "; "
// (QKeySequence::listToString); the empty text means no shortcut. A single
// sequence reads the same, so older files with one key per action still load.
using ShortcutMap = QMap<QString, QString>;

// Every command's keys fit in a few dozen kilobytes; a larger file is not a
// shortcut map and is not read into memory.
inline constexpr qint64 maxShortcutFileBytes = 1024 * 1024;

// The dynamic property holding a tooltip without its shortcuts.
inline constexpr char tooltipBaseProperty[] = "shortcutTooltipBase";

// Every named registered action's shortcuts.
ShortcutMap captureShortcuts();
// The built-in shortcuts, taken once at start-up.
void setDefaultShortcuts(const ShortcutMap& shortcuts);
const ShortcutMap& defaultShortcuts();

// "shortcuts.json" beside the settings file; empty when there is none.
QString overridesFilePath();
// The "shortcuts" object of the file; empty on any failure.
ShortcutMap readOverrides(const QString& path = overridesFilePath());
// readOverrides, then applyShortcuts; what it read is what a save merges with.
void loadOverrides();
// A blank text clears an action's shortcuts, a list of key sequences
// replaces them (Escape and unreadable texts left out); protected and unknown
// ids are skipped. Afterwards the fill-opacity pair takes back its built-in
// keys when another command holds them.
void applyShortcuts(const ShortcutMap& shortcuts);
// applyShortcuts with the defaults.
void restoreDefaults();
// Stores the complete map in "shortcuts.json", merged with what another
// running copy saved meanwhile (whose changes then apply here too), and
// removes the file when that equals the defaults; false when that failed or
// there is no path.
bool saveShortcuts(const ShortcutMap& shortcuts, const QString& path = overridesFilePath());

// The key no command but Cancel may hold.
bool isEscapeSequence(const QKeySequence& sequence);
// Commands whose shortcuts the user cannot change.
bool isProtectedAction(const QString& id);
// Equal, or equal once "{" reads as Shift+[ and "}" as Shift+].
bool sequencesMatch(const QKeySequence& a, const QKeySequence& b);
QKeySequence normalizedSequence(const QKeySequence& sequence);
// Every named, unprotected action other than keep whose first shortcut
// matches the sequence loses all its shortcuts.
void clearConflicts(const QKeySequence& sequence, const QString& keep);
// The sequences of a map text; unreadable parts are left out.
QList<QKeySequence> sequencesFromText(const QString& text);

// A text followed by the action's current distinct shortcuts, as a tooltip.
QString textWithShortcut(const QString& base, const QAction* action);
// Whether a text reads as a key combination rather than as words.
bool looksLikeShortcutHint(const QString& text);
// A tooltip without a trailing key hint such as " (Ctrl+S)".
QString stripShortcutHint(const QString& tooltip);
// Every action without a base and with a tooltip takes it, hint removed.
void captureTooltipBases(const QList<QAction*>& actions);
// Stores the base and shows it followed by the action's shortcuts.
void setTooltipBase(QAction* action, const QString& base);
// The tooltip becomes its base followed by the current shortcuts.
void refreshActionTooltip(QAction* action);
void refreshActionTooltips(const QList<QAction*>& actions);
// Each tool button below the widget shows its default action's tooltip.
void syncToolButtonTooltips(QWidget* root);

// "playback" .. "scene", "other" for any other number.
QString categoryId(int category);
QString categoryIdOf(const QString& id);
QString categoryIdOfAction(const QAction* action);
// "all" and the eight category ids, in their fixed order.
const QStringList& categoryFilterIds();

} // namespace ShortcutStore
