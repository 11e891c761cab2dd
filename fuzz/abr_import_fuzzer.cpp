// The whole import of a Photoshop brush file: the read, every brush's tip
// rendered and fitted, registered as a stamp with its preset. The stamps are
// deleted again, so that every input meets the same catalogue.
#include "FuzzEnvironment.h"

#include "assets/AbrImport.h"
#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("import.abr"));
    writeFuzzFile(path, fuzzInput(data, size));
    UserStampStore stamps;
    BrushLibrary library;
    brushAssetSources().userStamps = &stamps;
    importAbrBrushes(library, path);
    brushAssetSources().userStamps = nullptr;
    for (const UserStamp& stamp : QList<UserStamp>(stamps.stamps))
        stamps.deleteUserStamp(stamp.brushIndex, nullptr);
    return 0;
}
