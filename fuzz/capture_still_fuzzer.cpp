// A still in a stop-motion capture folder, taken elsewhere or left by an
// earlier session: sized from its header as the folder rebuild does, then
// shown through the capture cache.
#include "FuzzEnvironment.h"

#include "model/ImageReading.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/CaptureStore.h"

#include <QImageReader>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static CaptureStore store;
    static CaptureImageCache cache(&store);
    static const bool made = [] {
        store.setRoot(folder.path());
        return store.makeFolders();
    }();
    if (!made)
        return 0;
    const QString name = QStringLiteral("stopmo_0001.jpg");
    const QString path = store.capturePath(CaptureStore::Images, name);
    writeFuzzFile(path, fuzzInput(data, size));
    QImageReader reader(path);
    (void)orientedImageSize(reader);
    (void)cache.loadCapturePixmap(name);
    return 0;
}
