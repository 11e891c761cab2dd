/*
 * Loads the input as the user stamps file, then removes the stamps it yielded and the backups of
 * unreadable files, so that one input leaves little behind for the next.
 */
#include "FuzzEnvironment.h"

#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"

#include <QDir>
#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    // Records may name the stamp "a": give it an image to load.
    static const bool stampFolder = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::black);
        QDir().mkpath(UserStampStore::stampFolderPath(QStringLiteral("a")));
        return image.save(UserStampStore::stampFolderPath(QStringLiteral("a")) + "/0.png", "PNG");
    }();
    // The static exists for its initialiser, which writes the image once per process; its value is
    // not needed.
    Q_UNUSED(stampFolder);
    writeFuzzFile(userStampsFilePath(), fuzzInput(data, size));
    UserStampStore store;
    store.loadUserStamps();
    for (const UserStamp& stamp : store.stamps)
        removeUserStamp(stamp.brushIndex);
    removeUnreadableFileBackups();
    return 0;
}
