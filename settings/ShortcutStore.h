#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QAction;
class QWidget;

// The shortcuts of the registered commands: the tooltips that show them, the
// factory defaults and the user's overrides in "shortcuts.json" beside the
// settings file.
namespace ShortcutStore {

using ShortcutMap = QMap<QString, QString>;

// The dynamic property holding a tooltip without its shortcuts.
inline constexpr char tooltipBaseProperty[] = "shortcutTooltipBase";

// Stores the base and shows it followed by the action's shortcuts.
void setTooltipBase(QAction* action, const QString& base);
// A tooltip without a trailing key hint such as " (Ctrl+S)".
QString stripShortcutHint(const QString& tooltip);
// Whether a text reads as a key combination rather than as words.
bool isShortcutHint(const QString& text);
// Every action without a base and with a tooltip takes it, hint removed.
void captureTooltipBases(const QList<QAction*>& actions);
// Remembers id → first shortcut (portable text) as the factory defaults.
void recordDefaultShortcuts(const QList<QAction*>& actions);
const ShortcutMap& defaultShortcuts();
// Each tooltip becomes its base followed by the current distinct shortcuts.
void refreshActionTooltips(const QList<QAction*>& actions);
// A text followed by the action's current distinct shortcuts, as a tooltip.
QString tooltipWithShortcut(const QString& text, const QAction* action);
// Each tool button below the widget shows its default action's tooltip.
void syncToolButtonTooltips(QWidget* root);

// Commands whose shortcuts the user cannot change.
bool isProtectedAction(const QString& id);
// "shortcuts.json" beside the settings file; empty when there is none.
QString overridesFilePath();
// The "shortcuts" object of the file; empty on any failure.
ShortcutMap readOverrides(const QString& path);
// A blank text clears an action's shortcuts, a key sequence other than
// Escape replaces them; protected and unknown ids are skipped.
void applyShortcuts(const ShortcutMap& shortcuts);
// Every named registered action's first shortcut (portable text, empty
// for none).
ShortcutMap captureShortcuts();
// Stores the complete map in "shortcuts.json", or removes the file when the
// map equals the defaults; false when that failed or there is no path.
bool saveShortcuts(const ShortcutMap& shortcuts, const QString& path = overridesFilePath());

} // namespace ShortcutStore
