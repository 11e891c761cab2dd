#pragma once

#include <QObject>

// Watches the application object and raises the quitting flag on Close/Quit.
// Never consumes an event.
class QuitWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
