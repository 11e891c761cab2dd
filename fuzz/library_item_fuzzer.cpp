// A library item placed into the scene: the item's container, its frames,
// clips, image groups and images merged with fresh ids on the current key.
#include "FuzzEnvironment.h"

#include "core/Director.h"
#include "core/clips/ClipService.h"
#include "library/LibraryService.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("item.vxlib"));
    Director* hub = Director::instance();
    hub->setWarningRunner([](QWidget*, const QString&, const QString&) { return false; });
    // A refused item says why in a message box; here nobody could close it.
    hub->clips().setMessageRunner([](const QString&, const QString&) {});
    writeFuzzFile(path, fuzzInput(data, size));
    hub->libraries().addFigureFromLibrary(path, QPointF(10, 20));
    hub->resetScene(1920, 1080);
    return 0;
}
