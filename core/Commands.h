#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;

// Shortcut categories of the command registry; anything outside 0..6 is Other.
enum ShortcutCategory {
    PlaybackCategory = 0,
    EditingCategory = 1,
    DrawingCategory = 2,
    ViewCategory = 3,
    FileCategory = 4,
    LibraryCategory = 5,
    SceneCategory = 6,
    OtherCategory = 7,
};

// The registry of every user action. The main window creates the actions and
// registers them here; everything else finds them by their snake_case id.
class Commands : public QObject {
    Q_OBJECT

public:
    static Commands* instance();

    // Names the action after the id and tags it with the category; a second
    // registration of an id is not refused.
    void registerAction(QAction* action, const char* id, int category);
    // First registered action whose object name equals the id exactly.
    QAction* find(const QString& id) const;
    QList<QAction*> allActions() const;
    // OtherCategory for an id never registered.
    int categoryOf(const QString& id) const;

    // The key the shortcut store and editor use for a category code.
    static QString categoryKey(int category);
    // The dynamic property that carries an action's category.
    static const char* categoryProperty() { return "_zelkShortcutCategory"; }

private:
    Commands() = default;

    // The actions belong to their Qt parents; a destroyed one reads as null.
    std::vector<QPointer<QAction>> actions;
    QHash<QString, int> categories;
};
