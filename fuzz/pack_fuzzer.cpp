#include "FuzzEnvironment.h"

#include "assets/PackContainer.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    // Inside the private home: parallel fuzzing jobs each have their own.
    static const QString path = QDir::home().filePath(QStringLiteral("input.vxbrush"));
    writeFuzzFile(path, fuzzInput(data, size));
    QJsonObject manifest;
    QJsonObject content;
    PackAssetMap assets;
    readPackFile(path, manifest, content, assets, nullptr);
    return 0;
}
