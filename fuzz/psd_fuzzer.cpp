#include "FuzzEnvironment.h"

#include "io/PsdDocument.h"

// Every length and count of a hostile PSD or PSB is checked before it reaches
// an allocation or a read; a frame order is asked of every group.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const PsdDocument document = readPsdDocumentFromBytes(fuzzInput(data, size));
    for (const PsdGroup& group : document.groups)
        (void)psdGroupFrameLayers(document, group.index);
    return 0;
}
