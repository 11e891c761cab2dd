#include "io/AtomicFile.h"

#include <QCoreApplication>
#include <QSaveFile>

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* problem) {
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in write()'s count: a buffered
    // QSaveFile can commit a truncated file and report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (problem)
            *problem = file.error() == QFileDevice::NoError
                           ? QCoreApplication::translate("Files", "The disk is full or the file too large.")
                           : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    return true;
}
