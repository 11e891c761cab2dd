/*
 * Loads arbitrary bytes as the user's brush library, then removes backups so they cannot pile up.
 */
#include "FuzzEnvironment.h"

#include "assets/BrushLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    writeFuzzFile(brushLibraryPath(), fuzzInput(data, size));
    BrushLibrary library;
    library.load();
    removeUnreadableFileBackups();
    return 0;
}
