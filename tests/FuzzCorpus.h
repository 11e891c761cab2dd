#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include "TestEnvironment.h"

#include <utility>

// The inputs of a fuzz harness kept with the tests (tests/data/fuzz/<name>/):
// its seeds, made with the program's own writers, and every input that once
// made its reader crash, hang or accept what it must refuse. Each is replayed
// through the same reader by the tests of the reader's area, by file name.
inline QList<std::pair<QString, QByteArray>> fuzzCorpus(const char* name) {
    QList<std::pair<QString, QByteArray>> inputs;
    const QDir folder(testDataFolder() + QStringLiteral("/fuzz/") + QLatin1String(name));
    for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
        QFile input(folder.filePath(file));
        if (input.open(QIODevice::ReadOnly))
            inputs.append({file, input.readAll()});
    }
    return inputs;
}
