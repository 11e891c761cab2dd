/*
 * Keeps the registered actions in registration order, beside a hash from id to category. Lookups
 * by id compare object names, so an action renamed after registration is no longer found under its
 * old id, while categoryOf still answers from the hash.
 */
#include "core/Commands.h"

#include <QAction>

Commands* Commands::instance() {
    static Commands commands;
    return &commands;
}

void Commands::registerAction(QAction* action, const char* id, int category) {
    const QString name = QString::fromLatin1(id);
    action->setObjectName(name);
    action->setProperty(categoryProperty(), category);
    // Registering an id again replaces its category here, while find goes on returning the earlier
    // action for as long as that one lives.
    categories.insert(name, category);
    actions.emplace_back(action);
}

QAction* Commands::find(const QString& id) const {
    for (const QPointer<QAction>& action : actions) {
        if (action && action->objectName() == id)
            return action;
    }
    return nullptr;
}

QList<QAction*> Commands::allActions() const {
    QList<QAction*> result;
    result.reserve(qsizetype(actions.size()));
    for (const QPointer<QAction>& action : actions) {
        // A destroyed action leaves a null entry behind, so the result can be shorter than the
        // registry.
        if (action)
            result.append(action);
    }
    return result;
}

int Commands::categoryOf(const QString& id) const {
    return categories.value(id, OtherCategory);
}

QString Commands::categoryKey(int category) {
    switch (category) {
    case PlaybackCategory:
        return QStringLiteral("playback");
    case EditingCategory:
        return QStringLiteral("editing");
    case DrawingCategory:
        return QStringLiteral("drawing");
    case ViewCategory:
        return QStringLiteral("view");
    case FileCategory:
        return QStringLiteral("file");
    case LibraryCategory:
        return QStringLiteral("library");
    case SceneCategory:
        return QStringLiteral("scene");
    default:
        return QStringLiteral("other");
    }
}
