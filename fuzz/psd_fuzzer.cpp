#include "FuzzEnvironment.h"

#include "io/PsdDocument.h"
#include "io/PsdFrameGroupDialog.h"

// Every length and count of a hostile PSD or PSB is checked before it reaches
// an allocation or a read; a frame order is asked of every folder, and the
// frame-group dialog's walk of the folder tree runs over it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const PsdImportResult result = readPsdDocumentFromBytes(fuzzInput(data, size));
    for (const PsdFolder& folder : result.folders)
        (void)defaultFrameOrder(result, folder.index);
    std::vector<int> offered;
    std::vector<int> separate;
    collectDialogEntries(result, result.topLevelFolders, result.topLevelLayers, offered, separate);
    return 0;
}
