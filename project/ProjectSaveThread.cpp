#include "project/ProjectSaveThread.h"

#include "assets/BrushReferenceSnapshot.h"
#include "core/Hub.h"
#include "io/AtomicFile.h"
#include "project/ProjectFileService.h"
#include "project/SaveSnapshot.h"
#include "project/SceneBodyXml.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<int> savePauseMs{0};
} // namespace

void setSavePauseForTesting(int ms) {
    savePauseMs = ms;
}

void saveThreadMain(Hub* hub, SaveResult result) {
    QByteArray bytes;
    {
        const ScopedBrushReferences references(result.snapshot->brushReferences);
        bytes = buildProjectContainer(*result.snapshot);
    }
    // Freeing a large scene's copy takes about half as long as making it did,
    // so it is done here rather than on the GUI thread. Nothing in it has
    // events or pixmaps.
    result.snapshot.reset();
    std::function<void()> halfway;
    if (const int pause = savePauseMs; pause > 0) {
        halfway = [pause, path = result.path] {
            std::fprintf(stderr, "vexlora: save paused halfway: %s\n", qPrintable(path));
            std::fflush(stderr);
            QThread::msleep(unsigned(pause));
        };
    }
    result.written = writeFileAtomically(result.path, bytes, &result.error, halfway);
    QMetaObject::invokeMethod(
        &hub->projectFiles(),
        [hub, result = std::move(result)]() mutable { hub->projectFiles().onSaveFinished(result); },
        Qt::QueuedConnection);
}
