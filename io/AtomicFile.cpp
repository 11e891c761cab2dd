/*
 * Saves through QSaveFile, in one write or in two with a callback between, and commits only when
 * the count written matches the size.
 */
#include "io/AtomicFile.h"

#include <QCoreApplication>
#include <QSaveFile>

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* problem,
                         const std::function<void()>& halfway) {
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in write()'s count: a buffered
    // QSaveFile can commit a truncated file and report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    const qsizetype first = halfway ? bytes.size() / 2 : bytes.size();
    qint64 written = file.write(bytes.constData(), first);
    // A first write that falls short, or fails with -1, skips the callback and the second half;
    // the count test below then reports it.
    if (halfway && written == first) {
        halfway();
        written += file.write(bytes.constData() + first, bytes.size() - first);
    }
    if (written != bytes.size()) {
        // A short write can leave no error set, hence the fallback text.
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
