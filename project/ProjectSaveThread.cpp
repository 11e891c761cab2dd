#include "project/ProjectSaveThread.h"

#include "core/Director.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSaveFile>

bool writeProjectFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a size limit) shows in
    // write()'s count: a buffered QSaveFile can commit a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.error() == QFileDevice::NoError
                         ? QCoreApplication::translate("Project", "The disk is full or the file too large.")
                         : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void saveThreadMain(Director* director, SaveResult result) {
    const QByteArray bytes = buildProjectContainer(*result.snapshot);
    result.written = writeProjectFile(result.path, bytes, &result.error);
    QMetaObject::invokeMethod(
        director, [director, result = std::move(result)]() mutable { director->onSaveFinished(result); },
        Qt::QueuedConnection);
}
