#include "project/ProjectSaveThread.h"

#include "io/AtomicFile.h"

#include "core/Director.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"

#include <QCoreApplication>
#include <QMetaObject>

void saveThreadMain(Director* director, SaveResult result) {
    const QByteArray bytes = buildProjectContainer(*result.snapshot);
    result.written = writeFileAtomically(result.path, bytes, &result.error);
    QMetaObject::invokeMethod(
        director, [director, result = std::move(result)]() mutable { director->onSaveFinished(result); },
        Qt::QueuedConnection);
}
