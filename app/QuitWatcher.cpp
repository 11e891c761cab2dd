/*
 * Raises the quitting flag for events of the application object alone, so closing one window
 * leaves it unset.
 */
#include "app/QuitWatcher.h"

#include "geometry/Utilities.h"

#include <QCoreApplication>
#include <QEvent>

bool QuitWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::Close || event->type() == QEvent::Quit))
        setApplicationQuitting(true);
    return QObject::eventFilter(watched, event);
}
